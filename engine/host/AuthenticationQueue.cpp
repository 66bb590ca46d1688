#include "engine/host/AuthenticationQueue.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win/window/Window.h"

namespace {

// Requests of one page that may wait while the person is asked about another.
constexpr std::size_t kMostWaitingPerPage = 3;

constexpr auto kCredentials = CAskingPage::Question::Credentials;

bool IsPasswordScheme(WebKitAuthenticationScheme scheme) {
    switch (scheme) {
        case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
        case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
        case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
        case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
        case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
        case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
            return true;
        default:
            return false;
    }
}

// Without the host's credentials, a null credential lets the server's own 401 page show; a
// cancel would leave the old page with no word.
void Answer(WebKitAuthenticationRequest* request,
            const std::optional<HostCredentials>& credentials) {
    if (!credentials) {
        webkit_authentication_request_authenticate(request, nullptr);
        return;
    }
    WebKitCredential* credential =
        webkit_credential_new(credentials->user.c_str(), credentials->password.c_str(),
                              WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
    webkit_authentication_request_authenticate(request, credential);
    webkit_credential_free(credential);
}

}  // namespace

CAuthenticationQueue& CAuthenticationQueue::Instance() {
    static CAuthenticationQueue queue;
    return queue;
}

// Certificates, their PINs and server trust are no question for the host, and no dialog of
// WebKit's shows for them.
void CAuthenticationQueue::Add(WebKitAuthenticationRequest* request, WebKitWebView* view, Ask ask) {
    if (!IsPasswordScheme(webkit_authentication_request_get_scheme(request))) {
        webkit_authentication_request_cancel(request);
        return;
    }
    Entry entry{GObjectPtr<WebKitAuthenticationRequest>(
                    WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request))),
                CAskingPage(view), std::move(ask)};
    const auto samePage = [&entry](const Entry& e) { return e.page.Is(entry.page); };
    if (entry.page.Declined(kCredentials) ||
        static_cast<std::size_t>(std::count_if(m_waiting.begin(), m_waiting.end(), samePage)) >=
            kMostWaitingPerPage) {
        Answer(request, std::nullopt);
        return;
    }
    g_signal_connect(request, "cancelled", G_CALLBACK(OnCancelled), this);
    if (m_asking || !m_waiting.empty()) {
        m_waiting.push_back(std::move(entry));
        return;
    }
    Prompt(std::move(entry));
}

void CAuthenticationQueue::Forget(WebKitWebView* view) {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        it = it->page.View() == view ? Drop(it) : std::next(it);
    }
    if (m_asking && m_askingView == view) EndPrompt();
}

void CAuthenticationQueue::OnCancelled(WebKitAuthenticationRequest* request, gpointer self) {
    auto* queue = static_cast<CAuthenticationQueue*>(self);
    if (request == queue->m_asking) {
        queue->EndPrompt();
        return;
    }
    const auto waiting =
        std::find_if(queue->m_waiting.begin(), queue->m_waiting.end(),
                     [request](const Entry& e) { return e.request.get() == request; });
    if (waiting != queue->m_waiting.end()) queue->Drop(waiting);
}

gboolean CAuthenticationQueue::OnTurn(gpointer self) {
    auto* queue = static_cast<CAuthenticationQueue*>(self);
    queue->m_turn = 0;
    if (!queue->m_asking && !queue->m_waiting.empty()) {
        Entry next = std::move(queue->m_waiting.front());
        queue->m_waiting.pop_front();
        queue->Prompt(std::move(next));
    }
    return G_SOURCE_REMOVE;
}

// The prompt runs a nested main loop, in which other requests, cancels and closing views
// arrive.
// A prompt the person answered without credentials declines the page's further requests, as
// do prompts the page keeps taking away before the person can answer.
void CAuthenticationQueue::Prompt(Entry entry) {
    m_asking = entry.request.get();
    m_askingView = entry.page.View();
    m_askingEnded = false;
    m_dialogsBefore = LastDialogNumber();
    const std::optional<HostCredentials> credentials = entry.ask();
    g_signal_handlers_disconnect_by_data(m_asking, this);
    m_asking = nullptr;
    m_askingView = nullptr;
    if (m_askingEnded) {
        if (entry.page.Withdrew(kCredentials)) RefuseWaiting(entry.page);
    } else {
        entry.page.Answered();
        Answer(entry.request.get(), credentials);
        if (!credentials) {
            entry.page.Decline(kCredentials);
            RefuseWaiting(entry.page);
        }
    }
    // The next prompt waits for the main loop rather than nesting in this request's signal.
    if (!m_waiting.empty() && !m_turn) m_turn = g_idle_add(OnTurn, this);
}

void CAuthenticationQueue::EndPrompt() {
    m_askingEnded = true;
    CancelModalDialogsAfter(m_dialogsBefore);
}

std::deque<CAuthenticationQueue::Entry>::iterator CAuthenticationQueue::Drop(
    std::deque<Entry>::iterator entry) {
    g_signal_handlers_disconnect_by_data(entry->request.get(), this);
    return m_waiting.erase(entry);
}

void CAuthenticationQueue::RefuseWaiting(const CAskingPage& page) {
    std::vector<GObjectPtr<WebKitAuthenticationRequest>> refused;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!it->page.Is(page)) {
            ++it;
            continue;
        }
        g_signal_handlers_disconnect_by_data(it->request.get(), this);
        refused.push_back(std::move(it->request));
        it = m_waiting.erase(it);
    }
    for (const auto& request : refused) Answer(request.get(), std::nullopt);
}
