/*
 * Follows WebKit's enter and leave signals on one view: the top-level window goes full screen, and
 * a CFullScreenNotice names the site that CPageSite last saw commit. Detach, which the destructor
 * also runs, hides the notice, stops both listeners and takes the window out of full screen. It
 * returns at once when nothing is attached.
 */
#include "engine/permissions/FullScreen.h"

#include <string>

#include "platform/win/hosting/WidgetWindow.h"

CFullScreen::~CFullScreen() {
    Detach();
}

void CFullScreen::Attach(WebKitWebView* view) {
    m_view = view;
    m_site.Attach(view);
    g_signal_connect(view, "enter-fullscreen", G_CALLBACK(OnEnter), this);
    g_signal_connect(view, "leave-fullscreen", G_CALLBACK(OnLeave), this);
}

void CFullScreen::Detach() {
    if (!m_view) return;
    m_notice.Hide();
    m_site.Detach();
    g_signal_handlers_disconnect_by_data(m_view, this);
    SetWindowFullScreen(GetWidgetWindow(GTK_WIDGET(m_view)), FALSE);
    m_view = nullptr;
}

// WebKit goes on to make the page's element fill the view.
gboolean CFullScreen::OnEnter(WebKitWebView* view, gpointer self) {
    auto* fullScreen = static_cast<CFullScreen*>(self);
    SetWindowFullScreen(GetWidgetWindow(GTK_WIDGET(view)), TRUE);
    const std::string& site = fullScreen->m_site.Shown();
    // A document with no host (about:blank, data:, a file) has an empty Shown(), so the notice
    // says "This page" instead of naming nothing.
    fullScreen->m_notice.Show(GTK_WIDGET(view), (site.empty() ? std::string("This page") : site) +
                                                    " is now full screen. Press Esc to leave.");
    return FALSE;
}

gboolean CFullScreen::OnLeave(WebKitWebView* view, gpointer self) {
    static_cast<CFullScreen*>(self)->m_notice.Hide();
    SetWindowFullScreen(GetWidgetWindow(GTK_WIDGET(view)), FALSE);
    return FALSE;
}
