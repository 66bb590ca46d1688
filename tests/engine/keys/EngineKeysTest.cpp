// The control's zoom and stop keys in a page, pressed through the X server.
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

class PageKeysTest : public BrowserFixture {
protected:
    // The page in front with the focus and the pointer in it, where the keys and the wheel go.
    void FocusPage() {
        gtk_window_present(GTK_WINDOW(GetWindowWidget(parent)));
        gtk_widget_grab_focus(GTK_WIDGET(View()));
        ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(View())); }));
        const POINT origin = ViewOrigin();
        RunTool("xdotool mousemove " + std::to_string(origin.x + 50) + " " +
                std::to_string(origin.y + 50));
    }

    void SetHostZoom(LONG percent) {
        VARIANT in;
        VariantInit(&in);
        in.vt = VT_I4;
        in.lVal = percent;
        ASSERT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &in, nullptr),
                  S_OK);
    }

    // The page's own width in CSS pixels: the view's width over the zoom.
    int InnerWidth() { return std::atoi(Evaluate("String(innerWidth)").c_str()); }

    bool ShowsAt(int percent) {
        const int expected =
            static_cast<int>(gtk_widget_get_allocated_width(GTK_WIDGET(View())) * 100.0 / percent);
        return RunUntil([&] { return std::abs(InnerWidth() - expected) <= 1; }, 5000);
    }
};

struct ZoomStep {
    const char* input;  // xdotool's words
    int percent;        // where the page is then
};

// The page wants every key and wheel turn for itself; the person's zoom goes first all the same.
TEST_F(PageKeysTest, KeysAndCtrlWheelStepTheZoomAndCtrlZeroGoesBackToTheHostZoom) {
    server.Handle("/wide", {200,
                            "text/html; charset=utf-8",
                            "<!doctype html><title>Wide</title><p>zoom me</p><script>"
                            "addEventListener('keydown', e => e.preventDefault());"
                            "addEventListener('wheel', e => e.preventDefault(), {passive: false});"
                            "</script>",
                            {}});
    ASSERT_TRUE(Load(server.Url("/wide")));
    SetHostZoom(125);
    ASSERT_NO_FATAL_FAILURE(FocusPage());
    ASSERT_TRUE(ShowsAt(125)) << InnerWidth();
    const ZoomStep steps[] = {
        {"key --clearmodifiers ctrl+plus", 150},
        {"key --clearmodifiers ctrl+equal", 175},
        {"key --clearmodifiers ctrl+KP_Add", 200},
        {"key --clearmodifiers ctrl+minus", 175},
        {"key --clearmodifiers ctrl+KP_Subtract", 150},
        {"key --clearmodifiers ctrl+0", 125},
        {"keydown ctrl click 4 keyup ctrl", 150},
        {"keydown ctrl click 5 click 5 keyup ctrl", 110},
        {"key --clearmodifiers --delay 50 --repeat 12 ctrl+minus", 30},
        {"key --clearmodifiers --delay 50 --repeat 14 ctrl+plus", 300},
        {"key --clearmodifiers ctrl+KP_0", 125},
    };
    for (const ZoomStep& step : steps) {
        RunTool("xdotool " + std::string(step.input));
        EXPECT_TRUE(ShowsAt(step.percent)) << step.input << ": innerWidth " << InnerWidth();
    }
}

// A page still arriving stops at Esc, and the page hears the key as before.
TEST_F(PageKeysTest, EscStopsALoadingPageThatStillGetsTheKey) {
    server.Handle("/loading", {200,
                               "text/html; charset=utf-8",
                               "<!doctype html><title>Loading</title><img src='/slow.png'>"
                               "<script>addEventListener('keydown', e => window.heard = e.key)"
                               "</script>",
                               {}});
    server.Handle("/slow.png", {200, "image/png", "", {}});
    server.Hold("/slow.png");
    ASSERT_EQ(Navigate(server.Url("/loading")), S_OK);
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/slow.png") == 1; }));
    ASSERT_TRUE(webkit_web_view_is_loading(View()));
    ASSERT_NO_FATAL_FAILURE(FocusPage());
    RunTool("xdotool key --clearmodifiers Escape");
    EXPECT_TRUE(RunUntil([&] { return !webkit_web_view_is_loading(View()); }, 5000))
        << "the page kept loading";
    EXPECT_TRUE(RunUntil([&] { return Evaluate("String(window.heard)") == "Escape"; }, 5000))
        << Evaluate("String(window.heard)");
    server.ReleaseHeld();
}

}  // namespace
