// One download's question to the person: a save dialog owned by the window of the page that
// started it. Nothing is written before the person chooses a place.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/win/glib/GObjectPtr.h"
#include "platform/win/loop/DeferredCall.h"

class CDownloadPrompt {
public:
    enum class Answer {
        // The person chose a place: the download goes on there.
        Saved,
        // The person cancelled: the download is cancelled.
        Declined,
        // Moot before the person answered: the download failed, or its window went.
        Withdrawn,
    };

    // Shows the dialog at once, owned by owner (null for a download no page started), and
    // deletes itself once answered. ended runs once, with the answer, from the answer's signal.
    static void Ask(WebKitDownload* download, const std::string& suggestedName, GtkWindow* owner,
                    std::function<void(Answer)> ended);

    CDownloadPrompt(const CDownloadPrompt&) = delete;
    CDownloadPrompt& operator=(const CDownloadPrompt&) = delete;

private:
    CDownloadPrompt(WebKitDownload* download, const std::string& suggestedName, GtkWindow* owner,
                    std::function<void(Answer)> ended);
    friend struct DeferredDelete<CDownloadPrompt>;
    ~CDownloadPrompt();

    void Close(Answer answer);

    static void OnResponse(GtkNativeDialog*, gint response, gpointer self);
    static void OnEndedUnanswered(WebKitDownload*, gpointer self);
    static void OnOwnerDestroyed(GtkWidget*, gpointer self);

    GObjectPtr<WebKitDownload> m_download;
    // Null for a download no page started.
    GObjectPtr<GtkWindow> m_owner;
    GObjectPtr<GtkFileChooserNative> m_chooser;
    std::function<void(Answer)> m_ended;
};
