// One credentials prompt at a time, across every view: a request that comes while a prompt is
// up waits its turn, and a prompt whose request went away ends as a cancel.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>

#include "engine/GObjectPtr.h"
#include "engine/host/HostSite.h"

class CAuthenticationQueue {
public:
    // Runs the host's prompt; nothing when the person cancelled or the host has none.
    using Ask = std::function<std::optional<HostCredentials>()>;

    static CAuthenticationQueue& Instance();

    CAuthenticationQueue(const CAuthenticationQueue&) = delete;
    CAuthenticationQueue& operator=(const CAuthenticationQueue&) = delete;

    // Answers the request now or when its turn comes. owner names the view that asked.
    void Add(WebKitAuthenticationRequest* request, const void* owner, Ask ask);
    // The owner's view went away: its waiting requests are dropped and its prompt ends.
    void Forget(const void* owner);

private:
    struct Entry {
        GObjectPtr<WebKitAuthenticationRequest> request;
        const void* owner;
        Ask ask;
    };

    CAuthenticationQueue() = default;

    static void OnCancelled(WebKitAuthenticationRequest* request, gpointer self);
    static gboolean OnTurn(gpointer self);

    void Prompt(Entry entry);
    void EndPrompt();
    void Drop(std::deque<Entry>::iterator entry);

    std::deque<Entry> m_waiting;
    // The request whose prompt is up, and the dialogs that were open before it.
    WebKitAuthenticationRequest* m_asking = nullptr;
    const void* m_askingOwner = nullptr;
    unsigned m_dialogsBefore = 0;
    bool m_askingEnded = false;
    guint m_turn = 0;
};
