#include "engine/download/DownloadQueue.h"

#include <algorithm>
#include <utility>

#include "engine/download/DownloadFileName.h"

namespace {

// Downloads of one page that may wait while the person is asked about another.
constexpr std::size_t kMostWaitingPerPage = 3;

constexpr auto kDownload = CAskingPage::Question::Download;

// The top-level window that holds view; null when there is none, or no longer one.
GtkWindow* WindowOf(WebKitWebView* view) {
    if (!view) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

}  // namespace

// Lives as long as the process: downloads may still be waiting when static objects go.
void CDownloadQueue::Register() {
    static CDownloadQueue* queue = nullptr;
    if (queue) return;
    queue = new CDownloadQueue;
    g_signal_connect(webkit_web_context_get_default(), "download-started",
                     G_CALLBACK(OnDownloadStarted), queue);
}

void CDownloadQueue::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), self);
}

// Handled here, so WebKit waits for a destination instead of choosing one itself.
gboolean CDownloadQueue::OnDecideDestination(WebKitDownload* download, gchar* suggestedName,
                                             gpointer self) {
    static_cast<CDownloadQueue*>(self)->Add(download, suggestedName);
    return TRUE;
}

void CDownloadQueue::Add(WebKitDownload* download, const char* suggestedName) {
    Entry entry{GObjectPtr<WebKitDownload>(WEBKIT_DOWNLOAD(g_object_ref(download))),
                suggestedName ? suggestedName : "",
                CAskingPage(webkit_download_get_web_view(download))};
    if (entry.page.Declined(kDownload)) {
        webkit_download_cancel(download);
        return;
    }
    if (!m_asking && m_waiting.empty()) {
        Ask(std::move(entry));
        return;
    }
    const auto samePage = [&entry](const Entry& e) { return e.page.Is(entry.page); };
    if (static_cast<std::size_t>(std::count_if(m_waiting.begin(), m_waiting.end(), samePage)) >=
        kMostWaitingPerPage) {
        webkit_download_cancel(download);
        m_notice.Refused(WindowOf(entry.page.View()), DownloadFileName(entry.suggestedName));
        return;
    }
    g_signal_connect(download, "finished", G_CALLBACK(OnWaitingEnded), this);
    m_waiting.push_back(std::move(entry));
}

void CDownloadQueue::Ask(Entry entry) {
    m_asking = true;
    m_askingPage = std::move(entry.page);
    CDownloadPrompt::Ask(entry.download.get(), entry.suggestedName, WindowOf(m_askingPage.View()),
                         [this](CDownloadPrompt::Answer answer) { Ended(answer); });
}

// The person declined: the page's downloads that wait are refused with the one asked about.
void CDownloadQueue::Ended(CDownloadPrompt::Answer answer) {
    m_asking = false;
    if (answer == CDownloadPrompt::Answer::Declined) {
        m_askingPage.Decline(kDownload);
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            it = it->page.Is(m_askingPage) ? Refuse(it) : std::next(it);
        }
    }
    m_askingPage = CAskingPage(nullptr);
    // The next question waits for the main loop rather than opening inside this one's answer.
    if (!m_waiting.empty() && !m_turn) m_turn = g_idle_add(OnTurn, this);
}

// Failed or cancelled while waiting: it no longer has a question to ask.
void CDownloadQueue::OnWaitingEnded(WebKitDownload* download, gpointer self) {
    auto* queue = static_cast<CDownloadQueue*>(self);
    g_signal_handlers_disconnect_by_data(download, queue);
    const auto found =
        std::find_if(queue->m_waiting.begin(), queue->m_waiting.end(),
                     [download](const Entry& e) { return e.download.get() == download; });
    if (found != queue->m_waiting.end()) queue->m_waiting.erase(found);
}

// A download whose page's window went meanwhile has no one left to ask.
gboolean CDownloadQueue::OnTurn(gpointer self) {
    auto* queue = static_cast<CDownloadQueue*>(self);
    queue->m_turn = 0;
    while (!queue->m_asking && !queue->m_waiting.empty()) {
        auto next = queue->m_waiting.begin();
        if (next->page.View() && !WindowOf(next->page.View())) {
            queue->Refuse(next);
            continue;
        }
        g_signal_handlers_disconnect_by_data(next->download.get(), queue);
        Entry entry = std::move(*next);
        queue->m_waiting.erase(next);
        queue->Ask(std::move(entry));
    }
    return G_SOURCE_REMOVE;
}

std::deque<CDownloadQueue::Entry>::iterator CDownloadQueue::Refuse(
    std::deque<Entry>::iterator entry) {
    g_signal_handlers_disconnect_by_data(entry->download.get(), this);
    webkit_download_cancel(entry->download.get());
    return m_waiting.erase(entry);
}
