/*
 * Keeps the origin and the shown host of the view's committed document. Both are recomputed on
 * each WEBKIT_LOAD_COMMITTED from the view's URI with GLib's parser, and then the Replaced
 * callback runs. Detach disconnects the handler and empties both strings.
 */
#include "engine/permissions/PageSite.h"

CPageSite::~CPageSite() {
    Detach();
}

void CPageSite::Attach(WebKitWebView* view, Replaced replaced) {
    m_view = view;
    m_replaced = std::move(replaced);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
}

void CPageSite::Detach() {
    if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
    m_replaced = nullptr;
    m_origin.clear();
    m_shown.clear();
}

void CPageSite::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* site = static_cast<CPageSite*>(self);
    site->m_origin.clear();
    site->m_shown.clear();
    const char* uri = webkit_web_view_get_uri(view);
    if (GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr) {
        const char* host = g_uri_get_host(parsed);
        if (host && *host) {
            const int port = g_uri_get_port(parsed);
            site->m_shown = port > 0 ? std::string(host) + ":" + std::to_string(port) : host;
            site->m_origin = std::string(g_uri_get_scheme(parsed)) + "://" + site->m_shown;
        }
        g_uri_unref(parsed);
    }
    if (site->m_replaced) site->m_replaced();
}
