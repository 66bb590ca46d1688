// Apart from the window records: X11's headers name a type Window too.
#include "platform/win/window/ServerTime.h"

#include <gdk/gdkx.h>

guint32 ServerTime(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    return window && GDK_IS_X11_WINDOW(window) ? gdk_x11_get_server_time(window) : GDK_CURRENT_TIME;
}
