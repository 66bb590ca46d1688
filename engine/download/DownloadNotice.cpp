#include "engine/download/DownloadNotice.h"

namespace {

constexpr char kTitle[] = "Downloads refused";
constexpr char kSummary[] = "A page started more downloads than can wait for your answer.";

std::string Details(unsigned count, const std::string& name) {
    return "Refused: " + std::to_string(count) + (count == 1 ? " download" : " downloads") +
           ", the last \u201C" + name + "\u201D. Nothing of them was saved.";
}

}  // namespace

CDownloadNotice::~CDownloadNotice() {
    if (!m_box) return;
    g_object_remove_weak_pointer(G_OBJECT(m_box), reinterpret_cast<gpointer*>(&m_box));
    gtk_widget_destroy(m_box);
}

// Not modal: the notice waits for no answer, and the save dialog that is up stays the question.
void CDownloadNotice::Refused(GtkWindow* owner, const std::string& name) {
    if (!m_box) {
        m_count = 0;
        m_box = gtk_message_dialog_new(owner, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                       GTK_BUTTONS_CLOSE, "%s", kSummary);
        gtk_window_set_title(GTK_WINDOW(m_box), kTitle);
        // Esc and Enter stay with the save dialog the person is answering.
        gtk_window_set_focus_on_map(GTK_WINDOW(m_box), FALSE);
        g_object_add_weak_pointer(G_OBJECT(m_box), reinterpret_cast<gpointer*>(&m_box));
        g_signal_connect_swapped(m_box, "response", G_CALLBACK(gtk_widget_destroy), m_box);
    }
    ++m_count;
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m_box), "%s",
                                             Details(m_count, name).c_str());
    gtk_widget_show(m_box);
}
