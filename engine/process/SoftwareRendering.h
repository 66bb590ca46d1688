// How a view draws where OpenGL has no device, so that WebKit's accelerated compositing would
// run on the CPU (Xvfb, a virtual machine's frame buffer, a remote X server).
#pragma once

#include <webkit2/webkit2.h>

// On such a display (decided once, from the default display, which must be open), the view draws
// without compositing; elsewhere it keeps WebKit's choice.
void ChooseRendering(WebKitWebView* view);
