// A page that fills the screen on a person's click gets a notice over it for a few seconds,
// naming its site and the way out; the notice takes neither the focus nor the keys.
#include <gtest/gtest.h>

#include <string>

#include "engine/permissions/FullScreenNotice.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

// The program's notice on screen, found by its text; null when there is none.
GtkWindow* Notice() {
    GtkWindow* found = nullptr;
    for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l)) {
        GtkWindow* window = GTK_WINDOW(l->data);
        const char* title = gtk_window_get_title(window);
        if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && title &&
            gtk_widget_get_visible(GTK_WIDGET(window)) &&
            std::string(title).find("full screen") != std::string::npos) {
            found = window;
        }
    }
    return found;
}

std::string NoticeText() {
    GtkWindow* notice = Notice();
    GtkWidget* label = notice ? gtk_bin_get_child(GTK_BIN(notice)) : nullptr;
    return label && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

// Clicks fill the screen; every change is reported to the server.
const TestResponse kVideo{200,
                          "text/html",
                          "<title>Video</title><button id=video style='position:fixed;inset:0' "
                          "onclick='document.documentElement.requestFullscreen()'>video</button>"
                          "<script>document.onfullscreenchange = () => fetch('/screen/' + "
                          "(document.fullscreenElement ? 'full' : 'normal'));</script>",
                          {}};

}  // namespace

class FullScreenTest : public BrowserFixture {
protected:
    // WebKitGTK 2.50 crashes a moment after the last view of a web process that has left full
    // screen is destroyed (the program's pop-ups share their opener's process and are spared):
    // the process goes first, and WebKit says so before the view is destroyed.
    void TearDown() override {
        if (window) {
            bool ended = false;
            g_signal_connect(View(), "web-process-terminated",
                             G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                            gpointer ended) { *static_cast<bool*>(ended) = true; }),
                             &ended);
            webkit_web_view_terminate_web_process(View());
            EXPECT_TRUE(RunUntil([&] { return ended; })) << "the web process did not end";
        }
        BrowserFixture::TearDown();
    }
};

// The notice names the page's site; the window keeps the focus; leaving full screen takes the
// notice along, and left alone it goes by itself while the page stays full screen.
TEST_F(FullScreenTest, NoticeNamesTheSiteShownAndGoesAway) {
    server.Handle("/video", kVideo);
    ASSERT_TRUE(Load(server.Url("/video")));
    SetActiveWindow(parent);
    ASSERT_TRUE(
        RunUntil([&] { return gtk_window_is_active(GTK_WINDOW(GetWindowWidget(parent))); }));

    EXPECT_EQ(Notice(), nullptr);
    ClickElement("video");
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/screen/full") == 1; }));
    ASSERT_TRUE(RunUntil([] { return Notice() != nullptr; }));
    EXPECT_EQ(NoticeText(), server.HostAndPort() + " is now full screen. Press Esc to leave.");
    RunFor(300);
    EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(GetWindowWidget(parent))))
        << "the notice took the focus";
    EXPECT_FALSE(gtk_window_is_active(Notice()));
    SaveScreenshot("full-screen-notice");
    RunTool("xdotool key Escape");
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/screen/normal") == 1; }))
        << "Esc did not reach the page";
    EXPECT_TRUE(RunUntil([] { return Notice() == nullptr; })) << "the notice outlived full screen";

    ClickElement("video");
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/screen/full") == 2; }));
    ASSERT_TRUE(RunUntil([] { return Notice() != nullptr; }));
    const gint64 shown = g_get_monotonic_time();
    EXPECT_TRUE(
        RunUntil([] { return Notice() == nullptr; }, 2 * CFullScreenNotice::kShownForMs + 5000));
    EXPECT_GE(g_get_monotonic_time() - shown, 1000 * 1000) << "gone before it could be read";
    EXPECT_EQ(server.CountRequests("/screen/normal"), 1u) << "the page left full screen";
}
