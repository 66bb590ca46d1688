#include "engine/permissions/PermissionQuestion.h"

#include <gdk/gdkkeysyms.h>

#include <map>
#include <utility>

#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/loop/DeferredCall.h"
#include "platform/win/resources/DialogTemplate.h"

namespace {

constexpr int kQuestionText = 100;

// Deny comes first, so that it has the focus: Enter or Esc without reading refuses.
constexpr DialogControl kQuestionControls[] = {
    {IDCANCEL, ControlClass::Button, u"Deny", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0, 166, 62, 50, 14},
    {IDOK, ControlClass::Button, u"Allow", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
     110, 62, 50, 14},
    {kQuestionText, ControlClass::Static, u"", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 10, 8, 206, 48},
};

constexpr DialogTemplate kQuestion{
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    0,
    0,
    0,
    226,
    84,
    0,
    u"Permission",
    8,
    400,
    FALSE,
    0,
    u"MS Shell Dlg",
    kQuestionControls,
    std::size(kQuestionControls),
};

std::map<HWND, CPermissionQuestion*>& Questions() {
    static std::map<HWND, CPermissionQuestion*> questions;
    return questions;
}

void DestroyLater(void* dialog) {
    DestroyWindow(static_cast<HWND>(dialog));
}

}  // namespace

CPermissionQuestion::~CPermissionQuestion() {
    Close();
}

// Modal over the page's window, without a loop of its own: the answer comes as the dialog's
// command, and the pages and the program go on meanwhile.
bool CPermissionQuestion::Open(HWND owner, const std::u16string& question, Answered answered) {
    Close();
    HWND top = GetAncestorRoot(owner);
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kQuestion, top, QuestionProc, 0);
    if (!dialog) return false;
    m_dialog = dialog;
    m_answered = std::move(answered);
    Questions()[dialog] = this;
    SetWindowTextW(dialog, question.c_str());
    SetWindowTextW(
        GetDlgItem(dialog, kQuestionText),
        (question + u"\n\nYour answer holds for this site until Veltrisk exits.").c_str());
    GtkWidget* widget = GetWindowWidget(dialog);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), this);
    m_allowDelay.Watch(widget);
    if (top && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        m_disabledOwner = top;
    }
    SetWindowModal(dialog, top != nullptr);
    ShowWindow(dialog, SW_SHOW);
    return true;
}

// The dialog may be inside its own button's click: it goes from the main loop.
void CPermissionQuestion::Close() {
    m_allowDelay.Stop();
    m_answered = nullptr;
    HWND dialog = std::exchange(m_dialog, nullptr);
    if (dialog) {
        Questions().erase(dialog);
        g_signal_handlers_disconnect_by_data(GetWindowWidget(dialog), this);
        ShowWindow(dialog, SW_HIDE);
        PostDeferredCall(DestroyLater, dialog);
    }
    HWND owner = std::exchange(m_disabledOwner, nullptr);
    if (owner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        // A window closed meanwhile stays closed.
        if (IsWindowVisible(owner)) SetActiveWindow(owner);
    }
}

// Allow and Deny are the dialog's commands, and so is its close box (Deny). A command for
// "Allow" that no enabled button sent (Enter away from the buttons) counts for nothing.
LRESULT CPermissionQuestion::QuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    const auto found = Questions().find(dialog);
    if (found == Questions().end()) return FALSE;
    const WORD command = LOWORD(wParam);
    if (command == IDCANCEL) {
        found->second->Answer(false);
        return TRUE;
    }
    if (command != IDOK) return FALSE;
    if (IsWindowEnabled(GetDlgItem(dialog, IDOK))) found->second->Answer(true);
    return TRUE;
}

gboolean CPermissionQuestion::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<CPermissionQuestion*>(self)->Answer(false);
    return TRUE;
}

void CPermissionQuestion::Answer(bool allow) {
    const Answered answered = std::move(m_answered);
    Close();
    if (answered) answered(allow);
}
