// The page a question to the person comes from, together with every window it opened and the
// windows those opened. Once the person turns down one kind of question (where to save a
// download, a password, printing, what the page wants to use), none of these windows is asked
// that kind again, whatever it loads or reloads, until the host sends it to an address: a page
// cannot ask again by reloading itself or through a pop-up.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/win/glib/GObjectPtr.h"

class CAskingPage {
public:
    enum class Question : unsigned { Download = 1, Credentials = 2, Print = 4, Permission = 8 };

    // The page view belongs to now; a null view stands for the program itself, never refused.
    explicit CAskingPage(WebKitWebView* view);

    // view was opened by opener's page, and belongs to it from now on.
    static void Opened(WebKitWebView* view, WebKitWebView* opener);
    // The host sends view to an address: a page of its own begins there, asked afresh, while
    // the windows it opened stay with the page they came from.
    static void SentElsewhere(WebKitWebView* view);

    WebKitWebView* View() const { return m_view.get(); }
    // The same page, whichever of its windows asks.
    bool Is(const CAskingPage& other) const;
    // Whether the person turned down this kind of question of the page.
    bool Declined(Question question) const;
    void Decline(Question question) const;
    // The page took its question away before the person could answer it. One that keeps doing
    // so leaves the person no moment to say no: it is declined as if they had. Whether it was.
    bool Withdrew(Question question) const;
    // The person answered a question of the page.
    void Answered() const;

private:
    // Shared by the page's windows.
    struct Record {
        unsigned declined = 0;
        unsigned withdrawnInARow = 0;
    };

    static std::shared_ptr<Record>& RecordOf(WebKitWebView* view);

    GObjectPtr<WebKitWebView> m_view;
    std::shared_ptr<Record> m_record;
};
