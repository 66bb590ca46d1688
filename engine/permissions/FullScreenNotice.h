// The few words shown over a page that has just filled the screen: whose page it is and how to
// leave, so that a page cannot pass off what it draws as the program's own window. The notice
// takes neither the focus nor a key, and goes by itself.
#pragma once

#include <gtk/gtk.h>

#include <string>

class CFullScreenNotice {
public:
    static constexpr guint kShownForMs = 4000;

    CFullScreenNotice() = default;
    ~CFullScreenNotice();
    CFullScreenNotice(const CFullScreenNotice&) = delete;
    CFullScreenNotice& operator=(const CFullScreenNotice&) = delete;

    // At the top of the screen that holds over.
    void Show(GtkWidget* over, const std::string& text);
    void Hide();

private:
    static gboolean OnStateChanged(GtkWidget* over, GdkEvent* event, gpointer self);
    static gboolean OnElapsed(gpointer self);

    GtkWidget* m_window = nullptr;
    // The full-screen window the notice stays above.
    GtkWidget* m_over = nullptr;
    guint m_timer = 0;
};
