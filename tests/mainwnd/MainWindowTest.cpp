// The main window as a user meets it: caption, icon, menu, address band, first page.
#include <gtk/gtk.h>

#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "res/ResourceIds.h"
#include "support/MainLoop.h"
#include "support/TestServer.h"

namespace {

std::string BlankPageUrl() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return "res://" + WideToUtf8(path) + "/104";
}

// The cursor shown over a window: its own, or else the nearest of its parents'.
GdkCursor* ShownCursor(GdkWindow* window) {
    // Walks up through the parents to the first window that has a cursor; gives null when none
    // does, right up to the root.
    for (; window; window = gdk_window_get_parent(window)) {
        if (GdkCursor* cursor = gdk_window_get_cursor(window)) return cursor;
    }
    return nullptr;
}

}  // namespace

TEST_F(MainWindowTest, OpensWithCaptionIconMenuAndBlankPage) {
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // The blank page has to finish loading before the window's properties are checked.
        ASSERT_TRUE(WaitForLocation(dlg, BlankPageUrl()));
        GtkWindow* window = GTK_WINDOW(TopLevel(dlg));
        EXPECT_STREQ(gtk_window_get_title(window), "Veltrisk");
        EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(window));
        EXPECT_TRUE(gtk_window_get_resizable(window));

        ASSERT_NE(dlg.m_hIcon, nullptr);
        // The big icon and the small icon requests must both give back the same handle, m_hIcon.
        EXPECT_EQ(dlg.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(dlg.m_hIcon));
        EXPECT_EQ(dlg.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(dlg.m_hIcon));
        GList* icons = gtk_window_get_icon_list(window);
        EXPECT_NE(icons, nullptr);
        g_list_free(icons);

        HMENU bar = GetMenu(dlg.m_hWnd);
        // There must be exactly one top-level menu; the items of its submenu are then checked in
        // order, by text and by command id.
        ASSERT_EQ(GetMenuItemCount(bar), 1);
        WCHAR text[64] = {};
        GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
        EXPECT_EQ(WideToUtf8(text), "File");
        const struct {
            const char* text;
            UINT id;
        } expected[] = {{"Internet options", 32774},
                        {"Add to bookmarks", 32771},
                        {"Bookmarks...", 32772},
                        {"Exit", 32773}};
        HMENU file = GetSubMenu(bar, 0);
        ASSERT_EQ(GetMenuItemCount(file), 4);
        for (int i = 0; i < 4; ++i) {
            GetMenuStringW(file, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            EXPECT_EQ(WideToUtf8(text), expected[i].text);
            EXPECT_EQ(GetMenuItemID(file, i), expected[i].id);
        }
        SaveScreenshot(dlg, "main-window");
    });
}

// The start page is held by its server, so the window is up while its first document loads:
// the wait cursor shows over the window and the page, and goes once the document completes.
TEST_F(MainWindowTest, WaitCursorLastsUntilTheFirstDocumentCompletes) {
    TestServer server;
    server.Handle("/start", {200, "text/html; charset=utf-8", "<title>Start</title>", {}});
    // Hold keeps the request waiting until ReleaseHeld, so the first document cannot finish while
    // the cursor is being checked.
    server.Hold("/start");
    const std::u16string start = Utf8ToWide(server.Url("/start"));
    CCorvaneDlg dialog;
    dialog.m_pszStartUrl = start.c_str();
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        GdkWindow* window = gtk_widget_get_window(TopLevel(dlg));
        GdkWindow* page = gtk_widget_get_window(GTK_WIDGET(View(dlg)));
        ASSERT_TRUE(window && page);
        // Waits until the request has arrived, so the load has surely begun before the cursor is
        // read.
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/start") == 1; }));
        GdkCursor* wait = gdk_window_get_cursor(window);
        ASSERT_NE(wait, nullptr) << "no wait cursor while the first page loads";
        // The program's windows have no cursor of their own but the wait cursor.
        EXPECT_EQ(ShownCursor(page), wait) << "the page shows another cursor";

        server.ReleaseHeld();
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/start")));
        // Once the page is released and shown, the top-level window must drop its cursor.
        EXPECT_TRUE(RunUntil([&] { return gdk_window_get_cursor(window) == nullptr; }));
    });
}

TEST_F(MainWindowTest, StartAddressReplacesTheBlankPage) {
    TestServer server;
    server.Handle("/start", {200, "text/html", "<title>Start</title><p>start page</p>", {}});
    // The address has no scheme, yet the location must become the full server.Url; exactly one
    // request shows that the page was loaded once.
    const std::u16string address = Utf8ToWide(server.HostAndPort() + "/start");
    CCorvaneDlg dialog;
    dialog.m_pszStartUrl = address.c_str();
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        EXPECT_TRUE(WaitForLocation(dlg, server.Url("/start")));
        EXPECT_EQ(server.CountRequests("/start"), 1u);
    });
}

TEST_F(MainWindowTest, EnterAndEscapeNeverCloseTheWindow) {
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitForLocation(dlg, BlankPageUrl()));
        // First the browser has the focus for Return and Escape; then the empty, focused address
        // box gets the same keys in the other order.
        SetFocus(dlg.m_wndBrowser.m_hWnd);
        for (const char* key : {"Return", "Escape"}) {
            PressKey(key);
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << key;
        }
        SetAddressText(dlg, u"");
        for (const char* key : {"Escape", "Return"}) {
            PressKey(key);
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << key;
        }
    });
    // The window is gone only because RunDialog ended it after the body returned.
    EXPECT_FALSE(IsWindow(dialog.m_hWnd));
}

TEST_F(MainWindowTest, CloseBoxEndsTheDialogWithZero) {
    CCorvaneDlg dialog;
    INT_PTR result = -1;
    // RunDialog is not used here, because the close has to come from a delete event as soon as the
    // modal loop goes idle, without waiting for activation.
    m_app.m_pMainWnd = &dialog;
    g_idle_add(
        [](gpointer data) {
            auto* dlg = static_cast<CCorvaneDlg*>(data);
            GdkEvent* event = gdk_event_new(GDK_DELETE);
            // gdk_event_free releases the event's window, so the window is given an extra
            // reference first.
            event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(TopLevel(*dlg))));
            gtk_main_do_event(event);
            gdk_event_free(event);
            return G_SOURCE_REMOVE;
        },
        &dialog);
    // DoModal returns the value the dialog was ended with, which must be zero after the close box.
    result = dialog.DoModal();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(dialog.m_hWnd));
}
