// Whether the display leaves OpenGL without a device, so that WebKit's accelerated compositing
// would run on the CPU (Xvfb, a virtual machine's frame buffer, a remote X server).
#pragma once

// Decided once, from the default display, which must be open.
bool DisplayRendersInSoftware();
