// Pop-ups end to end: the real main window and engine, pages served on 127.0.0.1 that open,
// script and close windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "mainwnd/CorvaneDlg.h"
#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "platform/win/WidgetWindow.h"
#include "popup/BrowserWindow.h"
#include "popup/PopupWatcher.h"
#include "support/MainLoop.h"
#include "support/Screenshot.h"
#include "support/TestServer.h"
#include "support/WindowManagerSession.h"

namespace {

constexpr char kOpener[] =
    "<title>Opener</title><body style='background:#cde'><a id=blank target=_blank href=/popup "
    "style='display:block;font-size:40px'>open a window</a></body>";
constexpr char kPopup[] =
    "<title>Pop-up page</title><body style='margin:0;background:#2a6'>"
    "<div style='height:3000px'>A pop-up with more to read than fits</div></body>";
constexpr char kFeatures[] = "left=100,top=80,width=420,height=300";

std::string Caption(HWND window) {
    return WideToUtf8(CWnd::GetWindowText(window).Str());
}

class PopupWindowTest : public MainWindowTest {
protected:
    static void SetUpTestSuite() {
        MainWindowTest::SetUpTestSuite();
        // Classic scroll bars take room in the page, so the page can tell that it has one.
        g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    }

    PopupWindowTest() {
        server.Handle("/opener", {200, "text/html", kOpener, {}});
        server.Handle("/popup", {200, "text/html", kPopup, {}});
    }

    // Runs the main window at the opener page; body runs once it is there.
    void RunAtOpener(const std::function<void(CCorvaneDlg&)>& body) {
        CCorvaneDlg dialog;
        RunDialog(dialog, [&](CCorvaneDlg& dlg) {
            watcher.Watch(dlg.m_pBrowserApp);
            dlg.Navigate(Utf8ToWide(server.Url("/opener")).c_str());
            ASSERT_TRUE(WaitForLocation(dlg, server.Url("/opener")));
            ASSERT_TRUE(RunUntil([&] { return Evaluate(dlg, "document.title") == "Opener"; }));
            body(dlg);
        });
    }

    // The index-th pop-up, once it is shown with its page's title.
    HWND ShownPopup(std::size_t index, const std::string& caption = "Pop-up page") {
        const bool shown = RunUntil([&] {
            return watcher.Popups().size() > index &&
                   IsWindowVisible(watcher.Popups()[index].window) &&
                   Caption(watcher.Popups()[index].window) == caption;
        });
        if (!shown) {
            ADD_FAILURE() << "pop-up " << index << " not shown as \"" << caption << "\"";
            return nullptr;
        }
        return watcher.Popups()[index].window;
    }

    static std::string OpenScript(const std::string& features) {
        return "window.popup = window.open('/popup', 'p', '" + features + "'); 'opened'";
    }

    // The client area, where the page is, in screen pixels.
    static GdkRectangle ContentRect(HWND popup) {
        GtkWidget* view = GTK_WIDGET(PopupWatcher::View(popup));
        GdkRectangle rect{};
        gdk_window_get_origin(gtk_widget_get_window(view), &rect.x, &rect.y);
        rect.width = gtk_widget_get_allocated_width(view);
        rect.height = gtk_widget_get_allocated_height(view);
        return rect;
    }

    // The colour on screen in the middle of the pop-up's page.
    static std::string ColourOnScreen(HWND popup) {
        const GdkRectangle content = ContentRect(popup);
        return ScreenColour(content.x + content.width / 2, content.y + content.height / 2);
    }

    // The page itself painted, not only the window shown around it.
    static void ExpectPainted(HWND popup, const std::string& colour) {
        EXPECT_TRUE(RunUntil([&] { return ColourOnScreen(popup) == colour; }))
            << "on screen: " << ColourOnScreen(popup) << ", the page's colour: " << colour;
    }

    void ExpectPlacedAsAsked(HWND popup) {
        RECT window{};
        ASSERT_TRUE(GetWindowRect(popup, &window));
        EXPECT_EQ(window.left, 100);
        EXPECT_EQ(window.top, 80);
        const GdkRectangle content = ContentRect(popup);
        EXPECT_EQ(content.width, 420);
        EXPECT_EQ(content.height, 300);
        EXPECT_GE(content.x, 100);
        EXPECT_GE(content.y, 80);
        EXPECT_EQ(Evaluate(PopupWatcher::View(popup), "innerWidth + 'x' + innerHeight"), "420x300");
    }

    TestServer server;
    PopupWatcher watcher;
};

TEST_F(PopupWindowTest, OpensWhereAndAsLargeAsThePageAskedOwnedByItsOpener) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        EXPECT_EQ(Evaluate(dlg, OpenScript(kFeatures)), "opened");
        const HWND popup = ShownPopup(0);
        ASSERT_TRUE(popup);
        ExpectPlacedAsAsked(popup);
        ExpectPainted(popup, "34,170,102");
        EXPECT_EQ(GetParent(popup), dlg.m_hWnd);
        GtkWindow* window = GTK_WINDOW(GetWindowWidget(popup));
        EXPECT_EQ(gtk_window_get_transient_for(window), GTK_WINDOW(TopLevel(dlg)));
        EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(window)) << "no taskbar entry of its own";
        for (WPARAM type : {ICON_BIG, ICON_SMALL})
            EXPECT_EQ(SendMessageW(popup, WM_GETICON, type, 0), dlg.SendMessage(WM_GETICON, type));

        WebKitWebView* view = PopupWatcher::View(popup);
        EXPECT_EQ(Evaluate(view, "window.opener.document.title"), "Opener");
        EXPECT_EQ(Evaluate(dlg, "window.popup.document.title"), "Pop-up page");
        // A page taller than the window gets a scroll bar, which takes room beside it.
        EXPECT_EQ(Evaluate(view, "innerWidth - document.documentElement.clientWidth > 0"), "true");
        EXPECT_TRUE(RunUntil([&] { return gtk_window_is_active(window) != FALSE; }))
            << "the new pop-up has the focus";
        RunFor(300);
        EXPECT_TRUE(SaveScreenShot("popup-in-front-of-main-window"));
    });
}

TEST_F(PopupWindowTest, ClosedByItsPageAfterTheEventReturnedAndHearsNoMore) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, OpenScript(kFeatures));
        const HWND popup = ShownPopup(0);
        ASSERT_TRUE(popup);
        WebKitWebView* view = PopupWatcher::View(popup);
        g_object_ref(view);
        Evaluate(view, "window.close(); 'closing'");
        ASSERT_TRUE(RunUntil([&] { return !IsWindowVisible(popup); }));
        EXPECT_TRUE(watcher.Popups()[0].closing);
        EXPECT_TRUE(watcher.Popups()[0].visibleAfterClosing)
            << "the window went while the engine was still in the event";
        // Nothing the page does reaches the closed pop-up's window any more.
        Evaluate(view, "document.title = 'Changed after closing'; 'set'");
        RunFor(200);
        EXPECT_NE(IsWindow(popup) ? Caption(popup) : "", "Changed after closing");
        g_object_unref(view);
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
        EXPECT_FALSE(IsWindow(popup));
    });
}

TEST_F(PopupWindowTest, CloseBoxClosesThePopupAndItsOwnedPopups) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, OpenScript(kFeatures));
        const HWND first = ShownPopup(0);
        ASSERT_TRUE(first);
        // A pop-up's page opens one of its own.
        Evaluate(PopupWatcher::View(first),
                 "window.open('/popup', 'q', 'left=200,top=160,width=300,height=200'); 'ok'");
        const HWND second = ShownPopup(1);
        ASSERT_TRUE(second);
        EXPECT_EQ(GetParent(second), first);
        gtk_window_close(GTK_WINDOW(GetWindowWidget(first)));
        ASSERT_TRUE(RunUntil([&] { return !IsWindow(first) && !IsWindow(second); }));
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
}

// A pop-up whose page never comes is shown blank meanwhile, and its close box still closes it.
TEST_F(PopupWindowTest, APopupWhosePageNeverComesShowsItsBackgroundAndCloses) {
    server.Hold("/popup");
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, OpenScript(kFeatures));
        ASSERT_TRUE(RunUntil([&] {
            return !watcher.Popups().empty() && IsWindowVisible(watcher.Popups()[0].window);
        }));
        const HWND popup = watcher.Popups()[0].window;
        ExpectPainted(popup, "255,255,255");
        gtk_window_close(GTK_WINDOW(GetWindowWidget(popup)));
        EXPECT_TRUE(RunUntil([&] { return !IsWindow(popup); }));
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
    });
    server.ReleaseHeld();
}

// A window opened on nothing shows at once, with whatever its opener writes into it.
TEST_F(PopupWindowTest, AnEmptyWindowShowsWhatItsOpenerWrites) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg,
                 "const w = window.open('', 'empty', 'width=300,height=200'); "
                 "w.document.write('<title>Written</title><body style=\\'background:#c42\\'>"
                 "<p>by the opener</p>'); "
                 "w.document.close(); 'written'");
        const HWND popup = ShownPopup(0, "Written");
        ASSERT_TRUE(popup);
        EXPECT_EQ(Evaluate(PopupWatcher::View(popup), "document.body.textContent"),
                  "by the opener");
        ExpectPainted(popup, "204,68,34");
    });
}

TEST_F(PopupWindowTest, LinkToABlankTargetClickedForRealOpensAPopup) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Click(View(dlg), "#blank", 0);
        const HWND popup = ShownPopup(0);
        ASSERT_TRUE(popup);
        EXPECT_EQ(GetParent(popup), dlg.m_hWnd);
        EXPECT_EQ(Evaluate(PopupWatcher::View(popup), "location.pathname"), "/popup");
    });
}

TEST_F(PopupWindowTest, UnderAWindowManagerTheFrameLeavesTheContentAsAsked) {
    WindowManagerSession manager;
    if (manager.Missing()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(manager.Running()) << manager.Problem();
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, OpenScript(kFeatures));
        const HWND popup = ShownPopup(0);
        ASSERT_TRUE(popup);
        GtkWindow* window = GTK_WINDOW(GetWindowWidget(popup));
        ASSERT_TRUE(RunUntil([&] { return gtk_window_is_active(window) != FALSE; }))
            << "the new pop-up has the focus";
        // The window manager places its frame after mapping.
        RunFor(300);
        ExpectPlacedAsAsked(popup);
        EXPECT_TRUE(SaveScreenShot("popup-under-window-manager"));
    });
}

TEST_F(PopupWindowTest, AStormOfPopupsLeavesNoneBehind) {
    server.Handle("/closer", {200,
                              "text/html",
                              "<title>Closer</title><script>onload = () => window.close()"
                              "</script>",
                              {}});
    RunAtOpener([&](CCorvaneDlg& dlg) {
        constexpr int kPopups = 200;
        Evaluate(dlg,
                 "for (let i = 0; i < " + std::to_string(kPopups) +
                     "; ++i) window.open('/closer', 'w' + i, 'width=200,height=100'); 'done'",
                 60000);
        EXPECT_TRUE(RunUntil([&] { return watcher.Popups().size() == kPopups; }, 60000))
            << watcher.Popups().size() << " opened";
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }, 60000))
            << CBrowserWindow::LiveCount() << " still alive";
        const std::vector<PopupWatcher::Popup>& popups = watcher.Popups();
        EXPECT_EQ(std::count_if(popups.begin(), popups.end(),
                                [](const auto& popup) { return popup.viewWatched; }),
                  kPopups);
        EXPECT_TRUE(RunUntil([] { return PopupWatcher::LiveViews() == 0; }, 10000))
            << PopupWatcher::LiveViews() << " of their views still alive";
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
}

}  // namespace
