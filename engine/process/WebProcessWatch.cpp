#include "engine/process/WebProcessWatch.h"

#include <utility>

namespace {

// How long the web process has to start the host's load. A healthy one starts within
// milliseconds, even when the server is slow; WebKit calls a process unresponsive after 3 s.
constexpr guint kAnswerTimeMs = 3000;

constexpr char kStoppedNotice[] =
    "<!DOCTYPE html><meta charset=\"utf-8\"><title>This page stopped working</title>"
    "<p style=\"font: 14px sans-serif; margin: 2em\">This page stopped working.</p>";

}  // namespace

CWebProcessWatch::~CWebProcessWatch() {
    Detach();
}

void CWebProcessWatch::Attach(WebKitWebView* view) {
    Detach();
    m_view = view;
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnTerminated), this);
}

void CWebProcessWatch::Detach() {
    StopTimer();
    m_pending.clear();
    if (m_view) g_signal_handlers_disconnect_by_data(std::exchange(m_view, nullptr), this);
}

void CWebProcessWatch::Load(const std::string& uri) {
    if (!m_view) return;
    StopTimer();
    m_pending = uri;
    if (!webkit_web_view_get_is_web_process_responsive(m_view)) {
        Restart();
        return;
    }
    m_timer = g_timeout_add(kAnswerTimeMs, OnAnswerTimeUp, this);
    webkit_web_view_load_uri(m_view, uri.c_str());
}

void CWebProcessWatch::LoadStarted() {
    StopTimer();
    m_pending.clear();
}

// While the host's address waits, a page's dialog is answered at once, unseen. A dialog already
// up holds the web process until the answer time is up; ending the process closes it.
gboolean CWebProcessWatch::OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self) {
    return !static_cast<CWebProcessWatch*>(self)->m_pending.empty();
}

// Whatever ended the process, the host's address waiting for it is loaded in a fresh one.
void CWebProcessWatch::OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                    gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    watch->StopTimer();
    const std::string pending = std::exchange(watch->m_pending, {});
    if (!pending.empty()) {
        webkit_web_view_load_uri(view, pending.c_str());
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    webkit_web_view_load_alternate_html(view, kStoppedNotice, uri ? uri : "about:blank", nullptr);
}

gboolean CWebProcessWatch::OnAnswerTimeUp(gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    watch->m_timer = 0;
    watch->Restart();
    return G_SOURCE_REMOVE;
}

// The process's termination signal loads the pending address.
void CWebProcessWatch::Restart() {
    StopTimer();
    webkit_web_view_terminate_web_process(m_view);
}

void CWebProcessWatch::StopTimer() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
}
