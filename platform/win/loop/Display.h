// The display a program's windows go to.
#pragma once

#include "platform/com/Types.h"

// Connects the program to its display before it makes a window, as a Windows session gives every
// desktop program one; FALSE where there is none to connect to.
BOOL OpenDisplay();
