// The engine's word that downloads were refused because too many were waiting for the person's
// answer. One notice at a time, counting what it reports: a page that keeps starting downloads
// changes its count, never opens more windows.
#pragma once

#include <gtk/gtk.h>

#include <string>

class CDownloadNotice {
public:
    CDownloadNotice() = default;
    CDownloadNotice(const CDownloadNotice&) = delete;
    CDownloadNotice& operator=(const CDownloadNotice&) = delete;
    ~CDownloadNotice();

    // One more download refused, named name, from a page in owner (which may be null).
    void Refused(GtkWindow* owner, const std::string& name);

private:
    GtkWidget* m_box = nullptr;
    unsigned m_count = 0;
};
