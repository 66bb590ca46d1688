// The dialogs a page's script raises, as far as the program shows or withdraws them itself: the
// leave-page question, and WebKit's own alert, confirm and prompt boxes drawn over the page.
#pragma once

#include <webkit2/webkit2.h>

class CScriptDialogs {
public:
    // Asks "Leave page?" for the view's page in a modal dialog over its window; true when the
    // person chose to leave.
    static bool AskToLeave(WebKitWebView* view);
    // Takes away the boxes WebKit drew over the view's page, with their grey cover: their page is
    // gone with its web process and can no longer hear an answer.
    static void Withdraw(WebKitWebView* view);
};
