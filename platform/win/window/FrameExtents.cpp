// Apart from the window records: X11's headers name a type Window too.
#include "platform/win/window/FrameExtents.h"

#include <gdk/gdkx.h>

#include <cstring>
#include <optional>

#include "platform/win/resources/DialogTemplate.h"

namespace {

struct Measured {
    RECT extents;
    bool known;
};

// Window managers frame a window with a sizing border differently (openbox adds a grip along
// the bottom): one measurement per kind, indexed by KindOf.
Measured g_measured[2] = {};

int KindOf(DWORD style) {
    return (style & WS_THICKFRAME) ? 1 : 0;
}

bool HasFrame(DWORD style) {
    return (style & (WS_CAPTION | WS_THICKFRAME)) != 0;
}

// Also false once the window manager has gone, while windows may still carry what it stated.
bool WindowManagerStatesFrames() {
    GdkScreen* screen = gdk_screen_get_default();
    return screen && GDK_IS_X11_SCREEN(screen) &&
           gdk_x11_screen_supports_net_wm_hint(screen,
                                               gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"));
}

}  // namespace

std::optional<RECT> StatedFrameExtents(GtkWidget* topLevel) {
    GdkWindow* window = gtk_widget_get_window(topLevel);
    if (!window || !gtk_widget_get_mapped(topLevel) || !WindowManagerStatesFrames())
        return std::nullopt;
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    long values[4] = {};  // left, right, top, bottom; format-32 properties arrive as longs
    const gboolean found = gdk_property_get(
        window, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
        gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format, &length, &data);
    const bool complete =
        found && data && format == 32 && length >= static_cast<gint>(sizeof values);
    if (complete) std::memcpy(values, data, sizeof values);
    g_free(data);
    if (!complete) return std::nullopt;
    return RECT{static_cast<LONG>(values[0]), static_cast<LONG>(values[2]),
                static_cast<LONG>(values[1]), static_cast<LONG>(values[3])};
}

bool IsFrameExtentsProperty(GdkAtom property) {
    return property == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS");
}

void RememberFrameExtents(GtkWidget* topLevel, DWORD style, const std::optional<RECT>& stated) {
    GdkWindow* window = gtk_widget_get_window(topLevel);
    // A maximised or full-screen window loses borders that its kind has otherwise.
    const auto unusual = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;
    if (!stated || !window || !HasFrame(style) || (gdk_window_get_state(window) & unusual) ||
        !WindowManagerStatesFrames())
        return;
    g_measured[KindOf(style)] = {*stated, true};
}

RECT FrameExtentsOf(const std::optional<RECT>& stated, DWORD style) {
    if (!WindowManagerStatesFrames()) return {};
    if (stated) return *stated;
    return FrameExtentsForStyle(style);
}

RECT FrameExtentsForStyle(DWORD style) {
    if (!HasFrame(style) || !WindowManagerStatesFrames()) return {};
    const Measured& measured = g_measured[KindOf(style)];
    return measured.known ? measured.extents : RECT{};
}
