// A page must never keep the browser from obeying its person. When the view's web process does
// not start the host's load in time (a page in an endless loop, or waiting on its own dialog),
// it is ended and the address loaded in a fresh one. A web process that dies leaves a plain
// notice.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

class CWebProcessWatch {
public:
    CWebProcessWatch() = default;
    ~CWebProcessWatch();
    CWebProcessWatch(const CWebProcessWatch&) = delete;
    CWebProcessWatch& operator=(const CWebProcessWatch&) = delete;

    void Attach(WebKitWebView* view);
    // Safe to call when already detached.
    void Detach();
    // The host's navigation.
    void Load(const std::string& uri);
    // The view's load started: its web process is answering.
    void LoadStarted();

private:
    static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                             gpointer self);
    static gboolean OnAnswerTimeUp(gpointer self);

    void Restart();
    void StopTimer();

    WebKitWebView* m_view = nullptr;
    // The host's address while its load has not started.
    std::string m_pending;
    guint m_timer = 0;
};
