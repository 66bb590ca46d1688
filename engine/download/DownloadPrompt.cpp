/*
 * Asks where to save one download through a native save chooser and passes the answer on. Ask
 * creates the prompt on the heap, and from then on the prompt owns itself. The chooser's response,
 * the download's "finished" signal and the owner's destruction each lead to Close. Close
 * disconnects all three handlers, reports the answer through ended and posts the prompt's own
 * deletion. After Close, OnResponse either starts a transfer to the chosen file or cancels the
 * download, and OnOwnerDestroyed cancels it.
 */
#include "engine/download/DownloadPrompt.h"

#include <utility>

#include "engine/download/DownloadFileName.h"
#include "engine/download/DownloadTransfer.h"

namespace {

constexpr char kTitle[] = "Save File";
constexpr char kAcceptLabel[] = "_Save";
constexpr char kCancelLabel[] = "_Cancel";

// The user's download folder, else the home folder.
std::string DefaultFolder() {
    // The special folder can be null when none is configured; the test also rejects a path that is
    // not an existing folder.
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
    return g_get_home_dir();
}

}  // namespace

void CDownloadPrompt::Ask(WebKitDownload* download, const std::string& suggestedName,
                          GtkWindow* owner, std::function<void(Answer)> ended) {
    // No pointer is kept: the prompt deletes itself through Close.
    new CDownloadPrompt(download, suggestedName, owner, std::move(ended));
}

CDownloadPrompt::CDownloadPrompt(WebKitDownload* download, const std::string& suggestedName,
                                 GtkWindow* owner, std::function<void(Answer)> ended)
    : m_download(WEBKIT_DOWNLOAD(g_object_ref(download))),
      m_owner(owner ? GTK_WINDOW(g_object_ref(owner)) : nullptr),
      m_chooser(gtk_file_chooser_native_new(kTitle, m_owner.get(), GTK_FILE_CHOOSER_ACTION_SAVE,
                                            kAcceptLabel, kCancelLabel)),
      m_ended(std::move(ended)) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(m_chooser.get());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, DefaultFolder().c_str());
    // DownloadFileName reduces the suggestion to a plain name, with "download" when nothing is
    // left.
    gtk_file_chooser_set_current_name(chooser, DownloadFileName(suggestedName).c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(m_chooser.get()), TRUE);
    g_signal_connect(m_chooser.get(), "response", G_CALLBACK(OnResponse), this);
    g_signal_connect(download, "finished", G_CALLBACK(OnEndedUnanswered), this);
    if (m_owner) g_signal_connect(m_owner.get(), "destroy", G_CALLBACK(OnOwnerDestroyed), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(m_chooser.get()));
}

CDownloadPrompt::~CDownloadPrompt() {
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(m_chooser.get()));
}

// Deleted from the main loop: the chooser may still be in the middle of its response.
void CDownloadPrompt::Close(Answer answer) {
    // Disconnecting all three sources first means no later signal can reach Close again, so ended
    // runs once.
    g_signal_handlers_disconnect_by_data(m_download.get(), this);
    g_signal_handlers_disconnect_by_data(m_chooser.get(), this);
    if (m_owner) g_signal_handlers_disconnect_by_data(m_owner.get(), this);
    m_ended(answer);
    PostDeferredDelete(this);
}

void CDownloadPrompt::OnResponse(GtkNativeDialog*, gint response, gpointer self) {
    auto* prompt = static_cast<CDownloadPrompt*>(self);
    WebKitDownload* download = prompt->m_download.get();
    // gtk_file_chooser_get_filename can return null even on accept, which counts as Declined.
    gchar* target = response == GTK_RESPONSE_ACCEPT
                        ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(prompt->m_chooser.get()))
                        : nullptr;
    // Close comes first, so the cancel below cannot reach the disconnected OnEndedUnanswered; the
    // members stay valid because deletion is deferred.
    prompt->Close(target ? Answer::Saved : Answer::Declined);
    if (target) {
        CDownloadTransfer::Start(download, target, prompt->m_owner.get());
    } else {
        webkit_download_cancel(download);
    }
    g_free(target);
}

// The download failed before the person answered: the question is moot.
void CDownloadPrompt::OnEndedUnanswered(WebKitDownload*, gpointer self) {
    static_cast<CDownloadPrompt*>(self)->Close(Answer::Withdrawn);
}

// A page that closes its window while asking must not leave the question, and with it every
// later download waiting, behind.
void CDownloadPrompt::OnOwnerDestroyed(GtkWidget*, gpointer self) {
    auto* prompt = static_cast<CDownloadPrompt*>(self);
    prompt->Close(Answer::Withdrawn);
    // As in OnResponse, cancelling after Close keeps the resulting "finished" signal from reaching
    // this prompt.
    webkit_download_cancel(prompt->m_download.get());
}
