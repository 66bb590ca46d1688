// The question about what a page asks to use: a modal dialog over the page's window that names
// the site. "Deny" has the focus, and Esc and the close box are "Deny" too; "Allow" takes a
// click or a key only after a moment in view.
#pragma once

#include <functional>
#include <string>

#include "engine/permissions/ActivationDelay.h"
#include "platform/win/window/Window.h"

class CPermissionQuestion {
public:
    using Answered = std::function<void(bool allow)>;

    CPermissionQuestion() = default;
    ~CPermissionQuestion();
    CPermissionQuestion(const CPermissionQuestion&) = delete;
    CPermissionQuestion& operator=(const CPermissionQuestion&) = delete;

    // Asks over owner's top-level window, which it holds until the answer; answered is told
    // after the question has gone. False when no question could be shown.
    bool Open(HWND owner, const std::u16string& question, Answered answered);
    // Takes the question away unanswered.
    void Close();
    bool IsOpen() const { return m_dialog != nullptr; }

private:
    static LRESULT QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer self);

    void Answer(bool allow);

    HWND m_dialog = nullptr;
    HWND m_disabledOwner = nullptr;
    Answered m_answered;
    CActivationDelay m_allowDelay{[this](bool ready) {
        if (m_dialog) EnableWindow(GetDlgItem(m_dialog, IDOK), ready);
    }};
};
