// WebKit's sandbox for the web processes, which hold the pages: on wherever this machine lets
// it run. WebKit starts them through bubblewrap and ends the whole program when that fails, so
// the same kind of confinement is tried first.
#pragma once

// Starts the check in the background, so that its answer is there by the first view.
void StartWebProcessSandboxProbe();

// On the default web context, once per process, before its first web process starts; waits
// for the check started ahead, or runs one.
void EnableWebProcessSandbox();

// Whether bubblewrap can make the namespaces the sandbox needs here.
bool CanSandboxWebProcesses();
