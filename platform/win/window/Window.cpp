/*
 * Backs the window calls with GTK widgets. Each Window record is tied to one widget and registered
 * in a live set, and most calls look their handle up there first, so a destroyed handle yields 0,
 * FALSE or nullptr. Children sit in their parent's client GtkLayout at their stored rectangle;
 * top-levels keep their owner in parent but are not in its children. Messages go straight to the
 * window's procedure, with DefWindowProcW handling closing, sizing, icons and text.
 */
#include "platform/win/window/Window.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/com/TextConv.h"
#include "platform/win/window/WindowRecord.h"

namespace {

// Each handle-taking call checks its handle here first; a window is in the set from AttachWidget
// until DestroyWindow unregisters it.
std::unordered_set<Window*>& LiveWindows() {
    static std::unordered_set<Window*> windows;
    return windows;
}

// Links a widget to its record; cleared on destroy so WindowFromWidget stops finding it.
constexpr char kWindowKey[] = "veltrisk-window";

// Also removes the window from its parent's children, so loops over children stop reaching it.
void Unregister(Window* window) {
    LiveWindows().erase(window);
    ForgetActiveWindow(window);
    if (window->parent) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
}

// Owned windows are top-levels whose parent field names the owner, not entries in children.
std::vector<Window*> OwnedWindows(Window* owner) {
    std::vector<Window*> owned;
    for (Window* w : LiveWindows())
        if (IsTopLevel(w) && w->parent == owner) owned.push_back(w);
    return owned;
}

LRESULT DestroyNotify(Window* window, UINT message) {
    return window->proc ? CallWindowProcW(window->proc, window, message, 0, 0)
                        : DefWindowProcW(window, message, 0, 0);
}

}  // namespace

bool IsTopLevel(const Window* window) {
    return (window->style & WS_CHILD) == 0;
}

// Membership is by address: a new window at a freed address passes too, which is why queued
// messages and EnumWindows also compare serials.
Window* LiveWindow(HWND handle) {
    return LiveWindows().count(handle) ? handle : nullptr;
}

// Climbs from an inner widget to the nearest ancestor with a live record, so any part of a control
// maps to that control.
Window* WindowFromWidget(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget)) {
        auto* window = static_cast<Window*>(g_object_get_data(G_OBJECT(widget), kWindowKey));
        if (window && LiveWindow(window)) return window;
    }
    return nullptr;
}

// Top-levels stop once the procedure is set. A child is put into the layout before PlaceChild,
// which acts only on widgets already in their parent's client layout.
void AttachWidget(Window* window, GtkWidget* widget) {
    window->widget = widget;
    g_object_set_data(G_OBJECT(widget), kWindowKey, window);
    LiveWindows().insert(window);
    if (!window->proc) window->proc = window->cls ? window->cls->proc : DefWindowProcW;
    if (IsTopLevel(window)) return;
    if (window->parent) window->parent->children.push_back(window);
    if (window->parent && window->parent->client)
        gtk_layout_put(GTK_LAYOUT(window->parent->client), widget, 0, 0);
    PlaceChild(window);
    gtk_widget_set_visible(widget, (window->style & WS_VISIBLE) != 0);
}

// Example: rect {10, 20, 110, 45} moves the widget to (10, 20) and requests 100 by 25; an empty
// rect still requests 1 by 1 but is hidden.
void PlaceChild(Window* window) {
    GtkWidget* layout = window->parent ? window->parent->client : nullptr;
    if (!layout || gtk_widget_get_parent(window->widget) != layout) return;
    // A child filling its full-screen parent covers the whole client area, and hides the others.
    const Window* filling = window->parent->fullScreenChild;
    const SIZE& client = window->parent->clientSize;
    const RECT r = filling == window ? RECT{0, 0, client.cx, client.cy} : window->rect;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    gtk_layout_move(GTK_LAYOUT(layout), window->widget, r.left, r.top);
    gtk_widget_set_size_request(window->widget, std::max(width, 1), std::max(height, 1));
    gtk_widget_set_child_visible(window->widget,
                                 width > 0 && height > 0 && (!filling || filling == window));
    // Placement often happens while GTK lays the window out (WM_SIZE comes from there), when a
    // queued resize would wait for the next change: allocate the new rectangle at once.
    if (!gtk_widget_get_visible(window->widget) || !gtk_widget_get_realized(layout)) return;
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(window->widget, &minimum, nullptr);
    // The minimum preferred size includes the size request set above, so it is at least width by
    // height.
    GtkAllocation allocation{r.left, r.top, minimum.width, minimum.height};
    gtk_widget_size_allocate(window->widget, &allocation);
}

// Only child windows are made: an unknown class, a style without WS_CHILD or a dead parent gives
// nullptr. x 10, y 20, width 100, height 25 store {10, 20, 110, 45}.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, UINT id, HINSTANCE, LPVOID) {
    const WindowClass* cls = FindWindowClass(className);
    Window* parentWindow = LiveWindow(parent);
    if (!cls || !(style & WS_CHILD) || !parentWindow) return nullptr;
    auto* window = new Window;
    window->cls = cls;
    window->parent = parentWindow;
    window->id = id;
    window->style = style;
    window->exStyle = exStyle;
    window->rect = {x, y, x + width, y + height};
    AttachWidget(window, cls->create(window, windowName ? windowName : u""));
    return window;
}

// Owned top-levels go first, then this window hears WM_DESTROY while its children still exist, and
// the children go last to first.
BOOL DestroyWindow(HWND handle) {
    Window* window = LiveWindow(handle);
    if (!window) return FALSE;
    // A snapshot: one destroyed along with an earlier one is no longer live and is refused with
    // FALSE.
    for (Window* owned : OwnedWindows(window)) DestroyWindow(owned);
    DestroyNotify(window, WM_DESTROY);
    SetWindowFullScreen(window, FALSE);
    while (!window->children.empty()) DestroyWindow(window->children.back());
    Unregister(window);
    // Drops every handler connected with this record as data, so no later GTK signal, even one
    // from gtk_widget_destroy below, reaches the freed record.
    g_signal_handlers_disconnect_matched(window->widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                         nullptr, window);
    g_object_set_data(G_OBJECT(window->widget), kWindowKey, nullptr);
    if (window->ownsWidget) gtk_widget_destroy(window->widget);
    // WM_NCDESTROY is the last message sent before the record is freed, when IsWindow already
    // reports the handle dead.
    DestroyNotify(window, WM_NCDESTROY);
    DestroyMenu(window->menu);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return LiveWindow(window) ? TRUE : FALSE;
}

// Synchronous; a dead handle gives 0 without calling anything.
LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    return CallWindowProcW(window->proc, window, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        // Each client dimension is cut to 16 bits: 640 by 480 arrives as lParam 31457920.
        case WM_WINDOWPOSCHANGED: {
            const WPARAM type = window->widget && GTK_IS_WINDOW(window->widget) &&
                                        gtk_window_is_maximized(GTK_WINDOW(window->widget))
                                    ? SIZE_MAXIMIZED
                                    : SIZE_RESTORED;
            SendMessageW(window, WM_SIZE, type,
                         MAKELPARAM(static_cast<WORD>(window->clientSize.cx),
                                    static_cast<WORD>(window->clientSize.cy)));
            return 0;
        }
        case WM_SETICON: {
            // ICON_BIG takes slot 1 and any other wParam slot 0; the previous handle is returned,
            // not freed.
            HICON& slot = window->icons[wParam == ICON_BIG ? 1 : 0];
            HICON previous = std::exchange(slot, reinterpret_cast<HICON>(lParam));
            // GTK picks the size it needs from one list, for both uses.
            if (GTK_IS_WINDOW(window->widget))
                gtk_window_set_icon_list(GTK_WINDOW(window->widget), IconImages(slot));
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(window->icons[wParam == ICON_BIG ? 1 : 0]);
        case WM_SETTEXT:
            // A null text clears it; only a GtkWindow shows it, as a title converted to UTF-8.
            window->text =
                reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : u"";
            if (GTK_IS_WINDOW(window->widget))
                gtk_window_set_title(GTK_WINDOW(window->widget), WideToUtf8(window->text).c_str());
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(window->text.size());
        // wParam is the buffer size with the terminator: for "Hello" and wParam 4, "Hel" and a
        // zero are written and 3 returned; wParam 0 writes nothing.
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            const std::size_t n = std::min<std::size_t>(window->text.size(), wParam - 1);
            std::copy_n(window->text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        default:
            return 0;
    }
}

LONG GetWindowLongW(HWND handle, int index) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(window->style);
    if (index == GWL_EXSTYLE) return static_cast<LONG>(window->exStyle);
    return 0;
}

// Stores the bits only: WS_VISIBLE or WS_DISABLED written here reach the widget through a later
// ShowWindow or EnableWindow. Unknown indices change nothing and return 0.
LONG SetWindowLongW(HWND handle, int index, LONG value) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    DWORD* field = index == GWL_STYLE     ? &window->style
                   : index == GWL_EXSTYLE ? &window->exStyle
                                          : nullptr;
    if (!field) return 0;
    const LONG previous = static_cast<LONG>(*field);
    *field = static_cast<DWORD>(value);
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(window->proc);
    return GetWindowLongW(handle, index);
}

// Swapping GWLP_WNDPROC returns the old procedure, which the new one can pass messages on to.
LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    if (index == GWLP_WNDPROC) {
        const auto previous = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        return previous;
    }
    return SetWindowLongW(handle, index, static_cast<LONG>(value));
}

// For a top-level this is its owner, kept in the same field.
HWND GetParent(HWND handle) {
    Window* window = LiveWindow(handle);
    return window ? window->parent : nullptr;
}

// Direct children only; the first with a matching id wins.
HWND GetDlgItem(HWND dialog, int id) {
    Window* window = LiveWindow(dialog);
    if (!window) return nullptr;
    for (Window* child : window->children)
        if (static_cast<int>(child->id) == id) return child;
    return nullptr;
}

HWND GetAncestorRoot(HWND handle) {
    Window* window = LiveWindow(handle);
    while (window && !IsTopLevel(window)) window = window->parent;
    return window;
}

// Sorted by serial, the top-levels are visited in that order, not the set's hash order.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    std::vector<std::pair<std::uint64_t, Window*>> topLevels;
    for (Window* window : LiveWindows())
        if (IsTopLevel(window)) topLevels.emplace_back(window->serial, window);
    std::sort(topLevels.begin(), topLevels.end());
    for (const auto& [serial, window] : topLevels) {
        // One the procedure destroyed on the way is passed over.
        if (!LiveWindow(window) || window->serial != serial) continue;
        // A procedure returning FALSE stops the walk, and EnumWindows returns FALSE.
        if (!proc(window, param)) return FALSE;
    }
    return TRUE;
}

// Returns the earlier WS_VISIBLE bit; SW_HIDE hides and any other command shows. The bit changes
// first, so code run during the show already sees it.
BOOL ShowWindow(HWND handle, int command) {
    Window* window = LiveWindow(handle);
    if (!window) return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    window->style = show ? window->style | WS_VISIBLE : window->style & ~WS_VISIBLE;
    if (!IsTopLevel(window)) {
        gtk_widget_set_visible(window->widget, show);
        return wasVisible;
    }
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    // Asked before the show, so the window maps already maximized or restored.
    if (command == SW_SHOWMAXIMIZED) gtk_window_maximize(gtkWindow);
    if (command == SW_RESTORE) gtk_window_unmaximize(gtkWindow);
    if (show) {
        // Showing activates, as on Windows; without a window manager nobody else would.
        if (command == SW_SHOWNA)
            gtk_widget_show(window->widget);
        else
            SetActiveWindow(window);
        ApplyWaitCursor(window);
    } else {
        gtk_widget_hide(window->widget);
    }
    return wasVisible;
}

// Unlike the WS_VISIBLE bit, true only when the widget and all its ancestors are visible.
BOOL IsWindowVisible(HWND handle) {
    Window* window = LiveWindow(handle);
    return window && gtk_widget_is_visible(window->widget) ? TRUE : FALSE;
}

// The rectangle and erase flag are ignored; the whole widget redraws.
BOOL InvalidateRect(HWND handle, const RECT*, BOOL) {
    Window* window = LiveWindow(handle);
    if (!window) return FALSE;
    gtk_widget_queue_draw(window->widget);
    return TRUE;
}

// Returns nonzero when the window was disabled before, not success.
BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* window = LiveWindow(handle);
    if (!window) return FALSE;
    const BOOL wasDisabled = (window->style & WS_DISABLED) != 0;
    window->style = enable ? window->style & ~WS_DISABLED : window->style | WS_DISABLED;
    // A top-level under a modal dialog keeps its look: the dialog's grab holds its input.
    if (!IsTopLevel(window)) gtk_widget_set_sensitive(window->widget, enable != FALSE);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* window = LiveWindow(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// Goes through the procedure, so a subclassed control answers; a dead handle returns 0 and leaves
// the buffer untouched.
int GetWindowTextW(HWND handle, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(bufferMax),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND handle) {
    return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    if (!LiveWindow(handle)) return FALSE;
    return static_cast<BOOL>(SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// A modal dialog stays above the windows opened after it, which would hide it.
void SetWindowModal(HWND handle, BOOL modal) {
    Window* window = LiveWindow(handle);
    if (!window || !IsTopLevel(window)) return;
    // A modal GtkWindow holds a GTK grab while shown, which IsModalWindowUp and the close routing
    // detect.
    gtk_window_set_modal(GTK_WINDOW(window->widget), modal != FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window->widget), modal != FALSE);
}

// RequestClose lets such a window close even while disabled under a modal dialog.
void SetClosesUnderModal(HWND handle) {
    Window* window = LiveWindow(handle);
    if (window && IsTopLevel(window)) window->closesUnderModal = true;
}

// True for any grab on GTK's default group, whichever widget holds it.
BOOL IsModalWindowUp() {
    return gtk_grab_get_current() ? TRUE : FALSE;
}
