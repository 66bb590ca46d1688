// Pop-ups are owned by the window that opened them, and go with it: the framework objects that
// still hold them are left with no window, and calls on them do nothing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "platform/afx/app/WinApp.h"
#include "platform/afx/windows/Dialog.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"

namespace {

constexpr WORD kMainId = 1;
constexpr WORD kPopupId = 2;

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
                               nullptr,
                               0};
// A pop-up's template: owned, with no taskbar entry of its own.
constexpr DialogTemplate kPopup{
    0x80CF0048, 0, 0, 0, 200, 100, 0, u"Pop-up", 8, 0, FALSE, 1, u"MS Shell Dlg", nullptr, 0};
constexpr ResourceEntry kEntries[] = {
    {RT_DIALOG, kMainId, &kMain, sizeof kMain},
    {RT_DIALOG, kPopupId, &kPopup, sizeof kPopup},
};
constexpr ResourceTable kResources{kEntries, std::size(kEntries)};

GtkWindow* TopLevel(HWND window) {
    return GTK_WINDOW(GetWindowWidget(window));
}

// Counts what reaches the framework object, so that nothing does after its window has gone.
class CCountingDialog : public CDialog {
public:
    CCountingDialog() : CDialog(kPopupId) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        ++messages;
        return CDialog::WindowProc(message, wParam, lParam);
    }
    int messages = 0;
};

}  // namespace

TEST(OwnedWindowTest, PopupsGoWithTheirOpenerAndLeaveTheirObjectsSafe) {
    const ResourceTable* previous = GetProgramModule()->resources;
    SetProgramResources(&kResources);
    CWinApp app(u"Test");
    CDialog main(kMainId);
    ASSERT_TRUE(main.Create(kMainId));
    CCountingDialog popup;
    ASSERT_TRUE(popup.Create(kPopupId, &main));
    CCountingDialog nested;
    ASSERT_TRUE(nested.Create(kPopupId, &popup));
    const HWND popupWindow = popup.m_hWnd;

    EXPECT_EQ(GetParent(popup.m_hWnd), main.m_hWnd);
    EXPECT_EQ(GetParent(nested.m_hWnd), popup.m_hWnd);
    EXPECT_EQ(gtk_window_get_transient_for(TopLevel(popup.m_hWnd)), TopLevel(main.m_hWnd));
    EXPECT_EQ(gtk_window_get_transient_for(TopLevel(nested.m_hWnd)), TopLevel(popup.m_hWnd));
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(TopLevel(popup.m_hWnd)));
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(TopLevel(nested.m_hWnd)));
    EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(TopLevel(main.m_hWnd)));
    popup.ShowWindow(SW_SHOW);
    nested.ShowWindow(SW_SHOW);
    // A message still queued for a pop-up when it goes must not reach its object.
    PostMessageW(popup.m_hWnd, WM_USER, 0, 0);

    EXPECT_TRUE(main.DestroyWindow());
    EXPECT_EQ(popup.m_hWnd, nullptr);
    EXPECT_EQ(nested.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(popupWindow));
    const int seen = popup.messages;
    RunFor(50);
    EXPECT_FALSE(popup.ShowWindow(SW_SHOW));
    EXPECT_FALSE(popup.SetWindowPos(nullptr, 10, 10, 100, 100, SWP_NOZORDER));
    RECT rect{1, 2, 3, 4};
    popup.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(popup.SendMessage(WM_CLOSE), 0);
    EXPECT_FALSE(popup.DestroyWindow());
    EXPECT_EQ(popup.messages, seen);
    SetProgramResources(previous);
}
