// The user content a page runs with, and which control hears the messages of the engine's
// scripts there. WebKit runs a page that a window opened with its opener's user content, whatever
// its own view is given: a chain of pop-ups runs with the content of its first page, and the
// messages of all their pages come to it. The content is kept while any page of the chain lives,
// and its messages go to the oldest control of the chain still there, so that a pop-up's page
// keeps its error-page buttons and its script errors once its opener has gone.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/win/glib/GObjectPtr.h"

class CSharedContent {
public:
    // Connects the content's message signals to the listener.
    using Connect = void (*)(WebKitUserContentManager* content, gpointer listener);

    CSharedContent() = default;
    ~CSharedContent();
    CSharedContent(const CSharedContent&) = delete;
    CSharedContent& operator=(const CSharedContent&) = delete;

    // The view's own content, or for a view related to opener the content opener's page runs
    // with; the listener hears it while it is the oldest there.
    void Join(WebKitWebView* view, WebKitWebView* opener, gpointer listener, Connect connect);
    // Safe to call when not joined.
    void Leave();

private:
    GObjectPtr<WebKitUserContentManager> m_content;
    gpointer m_listener = nullptr;
    Connect m_connect = nullptr;
};
