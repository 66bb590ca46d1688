#include "engine/process/WebProcessWatch.h"

#include <utility>

#include "engine/dialogs/ScriptDialogs.h"

namespace {

// How long the web process has to start the host's load, or to answer whether it may be left.
// A healthy one answers within milliseconds, even when the server is slow; WebKit calls a
// process unresponsive after 3 s.
constexpr guint kAnswerTimeMs = 3000;

constexpr char kStoppedNotice[] =
    "<!DOCTYPE html><meta charset=\"utf-8\"><title>This page stopped working</title>"
    "<p style=\"font: 14px sans-serif; margin: 2em\">This page stopped working.</p>";

}  // namespace

CWebProcessWatch::~CWebProcessWatch() {
    *m_alive = false;
    Detach();
}

void CWebProcessWatch::Attach(WebKitWebView* view) {
    Detach();
    m_view = view;
    g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnTerminated), this);
}

void CWebProcessWatch::Detach() {
    StopTimer();
    if (m_lapse) g_source_remove(std::exchange(m_lapse, 0u));
    m_pending.clear();
    m_question = Question::None;
    // A view that goes while its page is asked has nothing left to keep.
    if (m_leave == Leave::Waiting) m_leave = Leave::Yes;
    if (m_view) g_signal_handlers_disconnect_by_data(std::exchange(m_view, nullptr), this);
}

void CWebProcessWatch::Load(const std::string& uri) {
    if (!m_view) return;
    StopTimer();
    m_pending = uri;
    if (m_question != Question::Left) m_question = Question::AskOnce;
    if (!webkit_web_view_get_is_web_process_responsive(m_view)) {
        Restart();
        return;
    }
    StartTimer();
    webkit_web_view_load_uri(m_view, uri.c_str());
}

void CWebProcessWatch::LoadStarted() {
    StopTimer();
    m_pending.clear();
    m_question = Question::None;
}

// WebKit runs the page's beforeunload and, if the page agrees to go, emits the view's close.
bool CWebProcessWatch::AskToLeave() {
    if (!m_view || m_leave == Leave::Waiting) return true;
    if (m_question != Question::Left) m_question = Question::AskOnce;
    m_leave = Leave::Waiting;
    StartTimer();
    webkit_web_view_try_close(m_view);
    while (m_leave == Leave::Waiting) g_main_context_iteration(nullptr, TRUE);
    if (!m_pending.empty())
        StartTimer();
    else
        StopTimer();
    const bool leave = std::exchange(m_leave, Leave::Idle) == Leave::Yes;
    if (leave && !m_lapse) m_lapse = g_idle_add(OnConsentLapses, this);
    return leave;
}

// The person's consent serves the navigation or close asked for at once. One not acted on (the
// page of another window kept the program open) lapses, so their next one asks again.
gboolean CWebProcessWatch::OnConsentLapses(gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    watch->m_lapse = 0;
    if (watch->m_pending.empty() && watch->m_question == Question::Left)
        watch->m_question = Question::None;
    return G_SOURCE_REMOVE;
}

// The question is asked only for the person's own navigation or close, once; while the host's
// address waits, any other dialog of the page is answered at once, unseen. A dialog already up
// holds the web process until the answer time is up; ending the process takes it away.
gboolean CWebProcessWatch::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog,
                                          gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    if (webkit_script_dialog_get_dialog_type(dialog) ==
            WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM &&
        watch->m_question != Question::None) {
        return watch->AnswerLeaveQuestion(dialog);
    }
    return !watch->m_pending.empty();
}

// The person's time is not the page's: the answer time starts again once they have chosen.
bool CWebProcessWatch::AnswerLeaveQuestion(WebKitScriptDialog* dialog) {
    bool leave = true;
    if (m_question == Question::AskOnce) {
        StopTimer();
        const std::shared_ptr<bool> alive = m_alive;
        leave = CScriptDialogs::AskToLeave(m_view);
        if (!*alive || !m_view) return TRUE;
    }
    webkit_script_dialog_confirm_set_confirmed(dialog, leave);
    m_question = leave ? Question::Left : Question::None;
    if (leave) {
        if (!m_pending.empty() || m_leave == Leave::Waiting) StartTimer();
        return TRUE;
    }
    m_pending.clear();
    if (m_leave == Leave::Waiting) m_leave = Leave::No;
    return TRUE;
}

void CWebProcessWatch::OnClose(WebKitWebView*, gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    if (watch->m_leave == Leave::Waiting) watch->m_leave = Leave::Yes;
}

// Whatever ended the process, the host's address waiting for it is loaded in a fresh one.
void CWebProcessWatch::OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                    gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    watch->StopTimer();
    CScriptDialogs::Withdraw(view);
    if (watch->m_leave == Leave::Waiting) watch->m_leave = Leave::Yes;
    const std::string pending = std::exchange(watch->m_pending, {});
    if (!pending.empty()) {
        webkit_web_view_load_uri(view, pending.c_str());
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    webkit_web_view_load_alternate_html(view, kStoppedNotice, uri ? uri : "about:blank", nullptr);
}

// A page that does not answer in time, whether it may be left or by starting the host's load,
// is ended; a question it raises later would only come too late.
gboolean CWebProcessWatch::OnAnswerTimeUp(gpointer self) {
    auto* watch = static_cast<CWebProcessWatch*>(self);
    watch->m_timer = 0;
    if (watch->m_leave == Leave::Waiting) {
        watch->m_leave = Leave::Yes;
        watch->m_question = Question::Left;
    }
    watch->Restart();
    return G_SOURCE_REMOVE;
}

// The process's termination signal loads the pending address.
void CWebProcessWatch::Restart() {
    StopTimer();
    webkit_web_view_terminate_web_process(m_view);
}

void CWebProcessWatch::StartTimer() {
    StopTimer();
    m_timer = g_timeout_add(kAnswerTimeMs, OnAnswerTimeUp, this);
}

void CWebProcessWatch::StopTimer() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
}
