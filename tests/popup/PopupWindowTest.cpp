// Pop-ups end to end: the real main window and engine, pages served on 127.0.0.1 that open,
// script and close windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "mainwnd/CorvaneDlg.h"
#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "popup/BareDrawing.h"
#include "popup/BrowserWindow.h"
#include "popup/LeaveQuestions.h"
#include "popup/PopupWatcher.h"
#include "res/ResourceIds.h"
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

    // A real click into the guarded page's button, seen by the page.
    bool Touch(HWND popup) {
        WebKitWebView* view = PopupWatcher::View(popup);
        Click(view, "button", 0);
        return RunUntil([&] { return Evaluate(view, "window.clicked === true") == "true"; });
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

// The zoom keys work in a pop-up as in the main window; Ctrl+0 goes back to the display's zoom.
TEST_F(PopupWindowTest, ZoomKeysStepAPopupsPageAndCtrlZeroTakesItBack) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, OpenScript(kFeatures));
        const HWND popup = ShownPopup(0);
        ASSERT_TRUE(popup);
        WebKitWebView* view = PopupWatcher::View(popup);
        gtk_widget_grab_focus(GTK_WIDGET(view));
        ASSERT_TRUE(RunUntil([&] {
            return gtk_window_is_active(GTK_WINDOW(GetWindowWidget(popup))) &&
                   gtk_widget_has_focus(GTK_WIDGET(view));
        }));
        const auto innerWidth = [&] {
            return std::atoi(Evaluate(view, "String(innerWidth)").c_str());
        };
        ASSERT_EQ(innerWidth(), 420);
        PressKey("ctrl+plus");
        // 110 %: 420 / 1.1, however WebKit rounds it.
        EXPECT_TRUE(RunUntil([&] { return std::abs(innerWidth() - 382) <= 1; })) << innerWidth();
        PressKey("ctrl+0");
        EXPECT_TRUE(RunUntil([&] { return innerWidth() == 420; })) << innerWidth();
    });
}

// A 3D transform and a backdrop filter, in a pop-up and in the main window.
TEST_F(PopupWindowTest, PagesAreDrawnAsTheBareEngineDrawsThem) {
    server.Handle("/drawing", {200, "text/html", kDrawing, {}});
    RunAtOpener([&](CCorvaneDlg& dlg) {
        // After the program's first view, which set up the engine as the program does.
        const BareView bare(server.Url("/drawing"), 440, 600);
        Evaluate(dlg,
                 "window.open('/drawing', 'd', 'left=860,top=600,width=400,height=200'); 'ok'");
        const HWND popup = ShownPopup(0, "Drawing");
        ASSERT_TRUE(popup);
        ExpectDrawnAsBare(GTK_WIDGET(PopupWatcher::View(popup)), bare, "pop-up");
        dlg.Navigate(Utf8ToWide(server.Url("/drawing")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/drawing")));
        ExpectDrawnAsBare(GTK_WIDGET(View(dlg)), bare, "main-window");
        SaveScreenShot("drawn-as-the-engine-draws");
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

// Whether its page or the person closes it, a pop-up once gone keeps nothing of its own alive:
// the facade, the view, the window, the view's user content and settings.
TEST_F(PopupWindowTest, AClosedPopupLeavesNothingOfItsOwnAlive) {
    const struct {
        const char* how;
        void (*close)(HWND popup);
    } closes[] = {
        {"by its page",
         [](HWND popup) { Evaluate(PopupWatcher::View(popup), "window.close(); 'closing'"); }},
        {"by its close box",
         [](HWND popup) { gtk_window_close(GTK_WINDOW(GetWindowWidget(popup))); }},
    };
    RunAtOpener([&](CCorvaneDlg& dlg) {
        std::size_t opened = 0;
        for (const auto& close : closes) {
            SCOPED_TRACE(close.how);
            Evaluate(dlg, OpenScript(kFeatures));
            const HWND popup = ShownPopup(opened++);
            ASSERT_TRUE(popup);
            ASSERT_TRUE(watcher.Popups().back().objectsWatched);
            close.close(popup);
            EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }))
                << CBrowserWindow::LiveCount() << " facades alive";
            EXPECT_TRUE(RunUntil([] { return PopupWatcher::LiveObjects() == 0; }))
                << PopupWatcher::LiveObjects() << " of its objects alive";
        }
    });
}

// Closing a pop-up hides it; the pop-ups it opened stay, with their pages and what was typed
// there, and once they are closed too the hidden opener goes with them.
TEST_F(PopupWindowTest, CloseBoxHidesThePopupAndLeavesTheOnesItOpened) {
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, OpenScript(kFeatures));
        const HWND first = ShownPopup(0);
        ASSERT_TRUE(first);
        Evaluate(PopupWatcher::View(first),
                 "window.open('/popup', 'q', 'left=200,top=160,width=300,height=200'); 'ok'");
        const HWND middle = ShownPopup(1);
        ASSERT_TRUE(middle);
        Evaluate(PopupWatcher::View(middle),
                 "window.open('/popup', 'r', 'left=300,top=240,width=300,height=200'); 'ok'");
        const HWND last = ShownPopup(2);
        ASSERT_TRUE(last);
        EXPECT_EQ(GetParent(last), middle);
        Evaluate(PopupWatcher::View(last), "window.typed = 'kept'; 'set'");

        gtk_window_close(GTK_WINDOW(GetWindowWidget(middle)));
        ASSERT_TRUE(RunUntil([&] { return !IsWindowVisible(middle); }));
        RunFor(300);
        ASSERT_TRUE(IsWindow(last));
        EXPECT_TRUE(IsWindowVisible(last));
        EXPECT_EQ(Evaluate(PopupWatcher::View(last), "window.typed"), "kept");
        EXPECT_TRUE(IsWindowVisible(first));

        gtk_window_close(GTK_WINDOW(GetWindowWidget(last)));
        EXPECT_TRUE(RunUntil([&] { return !IsWindow(middle) && !IsWindow(last); }));
        EXPECT_TRUE(IsWindowVisible(first));
        gtk_window_close(GTK_WINDOW(GetWindowWidget(first)));
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
}

// A page that asks before it is left, once the person has clicked into it (which it needs to ask
// at all).
constexpr char kGuarded[] =
    "<title>Guarded</title><button onclick='window.clicked = true' "
    "style='width:200px;height:100px'>b</button><script>addEventListener('beforeunload', e => {"
    " e.preventDefault(); e.returnValue = ''; });</script>";

// A person's close of a pop-up asks its page: Stay keeps it open, Leave closes it.
TEST_F(PopupWindowTest, CloseBoxAsksThePopupsPageBeforeItGoes) {
    server.Handle("/guarded", {200, "text/html", kGuarded, {}});
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, "window.open('/guarded', 'g', 'width=300,height=200'); 'ok'");
        const HWND popup = ShownPopup(0, "Guarded");
        ASSERT_TRUE(popup);
        ASSERT_TRUE(Touch(popup));
        for (const auto answer : {LeaveQuestions::Stay, LeaveQuestions::Leave}) {
            SCOPED_TRACE(answer == LeaveQuestions::Leave ? "leave" : "stay");
            ASSERT_TRUE(IsWindow(popup) && IsWindowVisible(popup));
            const LeaveQuestions questions({answer});
            gtk_window_close(GTK_WINDOW(GetWindowWidget(popup)));
            // Seen here once the question's loop has returned, with the answer taken.
            ASSERT_TRUE(RunUntil([&] { return questions.Asked() == 1; })) << "no question";
            if (answer == LeaveQuestions::Stay) {
                EXPECT_TRUE(IsWindowVisible(popup));
            } else {
                EXPECT_TRUE(RunUntil([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }));
            }
        }
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
    });
}

// The main window's close asks every shown pop-up's page too, pop-ups of pop-ups included, one
// question at a time, each over its own window: a Stay keeps the program and every window, and
// the person's next close asks again even the pages that agreed to go.
TEST_F(PopupWindowTest, MainWindowCloseAsksEveryPopupsPage) {
    server.Handle("/guarded", {200, "text/html", kGuarded, {}});
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, "window.open('/guarded', 'a', 'left=0,top=0,width=300,height=200'); 'ok'");
        const HWND first = ShownPopup(0, "Guarded");
        ASSERT_TRUE(first);
        Evaluate(dlg, "window.open('/popup', 'b', 'left=320,top=0,width=300,height=200'); 'ok'");
        ASSERT_TRUE(ShownPopup(1));
        Evaluate(PopupWatcher::View(first),
                 "window.open('/guarded', 'c', 'left=0,top=260,width=300,height=200'); 'ok'");
        const HWND second = ShownPopup(2, "Guarded");
        ASSERT_TRUE(second);
        ASSERT_EQ(GetParent(second), first);
        ASSERT_TRUE(Touch(first));
        ASSERT_TRUE(Touch(second));
        GtkWindow* const windows[] = {GTK_WINDOW(GetWindowWidget(first)),
                                      GTK_WINDOW(GetWindowWidget(second))};

        // The person's next close comes after the loop has been idle.
        const struct {
            std::deque<LeaveQuestions::Answer> answers;
            bool ends;
        } rounds[] = {{{LeaveQuestions::Leave, LeaveQuestions::Stay}, false},
                      {{LeaveQuestions::Leave, LeaveQuestions::Leave}, true}};
        for (const auto& round : rounds) {
            ASSERT_TRUE(RunUntilIdle());
            const LeaveQuestions questions(round.answers);
            dlg.SendMessage(WM_CLOSE);
            EXPECT_EQ(questions.AskedOver(),
                      std::vector<GtkWindow*>(std::begin(windows), std::end(windows)));
            EXPECT_EQ(dlg.ContinueModal() != FALSE, !round.ends)
                << (round.ends ? "the program stays though every page agreed"
                               : "the program ends though a page kept the person");
            if (round.ends) continue;
            for (const HWND window : {dlg.m_hWnd, first, second})
                EXPECT_TRUE(IsWindowVisible(window));
        }
    });
    EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
}

// A pop-up's page too busy to answer is not waited for beyond the hang bound: the main window's
// close ends the program all the same.
TEST_F(PopupWindowTest, MainWindowCloseEndsOverAHungPopup) {
    server.Handle("/guarded", {200, "text/html", kGuarded, {}});
    RunAtOpener([&](CCorvaneDlg& dlg) {
        Evaluate(dlg, "window.open('/guarded', 'g', 'width=300,height=200'); 'ok'");
        const HWND popup = ShownPopup(0, "Guarded");
        ASSERT_TRUE(popup);
        ASSERT_TRUE(Touch(popup));
        // Not waited for: the page never answers. Its web process takes the close's questions
        // after it, as they come in order.
        webkit_web_view_evaluate_javascript(PopupWatcher::View(popup), "for (;;) {}", -1, nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
        const LeaveQuestions questions({});
        dlg.SendMessage(WM_CLOSE);
        EXPECT_EQ(questions.Asked(), 0u);
        EXPECT_FALSE(dlg.ContinueModal()) << "the hung page kept the program";
    });
}

// A pop-up a page opens while a modal dialog is up goes below the dialog, however large, and
// its close box still closes it.
TEST_F(PopupWindowTest, APopupOpenedUnderAModalDialogStaysBelowItAndCloses) {
    static std::remove_pointer_t<decltype(this)>* test = nullptr;
    static bool checked = false;
    static std::size_t index = 0;
    test = this;
    SetDialogShownHook(+[](HWND dialog) {
        if (Caption(dialog) != "Add bookmark?") return;
        const HWND popup = test->ShownPopup(index);
        if (!popup) {
            SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        RunFor(500);
        RECT rect{};
        GetWindowRect(dialog, &rect);
        EXPECT_NE(ScreenColour((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
                  "34,170,102")
            << "the pop-up hides the dialog";
        SaveScreenShot("popup-below-modal-dialog");
        GdkEvent* close = gdk_event_new(GDK_DELETE);
        close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GetWindowWidget(popup))));
        gdk_event_put(close);
        gdk_event_free(close);
        EXPECT_TRUE(RunUntil([&] { return !IsWindowVisible(popup); })) << "the pop-up stays";
        checked = true;
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
        std::unique_ptr<WindowManagerSession> windowManager;
        if (managed) {
            windowManager = std::make_unique<WindowManagerSession>();
            if (windowManager->Missing()) continue;
            ASSERT_TRUE(windowManager->Running()) << windowManager->Problem();
        }
        checked = false;
        index = watcher.Popups().size();
        RunAtOpener([&](CCorvaneDlg& dlg) {
            Evaluate(dlg,
                     "setTimeout(() => window.open('/popup', 'big', "
                     "'left=0,top=0,width=5000,height=5000'), 300); 'later'");
            dlg.SendMessage(WM_COMMAND, ID_FILE_ADD_BOOKMARK);
        });
        EXPECT_TRUE(checked);
    }
    SetDialogShownHook(nullptr);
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
                                [](const auto& popup) { return popup.objectsWatched; }),
                  kPopups);
        EXPECT_TRUE(RunUntil([] { return PopupWatcher::LiveObjects() == 0; }, 10000))
            << PopupWatcher::LiveObjects() << " of their views, windows and contents still alive";
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
}

}  // namespace
