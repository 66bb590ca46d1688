// A modal dialog shown right after another (a prompt asked again) takes the keyboard: its first
// tab stop has the focus and a real key lands there, not in the main window, with or without a
// window manager.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/afx/app/WinApp.h"
#include "platform/afx/windows/Dialog.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "support/WindowManagerSession.h"

namespace {

// Resource ids for the two templates registered in kEntries. kPromptEditId also tells
// OnDialogShown which dialog is a prompt.
constexpr WORD kMainId = 1;
constexpr WORD kPromptId = 2;
constexpr int kPromptEditId = 11;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

constexpr DialogControl kMainControls[] = {
    {IDOK, ControlClass::Button, u"Close", kChild | BS_DEFPUSHBUTTON, 0, 10, 10, 50, 14},
};
constexpr DialogTemplate kMain{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                               WS_EX_APPWINDOW,
                               20,
                               20,
                               300,
                               150,
                               0,
                               u"Main",
                               8,
                               0,
                               FALSE,
                               1,
                               u"MS Shell Dlg",
                               kMainControls,
                               std::size(kMainControls)};
// OK is listed first even though the edit box sits above it. The test expects focus on OK, the
// first tab stop in this order.
constexpr DialogControl kPromptControls[] = {
    {IDOK, ControlClass::Button, u"OK", kChild | BS_DEFPUSHBUTTON, 0, 40, 60, 50, 14},
    {IDCANCEL, ControlClass::Button, u"Cancel", kChild | BS_PUSHBUTTON, 0, 100, 60, 50, 14},
    {kPromptEditId, ControlClass::Edit, u"", kChild | WS_BORDER, 0, 40, 20, 110, 14},
};
constexpr DialogTemplate kPrompt{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                 0,
                                 0,
                                 0,
                                 190,
                                 90,
                                 0,
                                 u"Prompt",
                                 8,
                                 0,
                                 FALSE,
                                 1,
                                 u"MS Shell Dlg",
                                 kPromptControls,
                                 std::size(kPromptControls)};
// SetUp installs this table with SetProgramResources, so CDialog(kMainId) and CDialog(kPromptId)
// find their templates by id.
constexpr ResourceEntry kEntries[] = {
    {RT_DIALOG, kMainId, &kMain, sizeof kMain},
    {RT_DIALOG, kPromptId, &kPrompt, sizeof kPrompt},
};
constexpr ResourceTable kResources{kEntries, std::size(kEntries)};

// Set by the test before each DoModal; called from the dialog-shown hook while that prompt's modal
// loop is running.
std::function<void(HWND)> g_onShown;

void OnDialogShown(HWND dialog) {
    // Only a dialog that has the prompt's edit control triggers the callback, so showing the main
    // window never does.
    if (g_onShown && GetDlgItem(dialog, kPromptEditId)) g_onShown(dialog);
}

GtkWindow* TopLevel(HWND window) {
    return GTK_WINDOW(GetWindowWidget(window));
}

// Both checks are needed: the window must be GTK's active window and must also report
// has-toplevel-focus.
bool HasKeyboard(HWND window) {
    gboolean toplevelFocus = FALSE;
    g_object_get(TopLevel(window), "has-toplevel-focus", &toplevelFocus, nullptr);
    return gtk_window_is_active(TopLevel(window)) && toplevelFocus;
}

// What the second prompt saw once shown.
struct Seen {
    bool active = false;
    bool focusOnOk = false;
    bool okHasGtkFocus = false;
    bool answeredByKey = false;
};

}  // namespace

class ModalFocusTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter is true for the run under a window manager. It skips when the window
        // manager is not installed and fails when it is installed but did not start.
        if (GetParam()) {
            m_windowManager = std::make_unique<WindowManagerSession>();
            if (m_windowManager->Missing()) GTEST_SKIP() << m_windowManager->Problem();
            ASSERT_TRUE(m_windowManager->Running()) << m_windowManager->Problem();
        }
        // The program's own table is saved so that TearDown can put it back for the tests that run
        // later.
        m_previousResources = GetProgramModule()->resources;
        SetProgramResources(&kResources);
        SetMessageFilter(&AfxPreTranslateMessage);
        SetDialogShownHook(&OnDialogShown);
    }
    void TearDown() override {
        // The hook and callback are cleared first, so nothing calls into lambdas that captured
        // test locals. RunFor(50) then turns the loop briefly so pending work can finish.
        SetDialogShownHook(nullptr);
        g_onShown = nullptr;
        SetProgramResources(m_previousResources);
        RunFor(50);
    }

    std::unique_ptr<WindowManagerSession> m_windowManager;
    const ResourceTable* m_previousResources = nullptr;
};

TEST_P(ModalFocusTest, PromptAskedAgainHasTheKeyboard) {
    CWinApp app(u"Test");
    CDialog main(kMainId);
    ASSERT_TRUE(main.Create(kMainId));
    app.m_pMainWnd = &main;
    main.ShowWindow(SW_SHOW);
    ASSERT_TRUE(RunUntil([&] { return HasKeyboard(main.m_hWnd); }, 5000))
        << "the main window never got the keyboard";

    // The first prompt is answered at once, as a person pressing OK on a wrong password.
    g_onShown = [](HWND prompt) { SendMessageW(GetDlgItem(prompt, IDOK), BM_CLICK, 0, 0); };
    CDialog first(kPromptId);
    EXPECT_EQ(first.DoModal(), IDOK);

    Seen seen;
    // The callback clears itself first, so any dialog shown later does not run it again. It
    // measures everything while the prompt is still up, because after DoModal returns the prompt
    // is gone.
    g_onShown = [&](HWND prompt) {
        g_onShown = nullptr;
        seen.active = RunUntil([&] { return HasKeyboard(prompt); }, 5000);
        seen.focusOnOk = GetFocus() == GetDlgItem(prompt, IDOK);
        seen.okHasGtkFocus = gtk_widget_has_focus(GetWindowWidget(GetDlgItem(prompt, IDOK)));
        // Enter on the prompt's OK answers it; anywhere in the main window it would not.
        EXPECT_EQ(std::system("xdotool key --clearmodifiers Return"), 0);
        seen.answeredByKey = RunUntil([&] { return !IsWindowVisible(prompt); }, 3000);
        // Clicking Cancel is the fallback so that DoModal still returns and the test does not
        // hang. The IDOK expectation below then fails as well.
        if (!seen.answeredByKey) SendMessageW(GetDlgItem(prompt, IDCANCEL), BM_CLICK, 0, 0);
    };
    CDialog second(kPromptId);
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_TRUE(seen.active) << "the second prompt never became the active window";
    EXPECT_TRUE(seen.focusOnOk) << "GetFocus is not the second prompt's OK";
    EXPECT_TRUE(seen.okHasGtkFocus) << "GTK's focus is not on the second prompt's OK";
    EXPECT_TRUE(seen.answeredByKey) << "Enter did not reach the second prompt";
    EXPECT_TRUE(IsWindowVisible(main.m_hWnd));
    main.DestroyWindow();
    app.m_pMainWnd = nullptr;
}

// Runs each test twice: "None" without a window manager and "Openbox" with one.
INSTANTIATE_TEST_SUITE_P(WindowManager, ModalFocusTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox") : std::string("None");
                         });
