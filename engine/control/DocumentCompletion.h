// When the top-level document counts as complete: its load finished and its title is known.
// WebKit usually reports the title after the load finished, and a page busy in script must not
// hold the event up, so the rule uses only what the UI process hears.
#pragma once

#include <glib.h>

#include <functional>
#include <string>

class CDocumentCompletion {
public:
    // Called once per document with the address it committed at.
    using Complete = std::function<void(const std::string& uri)>;

    explicit CDocumentCompletion(Complete complete);
    ~CDocumentCompletion();
    CDocumentCompletion(const CDocumentCompletion&) = delete;
    CDocumentCompletion& operator=(const CDocumentCompletion&) = delete;

    // A new load: whatever the previous document still waited for is dropped.
    void Started();
    void Committed(const char* uri);
    void Finished();
    void TitleChanged(const char* title);
    void Reset();

private:
    static gboolean OnTitleWaitOver(gpointer self);
    void Fire();

    Complete m_complete;
    std::string m_uri;
    bool m_committed = false;
    bool m_finished = false;
    // A non-empty title arrived for this document; WebKit clears it to "" at commit.
    bool m_titleKnown = false;
    guint m_titleWait = 0;
};
