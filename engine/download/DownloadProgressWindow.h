// The engine's own small window for one download in progress: its name, a progress bar and a
// button to stop it; when the download fails it says so until the person closes it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

class CDownloadProgressWindow {
public:
    // Shown at once, owned by owner (which may be null). dismissed runs when the person presses
    // the button or closes the window, or when the owner takes the window with it; the window is
    // not used by itself after that, and may be deleted from there.
    CDownloadProgressWindow(GtkWindow* owner, const std::string& name,
                            std::function<void()> dismissed);
    CDownloadProgressWindow(const CDownloadProgressWindow&) = delete;
    CDownloadProgressWindow& operator=(const CDownloadProgressWindow&) = delete;
    ~CDownloadProgressWindow();

    // fraction from 0 to 1.
    void ShowProgress(double fraction);
    void ShowFailed();

private:
    void Dismiss();
    static void OnClicked(GtkButton*, gpointer self);
    static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static void OnDestroy(GtkWidget*, gpointer self);

    std::string m_name;
    std::function<void()> m_dismissed;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_label = nullptr;
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_button = nullptr;
};
