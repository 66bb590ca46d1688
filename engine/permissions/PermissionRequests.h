// What a page asks to use (location, notifications, camera and microphone, the clipboard's
// contents): asked of the person in a modal question over the page's window, one at a time, and
// remembered for the site until the program exits. Anything else is refused.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "engine/GObjectPtr.h"
#include "platform/win/window/Window.h"

class CPermissionRequests {
public:
    CPermissionRequests() = default;
    ~CPermissionRequests();
    CPermissionRequests(const CPermissionRequests&) = delete;
    CPermissionRequests& operator=(const CPermissionRequests&) = delete;

    // Before the view's first load; Detach before the view goes, which refuses what waits.
    void Attach(WebKitWebView* view);
    void Detach();

private:
    struct Pending {
        GObjectPtr<WebKitPermissionRequest> request;
        std::string site;
        // The site as the question names it.
        std::string shown;
        std::string use;
    };

    static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self);
    static LRESULT QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    // Answers what the person's earlier answers settle, then asks about the next.
    void AskNext();
    void OpenQuestion(const Pending& pending);
    void Answer(bool allow);
    void CloseQuestion();

    WebKitWebView* m_view = nullptr;
    std::deque<Pending> m_waiting;
    HWND m_question = nullptr;
    HWND m_disabledOwner = nullptr;
};
