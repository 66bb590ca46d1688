// Answers the application's message boxes as they open, from the main loop, and keeps their
// texts: for tests whose code under test asks questions in nested modal loops.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

class MessageBoxAnswerer {
public:
    // response: the GTK response every box gets (GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, ...).
    explicit MessageBoxAnswerer(int response);
    ~MessageBoxAnswerer();
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

    int response;
    // The text of each box answered, in order.
    std::vector<std::string> texts;

private:
    static gboolean AnswerOpenBoxes(gpointer self);

    guint m_source;
};
