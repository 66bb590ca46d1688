// The system's message box: a modal GTK message dialog over its owner, which is disabled while
// it is up.
#pragma once

#include "platform/win/window/Window.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

// Returns IDOK or IDCANCEL.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
