#include "engine/control/AskingPage.h"

namespace {

// Questions a page may take away in a row before it counts as declined.
constexpr unsigned kMostWithdrawn = 3;

GQuark Key() {
    static const GQuark key = g_quark_from_static_string("veltrisk-asking-page");
    return key;
}

}  // namespace

// Kept on the view itself, so it goes with the view; the page's record lives as long as one of
// its windows, or a question of one, holds it.
std::shared_ptr<CAskingPage::Record>& CAskingPage::RecordOf(WebKitWebView* view) {
    auto* record = static_cast<std::shared_ptr<Record>*>(g_object_get_qdata(G_OBJECT(view), Key()));
    if (!record) {
        record = new std::shared_ptr<Record>(std::make_shared<Record>());
        g_object_set_qdata_full(G_OBJECT(view), Key(), record, [](gpointer data) {
            delete static_cast<std::shared_ptr<Record>*>(data);
        });
    }
    return *record;
}

CAskingPage::CAskingPage(WebKitWebView* view)
    : m_view(view ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr),
      m_record(view ? RecordOf(view) : nullptr) {}

void CAskingPage::Opened(WebKitWebView* view, WebKitWebView* opener) {
    RecordOf(view) = RecordOf(opener);
}

void CAskingPage::SentElsewhere(WebKitWebView* view) {
    RecordOf(view) = std::make_shared<Record>();
}

bool CAskingPage::Is(const CAskingPage& other) const {
    return m_record == other.m_record;
}

bool CAskingPage::Declined(Question question) const {
    return m_record && (m_record->declined & static_cast<unsigned>(question)) != 0;
}

void CAskingPage::Decline(Question question) const {
    if (m_record) m_record->declined |= static_cast<unsigned>(question);
}

bool CAskingPage::Withdrew(Question question) const {
    if (!m_record || ++m_record->withdrawnInARow < kMostWithdrawn) return false;
    Decline(question);
    return true;
}

void CAskingPage::Answered() const {
    if (m_record) m_record->withdrawnInARow = 0;
}
