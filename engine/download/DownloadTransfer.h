// One download the person agreed to save, from the chosen target to the end. The data goes to a
// hidden file beside the target and replaces the target only when complete, so a download that
// fails or is stopped leaves the folder as it was.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "engine/download/DownloadProgressWindow.h"
#include "platform/win/glib/GObjectPtr.h"
#include "platform/win/loop/DeferredCall.h"

class CDownloadTransfer {
public:
    // Sets the download's destination; the transfer then looks after itself and deletes itself
    // once the download has ended and its window is gone.
    static void Start(WebKitDownload* download, const std::string& target, GtkWindow* owner);

    CDownloadTransfer(const CDownloadTransfer&) = delete;
    CDownloadTransfer& operator=(const CDownloadTransfer&) = delete;

private:
    CDownloadTransfer(WebKitDownload* download, std::string target, GtkWindow* owner);
    friend struct DeferredDelete<CDownloadTransfer>;
    ~CDownloadTransfer();

    static void OnReceivedData(WebKitDownload* download, guint64, gpointer self);
    static void OnFailed(WebKitDownload*, GError* error, gpointer self);
    static void OnFinished(WebKitDownload*, gpointer self);
    void Dismissed();
    void Fail();
    void RemovePartial();
    void DeleteSoon();

    GObjectPtr<WebKitDownload> m_download;
    std::string m_target;
    std::string m_partial;
    std::unique_ptr<CDownloadProgressWindow> m_window;
    bool m_failed = false;
    bool m_ended = false;
    bool m_deleting = false;
};
