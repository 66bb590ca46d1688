// What a person does to the address box besides typing: the keys that reach it from a page, a
// link dropped on it, and what a screen reader hears of it; and the person's zoom in a page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/AccessibleLabel.h"
#include "support/MainLoop.h"
#include "support/TestServer.h"

namespace {

// The address box is a combo box, and CBEM_GETEDITCONTROL asks it for the window handle of its
// edit control. GetWindowWidget maps that handle to the GTK widget, so focus and selection can be
// checked on the GTK side.
GtkWidget* AddressEntry(CCorvaneDlg& dialog) {
    return GetWindowWidget(
        reinterpret_cast<HWND>(dialog.m_wndAddress.SendMessage(CBEM_GETEDITCONTROL)));
}

// True only when there is a selection and it runs from the first character to the text's length.
// For example, an 18-character address needs bounds 0 and 18. No selection, or a selection that
// stops short, gives false.
bool AllSelected(GtkWidget* entry) {
    gint start = 0, end = 0;
    return gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end) && start == 0 &&
           end == gtk_entry_get_text_length(GTK_ENTRY(entry));
}

// The middle of a widget on the screen.
POINT Middle(GtkWidget* widget) {
    gint x = 0, y = 0;
    // gdk_window_get_origin gives the screen position of the widget's GdkWindow, which is the
    // top-left corner of the whole area it draws in.
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    GtkAllocation a{};
    gtk_widget_get_allocation(widget, &a);
    // A widget without its own window draws inside its parent's window, so its allocation offset
    // is added. For example, origin (100, 200) with allocation x 10, y 5, width 300, height 30
    // gives the middle (260, 220).
    if (!gtk_widget_get_has_window(widget)) {
        x += a.x;
        y += a.y;
    }
    return {x + a.width / 2, y + a.height / 2};
}

// The command goes through the shell, and any nonzero exit status fails the test, with the command
// shown. ASSERT_EQ returns only from this helper, so the caller carries on after a failure.
void Xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

// The page appends every key except Control, Alt and Shift to window.keys. An empty string at the
// end shows that no shortcut, and not the typed "x" either, reached it.
TEST_F(MainWindowTest, CtrlLAltDAndF6PutTheFocusInTheAddressBoxWithItsTextSelected) {
    TestServer server;
    server.Handle("/page", {200,
                            "text/html",
                            "<title>Page</title><script>window.keys = '';"
                            "addEventListener('keydown', e => { if (!['Control', 'Alt', "
                            "'Shift'].includes(e.key)) keys += e.key; });</script>",
                            {}});
    const std::string url = server.Url("/page");
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.Navigate(Utf8ToWide(url).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, url));
        GtkWidget* entry = AddressEntry(dlg);
        // Each shortcut starts from the same state. The focus is put back in the web view, and
        // this is confirmed before the key is pressed, so any move to the address box is the key's
        // doing.
        for (const char* key : {"ctrl+l", "alt+d", "F6"}) {
            SCOPED_TRACE(key);
            SetFocus(dlg.m_wndBrowser.m_hWnd);
            ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(View(dlg))); }));
            PressKey(key);
            EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(entry); }))
                << "the address box has no focus";
            EXPECT_TRUE(AllSelected(entry)) << "its text is not all selected";
            // Typing replaces the address.
            PressKey("x");
            EXPECT_TRUE(RunUntil([&] { return AddressText(dlg) == "x"; })) << AddressText(dlg);
            // Restores the page's address, so the next shortcut again finds the box holding the
            // full url.
            SetAddressText(dlg, Utf8ToWide(url));
        }
        // This check runs after all three rounds, so it covers every shortcut and every typed "x".
        EXPECT_EQ(Evaluate(dlg, "keys"), "") << "the page heard the keys";
    });
}

// Dropped on the box, a link replaces the address there and loads, as typed and confirmed.
TEST_F(MainWindowTest, LinkDroppedOnTheAddressBoxReplacesItsTextAndLoads) {
    TestServer server;
    server.Handle("/dnd.html", {200,
                                "text/html",
                                "<title>Drag</title><a id=l href='/target.html' "
                                "style='display:block;font-size:40px;padding:40px'>target</a>",
                                {}});
    server.Handle("/target.html", {200, "text/html", "<title>Target</title>target", {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.Navigate(Utf8ToWide(server.Url("/dnd.html")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/dnd.html")));
        // Gives a point 60 pixels in from the link's left edge and halfway down it, in page
        // coordinates, as "x y". With 40 pixels of padding, the point lands 20 pixels into the
        // link's text.
        const std::string at = Evaluate(
            dlg,
            "(() => { const r = l.getBoundingClientRect(); return Math.round(r.left + 60) + "
            "' ' + Math.round(r.top + r.height / 2); })()");
        int x = 0, y = 0;
        // Both numbers must parse, or the test stops and prints what the script returned.
        ASSERT_EQ(std::sscanf(at.c_str(), "%d %d", &x, &y), 2) << at;
        gint left = 0, top = 0;
        // The view's screen origin is added to the page point, because xdotool moves the pointer
        // in screen coordinates.
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(View(dlg))), &left, &top);
        const POINT box = Middle(AddressEntry(dlg));
        // A drag starts after a few moves past GTK's threshold, and needs moves over its target.
        Xdotool("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) +
                " mousedown 1");
        // Four relative moves of 8 pixels each take the pointer 32 pixels right and 32 down, with
        // a 0.1 second pause after each.
        for (int step = 1; step <= 4; ++step) Xdotool("mousemove_relative 8 8 sleep 0.1");
        RunFor(500);
        // Five moves over the middle of the box, each 2 pixels further right (offsets 0, 2, 4, 6,
        // 8), so the box keeps receiving motion while the drag is over it.
        for (int step = 0; step <= 4; ++step) {
            Xdotool("mousemove " + std::to_string(box.x + 2 * step) + " " + std::to_string(box.y));
            RunFor(150);
        }
        // Releasing the button drops the link. The test then waits until the view's location is
        // the dropped link's target.
        Xdotool("mouseup 1");
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/target.html")))
            << "address box: " << AddressText(dlg);
    });
}

// The page keeps the person's zoom until the next document, which shows at the display's zoom.
TEST_F(MainWindowTest, ZoomChosenInAPageLastsUntilTheNextDocument) {
    TestServer server;
    server.Handle("/one", {200, "text/html", "<title>One</title>one", {}});
    server.Handle("/two", {200, "text/html", "<title>Two</title>two", {}});
    // innerWidth counts CSS pixels, so it shrinks as the zoom grows. atoi turns an answer that is
    // not a number into 0, which the check that the width is above zero catches.
    const auto InnerWidth = [](CCorvaneDlg& dlg) {
        return std::atoi(Evaluate(dlg, "String(innerWidth)").c_str());
    };
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // Once the page has completed, the display's zoom (100 % here) replaced this one.
        webkit_web_view_set_zoom_level(View(dlg), 0.3);
        dlg.Navigate(Utf8ToWide(server.Url("/one")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/one")));
        // Waits for exactly 1.0, showing that the preset 0.3 was replaced once the page loaded.
        ASSERT_TRUE(RunUntil([&] { return webkit_web_view_get_zoom_level(View(dlg)) == 1.0; }));
        const int displayWidth = InnerWidth(dlg);
        ASSERT_GT(displayWidth, 0);
        SetFocus(dlg.m_wndBrowser.m_hWnd);
        ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(View(dlg))); }));
        // Two zoom-in steps. The width must then fall below 90 % of the display width; for
        // example, 1000 must drop under 900.
        PressKey("ctrl+plus ctrl+plus");
        EXPECT_TRUE(RunUntil([&] { return InnerWidth(dlg) < displayWidth * 0.9; }))
            << InnerWidth(dlg) << " of " << displayWidth;
        // Checking again after a pause catches a zoom that was applied and then undone shortly
        // after.
        RunFor(300);
        EXPECT_LT(InnerWidth(dlg), displayWidth * 0.9) << "the zoom did not last";
        dlg.Navigate(Utf8ToWide(server.Url("/two")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/two")));
        // The second document must come back to exactly the width measured at the display's zoom.
        EXPECT_TRUE(RunUntil([&] { return InnerWidth(dlg) == displayWidth; }))
            << InnerWidth(dlg) << " of " << displayWidth;
    });
}

// A screen reader hears "Address, combo box" and "Address, edit", not two unnamed fields.
TEST_F(MainWindowTest, AddressBoxIsNamedAfterItsLabelForScreenReaders) {
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // Checks both the combo box and its edit control. The widget's type name in the failure
        // message tells which of the two failed.
        for (GtkWidget* field : {GetWindowWidget(dlg.m_wndAddress.m_hWnd), AddressEntry(dlg)}) {
            // The whole AccessibleLabel value is compared at once, so any one of its three parts
            // that differs fails the check.
            const AccessibleLabel seen = AccessibleLabelOf(field);
            EXPECT_EQ(seen, (AccessibleLabel{"Address", "Address:", true}))
                << G_OBJECT_TYPE_NAME(field);
        }
    });
}
