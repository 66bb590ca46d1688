// Keeps the person signed in: cookies that a site gives a lifetime outlive the program, in a store
// beside the rest of the program's site data that only the person can read. Session cookies stay
// in memory and end with the program.
#pragma once

// On the default web context, once per process, before its first page loads.
void KeepCookiesOnDisk();
