// One credentials prompt at a time, across every view: a request that comes while a prompt is
// up waits its turn (a few of each page at most, its pop-ups included), and a prompt whose request
// went away ends as a cancel. Once the person declines a page's prompt, that page is asked no
// more, however often it reloads itself: its waiting and later requests, and those of the windows
// it opened, get no credentials, as a declined one does. So is a page whose prompts keep going
// before the person can answer. Credentials the server refuses are no decline: the next request
// is asked.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>

#include "engine/control/AskingPage.h"
#include "engine/host/HostSite.h"
#include "platform/win/glib/GObjectPtr.h"

class CAuthenticationQueue {
public:
    // Runs the host's prompt; nothing when the person cancelled or the host has none.
    using Ask = std::function<std::optional<HostCredentials>()>;

    static CAuthenticationQueue& Instance();

    CAuthenticationQueue(const CAuthenticationQueue&) = delete;
    CAuthenticationQueue& operator=(const CAuthenticationQueue&) = delete;

    // Answers the request of view now or when its turn comes.
    void Add(WebKitAuthenticationRequest* request, WebKitWebView* view, Ask ask);
    // The view went away: its waiting requests are dropped and its prompt ends.
    void Forget(WebKitWebView* view);

private:
    struct Entry {
        GObjectPtr<WebKitAuthenticationRequest> request;
        CAskingPage page;
        Ask ask;
    };

    CAuthenticationQueue() = default;

    static void OnCancelled(WebKitAuthenticationRequest* request, gpointer self);
    static gboolean OnTurn(gpointer self);

    void Prompt(Entry entry);
    void EndPrompt();
    // Takes the entry out of the line; returns the next one.
    std::deque<Entry>::iterator Drop(std::deque<Entry>::iterator entry);
    // Refuses every waiting request of page.
    void RefuseWaiting(const CAskingPage& page);

    std::deque<Entry> m_waiting;
    // The request whose prompt is up, its view, and the dialogs that were open before it.
    WebKitAuthenticationRequest* m_asking = nullptr;
    WebKitWebView* m_askingView = nullptr;
    unsigned m_dialogsBefore = 0;
    bool m_askingEnded = false;
    guint m_turn = 0;
};
