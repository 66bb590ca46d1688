#include "engine/control/AskingPage.h"

namespace {

// Kept on the view itself, so it goes with the view.
struct ViewQuestions {
    unsigned document = 0;
    unsigned declined = 0;
};

GQuark Key() {
    static const GQuark key = g_quark_from_static_string("veltrisk-asking-page");
    return key;
}

ViewQuestions& Questions(WebKitWebView* view) {
    auto* questions = static_cast<ViewQuestions*>(g_object_get_qdata(G_OBJECT(view), Key()));
    if (!questions) {
        questions = new ViewQuestions;
        g_object_set_qdata_full(G_OBJECT(view), Key(), questions,
                                [](gpointer data) { delete static_cast<ViewQuestions*>(data); });
    }
    return *questions;
}

}  // namespace

CAskingPage::CAskingPage(WebKitWebView* view)
    : m_view(view ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr),
      m_document(view ? Questions(view).document : 0) {}

void CAskingPage::NewDocument(WebKitWebView* view) {
    ViewQuestions& questions = Questions(view);
    ++questions.document;
    questions.declined = 0;
}

bool CAskingPage::Is(const CAskingPage& other) const {
    return m_view == other.m_view && m_document == other.m_document;
}

bool CAskingPage::Declined(Question question) const {
    if (!m_view) return false;
    const ViewQuestions& questions = Questions(m_view.get());
    return questions.document == m_document &&
           (questions.declined & static_cast<unsigned>(question)) != 0;
}

void CAskingPage::Decline(Question question) const {
    if (!m_view) return;
    ViewQuestions& questions = Questions(m_view.get());
    if (questions.document == m_document) questions.declined |= static_cast<unsigned>(question);
}
