#include "engine/SoftwareRendering.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

bool ProbeDisplay() {
#ifdef GDK_WINDOWING_X11
    // Direct rendering on X goes through DRI3; a server without it gives GL no device.
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        int opcode = 0, event = 0, error = 0;
        return !XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "DRI3", &opcode, &event, &error);
    }
#endif
    return false;
}

}  // namespace

bool DisplayRendersInSoftware() {
    static const bool software = ProbeDisplay();
    return software;
}
