// Answers the engine's "Leave page?" questions as a person would, each once it is shown, in the
// order given. The answers come from a timer, which runs inside whatever loop waits for them; a
// question beyond the answers given is answered Stay, and counted all the same.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <vector>

class LeaveQuestions {
public:
    enum Answer { Stay, Leave };

    explicit LeaveQuestions(std::deque<Answer> answers);
    ~LeaveQuestions();
    LeaveQuestions(const LeaveQuestions&) = delete;
    LeaveQuestions& operator=(const LeaveQuestions&) = delete;

    std::size_t Asked() const { return m_over.size(); }
    // The window each question was asked over, in order.
    const std::vector<GtkWindow*>& AskedOver() const { return m_over; }

private:
    static gboolean Look(gpointer self);

    std::deque<Answer> m_answers;
    std::vector<GtkWindow*> m_over;
    // The question last answered, until it is gone.
    GtkWidget* m_answered = nullptr;
    guint m_timer = 0;
};
