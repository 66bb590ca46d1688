// Leaving a page and closing the program, whatever a page asks meanwhile, through the program
// file with real X input.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/MainLoop.h"
#include "support/Screenshot.h"
#include "support/WindowManagerSession.h"
#include "tests/program/ProgramFixture.h"
#include "tests/program/ProgramProcess.h"

namespace {

// A form whose page asks before it is left, and tells the server what its box holds.
const TestResponse kGuardedForm{
    200,
    "text/html",
    "<title>Form</title><input id=f style='position:fixed;inset:0;font-size:40px'><script>"
    "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });"
    "setInterval(() => fetch('/value/' + f.value), 200);</script>",
    {}};

const TestResponse kGreenPage{
    200, "text/html", "<title>Green</title><body style='background:#2a6'>", {}};

}  // namespace

class LeavePageTest : public ProgramTest {
protected:
    // The guarded form, with text the person typed into it.
    std::string StartOnTypedForm() {
        const std::string window = StartOnPage();
        if (window.empty()) return {};
        server.Handle("/form", kGuardedForm);
        server.Handle("/next", kGreenPage);
        TypeAddress(window, server.Url("/form"));
        if (!RunUntil([&] { return server.CountRequests("/value/") > 0; }, kPageBound)) {
            for (const TestRequest& r : server.Requests()) ADD_FAILURE() << r.path;
            return {};
        }
        // The page must be painted and take clicks before the person types into it.
        RunFor(1000);
        ProgramProcess::Xdotool("mousemove --window " + window + " 200 " +
                                std::to_string(PageTop(window) + 60) + " click 1");
        ProgramProcess::Xdotool("type --delay 5 kept");
        if (!RunUntil([&] { return server.CountRequests("/value/kept") > 0; }, kPageBound))
            return {};
        return window;
    }
};

// Stay keeps the page with its typed text past the hang bound; the person's next address asks
// again, and Leave goes there.
TEST_F(LeavePageTest, TypedAddressAsksAndStayKeepsTheTypedText) {
    const std::string window = StartOnTypedForm();
    ASSERT_FALSE(window.empty()) << "the form never held the typed text";
    TypeAddress(window, server.Url("/next"));
    ASSERT_FALSE(ProgramProcess::FindWindow("^Leave page\\?$").empty()) << "no question";
    Screenshot("program-leave-page-question");
    ProgramProcess::Xdotool("key --clearmodifiers alt+s");
    RunFor(4000);
    const std::size_t reports = server.CountRequests("/value/kept");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/value/kept") > reports; }, 2000))
        << "the page or its text is gone";
    EXPECT_EQ(server.CountRequests("/next"), 0u);

    TypeAddress(window, server.Url("/next"));
    ASSERT_FALSE(ProgramProcess::FindWindow("^Leave page\\?$").empty()) << "not asked again";
    ProgramProcess::Xdotool("key --clearmodifiers alt+l");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/next") == 1; }, kPageBound));
    EXPECT_TRUE(program.Running());
}

// The close box asks the page; Stay keeps the program, Leave ends it with 0.
TEST_F(LeavePageTest, CloseBoxAsksAndLeaveEndsWithZero) {
    const std::string window = StartOnTypedForm();
    ASSERT_FALSE(window.empty()) << "the form never held the typed text";
    ProgramProcess::CloseBox(window);
    ASSERT_FALSE(ProgramProcess::FindWindow("^Leave page\\?$").empty()) << "no question";
    ProgramProcess::Xdotool("key --clearmodifiers alt+s");
    RunFor(1000);
    EXPECT_TRUE(program.Running());
    ProgramProcess::CloseBox(window);
    ASSERT_FALSE(ProgramProcess::FindWindow("^Leave page\\?$").empty()) << "not asked again";
    ProgramProcess::Xdotool("key --clearmodifiers alt+l");
    EXPECT_TRUE(RunUntil([&] { return !program.Running(); }, kPageBound));
    EXPECT_EQ(program.ExitStatus(), 0);
}

// A page stuck in its alerts cannot keep a typed address from loading, and none of its boxes
// stays over the new page.
TEST_F(ProgramTest, AlertLoopLeavesNoDialogOverTheTypedAddress) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/alerts", {200,
                              "text/html",
                              "<title>Alerts</title><script>onload = () => setTimeout(() => {"
                              " for (;;) alert('again'); }, 200);</script>",
                              {}});
    server.Handle("/next", kGreenPage);
    TypeAddress(window, server.Url("/alerts"));
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/alerts") == 1; }, kPageBound));
    RunFor(1000);
    TypeAddress(window, server.Url("/next"));
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/next") == 1; }, kPageBound));
    const Geometry g = WindowGeometry(window);
    const int x = g.x + g.width / 2;
    const int y = g.y + g.height - 60;
    EXPECT_TRUE(RunUntil([&] { return ScreenColour(x, y) == "34,170,102"; }, 5000))
        << "something covers the new page: " << ScreenColour(x, y);
    Screenshot("program-after-alert-loop");
}

// Whatever prompt a page keeps raising, the main window's close box ends the program with 0.
TEST_F(ProgramTest, CloseBoxEndsTheProgramWhileAPageStormsPrompts) {
    struct Storm {
        const char* name;
        const char* page;
        const char* prompt;
    };
    const Storm storms[] = {
        {"credentials",
         "<title>Storm</title><script>setInterval(() => document.body.appendChild("
         "document.createElement('iframe')).src = '/private?' + Math.random(), 200);</script>",
         "^Basic Authentication$"},
        {"downloads",
         "<title>Storm</title><a id=a href='/file' download='f.bin'>x</a><script>"
         "setInterval(() => a.click(), 30);</script>",
         "^Save File$"},
    };
    for (const bool managed : {false, true}) {
        std::unique_ptr<WindowManagerSession> windowManager;
        if (managed) {
            windowManager = std::make_unique<WindowManagerSession>();
            if (windowManager->Missing()) continue;
            ASSERT_TRUE(windowManager->Running()) << windowManager->Problem();
        }
        for (const Storm& storm : storms) {
            SCOPED_TRACE(std::string(storm.name) + (managed ? " under openbox" : ""));
            ProgramProcess run;
            TestServer site;
            site.Handle("/start", {200, "text/html", storm.page, {}});
            site.Handle("/private", {200, "text/html", "never", {}});
            site.RequireBasicAuth("/private", "nobody", "never", "refused");
            site.Handle("/file", {200, "application/octet-stream", "payload", {}});
            ASSERT_TRUE(run.Start({"/URL", site.Url("/start")}));
            const std::string window = ProgramProcess::FindWindow("^Veltrisk$");
            ASSERT_FALSE(window.empty()) << "no main window";
            ASSERT_FALSE(ProgramProcess::FindWindow(storm.prompt).empty()) << "no prompt";
            ProgramProcess::CloseBox(window);
            EXPECT_TRUE(RunUntil([&] { return !run.Running(); }, 5000)) << "still running";
            EXPECT_EQ(run.ExitStatus(), 0);
        }
    }
}
