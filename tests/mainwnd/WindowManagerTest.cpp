// The main window under a real window manager, where maximising and activation really happen.
#include <gtk/gtk.h>

#include <memory>

#include "mainwnd/MainWindowFixture.h"
#include "support/MainLoop.h"
#include "support/WindowManagerSession.h"

namespace {

class ManagedMainWindowTest : public MainWindowTest {
protected:
    // Skips the test when no window manager is available, and fails it when one is there but is
    // not running.
    void SetUp() override {
        m_windowManager = std::make_unique<WindowManagerSession>();
        if (m_windowManager->Missing()) GTEST_SKIP() << m_windowManager->Problem();
        ASSERT_TRUE(m_windowManager->Running()) << m_windowManager->Problem();
    }
    // The base TearDown runs first, so leftover events are handled while the window manager still
    // exists; only then does the session end.
    void TearDown() override {
        MainWindowTest::TearDown();
        m_windowManager.reset();
    }

    std::unique_ptr<WindowManagerSession> m_windowManager;
};

}  // namespace

TEST_F(ManagedMainWindowTest, MaximisedAndRestoredKeepsTheBandOverTheBrowser) {
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        GtkWindow* window = GTK_WINDOW(TopLevel(dlg));
        EXPECT_TRUE(gtk_window_is_active(window));

        // Maximising goes through the window manager, so the test waits up to five seconds for it
        // to take effect.
        dlg.ShowWindow(SW_SHOWMAXIMIZED);
        ASSERT_TRUE(RunUntil([&] { return gtk_window_is_maximized(window) != FALSE; }, 5000))
            << "the window manager did not maximise the window";
        GdkRectangle area{};
        // The work area of the monitor the window is on is the size a maximised frame should fill.
        gdk_monitor_get_workarea(
            gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                              gtk_widget_get_window(TopLevel(dlg))),
            &area);
        EXPECT_TRUE(RunUntil(
            [&] {
                GdkRectangle frame{};
                gdk_window_get_frame_extents(gtk_widget_get_window(TopLevel(dlg)), &frame);
                // The frame extents include the decorations, so it is the frame, not the client
                // area, that is compared with the work area.
                return frame.width == area.width && frame.height == area.height;
            },
            5000))
            << "the maximised window does not fill the work area";
        // The wait's result is not checked; ExpectLayout reports any part that still does not
        // match.
        RunUntil([&] { return LayoutAllocated(dlg); });
        ExpectLayout(dlg);
        EXPECT_TRUE(gtk_window_is_active(window));

        dlg.ShowWindow(SW_RESTORE);
        ASSERT_TRUE(RunUntil([&] { return !gtk_window_is_maximized(window); }, 5000));
        RunUntil([&] { return LayoutAllocated(dlg); });
        ExpectLayout(dlg);
    });
}
