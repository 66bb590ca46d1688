// The "Shell32.dll" built into this layer: the control-panel runner.
#pragma once

#include "platform/win/resources/Module.h"
#include "platform/win/window/Window.h"

// "inetcpl.cpl,,0" opens the desktop's network and proxy settings, which the engine follows,
// when the desktop has such a tool; without one, a message over owner names what to install.
// Any other applet does nothing.
void Control_RunDLLW(HWND owner, HINSTANCE instance, LPCWSTR command, int show);

inline const ModuleExport kShell32Exports[] = {
    {"Control_RunDLLW", reinterpret_cast<FARPROC>(&Control_RunDLLW)},
};
