// GTK events of top-level windows turned into window messages.
#include <gdk/gdkkeysyms.h>

#include <algorithm>

#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/window/FrameExtents.h"
#include "platform/win/window/ServerTime.h"
#include "platform/win/window/WindowRecord.h"

namespace {

Window* g_lastActive = nullptr;

struct KeyMapping {
    guint keyval;
    WPARAM vk;
};

// GDK key values that have a virtual-key code of their own; letters and digits map directly.
constexpr KeyMapping kKeyMap[] = {
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_ISO_Enter, VK_RETURN},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_BackSpace, 0x08},
    {GDK_KEY_space, 0x20},
    {GDK_KEY_Page_Up, 0x21},
    {GDK_KEY_Page_Down, 0x22},
    {GDK_KEY_End, 0x23},
    {GDK_KEY_Home, 0x24},
    {GDK_KEY_Left, 0x25},
    {GDK_KEY_Up, 0x26},
    {GDK_KEY_Right, 0x27},
    {GDK_KEY_Down, 0x28},
    {GDK_KEY_Insert, 0x2D},
    {GDK_KEY_Delete, 0x2E},
};

void RequestClose(Window* window) {
    // A window disabled under a modal dialog does not close, unless it is the program's main one.
    if (!(window->style & WS_DISABLED) || window->closesUnderModal)
        SendMessageW(window, WM_CLOSE, 0, 0);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    RequestClose(static_cast<Window*>(data));
    return TRUE;
}

// GTK drops the close of every window but the one holding the grab. Here the windows a modal
// dialog does not own, and the main window, still hear it.
void RouteEvent(GdkEvent* event, gpointer) {
    GtkWidget* grab = gtk_grab_get_current();
    if (event->type == GDK_DELETE && grab) {
        gpointer data = nullptr;
        gdk_window_get_user_data(event->any.window, &data);
        Window* window = data ? WindowFromWidget(GTK_WIDGET(data)) : nullptr;
        if (window && IsTopLevel(window) && gtk_widget_get_toplevel(grab) != window->widget) {
            RequestClose(window);
            return;
        }
    }
    gtk_main_do_event(event);
}

gboolean RaiseModalWindows(gpointer) {
    for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l)) {
        GtkWindow* window = GTK_WINDOW(l->data);
        if (gtk_window_get_modal(window) && gtk_widget_get_mapped(GTK_WIDGET(window)))
            gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(window)));
    }
    return G_SOURCE_REMOVE;
}

// A window manager states the frame before it shows the window, and again when it changes it.
void TakeStatedFrame(GtkWidget* widget, Window* window) {
    window->statedFrame = StatedFrameExtents(widget);
    RememberFrameExtents(widget, window->style, window->statedFrame);
}

// Windows opened while a modal dialog is up go below it; without a window manager nobody else
// would keep the dialog on top. After the window's own raise, which follows its mapping.
gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
    TakeStatedFrame(widget, static_cast<Window*>(data));
    if (!gtk_window_get_modal(GTK_WINDOW(widget))) g_idle_add(RaiseModalWindows, nullptr);
    return FALSE;
}

void OnClientAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    UpdateClientSize(static_cast<Window*>(data), {allocation->width, allocation->height});
}

// GDK gives the GtkWindow's place on screen; the frame was stated by the time the window
// manager placed the window.
gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer data) {
    auto* window = static_cast<Window*>(data);
    RememberFrameExtents(widget, window->style, window->statedFrame);
    SettleAskedChanges(window, POINT{event->x, event->y});
    return FALSE;
}

gboolean OnProperty(GtkWidget* widget, GdkEventProperty* event, gpointer data) {
    if (IsFrameExtentsProperty(event->atom)) TakeStatedFrame(widget, static_cast<Window*>(data));
    return FALSE;
}

void OnUnmap(GtkWidget*, gpointer data) {
    SettleAskedChanges(static_cast<Window*>(data), std::nullopt);
}

struct ModifierMapping {
    int vk;
    GdkModifierType mask;
};

constexpr ModifierMapping kModifierMap[] = {
    {VK_SHIFT, GDK_SHIFT_MASK},
    {VK_CONTROL, GDK_CONTROL_MASK},
    {VK_MENU, GDK_MOD1_MASK},
};

// A key pressed with Alt, and without Ctrl (which makes Alt the AltGr of a layout), is a system
// key, as on Windows.
UINT KeyMessage(const GdkEventKey* event) {
    const bool alt = event->state & GDK_MOD1_MASK;
    const bool control = event->state & GDK_CONTROL_MASK;
    return alt && !control ? WM_SYSKEYDOWN : WM_KEYDOWN;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    HWND focus = GetFocus();
    MSG msg{focus ? focus : static_cast<Window*>(data),
            KeyMessage(event),
            VirtualKeyFromGdk(event->keyval),
            0,
            event->time,
            {0, 0}};
    return FilterMessage(&msg) ? TRUE : FALSE;
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    g_lastActive = static_cast<Window*>(data);
    return FALSE;
}

void OnRealize(GtkWidget*, gpointer data) {
    ApplyWaitCursor(static_cast<Window*>(data));
}

}  // namespace

WPARAM VirtualKeyFromGdk(guint keyval) {
    for (const KeyMapping& m : kKeyMap)
        if (m.keyval == keyval) return m.vk;
    const guint upper = gdk_keyval_to_upper(keyval);
    if ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9')) return upper;
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 0x70 + (keyval - GDK_KEY_F1);
    return 0;
}

SHORT GetKeyState(int virtualKey) {
    GdkModifierType state{};
    if (!gtk_get_current_event_state(&state)) return 0;
    for (const ModifierMapping& m : kModifierMap)
        if (m.vk == virtualKey) return (state & m.mask) ? static_cast<SHORT>(0x8000) : 0;
    return 0;
}

void ConnectTopLevelSignals(Window* window) {
    static const bool routed = (gdk_event_handler_set(RouteEvent, nullptr, nullptr), true);
    (void)routed;
    g_signal_connect(window->widget, "map-event", G_CALLBACK(OnMapped), window);
    g_signal_connect(window->widget, "delete-event", G_CALLBACK(OnDelete), window);
    g_signal_connect(window->widget, "key-press-event", G_CALLBACK(OnKeyPress), window);
    g_signal_connect(window->widget, "focus-in-event", G_CALLBACK(OnFocusIn), window);
    g_signal_connect(window->widget, "realize", G_CALLBACK(OnRealize), window);
    g_signal_connect(window->widget, "configure-event", G_CALLBACK(OnConfigure), window);
    gtk_widget_add_events(window->widget, GDK_PROPERTY_CHANGE_MASK);
    g_signal_connect(window->widget, "property-notify-event", G_CALLBACK(OnProperty), window);
    g_signal_connect(window->widget, "unmap", G_CALLBACK(OnUnmap), window);
    g_signal_connect(window->client, "size-allocate", G_CALLBACK(OnClientAllocate), window);
}

Window* LastActiveTopLevel() {
    return g_lastActive;
}

void ForgetActiveWindow(Window* window) {
    if (g_lastActive == window) g_lastActive = nullptr;
}

HWND GetFocus() {
    Window* top = LastActiveTopLevel();
    if (!top) {
        for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l))
            if (!top && gtk_window_is_active(GTK_WINDOW(l->data)))
                top = WindowFromWidget(GTK_WIDGET(l->data));
    }
    if (!top) return nullptr;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top->widget));
    return focus ? WindowFromWidget(focus) : nullptr;
}

HWND SetFocus(HWND handle) {
    Window* window = LiveWindow(handle);
    if (!window) return nullptr;
    HWND previous = GetFocus();
    gtk_widget_grab_focus(window->widget);
    if (Window* top = GetAncestorRoot(window)) g_lastActive = top;
    return previous;
}

// The program's own request, stamped with the server's time: a window manager that prevents
// focus stealing honours it, while a stale time would leave the focus where it was. A hidden
// window is shown carrying that time into its mapping, where the window manager decides on the
// focus; without one, the second request sets it.
HWND SetActiveWindow(HWND handle) {
    Window* window = LiveWindow(GetAncestorRoot(handle));
    if (!window) return nullptr;
    Window* previous = LastActiveTopLevel();
    g_lastActive = window;
    GtkWindow* gtkWindow = GTK_WINDOW(window->widget);
    gtk_widget_realize(window->widget);
    const guint32 time = ServerTime(window->widget);
    const bool wasVisible = gtk_widget_get_visible(window->widget);
    gtk_window_present_with_time(gtkWindow, time);
    if (!wasVisible) gtk_window_present_with_time(gtkWindow, time);
    return previous;
}

HWND GetLastActivePopup(HWND owner) {
    Window* active = LastActiveTopLevel();
    for (Window* w = active; w; w = w->parent)
        if (w == owner) return active;
    return LiveWindow(owner);
}
