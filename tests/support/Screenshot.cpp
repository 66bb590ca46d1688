/*
 * Captures windows through GDK into PNG files under TestOutputDir, and reads single screen pixels
 * from the root window.
 */
#include "support/Screenshot.h"

#include "support/MainLoop.h"

namespace {

bool SaveWindowShot(GdkWindow* window, const std::string& name) {
    if (!window) return false;
    // Takes the whole window from its origin; a null window or a failed capture gives false before
    // any file is written.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                 gdk_window_get_height(window));
    if (!shot) return false;
    const std::string path = TestOutputDir() + "/" + name + ".png";
    const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

}  // namespace

bool SaveWidgetShot(GtkWidget* widget, const std::string& name) {
    return SaveWindowShot(widget ? gtk_widget_get_window(widget) : nullptr, name);
}

bool SaveScreenShot(const std::string& name) {
    return SaveWindowShot(gdk_get_default_root_window(), name);
}

std::string ScreenColour(int x, int y) {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    if (!shot) return "none";
    // A 1x1 pixbuf holds one pixel whose first three bytes are red, green and blue, giving for
    // example "255,0,0".
    const guchar* pixel = gdk_pixbuf_read_pixels(shot);
    std::string colour =
        std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
    g_object_unref(shot);
    return colour;
}
