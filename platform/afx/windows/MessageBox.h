// The application's standard message box.
#pragma once

#include "platform/win/controls/MessageBox.h"

// Titled with the application name, with the exclamation icon; owned by the main window.
// Returns IDOK or IDCANCEL.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
