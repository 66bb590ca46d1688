/*
 * Holds a button back for kDelayMs after its widget is mapped and after its top-level window gains
 * focus, telling m_changed each time. Watch hooks the widget and, through FollowWindow, whichever
 * window holds it, following it when it is reparented. Stop, which the destructor also runs,
 * disconnects every handler bound to this object and cancels the timer.
 */
#include "engine/permissions/ActivationDelay.h"

CActivationDelay::~CActivationDelay() {
    Stop();
}

void CActivationDelay::Watch(GtkWidget* widget) {
    Stop();
    m_widget = widget;
    g_signal_connect(widget, "map", G_CALLBACK(OnMap), this);
    g_signal_connect(widget, "hierarchy-changed", G_CALLBACK(OnHierarchyChanged), this);
    FollowWindow();
    Arm();
}

void CActivationDelay::Stop() {
    CancelTimer();
    if (m_window) g_signal_handlers_disconnect_by_data(m_window, this);
    if (m_widget) g_signal_handlers_disconnect_by_data(m_widget, this);
    m_window = nullptr;
    m_widget = nullptr;
    m_ready = false;
}

void CActivationDelay::Arm() {
    CancelTimer();
    m_ready = false;
    // Only one timeout is pending at a time: re-arming cancels the last one, so the delay always
    // runs from the latest trigger.
    m_timer = g_timeout_add(kDelayMs, OnElapsed, this);
    m_changed(false);
}

void CActivationDelay::OnMap(GtkWidget*, gpointer self) {
    static_cast<CActivationDelay*>(self)->Arm();
}

gboolean CActivationDelay::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<CActivationDelay*>(self)->Arm();
    return FALSE;
}

void CActivationDelay::OnHierarchyChanged(GtkWidget*, GtkWidget*, gpointer self) {
    static_cast<CActivationDelay*>(self)->FollowWindow();
}

void CActivationDelay::OnWindowDestroyed(GtkWidget* window, gpointer self) {
    auto* delay = static_cast<CActivationDelay*>(self);
    g_signal_handlers_disconnect_by_data(window, self);
    if (delay->m_window == window) delay->m_window = nullptr;
    // A widget that is itself a top-level window is both m_widget and m_window, so either field
    // may need clearing.
    if (delay->m_widget == window) delay->m_widget = nullptr;
}

gboolean CActivationDelay::OnElapsed(gpointer self) {
    auto* delay = static_cast<CActivationDelay*>(self);
    delay->m_timer = 0;
    delay->m_ready = true;
    delay->m_changed(true);
    return G_SOURCE_REMOVE;
}

void CActivationDelay::FollowWindow() {
    GtkWidget* top = gtk_widget_get_toplevel(m_widget);
    // An unparented widget is its own topmost ancestor but is not a window, so nothing is followed
    // until it is placed in one.
    GtkWidget* window = gtk_widget_is_toplevel(top) ? top : nullptr;
    if (window == m_window) return;
    if (m_window) g_signal_handlers_disconnect_by_data(m_window, this);
    m_window = window;
    if (!m_window) return;
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(OnWindowDestroyed), this);
}

void CActivationDelay::CancelTimer() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
}
