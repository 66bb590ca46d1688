/*
 * Answers each "Leave page?" dialog as it appears, taking answers from a queue in order and
 * answering Stay once the queue is empty. A GLib timeout every 20 ms scans the visible toplevels
 * for one with that title, notes the window it is transient for in m_over, and responds. A weak
 * pointer to the last dialog answered keeps that dialog from being answered again while it is
 * still closing, and it turns null if the dialog is destroyed. The destructor removes both the
 * timer and the weak pointer.
 */
#include "popup/LeaveQuestions.h"

namespace {

constexpr guint kLookEveryMs = 20;

GtkWidget* ShownQuestion() {
    GtkWidget* question = nullptr;
    // Each list link is freed as it is passed; if several dialogs match, the last one wins.
    for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l)) {
        if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), "Leave page?") == 0 &&
            gtk_widget_get_visible(GTK_WIDGET(l->data)))
            question = GTK_WIDGET(l->data);
    }
    return question;
}

}  // namespace

LeaveQuestions::LeaveQuestions(std::deque<Answer> answers)
    : m_answers(std::move(answers)), m_timer(g_timeout_add(kLookEveryMs, Look, this)) {}

LeaveQuestions::~LeaveQuestions() {
    g_source_remove(m_timer);
    if (m_answered)
        g_object_remove_weak_pointer(G_OBJECT(m_answered),
                                     reinterpret_cast<gpointer*>(&m_answered));
}

gboolean LeaveQuestions::Look(gpointer self) {
    auto* questions = static_cast<LeaveQuestions*>(self);
    GtkWidget* question = ShownQuestion();
    // A dialog already answered but still showing is left alone until it goes.
    if (!question || question == questions->m_answered) return G_SOURCE_CONTINUE;
    questions->m_over.push_back(gtk_window_get_transient_for(GTK_WINDOW(question)));
    Answer answer = Stay;
    if (!questions->m_answers.empty()) {
        answer = questions->m_answers.front();
        questions->m_answers.pop_front();
    }
    // The weak pointer moves to the new dialog, so it never watches two dialogs at once.
    if (questions->m_answered)
        g_object_remove_weak_pointer(G_OBJECT(questions->m_answered),
                                     reinterpret_cast<gpointer*>(&questions->m_answered));
    questions->m_answered = question;
    g_object_add_weak_pointer(G_OBJECT(question),
                              reinterpret_cast<gpointer*>(&questions->m_answered));
    gtk_dialog_response(GTK_DIALOG(question),
                        answer == Leave ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
}
