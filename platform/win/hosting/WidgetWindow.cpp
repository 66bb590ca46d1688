/*
 * Wraps a GTK widget built elsewhere in a Window record so it behaves as a child window, and maps
 * between handles and widgets.
 */
#include "platform/win/hosting/WidgetWindow.h"

#include "platform/win/controls/Controls.h"

namespace {

GtkWidget* NoWidget(Window*, LPCWSTR) {
    return nullptr;
}

}  // namespace

// Hosts a widget made elsewhere; its class only exists so the record has one.
const WindowClass kWidgetHostClass{u"VeltriskWidgetHost", NoWidget, DefWindowProcW};

HWND CreateWidgetWindow(GtkWidget* widget, HWND parent, UINT id, DWORD style, const RECT& rect) {
    Window* parentWindow = LiveWindow(parent);
    // A null widget or a parent that is not live fails before anything is allocated.
    if (!widget || !parentWindow) return nullptr;
    auto* window = new Window;
    window->cls = &kWidgetHostClass;
    window->parent = parentWindow;
    window->id = id;
    // WS_CHILD is always added, whatever style the caller passes.
    window->style = style | WS_CHILD;
    window->rect = rect;
    AttachWidget(window, widget);
    return window;
}

GtkWidget* GetWindowWidget(HWND handle) {
    Window* window = LiveWindow(handle);
    return window ? window->widget : nullptr;
}

HWND GetWidgetWindow(GtkWidget* widget) {
    return WindowFromWidget(widget);
}
