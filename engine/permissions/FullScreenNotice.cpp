/*
 * Shows a short-lived pop-up that takes no focus. It holds the given text, sits near the top of
 * the monitor that holds a widget, and is styled dark by its own CSS. Show first replaces any
 * notice still up. It then starts a timer of kShownForMs and, when the widget's top-level is a
 * window, raises the pop-up again on each of that window's state changes. Hide runs from the
 * timer, the destructor or a new Show, and removes the timer, the handler and the window together,
 * so no callback outlives the window it uses.
 */
#include "engine/permissions/FullScreenNotice.h"

namespace {

constexpr char kStyle[] =
    "window { background-color: #202020; }"
    "label { color: #ffffff; font-size: 13pt; padding: 12px 22px; }";

// A tenth of the way down the screen, in its middle.
void PlaceAtTop(GtkWindow* notice, GtkWidget* over) {
    GdkDisplay* display = gtk_widget_get_display(over);
    GdkWindow* where = gtk_widget_get_window(gtk_widget_get_toplevel(over));
    // A widget that is not yet realized has no GdkWindow, so the primary monitor stands in. With
    // no monitor at all, the notice stays where the window system puts it.
    GdkMonitor* monitor = where ? gdk_display_get_monitor_at_window(display, where)
                                : gdk_display_get_primary_monitor(display);
    if (!monitor) return;
    GdkRectangle screen{};
    gdk_monitor_get_geometry(monitor, &screen);
    GtkRequisition size{};
    gtk_widget_get_preferred_size(GTK_WIDGET(notice), nullptr, &size);
    // On a 1920×1080 monitor at (0,0) with a 400-pixel-wide notice, this gives x = (1920 − 400) /
    // 2 = 760 and y = 1080 / 10 = 108.
    gtk_window_move(notice, screen.x + (screen.width - size.width) / 2,
                    screen.y + screen.height / 10);
}

}  // namespace

CFullScreenNotice::~CFullScreenNotice() {
    Hide();
}

// A pop-up window of its own, over the full-screen one, that never takes the focus.
void CFullScreenNotice::Show(GtkWidget* over, const std::string& text) {
    Hide();
    m_window = gtk_window_new(GTK_WINDOW_POPUP);
    GtkWindow* notice = GTK_WINDOW(m_window);
    gtk_window_set_title(notice, text.c_str());
    gtk_window_set_accept_focus(notice, FALSE);
    gtk_window_set_focus_on_map(notice, FALSE);
    gtk_window_set_type_hint(notice, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    GtkWidget* top = gtk_widget_get_toplevel(over);
    if (GTK_IS_WINDOW(top)) gtk_window_set_transient_for(notice, GTK_WINDOW(top));
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kStyle, -1, nullptr);
    GtkWidget* label = gtk_label_new(text.c_str());
    for (GtkWidget* widget : {m_window, label}) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                       GTK_STYLE_PROVIDER(style),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    g_object_unref(style);
    gtk_container_add(GTK_CONTAINER(m_window), label);
    gtk_widget_show(label);
    PlaceAtTop(notice, over);
    gtk_widget_show(m_window);
    if (GTK_IS_WINDOW(top)) {
        m_over = top;
        g_signal_connect(top, "window-state-event", G_CALLBACK(OnStateChanged), this);
    }
    m_timer = g_timeout_add(kShownForMs, OnElapsed, this);
}

void CFullScreenNotice::Hide() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
    if (m_over) g_signal_handlers_disconnect_by_data(m_over, this);
    m_over = nullptr;
    if (m_window) gtk_widget_destroy(m_window);
    m_window = nullptr;
}

// A window manager raises the window it makes full screen, which would cover the notice.
gboolean CFullScreenNotice::OnStateChanged(GtkWidget*, GdkEvent*, gpointer self) {
    auto* notice = static_cast<CFullScreenNotice*>(self);
    if (GdkWindow* window = gtk_widget_get_window(notice->m_window)) gdk_window_raise(window);
    return FALSE;
}

gboolean CFullScreenNotice::OnElapsed(gpointer self) {
    auto* notice = static_cast<CFullScreenNotice*>(self);
    // Cleared first so that Hide does not remove the source that is running now; returning
    // G_SOURCE_REMOVE ends that source instead.
    notice->m_timer = 0;
    notice->Hide();
    return G_SOURCE_REMOVE;
}
