// A page that fills the screen gets a notice over it for a few seconds, naming its site and the
// way out; the notice takes neither the focus nor the keys. WebKit's own way in and out of full
// screen needs a person's click and Esc (the program's tests take them); here the view's signals
// stand for them.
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

}  // namespace

class FullScreenTest : public BrowserFixture {
protected:
    void Signal(const char* name) {
        gboolean handled = FALSE;
        g_signal_emit_by_name(View(), name, &handled);
    }
};

// The notice names the site of the page shown, even while a load of another site is on its way;
// the window keeps the focus; leaving full screen takes the notice along, and left alone it goes
// by itself while the page stays full screen.
TEST_F(FullScreenTest, NoticeNamesTheSiteShownAndGoesAway) {
    server.Handle("/video", {200, "text/html", "<title>Video</title>", {}});
    ASSERT_TRUE(Load(server.Url("/video")));
    TestServer other;
    other.Handle("/", {200, "text/html", "<title>Other</title>", {}});
    other.Hold("/");
    ASSERT_EQ(Navigate(other.Url("/")), S_OK);
    ASSERT_TRUE(RunUntil([&] { return other.CountRequests("/") == 1; }));
    SetActiveWindow(parent);
    ASSERT_TRUE(
        RunUntil([&] { return gtk_window_is_active(GTK_WINDOW(GetWindowWidget(parent))); }));

    EXPECT_EQ(Notice(), nullptr);
    Signal("enter-fullscreen");
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(NoticeText(), server.HostAndPort() + " is now full screen. Press Esc to leave.");
    RunFor(300);
    EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(GetWindowWidget(parent))))
        << "the notice took the focus";
    EXPECT_FALSE(gtk_window_is_active(Notice()));
    SaveScreenshot("full-screen-notice");
    Signal("leave-fullscreen");
    EXPECT_EQ(Notice(), nullptr);

    Signal("enter-fullscreen");
    ASSERT_NE(Notice(), nullptr);
    const gint64 shown = g_get_monotonic_time();
    EXPECT_TRUE(
        RunUntil([] { return Notice() == nullptr; }, 2 * CFullScreenNotice::kShownForMs + 5000));
    EXPECT_GE(g_get_monotonic_time() - shown, 1000 * 1000) << "gone before it could be read";
    Signal("leave-fullscreen");
    other.ReleaseHeld();
}
