#include "engine/permissions/FullScreen.h"

#include "platform/win/hosting/WidgetWindow.h"

CFullScreen::~CFullScreen() {
    Detach();
}

void CFullScreen::Attach(WebKitWebView* view) {
    m_view = view;
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnter), this);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeave), this);
}

void CFullScreen::Detach() {
    if (!m_view) return;
    g_signal_handlers_disconnect_by_data(m_view, this);
    SetWindowFullScreen(GetWidgetWindow(GTK_WIDGET(m_view)), FALSE);
    m_view = nullptr;
}

// WebKit goes on to make the page's element fill the view.
gboolean CFullScreen::OnEnter(WebKitWebView* view, gpointer) {
    SetWindowFullScreen(GetWidgetWindow(GTK_WIDGET(view)), TRUE);
    return FALSE;
}

gboolean CFullScreen::OnLeave(WebKitWebView* view, gpointer) {
    SetWindowFullScreen(GetWidgetWindow(GTK_WIDGET(view)), FALSE);
    return FALSE;
}
