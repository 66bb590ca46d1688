// The main window's layout: the address band over the browser from the first layout on, at every
// size, and pages that scroll.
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
        first = MainWindowTest::CurrentLayout(*this);
        return result;
    }

    MainWindowTest::Layout first;
};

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

// The first layout, then each size the window is given (without a window manager; under one,
// WindowManagerTest): the band stays 27 pixels high across the width, the browser below it.
TEST_F(MainWindowTest, AddressBandOverTheBrowserFromTheFirstLayoutAtEverySize) {
    FirstLayoutDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        {
            SCOPED_TRACE("as initialisation leaves it");
            ExpectLayout(dialog.first);
        }
        GtkWindow* window = GTK_WINDOW(TopLevel(dlg));
        const struct {
            int width, height;
            bool maximize;
        } sizes[] = {{900, 600, false}, {500, 300, false}, {0, 0, true}, {700, 400, false}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.maximize
                             ? "maximised"
                             : std::to_string(size.width) + "x" + std::to_string(size.height));
            if (size.maximize) {
                gtk_window_maximize(window);
            } else {
                gtk_window_unmaximize(window);
                gtk_window_resize(window, size.width, size.height);
            }
            RunUntil([&] {
                int width = 0, height = 0;
                gtk_window_get_size(window, &width, &height);
                return (size.maximize || (width == size.width && height == size.height)) &&
                       LayoutAllocated(dlg);
            });
            ExpectLayout(dlg);
        }
    });
}

TEST_F(MainWindowTest, PagesScrollFromTheFirstLoad) {
    TestServer server;
    server.Handle("/start", {200, "text/html; charset=utf-8", kLongPage, {}});
    // Classic scroll bars take room in the page, so the page can tell that it has one.
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    const std::u16string address = Utf8ToWide(server.Url("/start"));
    CCorvaneDlg dialog;
    dialog.m_pszStartUrl = address.c_str();
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/start")));
        ASSERT_TRUE(RunUntil([&] { return !ReportedScrollBar(server).empty(); }));
        EXPECT_GT(std::stoi(ReportedScrollBar(server)), 0) << "pages have scroll bars";
    });
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", TRUE, nullptr);
}
