// What the main window's initialisation sets up before anything else happens: the browser under
// the address band, pages that scroll, and the wait cursor while the first page loads.
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "support/TestServer.h"

namespace {

// The layout as initialisation leaves it, read before any later size message can redo it.
class FirstLayoutDlg : public CCorvaneDlg {
public:
    BOOL OnInitDialog() override {
        const BOOL result = CCorvaneDlg::OnInitDialog();
        GetClientRect(&client);
        m_wndBrowser.GetWindowRect(&browser);
        m_wndReBar.GetWindowRect(&band);
        return result;
    }

    RECT client{};
    RECT browser{};
    RECT band{};
};

// The program's windows have no cursor of their own but the wait cursor.
bool IsWaitCursor(GtkWidget* window) {
    return gdk_window_get_cursor(gtk_widget_get_window(window)) != nullptr;
}

// The page reports how wide its vertical scroll bar is, as the path /scrollbar/<pixels>.
constexpr char kLongPage[] =
    "<!doctype html><title>Long</title><div style='height:5000px'>long</div>"
    "<script>onload = () => fetch('/scrollbar/' + (innerWidth - "
    "document.documentElement.clientWidth));</script>";

std::string ReportedScrollBar(const TestServer& server) {
    const auto& requests = server.Requests();
    const auto found = std::find_if(requests.begin(), requests.end(), [](const TestRequest& r) {
        return r.path.rfind("/scrollbar/", 0) == 0;
    });
    return found == requests.end() ? std::string() : found->path.substr(11);
}

}  // namespace

TEST_F(MainWindowTest, BrowserLiesBelowTheBandFromTheFirstLayout) {
    FirstLayoutDlg dialog;
    RunDialog(dialog, [](CCorvaneDlg&) {});
    const LONG width = dialog.client.right - dialog.client.left;
    const LONG height = dialog.client.bottom - dialog.client.top;
    ASSERT_GT(height, 27);
    EXPECT_EQ(dialog.band.bottom - dialog.band.top, 27);
    EXPECT_EQ(dialog.band.right - dialog.band.left, width);
    EXPECT_EQ(dialog.browser.top, dialog.band.top + 27);
    EXPECT_EQ(dialog.browser.left, dialog.band.left);
    EXPECT_EQ(dialog.browser.right - dialog.browser.left, width);
    EXPECT_EQ(dialog.browser.bottom - dialog.browser.top, height - 27);
}

TEST_F(MainWindowTest, FirstLoadShowsTheWaitCursorThenAScrollingPage) {
    TestServer server;
    server.Handle("/start", {200, "text/html; charset=utf-8", kLongPage, {}});
    server.Hold("/start");
    // Classic scroll bars take room in the page, so the page can tell that it has one.
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    const std::u16string address = Utf8ToWide(server.Url("/start"));
    CCorvaneDlg dialog;
    dialog.m_pszStartUrl = address.c_str();
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        GtkWidget* window = TopLevel(dlg);
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/start") == 1; }));
        RunFor(300);
        EXPECT_TRUE(IsWaitCursor(window)) << "the first page is still on its way";
        server.ReleaseHeld();
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/start")));
        EXPECT_TRUE(RunUntil([&] { return !IsWaitCursor(window); }));
        ASSERT_TRUE(RunUntil([&] { return !ReportedScrollBar(server).empty(); }));
        EXPECT_GT(std::stoi(ReportedScrollBar(server)), 0) << "pages have scroll bars";
    });
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", TRUE, nullptr);
}
