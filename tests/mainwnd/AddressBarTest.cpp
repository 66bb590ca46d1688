// Typing addresses, the history of the last 7, and the box following the browser.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "support/TestServer.h"

namespace {

// Reads each item's text from the ComboBoxEx with CBEM_GETITEMW, item 0 first.
std::vector<std::string> History(CCorvaneDlg& dialog) {
    std::vector<std::string> items;
    const auto count = static_cast<int>(dialog.m_wndAddress.SendMessage(CB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        // 8192 characters hold the longest address typed below, about 2100 characters plus host
        // and port; c_str stops the conversion at the first null, dropping the unused rest.
        std::u16string text(8192, u'\0');
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        dialog.m_wndAddress.SendMessage(CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        items.push_back(WideToUtf8(text.c_str()));
    }
    return items;
}

// The combo box's own button that opens the list.
GtkWidget* ArrowButton(GtkWidget* widget) {
    // Depth-first search returning the first toggle button found; gtk_container_forall also visits
    // internal children, where a combo box keeps its button.
    if (GTK_IS_TOGGLE_BUTTON(widget)) return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer result) {
                auto* slot = static_cast<GtkWidget**>(result);
                // Once a button is found, later siblings are not searched.
                if (!*slot) *slot = ArrowButton(child);
            },
            &found);
    }
    return found;
}

}  // namespace

TEST_F(MainWindowTest, HistoryKeepsTheLastSevenDistinctAddressesNewestFirst) {
    TestServer server;
    const std::string base = server.HostAndPort();
    // 2100 'x' make an address longer than 2048 characters; the other long path differs only by
    // one more character at the end.
    const std::string longPath = "/" + std::string(2100, 'x');
    const std::string longAddress = base + longPath;
    const std::string otherLongPath = longPath + "y";
    const std::string otherLongAddress = base + otherLongPath;
    for (const char* path :
         {"/a", "/b", "/c", "/A", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"})
        server.Handle(path, {200, "text/html", "<title>t</title>", {}});
    for (const std::string& path : {longPath, otherLongPath})
        server.Handle(path, {200, "text/html", "<title>t</title>", {}});
    const auto at = [&](const char* path) { return base + path; };

    // An empty box adds nothing; a repeated address is listed once; a, b, c, a moves a to the
    // front, giving a, c, b; after eight addresses /1, the oldest, is gone; /A and /a count as
    // different; long addresses are compared in full.
    const struct Case {
        const char* name;
        std::vector<std::string> typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty box", {""}, {}},
        {"first item again", {at("/a"), at("/a")}, {at("/a")}},
        {"third item moves up",
         {at("/a"), at("/b"), at("/c"), at("/a")},
         {at("/a"), at("/c"), at("/b")}},
        {"eight addresses keep seven",
         {at("/1"), at("/2"), at("/3"), at("/4"), at("/5"), at("/6"), at("/7"), at("/8")},
         {at("/8"), at("/7"), at("/6"), at("/5"), at("/4"), at("/3"), at("/2")}},
        {"letter case differs", {at("/A"), at("/a")}, {at("/a"), at("/A")}},
        {"2048 and more characters", {longAddress, longAddress}, {longAddress}},
        {"long addresses differing at the end",
         {longAddress, otherLongAddress},
         {otherLongAddress, longAddress}},
    };
    for (const Case& c : cases) {
        // A new main window per case, so the history starts empty.
        CCorvaneDlg dialog;
        RunDialog(dialog, [&](CCorvaneDlg& dlg) {
            for (const std::string& text : c.typed) {
                SetAddressText(dlg, Utf8ToWide(text));
                dlg.NavigateFromAddressBox();
                // An empty box loads nothing, so there is no location to wait for.
                if (!text.empty()) {
                    EXPECT_TRUE(WaitForLocation(dlg, "http://" + text)) << c.name;
                }
            }
            EXPECT_EQ(History(dlg), c.expected) << c.name;
        });
    }
}

TEST_F(MainWindowTest, EnterInTheAddressBoxLoadsTheTextAsTyped) {
    TestServer server;
    server.Handle("/typed", {200, "text/html", "<title>Typed</title>", {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        SetAddressText(dlg, Utf8ToWide(server.HostAndPort() + "/typed"));
        PressKey("Return");
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/typed")));
        // The history holds the text as typed, without a scheme, and Enter leaves the main window
        // open.
        EXPECT_EQ(History(dlg), std::vector<std::string>{server.HostAndPort() + "/typed"});
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
}

// A page that cannot be loaded is explained under its own address, which stays in the box.
TEST_F(MainWindowTest, AddressThatFailedStaysInTheBoxUnderTheErrorPage) {
    TestServer server;
    const std::string url = server.Url("/gone");
    // Closing the server after taking its URL makes the load fail.
    server.Close();
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        SetAddressText(dlg, Utf8ToWide(url));
        PressKey("Return");
        ASSERT_TRUE(
            RunUntil([&] { return Evaluate(dlg, "document.title") == "Problem loading page"; }));
        // The location and the box keep the failed address, not one of the error page's own.
        EXPECT_EQ(LocationUrl(dlg), url);
        EXPECT_EQ(AddressText(dlg), url);
        SaveScreenshot(dlg, "main-window-error-page");
    });
}

// Picking from the list goes through the combo box's "changed", as the mouse does; the click
// on the arrow has put the focus on the arrow button first.
TEST_F(MainWindowTest, ItemPickedFromTheListLoadsWithEnter) {
    TestServer server;
    for (const char* path : {"/first", "/second"})
        server.Handle(path, {200, "text/html", "<title>t</title>", {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // Two loads leave the list as /second, /first, so index 1 picks /first.
        for (const char* path : {"/first", "/second"}) {
            SetAddressText(dlg, Utf8ToWide(server.HostAndPort() + path));
            dlg.NavigateFromAddressBox();
            ASSERT_TRUE(WaitForLocation(dlg, server.Url(path)));
        }
        GtkWidget* combo = GetWindowWidget(dlg.m_wndAddress.m_hWnd);
        GtkWidget* arrow = ArrowButton(combo);
        ASSERT_NE(arrow, nullptr);
        // The focus is put on the arrow button, where a click on the arrow leaves it; set_active
        // then emits "changed".
        gtk_widget_grab_focus(arrow);
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 1);
        // Picking must move the focus back to the edit control, so that Return goes to the box.
        EXPECT_EQ(GetFocus(),
                  reinterpret_cast<HWND>(dlg.m_wndAddress.SendMessage(CBEM_GETEDITCONTROL)));
        PressKey("Return");
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/first")));
        // A list the key opened instead would hold the input for the next test.
        gtk_combo_box_popdown(GTK_COMBO_BOX(combo));
    });
}

TEST_F(MainWindowTest, AddressBoxFollowsRedirectsAndLinks) {
    TestServer server;
    // /old redirects to /new with a 302; the link on /new is then clicked by script.
    server.Handle("/old", {302, "text/html", "", {{"Location", "/new"}}});
    server.Handle("/new",
                  {200, "text/html", "<title>New</title><a id=l href='/linked'>go</a>", {}});
    server.Handle("/linked", {200, "text/html", "<title>Linked</title>", {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.Navigate(Utf8ToWide(server.Url("/old")).c_str());
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/new")));
        webkit_web_view_evaluate_javascript(View(dlg), "document.getElementById('l').click()", -1,
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/linked")));
        // Neither redirects nor links add to the history; only addresses loaded from the box do.
        EXPECT_TRUE(History(dlg).empty());
    });
}

TEST_F(MainWindowTest, EveryCompletedDocumentIsZoomedToTheDisplay) {
    TestServer server;
    server.Handle("/page", {200, "text/html", "<title>Zoom</title><p>text</p>", {}});
    GdkScreen* screen = gdk_screen_get_default();
    // The resolution is restored after the loop; an ASSERT failure inside the callback only leaves
    // the callback, so the restore still runs.
    const double saved = gdk_screen_get_resolution(screen);
    // WebKit already scales by dpi / 96, so the zoom level that shows a page at n % is
    // n / 100 x 96 / dpi: 1.0 where the table matches the screen, smaller at 168 dpi (100 %).
    const struct {
        double dpi;
        double level;
    } cases[] = {{96, 1.0}, {144, 1.0}, {168, 96.0 / 168.0}};
    for (const auto& c : cases) {
        gdk_screen_set_resolution(screen, c.dpi);
        CCorvaneDlg dialog;
        RunDialog(dialog, [&](CCorvaneDlg& dlg) {
            // Starts from 0.3, a level no case expects, so reaching the expected level shows the
            // window set it after the load.
            webkit_web_view_set_zoom_level(View(dlg), 0.3);
            dlg.Navigate(Utf8ToWide(server.Url("/page")).c_str());
            ASSERT_TRUE(WaitForLocation(dlg, server.Url("/page")));
            // At 168 dpi the expected level is 96 / 168, about 0.571.
            EXPECT_TRUE(RunUntil([&] {
                return std::abs(webkit_web_view_get_zoom_level(View(dlg)) - c.level) < 1e-6;
            })) << c.dpi
                << " dpi: " << webkit_web_view_get_zoom_level(View(dlg));
        });
    }
    gdk_screen_set_resolution(screen, saved);
}

TEST_F(MainWindowTest, EnterAndEscapeInAPageStayInThePage) {
    TestServer server;
    server.Handle("/form", {200,
                            "text/html",
                            "<title>Form</title><form action='/submitted'><input name=q autofocus>"
                            "</form><script>document.onkeydown = e => { if (e.key == 'Escape') "
                            "fetch('/escape'); };</script>",
                            {}});
    server.Handle("/submitted", {200, "text/html", "<title>Sent</title>", {}});
    server.Handle("/escape", {200, "text/plain", "", {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.Navigate(Utf8ToWide(server.Url("/form")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/form")));
        // The focus goes to the browser window, and RunFor gives it time to settle before the
        // keys.
        SetFocus(dlg.m_wndBrowser.m_hWnd);
        RunFor(300);
        // Types h and i into the autofocused field and presses Escape; the page's handler fetches
        // /escape, showing the key reached the page.
        PressKey("h i Escape");
        EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/escape") == 1; }));
        // Return submits the form, loading /submitted?q=hi, and the main window stays open.
        PressKey("Return");
        EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/submitted") == 1; }));
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/submitted?q=hi")));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
}

TEST_F(MainWindowTest, FramesKeepTheTopLevelAddressAndTheZoom) {
    TestServer server;
    server.Handle("/framed", {200,
                              "text/html",
                              "<title>Framed</title><iframe src='/inner1'></iframe>"
                              "<iframe src='/inner2'></iframe>",
                              {}});
    server.Handle("/inner1", {200, "text/html", "<title>One</title>one", {}});
    server.Handle("/inner2", {200, "text/html", "<title>Two</title>two", {}});
    server.Handle("/late", {200, "text/html", "<title>Late</title>late", {}});
    GdkScreen* screen = gdk_screen_get_default();
    const double saved = gdk_screen_get_resolution(screen);
    // At 168 dpi the expected zoom is 96 / 168; the saved resolution is restored at the end.
    gdk_screen_set_resolution(screen, 168);
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        webkit_web_view_set_zoom_level(View(dlg), 0.3);
        dlg.Navigate(Utf8ToWide(server.Url("/framed")).c_str());
        // The second frame's request shows both frames have started loading.
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/inner2") == 1; }));
        EXPECT_TRUE(RunUntil([&] {
            return std::abs(webkit_web_view_get_zoom_level(View(dlg)) - 96.0 / 168.0) < 1e-6;
        }));
        // The location reports the top-level page, not a frame.
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/framed")));
        // A frame loaded later zooms the page again and puts the box back on the top-level
        // page, over whatever was typed meanwhile.
        SetAddressText(dlg, u"typed meanwhile");
        webkit_web_view_set_zoom_level(View(dlg), 0.3);
        webkit_web_view_evaluate_javascript(View(dlg),
                                            "document.querySelector('iframe').src = '/late'", -1,
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/late") == 1; }));
        EXPECT_TRUE(RunUntil([&] {
            return std::abs(webkit_web_view_get_zoom_level(View(dlg)) - 96.0 / 168.0) < 1e-6;
        }));
        EXPECT_TRUE(RunUntil([&] { return AddressText(dlg) == server.Url("/framed"); }));
        CString current;
        dlg.GetCurrentUrl(current);
        // GetCurrentUrl also reports the top-level page.
        EXPECT_EQ(WideToUtf8(current.GetString()), server.Url("/framed"));
    });
    gdk_screen_set_resolution(screen, saved);
}
