/*
 * Initializes GTK, returning FALSE instead of exiting when it fails.
 */
#include "platform/win/loop/Display.h"

#include <gtk/gtk.h>

BOOL OpenDisplay() {
    return gtk_init_check(nullptr, nullptr);
}
