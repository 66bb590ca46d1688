#include "engine/control/AskingPage.h"

namespace {

using Declines = std::shared_ptr<unsigned>;

GQuark Key() {
    static const GQuark key = g_quark_from_static_string("veltrisk-asking-page");
    return key;
}

// Kept on the view itself, so it goes with the view; the page's record lives as long as one of
// its windows, or a question of one, holds it.
Declines& PageOf(WebKitWebView* view) {
    auto* declines = static_cast<Declines*>(g_object_get_qdata(G_OBJECT(view), Key()));
    if (!declines) {
        declines = new Declines(std::make_shared<unsigned>(0));
        g_object_set_qdata_full(G_OBJECT(view), Key(), declines,
                                [](gpointer data) { delete static_cast<Declines*>(data); });
    }
    return *declines;
}

}  // namespace

CAskingPage::CAskingPage(WebKitWebView* view)
    : m_view(view ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr),
      m_declined(view ? PageOf(view) : nullptr) {}

void CAskingPage::Opened(WebKitWebView* view, WebKitWebView* opener) {
    PageOf(view) = PageOf(opener);
}

void CAskingPage::SentElsewhere(WebKitWebView* view) {
    PageOf(view) = std::make_shared<unsigned>(0);
}

bool CAskingPage::Is(const CAskingPage& other) const {
    return m_declined == other.m_declined;
}

bool CAskingPage::Declined(Question question) const {
    return m_declined && (*m_declined & static_cast<unsigned>(question)) != 0;
}

void CAskingPage::Decline(Question question) const {
    if (m_declined) *m_declined |= static_cast<unsigned>(question);
}
