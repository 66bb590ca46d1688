#include "engine/process/SoftwareRendering.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace {

bool DisplayRendersInSoftware() {
    static const bool software = [] {
#ifdef GDK_WINDOWING_X11
        // Direct rendering on X goes through DRI3; a server without it gives GL no device.
        GdkDisplay* display = gdk_display_get_default();
        if (display && GDK_IS_X11_DISPLAY(display)) {
            int opcode = 0, event = 0, error = 0;
            return !XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "DRI3", &opcode, &event, &error);
        }
#endif
        return false;
    }();
    return software;
}

// Without compositing, WebKit's draw of a view that changed size holds the whole UI until the
// web process sends a frame, for up to half a second. A window a page opens is sized as it is
// shown, while its first page loads; drawn then, it waited that long, and its page's commit
// with it. Until the first commit the view shows its background instead, which is all WebKit
// would have had to show.
gboolean OnDrawBeforeFirstCommit(GtkWidget* widget, cairo_t* cr, gpointer) {
    auto* view = WEBKIT_WEB_VIEW(widget);
    if (!webkit_web_view_is_loading(view)) return FALSE;
    GdkRGBA background{};
    webkit_web_view_get_background_color(view, &background);
    gdk_cairo_set_source_rgba(cr, &background);
    cairo_paint(cr);
    return TRUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnDrawBeforeFirstCommit),
                                         nullptr);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnLoadChanged), nullptr);
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

}  // namespace

// There compositing adds a software GL pass to every frame: pages paint later, and the web
// process grows.
void ChooseRendering(WebKitWebView* view) {
    if (!DisplayRendersInSoftware()) return;
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view, "draw", G_CALLBACK(OnDrawBeforeFirstCommit), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}
