// A page must never keep the browser from obeying its person. When the view's web process does
// not start the host's load in time (a page in an endless loop, or waiting on its own dialog),
// it is ended and the address loaded in a fresh one. A web process that dies leaves a plain
// notice. A page's leave-page question is asked once for each navigation or close the person
// starts; the time the person takes to answer it does not count against the page.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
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
    // Runs the page's beforeunload, asking the person if the page wants to; true when the page
    // may be left (a page that does not answer in time may be).
    bool AskToLeave();
    // True while AskToLeave waits: the view's close then is the page's consent, not its request.
    bool AskingToLeave() const { return m_leave == Leave::Waiting; }

private:
    // What the person's last navigation or close allows the page's beforeunload.
    enum class Question { None, AskOnce, Left };
    enum class Leave { Idle, Waiting, Yes, No };

    static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    static void OnClose(WebKitWebView* view, gpointer self);
    static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                             gpointer self);
    static gboolean OnAnswerTimeUp(gpointer self);
    static gboolean OnConsentLapses(gpointer self);

    bool AnswerLeaveQuestion(WebKitScriptDialog* dialog);
    void Restart();
    void StartTimer();
    void StopTimer();

    WebKitWebView* m_view = nullptr;
    // The host's address while its load has not started.
    std::string m_pending;
    guint m_timer = 0;
    guint m_lapse = 0;
    Question m_question = Question::None;
    Leave m_leave = Leave::Idle;
    // Cleared when the watch goes: the question's loop may outlive it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
