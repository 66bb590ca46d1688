#include "engine/download/DownloadTransfer.h"

#include <fcntl.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <utility>

namespace {

// WebKit writes the data to this file beside its destination first.
constexpr char kWebKitPartSuffix[] = ".wkdownload";
constexpr char kPartialTemplate[] = ".download-XXXXXX.part";
constexpr int kNewFileMode = 0666;

// A new empty file beside target, to hand WebKit as the destination; empty when none can be made.
std::string ReservePartial(const std::string& target) {
    gchar* folder = g_path_get_dirname(target.c_str());
    gchar* path = g_build_filename(folder, kPartialTemplate, nullptr);
    g_free(folder);
    const int fd = g_mkstemp_full(path, O_RDWR | O_CLOEXEC, kNewFileMode);
    std::string partial = fd >= 0 ? path : "";
    if (fd >= 0) g_close(fd, nullptr);
    g_free(path);
    return partial;
}

std::string BaseName(const std::string& path) {
    gchar* base = g_path_get_basename(path.c_str());
    std::string name = base;
    g_free(base);
    return name;
}

}  // namespace

void CDownloadTransfer::Start(WebKitDownload* download, const std::string& target,
                              GtkWindow* owner) {
    new CDownloadTransfer(download, target, owner);
}

CDownloadTransfer::CDownloadTransfer(WebKitDownload* download, std::string target, GtkWindow* owner)
    : m_download(WEBKIT_DOWNLOAD(g_object_ref(download))),
      m_target(std::move(target)),
      m_partial(ReservePartial(m_target)),
      m_window(std::make_unique<CDownloadProgressWindow>(owner, BaseName(m_target),
                                                         [this] { Dismissed(); })) {
    // A folder that takes no new file (read-only, full, gone) fails the download at once.
    if (m_partial.empty()) {
        webkit_download_cancel(download);
        m_ended = m_failed = true;
        m_window->ShowFailed();
        return;
    }
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), this);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), this);
    // The reserved file is ours to replace; the target is replaced only by the rename at the end.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, m_partial.c_str());
}

CDownloadTransfer::~CDownloadTransfer() {
    g_signal_handlers_disconnect_by_data(m_download.get(), this);
}

void CDownloadTransfer::OnReceivedData(WebKitDownload* download, guint64, gpointer self) {
    auto* transfer = static_cast<CDownloadTransfer*>(self);
    if (transfer->m_window) {
        transfer->m_window->ShowProgress(webkit_download_get_estimated_progress(download));
    }
}

// Stopped by the person: the window goes; anything else, it says so.
void CDownloadTransfer::OnFailed(WebKitDownload*, GError* error, gpointer self) {
    auto* transfer = static_cast<CDownloadTransfer*>(self);
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        transfer->m_failed = true;
        transfer->RemovePartial();
        transfer->m_window.reset();
        return;
    }
    transfer->Fail();
}

void CDownloadTransfer::OnFinished(WebKitDownload*, gpointer self) {
    auto* transfer = static_cast<CDownloadTransfer*>(self);
    transfer->m_ended = true;
    if (!transfer->m_failed) {
        if (g_rename(transfer->m_partial.c_str(), transfer->m_target.c_str()) == 0) {
            transfer->m_window.reset();
        } else {
            transfer->Fail();
        }
    }
    if (!transfer->m_window) transfer->DeleteSoon();
}

void CDownloadTransfer::Dismissed() {
    if (!m_ended) {
        webkit_download_cancel(m_download.get());
        return;
    }
    m_window.reset();
    DeleteSoon();
}

void CDownloadTransfer::Fail() {
    m_failed = true;
    RemovePartial();
    if (m_window) m_window->ShowFailed();
}

// WebKit removes what it wrote when a download fails; this covers what it leaves, and the file
// reserved here.
void CDownloadTransfer::RemovePartial() {
    for (const std::string& path : {m_partial, m_partial + kWebKitPartSuffix}) {
        if (g_unlink(path.c_str()) != 0 && errno != ENOENT) {
            g_warning("cannot remove the unfinished download %s: %s", path.c_str(),
                      g_strerror(errno));
        }
    }
}

void CDownloadTransfer::DeleteSoon() {
    if (std::exchange(m_deleting, true)) return;
    PostDeferredDelete(this);
}
