// Window placement. Child rectangles are kept in the record and applied to the GtkLayout of
// the parent. A top-level's window rectangle is its whole window, as on Windows: the GtkWindow
// (menu bar and client area) inside the window manager's frame, placed by the frame's top-left
// corner, which is what GTK's position names (north-west gravity).
#include <algorithm>

#include "platform/win/glib/GObjectPtr.h"
#include "platform/win/window/FrameExtents.h"
#include "platform/win/window/WindowRecord.h"

namespace {

int MenuBarHeight(const Window* window) {
    if (!window->menuBar) return 0;
    int minimum = 0;
    gtk_widget_get_preferred_height(window->menuBar, &minimum, nullptr);
    return minimum;
}

// A menu bar's height comes from the theme and font, not from its items: one made to be
// measured tells what a window's menu bar gets.
int MeasuredMenuBarHeight() {
    const GObjectPtr<GtkWidget> bar(g_object_ref_sink(gtk_menu_bar_new()));
    gtk_menu_shell_append(GTK_MENU_SHELL(bar.get()), gtk_menu_item_new_with_label("File"));
    gtk_widget_show_all(bar.get());
    int minimum = 0;
    gtk_widget_get_preferred_height(bar.get(), &minimum, nullptr);
    gtk_widget_destroy(bar.get());
    return minimum;
}

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

bool Same(SIZE a, SIZE b) {
    return a.cx == b.cx && a.cy == b.cy;
}

RECT Frame(const Window* window) {
    return FrameExtentsOf(window->statedFrame, window->style);
}

// The frame's corner where the window was last configured.
std::optional<POINT> SeenOrigin(const Window* window) {
    if (!window->seenClientOrigin) return std::nullopt;
    const RECT frame = Frame(window);
    return POINT{window->seenClientOrigin->x - frame.left, window->seenClientOrigin->y - frame.top};
}

// A configured window's place is known from its last configuration; GTK would ask the X server
// several questions for it.
POINT LiveOrigin(Window* window) {
    if (const std::optional<POINT> seen = SeenOrigin(window);
        seen && gtk_widget_get_mapped(window->widget))
        return *seen;
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window->widget), &x, &y);
    return {x, y};
}

SIZE LiveSize(Window* window) {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window->widget), &width, &height);
    return {width, height};
}

// A hidden window reports what it will be shown at; a shown one what it was last asked, until
// the window system has made the change, so that calls in a row see each other's effect.
POINT Origin(Window* window) {
    if (window->askedOrigin.pending) return window->askedOrigin.value;
    if (window->placedOrigin && !gtk_widget_get_mapped(window->widget))
        return *window->placedOrigin;
    return LiveOrigin(window);
}

SIZE GtkSize(Window* window) {
    if (window->askedSize.pending) return window->askedSize.value;
    if (window->placedSize && !gtk_widget_get_mapped(window->widget)) return *window->placedSize;
    return LiveSize(window);
}

template <typename T>
void Ask(AskedChange<T>& asked, T value, T live) {
    asked = {value, live, !Same(value, live)};
}

template <typename T>
void Settle(AskedChange<T>& asked, T live) {
    if (!Same(live, asked.before)) asked.pending = false;
}

// GTK would report, and show the window again at, the place it was first shown at.
void KeepPlaceWhenHidden(Window* window) {
    const std::optional<POINT> origin =
        window->askedOrigin.pending ? window->askedOrigin.value : SeenOrigin(window);
    window->askedOrigin.pending = window->askedSize.pending = false;
    window->seenClientOrigin.reset();
    window->statedFrame.reset();
    window->placedOrigin = origin;
    window->placedSize.reset();
    if (!origin) return;
    gtk_window_set_position(GTK_WINDOW(window->widget), GTK_WIN_POS_NONE);
    gtk_window_move(GTK_WINDOW(window->widget), origin->x, origin->y);
}

RECT TopLevelRect(Window* window) {
    const RECT frame = Frame(window);
    const POINT origin = Origin(window);
    const SIZE size = GtkSize(window);
    return {origin.x, origin.y, origin.x + frame.left + size.cx + frame.right,
            origin.y + frame.top + size.cy + frame.bottom};
}

POINT ClientOrigin(Window* window) {
    if (IsTopLevel(window)) {
        const RECT frame = Frame(window);
        const POINT origin = Origin(window);
        return {origin.x + frame.left, origin.y + frame.top + MenuBarHeight(window)};
    }
    const POINT parent = window->parent ? ClientOrigin(window->parent) : POINT{0, 0};
    return {parent.x + window->rect.left, parent.y + window->rect.top};
}

// GTK takes the position for the frame's corner and the size for the GtkWindow's.
void MoveTopLevel(Window* window, int x, int y, int cx, int cy, UINT flags) {
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    const bool shown = gtk_widget_get_mapped(window->widget);
    // A hidden window keeps the place it would have: an owned one is no longer centred on its
    // owner, neither when shown nor when its size changes first.
    if (!(flags & SWP_NOMOVE) || !shown) {
        const POINT origin = flags & SWP_NOMOVE ? Origin(window) : POINT{x, y};
        gtk_window_set_position(gtkWindow, GTK_WIN_POS_NONE);
        if (shown) Ask(window->askedOrigin, origin, LiveOrigin(window));
        if (!shown) window->placedOrigin = origin;
        gtk_window_move(gtkWindow, origin.x, origin.y);
    }
    if (flags & SWP_NOSIZE) return;
    const RECT frame = Frame(window);
    // GTK keeps a window at least as large as its contents need.
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(window->widget, &minimum, nullptr);
    const SIZE size{std::max<LONG>({cx - frame.left - frame.right, minimum.width, 1}),
                    std::max<LONG>({cy - frame.top - frame.bottom, minimum.height, 1})};
    if (shown) Ask(window->askedSize, size, LiveSize(window));
    if (!shown) window->placedSize = size;
    gtk_window_resize(gtkWindow, size.cx, size.cy);
    UpdateClientSize(window, {size.cx, size.cy - MenuBarHeight(window)});
}

}  // namespace

void UpdateClientSize(Window* window, SIZE size) {
    if (Same(size, window->clientSize)) return;
    window->clientSize = size;
    const RECT r = TopLevelRect(window);
    WINDOWPOS pos{window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, 0};
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (window->fullScreenChild) PlaceChild(window->fullScreenChild);
}

void SettleAskedChanges(Window* window, std::optional<POINT> clientOrigin) {
    if (!gtk_widget_get_mapped(window->widget)) {
        KeepPlaceWhenHidden(window);
        return;
    }
    window->placedOrigin.reset();
    window->placedSize.reset();
    if (clientOrigin) window->seenClientOrigin = clientOrigin;
    if (window->askedOrigin.pending) Settle(window->askedOrigin, LiveOrigin(window));
    if (window->askedSize.pending) Settle(window->askedSize, LiveSize(window));
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    if (!rect) return FALSE;
    const RECT frame = FrameExtentsForStyle(style);
    rect->left -= frame.left;
    rect->top -= frame.top + (menu ? MeasuredMenuBarHeight() : 0);
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    Window* window = LiveWindow(handle);
    if (!window || !rect) return FALSE;
    if (IsTopLevel(window)) {
        *rect = {0, 0, window->clientSize.cx, window->clientSize.cy};
    } else {
        const RECT& r = window->rect;
        *rect = {0, 0, std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0)};
    }
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point) {
    Window* window = LiveWindow(handle);
    if (!window || !point) return FALSE;
    const POINT origin = ClientOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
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
        if (flags & SWP_NOMOVE) x = r.left, y = r.top;
        if (flags & SWP_NOSIZE) cx = r.right - r.left, cy = r.bottom - r.top;
        r = {x, y, x + cx, y + cy};
        PlaceChild(window);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(window, flags & SWP_NOACTIVATE ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    if (!SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER)) return FALSE;
    if (repaint) InvalidateRect(handle, nullptr, TRUE);
    return TRUE;
}
