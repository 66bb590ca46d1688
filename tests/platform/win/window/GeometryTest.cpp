// Top-level windows measured whole, frame included, as a page's window.open sizes and places a
// pop-up: AdjustWindowRect, GetWindowRect and SetWindowPos agree with each other and with what
// the screen shows, without a window manager and under one that draws frames.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/resources/MenuTemplate.h"
#include "support/MainLoop.h"
#include "support/WindowManagerSession.h"

namespace {

// Id of the menu resource that kMain names and that kResources supplies.
constexpr WORD kMenuId = 1;
// The caption and thick frame give the main window a frame, which AdjustWindowRect has to account
// for.
constexpr DWORD kMainStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
// Style the pop-up must keep unchanged; the test compares GWL_STYLE against it.
constexpr DWORD kPopupStyle = 0x80CF0048;
constexpr int kCornerId = 10;

constexpr MenuItem kFileItems[] = {{u"E&xit", 100}};
constexpr MenuPopup kPopups[] = {{u"&File", kFileItems, std::size(kFileItems)}};
constexpr MenuTemplate kMenu{kPopups, std::size(kPopups)};
constexpr ResourceEntry kEntries[] = {{RT_MENU, kMenuId, &kMenu, sizeof kMenu}};
// Resource table holding the one menu; SetUp installs it in place of the program's own.
constexpr ResourceTable kResources{kEntries, std::size(kEntries)};

// A control in the client area's top-left corner shows where the client area is on screen.
constexpr DialogControl kCorner[] = {
    {kCornerId, ControlClass::Static, u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 20, 10},
};
// Main window template with a menu and the corner control. Its menu bar gives the offset that the
// AdjustWindowRect cases use.
constexpr DialogTemplate kMain{kMainStyle,
                               WS_EX_APPWINDOW,
                               20,
                               20,
                               300,
                               150,
                               kMenuId,
                               u"Main",
                               8,
                               0,
                               FALSE,
                               1,
                               u"MS Shell Dlg",
                               kCorner,
                               std::size(kCorner)};
// The pop-up has no menu; CreatePopup gives it m_main as its owner.
constexpr DialogTemplate kPopup{
    kPopupStyle,       0, 0, 0, 200, 100, 0, u"Pop-up", 8, 0, FALSE, 1, u"MS Shell Dlg", kCorner,
    std::size(kCorner)};

// Last client size reported by WM_SIZE; CreatePopup resets it so each test starts at zero.
SIZE g_lastSize{};

// LOWORD carries the width and HIWORD the height. Returning FALSE leaves the message to default
// handling.
LRESULT RecordSize(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_SIZE) g_lastSize = {LOWORD(lParam), HIWORD(lParam)};
    return FALSE;
}

GdkWindow* GdkWindowOf(HWND window) {
    return gtk_widget_get_window(GetWindowWidget(window));
}

// The whole window as the screen has it: the window manager's frame, or the window itself.
RECT ScreenFrame(HWND window) {
    // The frame extents include the window manager's decorations; with no window manager they
    // equal the window itself.
    GdkRectangle frame{};
    gdk_window_get_frame_extents(GdkWindowOf(window), &frame);
    return {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
}

// The GDK window's origin includes the menu bar, so the corner control's offset within the window
// is added to reach the client area's top-left corner.
POINT ScreenClientOrigin(HWND window) {
    HWND corner = GetDlgItem(window, kCornerId);
    int x = 0, y = 0;
    gdk_window_get_origin(GdkWindowOf(window), &x, &y);
    int dx = 0, dy = 0;
    gtk_widget_translate_coordinates(GetWindowWidget(corner), GetWindowWidget(window), 0, 0, &dx,
                                     &dy);
    return {x + dx, y + dy};
}

// Reports a failed GetWindowRect as a test failure and returns an all-zero rectangle in that case.
RECT WindowRect(HWND window) {
    RECT r{};
    EXPECT_TRUE(GetWindowRect(window, &r));
    return r;
}

// Turns a rectangle into text so that mismatches print readably in EXPECT_EQ.
std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The browser engine's put_Left, put_Top, put_Width and put_Height on a pop-up.
void PutLeft(HWND window, int left) {
    // Reads the current top so that only left changes; SWP_NOSIZE makes the zero size ignored.
    SetWindowPos(window, nullptr, left, WindowRect(window).top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
void PutTop(HWND window, int top) {
    SetWindowPos(window, nullptr, WindowRect(window).left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
void PutWidth(HWND window, int width) {
    const RECT r = WindowRect(window);
    // Keeps the current height; SWP_NOMOVE makes the zero position ignored.
    SetWindowPos(window, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}
void PutHeight(HWND window, int height) {
    const RECT r = WindowRect(window);
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

// The parameter chooses between running under a window manager session (true) and running with
// none (false).
class TopLevelGeometryTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            m_windowManager = std::make_unique<WindowManagerSession>();
            // A window manager that cannot be found skips the test; one that fails to run fails
            // it.
            if (m_windowManager->Missing()) GTEST_SKIP() << m_windowManager->Problem();
            ASSERT_TRUE(m_windowManager->Running()) << m_windowManager->Problem();
        }
        // The previous resources are saved so TearDown can restore them for later tests.
        m_previousResources = GetProgramModule()->resources;
        SetProgramResources(&kResources);
        m_main = CreateDialogIndirectParamW(GetProgramModule(), &kMain, nullptr, nullptr, 0);
        ASSERT_TRUE(m_main);
        ShowWindow(m_main, SW_SHOW);
        ASSERT_TRUE(WaitUntilPlaced(m_main));
    }
    // The pop-up is destroyed before its owner. RunFor(50) lets pending events run before the
    // window manager session ends.
    void TearDown() override {
        if (m_popup) DestroyWindow(m_popup);
        if (m_main) DestroyWindow(m_main);
        if (m_previousResources) SetProgramResources(m_previousResources);
        RunFor(50);
        m_windowManager.reset();
    }

    // Shown, and framed where a window manager frames windows.
    testing::AssertionResult WaitUntilPlaced(HWND window) {
        // Waits up to 5000 for the window to become viewable and, under a window manager, for its
        // frame to grow taller than the window, meaning decorations have been added. RunFor(100)
        // then lets things settle.
        const bool placed = RunUntil(
            [&] {
                GdkWindow* gdkWindow = GdkWindowOf(window);
                if (!gdkWindow || !gdk_window_is_viewable(gdkWindow)) return false;
                const RECT frame = ScreenFrame(window);
                return !GetParam() || frame.bottom - frame.top > gdk_window_get_height(gdkWindow);
            },
            5000);
        if (!placed) return testing::AssertionFailure() << "the window was never placed";
        RunFor(100);
        return testing::AssertionSuccess();
    }

    HWND CreatePopup() {
        g_lastSize = {};
        m_popup = CreateDialogIndirectParamW(GetProgramModule(), &kPopup, m_main, RecordSize, 0);
        return m_popup;
    }

    std::unique_ptr<WindowManagerSession> m_windowManager;
    const ResourceTable* m_previousResources = nullptr;
    HWND m_main = nullptr;
    HWND m_popup = nullptr;
};

// whole is the screen frame measured from the client origin. menuBar is the client origin's y
// minus the GDK window's y.
TEST_P(TopLevelGeometryTest, AdjustWindowRectGrowsTheClientAreaToTheWholeWindow) {
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_main, &client));
    const POINT origin = ScreenClientOrigin(m_main);
    const RECT frame = ScreenFrame(m_main);
    const RECT whole{frame.left - origin.x, frame.top - origin.y, frame.right - origin.x,
                     frame.bottom - origin.y};
    int menuBar = 0;
    gdk_window_get_origin(GdkWindowOf(m_main), nullptr, &menuBar);
    menuBar = origin.y - menuBar;
    ASSERT_GT(menuBar, 0);

    // The frame style with a menu expects the whole window. Without a menu, the top moves down by
    // the menu bar. WS_POPUP has no frame, so only a menu moves its top up.
    const struct {
        DWORD style;
        BOOL menu;
        RECT expected;
    } cases[] = {
        {kMainStyle, TRUE, whole},
        {kMainStyle, FALSE, {whole.left, whole.top + menuBar, whole.right, whole.bottom}},
        {WS_POPUP, TRUE, {client.left, client.top - menuBar, client.right, client.bottom}},
        {WS_POPUP, FALSE, client},
    };
    for (const auto& c : cases) {
        RECT adjusted = client;
        EXPECT_TRUE(AdjustWindowRect(&adjusted, c.style, c.menu));
        EXPECT_EQ(Text(adjusted), Text(c.expected))
            << "style " << std::hex << c.style << (c.menu ? " with" : " without") << " a menu";
    }
    // GetWindowRect must match what the screen shows.
    EXPECT_EQ(Text(WindowRect(m_main)), Text(frame));
    EXPECT_FALSE(AdjustWindowRect(nullptr, kMainStyle, FALSE));
}

TEST_P(TopLevelGeometryTest, PopupShowsTheContentAreaAskedAtThePlaceAsked) {
    HWND popup = CreatePopup();
    ASSERT_TRUE(popup);
    const auto style = static_cast<DWORD>(GetWindowLongW(popup, GWL_STYLE));
    EXPECT_EQ(style, kPopupStyle);
    RECT asked{0, 0, 420, 300};
    // asked turns a 420 × 300 client area into the whole-window rectangle; its left and top become
    // negative by the frame's size.
    ASSERT_TRUE(AdjustWindowRect(&asked, style, FALSE));
    const LONG width = asked.right - asked.left;
    const LONG height = asked.bottom - asked.top;

    // Each change leaves the others as they were, before the window was ever shown; the size
    // first, as a page that names no place does, while the pop-up is centred on its owner.
    const RECT before = WindowRect(popup);
    // Before the window is shown, each setter changes only its own coordinate.
    PutWidth(popup, width);
    EXPECT_EQ(Text(WindowRect(popup)),
              Text({before.left, before.top, before.left + width, before.bottom}));
    PutLeft(popup, 100);
    EXPECT_EQ(Text(WindowRect(popup)), Text({100, before.top, 100 + width, before.bottom}));
    PutTop(popup, 80);
    EXPECT_EQ(Text(WindowRect(popup)),
              Text({100, 80, 100 + width, 80 + before.bottom - before.top}));
    PutHeight(popup, height);
    EXPECT_EQ(Text(WindowRect(popup)), Text({100, 80, 100 + width, 80 + height}));
    // The placement is fixed before the GTK window exists.
    EXPECT_FALSE(gtk_widget_get_realized(GetWindowWidget(popup)));

    ShowWindow(popup, SW_SHOW);
    ASSERT_TRUE(WaitUntilPlaced(popup));
    EXPECT_EQ(Text(ScreenFrame(popup)), Text({100, 80, 100 + width, 80 + height}));
    const POINT origin = ScreenClientOrigin(popup);
    // The client origin lies inside the frame: if asked.left were -5, origin.x would be 105.
    EXPECT_EQ(origin.x, 100 - asked.left);
    EXPECT_EQ(origin.y, 80 - asked.top);
    EXPECT_EQ(gdk_window_get_width(GdkWindowOf(popup)), 420);
    EXPECT_EQ(gdk_window_get_height(GdkWindowOf(popup)), 300);
    RECT client{};
    ASSERT_TRUE(GetClientRect(popup, &client));
    EXPECT_EQ(Text(client), Text({0, 0, 420, 300}));
    // WM_SIZE must report the client size that was asked for.
    EXPECT_EQ(g_lastSize.cx, 420);
    EXPECT_EQ(g_lastSize.cy, 300);
    EXPECT_EQ(Text(WindowRect(popup)), Text({100, 80, 100 + width, 80 + height}));
}

TEST_P(TopLevelGeometryTest, ChangesToAShownPopupReadBackAtOnceAndReachTheScreen) {
    HWND popup = CreatePopup();
    ASSERT_TRUE(popup);
    ShowWindow(popup, SW_SHOW);
    ASSERT_TRUE(WaitUntilPlaced(popup));
    const RECT shown = WindowRect(popup);
    EXPECT_EQ(Text(shown), Text(ScreenFrame(popup)));

    // 60 wider than shown, so the change is visible on screen.
    const LONG width = shown.right - shown.left + 60;
    PutWidth(popup, width);
    EXPECT_EQ(Text(WindowRect(popup)),
              Text({shown.left, shown.top, shown.left + width, shown.bottom}));
    PutLeft(popup, 130);
    PutTop(popup, 90);
    const RECT expected{130, 90, 130 + width, 90 + shown.bottom - shown.top};
    EXPECT_EQ(Text(WindowRect(popup)), Text(expected));

    // GetWindowRect gives the new values at once; the screen catches up later, so this waits up to
    // 5000 for it.
    EXPECT_TRUE(RunUntil([&] { return Text(ScreenFrame(popup)) == Text(expected); }, 5000))
        << "on screen: " << Text(ScreenFrame(popup)) << ", asked " << Text(expected);
    RunFor(100);
    EXPECT_EQ(Text(WindowRect(popup)), Text(expected));
    RECT client{};
    ASSERT_TRUE(GetClientRect(popup, &client));
    EXPECT_EQ(client.right, gdk_window_get_width(GdkWindowOf(popup)));
    // The last WM_SIZE must match the new client width.
    EXPECT_EQ(g_lastSize.cx, client.right);

    // Hidden and shown again, it keeps its place and size.
    ShowWindow(popup, SW_HIDE);
    // Hiding keeps the rectangle the window already had.
    EXPECT_EQ(Text(WindowRect(popup)), Text(expected));
    ShowWindow(popup, SW_SHOW);
    ASSERT_TRUE(WaitUntilPlaced(popup));
    EXPECT_EQ(Text(ScreenFrame(popup)), Text(expected));
}

// The instance names label the run under a window manager and the run with none.
INSTANTIATE_TEST_SUITE_P(WindowManager, TopLevelGeometryTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox") : std::string("None");
                         });
