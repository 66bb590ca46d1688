// Downloads take turns to ask where to save them: one save dialog at a time, a few downloads of
// each page (with the windows it opened) waiting behind it, and none more from a page whose
// question the person declined. A page cannot ask faster than a person answers, not even
// through pop-ups.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "engine/control/AskingPage.h"
#include "engine/download/DownloadNotice.h"
#include "engine/download/DownloadPrompt.h"
#include "platform/win/glib/GObjectPtr.h"

class CDownloadQueue {
public:
    // On the default web context, once per process.
    static void Register();

    CDownloadQueue(const CDownloadQueue&) = delete;
    CDownloadQueue& operator=(const CDownloadQueue&) = delete;

private:
    struct Entry {
        GObjectPtr<WebKitDownload> download;
        std::string suggestedName;
        CAskingPage page;
    };

    CDownloadQueue() = default;

    static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggestedName,
                                        gpointer self);
    static void OnWaitingEnded(WebKitDownload* download, gpointer self);
    static gboolean OnTurn(gpointer self);

    void Add(WebKitDownload* download, const char* suggestedName);
    void Ask(Entry entry);
    void Ended(CDownloadPrompt::Answer answer);
    // Cancels the waiting download; returns the next entry.
    std::deque<Entry>::iterator Refuse(std::deque<Entry>::iterator entry);

    std::deque<Entry> m_waiting;
    // The page whose question is up; none while nothing asks.
    bool m_asking = false;
    CAskingPage m_askingPage{nullptr};
    guint m_turn = 0;
    CDownloadNotice m_notice;
};
