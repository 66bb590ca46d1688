// The display server's current time, for requests a window manager weighs by their time.
#pragma once

#include <gtk/gtk.h>

// The X server's time now for a realized widget; GDK_CURRENT_TIME on other displays.
guint32 ServerTime(GtkWidget* widget);
