// The page a question to the person comes from: a view and the top-level document it showed.
// Once the person turns down one kind of question (where to save a download, a password), the
// same document is not asked that kind again; a new document, or an address the host sends the
// view to, is asked afresh.
#pragma once

#include <webkit2/webkit2.h>

#include "engine/GObjectPtr.h"

class CAskingPage {
public:
    enum class Question : unsigned { Download = 1, Credentials = 2 };

    // The document view shows now; a null view stands for the program itself, never refused.
    explicit CAskingPage(WebKitWebView* view);

    // view commits a new document, or the host sends it to an address.
    static void NewDocument(WebKitWebView* view);

    WebKitWebView* View() const { return m_view.get(); }
    // The same view showing the same document.
    bool Is(const CAskingPage& other) const;
    // Whether the person turned down this kind of question of the document, while it is shown.
    bool Declined(Question question) const;
    void Decline(Question question) const;

private:
    GObjectPtr<WebKitWebView> m_view;
    unsigned m_document = 0;
};
