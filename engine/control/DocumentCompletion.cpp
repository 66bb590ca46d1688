#include "engine/control/DocumentCompletion.h"

#include <utility>

namespace {

// How long a finished document may wait for a title that WebKit has yet to report; a page
// without one completes when it is over.
constexpr guint kTitleWaitMs = 300;

}  // namespace

CDocumentCompletion::CDocumentCompletion(Complete complete) : m_complete(std::move(complete)) {}

CDocumentCompletion::~CDocumentCompletion() {
    Reset();
}

void CDocumentCompletion::Started() {
    Reset();
}

void CDocumentCompletion::Committed(const char* uri) {
    Reset();
    m_uri = uri ? uri : "";
    m_committed = true;
}

void CDocumentCompletion::Finished() {
    // A load that failed before its commit left the previous document in place.
    if (!m_committed || m_finished) return;
    m_finished = true;
    if (m_titleKnown) {
        Fire();
    } else {
        m_titleWait = g_timeout_add(kTitleWaitMs, OnTitleWaitOver, this);
    }
}

void CDocumentCompletion::TitleChanged(const char* title) {
    if (!m_committed || !title || !*title) return;
    m_titleKnown = true;
    if (m_titleWait) Fire();
}

void CDocumentCompletion::Reset() {
    if (m_titleWait) g_source_remove(m_titleWait);
    m_titleWait = 0;
    m_committed = false;
    m_finished = false;
    m_titleKnown = false;
    m_uri.clear();
}

gboolean CDocumentCompletion::OnTitleWaitOver(gpointer self) {
    auto* completion = static_cast<CDocumentCompletion*>(self);
    completion->m_titleWait = 0;
    completion->Fire();
    return G_SOURCE_REMOVE;
}

// The sink may start another load or close the control from inside: nothing here is touched
// after the call.
void CDocumentCompletion::Fire() {
    const std::string uri = m_uri;
    Reset();
    m_complete(uri);
}
