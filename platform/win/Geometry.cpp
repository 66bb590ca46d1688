// Window placement. Child rectangles are kept in the record and applied to the GtkLayout of
// the parent; a top-level's window rectangle is the GtkWindow's (the window manager's frame is
// not part of it), and its client area is the layout below the menu bar.
#include <algorithm>

#include "platform/win/WindowRecord.h"

namespace {

// This returns the menu bar's minimum preferred height, or 0 without a menu bar. A top-level
// window's client area starts below the menu bar.
int MenuBarHeight(const Window* window) {
    if (!window->menuBar) return 0;
    int minimum = 0;
    gtk_widget_get_preferred_height(window->menuBar, &minimum, nullptr);
    return minimum;
}

// For example, a window at (100, 50) of size 800 by 600 gives {100, 50, 900, 650}.
RECT TopLevelRect(Window* window) {
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(gtkWindow, &x, &y);
    gtk_window_get_size(gtkWindow, &width, &height);
    return {x, y, x + width, y + height};
}

// Recurses up to the top-level window, adding each child's offset within its parent. For example,
// a menu bar of 20 at (100, 50) with a child at (10, 5) gives (110, 75).
POINT ClientOrigin(Window* window) {
    if (IsTopLevel(window)) {
        const RECT r = TopLevelRect(window);
        return {r.left, r.top + MenuBarHeight(window)};
    }
    const POINT parent = window->parent ? ClientOrigin(window->parent) : POINT{0, 0};
    return {parent.x + window->rect.left, parent.y + window->rect.top};
}

void MoveTopLevel(Window* window, int x, int y, int cx, int cy, UINT flags) {
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    if (!(flags & SWP_NOMOVE)) gtk_window_move(gtkWindow, x, y);
    // Sizes are clamped to at least 1 because gtk_window_resize takes only positive sizes.
    if (!(flags & SWP_NOSIZE)) gtk_window_resize(gtkWindow, std::max(cx, 1), std::max(cy, 1));
}

}  // namespace

BOOL GetClientRect(HWND handle, LPRECT rect) {
    Window* window = LiveWindow(handle);
    if (!window || !rect) return FALSE;
    // The top-level client size is read from clientSize rather than measured again from GTK.
    if (IsTopLevel(window)) {
        *rect = {0, 0, window->clientSize.cx, window->clientSize.cy};
    } else {
        // An inverted rectangle yields zero width or height rather than a negative one.
        const RECT& r = window->rect;
        *rect = {0, 0, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0)};
    }
    return TRUE;
}

BOOL GetWindowRect(HWND handle, LPRECT rect) {
    Window* window = LiveWindow(handle);
    if (!window || !rect) return FALSE;
    if (IsTopLevel(window)) {
        *rect = TopLevelRect(window);
        return TRUE;
    }
    const POINT origin = window->parent ? ClientOrigin(window->parent) : POINT{0, 0};
    const RECT& r = window->rect;
    *rect = {origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* window = LiveWindow(handle);
    if (!window) return FALSE;
    if (IsTopLevel(window)) {
        MoveTopLevel(window, x, y, cx, cy, flags);
    } else {
        RECT& r = window->rect;
        // The flags keep the current position or size. For example, SWP_NOSIZE on a rectangle {10,
        // 5, 60, 25} keeps a width of 50 and a height of 20.
        if (flags & SWP_NOMOVE) x = r.left, y = r.top;
        if (flags & SWP_NOSIZE) cx = r.right - r.left, cy = r.bottom - r.top;
        r = {x, y, x + cx, y + cy};
        PlaceChild(window);
    }
    // Showing runs before hiding, so when both flags are given the window ends up hidden.
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, flags & SWP_NOACTIVATE ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    // Only SWP_NOZORDER is passed, so the window is moved and sized without being shown or hidden.
    if (!SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER)) return FALSE;
    if (repaint) InvalidateRect(handle, nullptr, TRUE);
    return TRUE;
}
