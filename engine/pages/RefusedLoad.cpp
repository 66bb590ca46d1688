/*
 * Gives each watched view a CRefusedLoad that records the address when a load starts or is
 * redirected. At commit, if about:blank came in place of something else, it emits load-failed for
 * the recorded address, with a policy error built here.
 */
#include "engine/pages/RefusedLoad.h"

namespace {

constexpr char kBlank[] = "about:blank";

// What WebKit would have said, had it said anything: an address with a port of its own was
// refused for that port.
GError* RefusalOf(const std::string& uri) {
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    const bool ownPort = parsed && g_uri_get_port(parsed) != -1;
    if (parsed) g_uri_unref(parsed);
    return ownPort ? g_error_new_literal(WEBKIT_POLICY_ERROR,
                                         WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
                                         "Not allowed to use restricted network port")
                   : g_error_new_literal(WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI,
                                         "Not allowed to load this address");
}

}  // namespace

void CRefusedLoad::Watch(WebKitWebView* view) {
    // The watcher is deleted by the destroy notify when the handler is disconnected along with the
    // view.
    g_signal_connect_data(
        view, "load-changed", G_CALLBACK(OnLoadChanged), new CRefusedLoad,
        [](gpointer self, GClosure*) { delete static_cast<CRefusedLoad*>(self); },
        GConnectFlags(0));
}

void CRefusedLoad::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* watch = static_cast<CRefusedLoad*>(self);
    const char* uri = webkit_web_view_get_uri(view);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
        case WEBKIT_LOAD_REDIRECTED:
            watch->m_asked = uri ? uri : "";
            break;
        case WEBKIT_LOAD_COMMITTED: {
            // The clear gives m_asked a defined empty state after the move.
            const std::string asked = std::move(watch->m_asked);
            watch->m_asked.clear();
            if (asked.empty() || asked == kBlank || g_strcmp0(uri, kBlank) != 0) break;
            GError* error = RefusalOf(asked);
            gboolean handled = FALSE;
            g_signal_emit_by_name(view, "load-failed", WEBKIT_LOAD_STARTED, asked.c_str(), error,
                                  &handled);
            g_error_free(error);
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            break;
    }
}
