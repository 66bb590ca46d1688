// A page's full screen: the window that shows it fills its top-level's screen.
#include "platform/win/window/WindowRecord.h"

BOOL SetWindowFullScreen(HWND child, BOOL on) {
    Window* window = LiveWindow(child);
    // Only a child whose parent is a top-level can fill the screen.
    Window* top = window && !IsTopLevel(window) ? window->parent : nullptr;
    if (!top || !IsTopLevel(top)) return FALSE;
    // Asking for the state already held succeeds without touching GTK.
    if ((top->fullScreenChild == window) == (on != FALSE)) return TRUE;
    top->fullScreenChild = on ? window : nullptr;
    if (top->menuBar) gtk_widget_set_visible(top->menuBar, !on);
    // The record and the menu bar are updated first, so each PlaceChild call sees the new
    // full-screen child.
    for (Window* sibling : top->children) PlaceChild(sibling);
    if (on) {
        gtk_window_fullscreen(GTK_WINDOW(top->widget));
    } else {
        gtk_window_unfullscreen(GTK_WINDOW(top->widget));
    }
    return TRUE;
}
