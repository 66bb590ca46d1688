// Every download asks the person first: a save dialog owned by the window of the page that
// started it. Nothing is written before the person agrees, and while one dialog is open further
// downloads are refused, so a page cannot bury the window in dialogs.
#pragma once

#include <webkit2/webkit2.h>

#include "engine/GObjectPtr.h"

class CDownloadPrompt {
public:
    // On the default web context, once per process.
    static void Register();

    CDownloadPrompt(const CDownloadPrompt&) = delete;
    CDownloadPrompt& operator=(const CDownloadPrompt&) = delete;

private:
    CDownloadPrompt(WebKitDownload* download, const char* suggestedName);
    ~CDownloadPrompt();

    void Close();

    static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer);
    static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer);
    static void OnResponse(GtkNativeDialog*, gint response, gpointer self);
    static void OnEndedUnanswered(WebKitDownload*, gpointer self);
    static void OnOwnerDestroyed(GtkWidget*, gpointer self);

    static CDownloadPrompt* s_open;

    GObjectPtr<WebKitDownload> m_download;
    // Null for a download no page started.
    GObjectPtr<GtkWindow> m_owner;
    GObjectPtr<GtkFileChooserNative> m_chooser;
};
