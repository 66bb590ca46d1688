// A pop-up's page runs with its opener's user content: its script errors and its error page's
// buttons still reach a control once the opener has gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using SharedContentTest = BrowserFixture;

// Opens a pop-up onto a refused address, so its error page shows. It then closes and drops the
// opener and checks that the pop-up still reports script errors to its own site and that its "Try
// again" button still works.
TEST_F(SharedContentTest, APopupWhoseOpenerWentKeepsItsScriptErrorsAndErrorPage) {
    server.Handle("/opener", {200, "text/html", "<title>Opener</title>", {}});
    server.Handle("/page", {200, "text/html", "<title>Back</title>", {}});
    ASSERT_TRUE(Load(server.Url("/opener")));
    // Attach takes over the reference that new gives, so no second AddRef is owed.
    CComPtr<CFakeSite> popupSite;
    popupSite.Attach(new CFakeSite);
    CComPtr<CRecordingSink> popupSink;
    popupSink.Attach(new CRecordingSink);
    Control popup;
    MakeNewWindowsInto(popupSite.Get(), popupSink.Get(), &popup);
    const std::string failing = server.Url("/page");
    // With the server closed, the pop-up's load fails and ends on the error page under the failing
    // address.
    server.Close();
    Evaluate("window.open('" + failing + "'); 'opened'");
    ASSERT_TRUE(popup.browser);
    ASSERT_TRUE(
        RunUntil([&] { return popupSink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(failing)); }));

    // The opener's control is closed and every reference to it is dropped. RunFor then gives its
    // teardown time to run before the pop-up is tested.
    control->Close();
    control.Release();
    browser.Release();
    RunFor(200);

    WebKitWebView* view = WEBKIT_WEB_VIEW(GetWindowWidget(popup.window));
    // A baseline, because the error page may already have reported errors.
    const std::size_t errors = popupSite->scriptErrors.size();
    // Thrown from a timer rather than from the evaluated script, so it reaches the page as an
    // uncaught error.
    webkit_web_view_evaluate_javascript(view, "setTimeout(() => { throw new Error('late'); }, 0)",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(RunUntil([&] { return popupSite->scriptErrors.size() > errors; }))
        << "the pop-up's script error did not reach its site";

    // A person's click on "Try again", once the server answers again.
    server.Reopen();
    // Shared with the callback. done is set even when evaluation fails, so the wait below ends
    // with empty text and the sscanf check then fails.
    struct Where {
        bool done = false;
        std::string text;
    } where;
    // Takes the centre of the "Try again" button in view coordinates, rounded, as "x y".
    webkit_web_view_evaluate_javascript(
        view,
        "(() => { const r = document.getElementById('veltrisk-try-again')"
        ".getBoundingClientRect(); return Math.round(r.x + r.width / 2) + ' ' + "
        "Math.round(r.y + r.height / 2); })()",
        -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* w = static_cast<Where*>(data);
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                         result, nullptr);
            if (value) {
                g_autofree char* text = jsc_value_to_string(value);
                w->text = text;
                g_object_unref(value);
            }
            w->done = true;
        },
        &where);
    ASSERT_TRUE(RunUntil([&] { return where.done; }));
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(where.text.c_str(), "%d %d", &x, &y), 2) << where.text;
    gint left = 0, top = 0;
    // Adds the view window's screen origin, because xdotool moves the pointer in screen
    // coordinates.
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &left, &top);
    RunTool("xdotool mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) +
            " click 1");
    // One request to /page after the server reopened means the button's click reached a working
    // control.
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/page") == 1; }))
        << "Try again did nothing";
    popup.control->Close();
}

}  // namespace
