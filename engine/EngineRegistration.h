// What a program does to have the engine: the one header of the engine its users need, free of
// WebKit's types, so that they compile without the toolkit.
#pragma once

// Makes CLSID_WebBrowser creatable with CoCreateInstance.
void RegisterWebBrowserClass();
