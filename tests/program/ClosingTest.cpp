// Leaving a page and closing the program, whatever a page asks meanwhile, through the program
// file with real X input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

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
    "f.onfocus = () => fetch('/focused');"
    "setInterval(() => fetch('/value/' + f.value), 200);</script>",
    {}};

const TestResponse kGreenPage{
    200, "text/html", "<title>Green</title><body style='background:#2a6'>", {}};

// Clicks at the point of the window until the page's form reports the focus: a page painted but
// not yet taking clicks misses the first.
bool ClickUntilFocused(const TestServer& server, const std::string& window, int x, int y) {
    const std::size_t before = server.CountRequests("/focused");
    for (int i = 0; i < 10; ++i) {
        ProgramProcess::Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1");
        if (RunUntil([&] { return server.CountRequests("/focused") > before; }, 2000)) return true;
    }
    ADD_FAILURE() << "the form never had the focus";
    return false;
}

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
        if (!ClickUntilFocused(server, window, 200, PageTop(window) + 60)) return {};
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

// A pop-up's form that asks before it is left, tells the server when it has the focus and what
// it holds, and hangs its web process on "hang".
const TestResponse kGuardedPopup{
    200,
    "text/html",
    "<title>Guarded</title><input id=f style='position:fixed;inset:0;font-size:40px'><script>"
    "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });"
    "f.onfocus = () => fetch('/focused');"
    "f.oninput = () => { fetch('/value/' + f.value); if (f.value == 'hang') for (;;) {} };"
    "</script>",
    {}};

class ClosingOverAPopupTest : public ProgramTest {
protected:
    // The person's two ways to end the program.
    enum class Ending { CloseBox, FileExit };
    static constexpr std::pair<const char*, Ending> kEndings[] = {
        {"close box", Ending::CloseBox},
        {"File, Exit", Ending::FileExit},
    };

    static void End(Ending ending, const std::string& window) {
        if (ending == Ending::CloseBox) {
            ProgramProcess::CloseBox(window);
        } else {
            ChooseFromFileMenu(window, 4);
        }
    }

    // The main window's X id, once the pop-up its page opened at the person's click holds the
    // text they typed into it.
    std::string StartWithTypedPopup(const std::string& text) {
        server.Handle("/opener",
                      {200,
                       "text/html",
                       "<title>Opener</title><script>onload = () => fetch('/opener-loaded')"
                       "</script><button style='position:fixed;inset:0' onclick=\""
                       "window.open('/guarded', 'g', 'left=100,top=80,width=420,height=300')\">"
                       "open</button>",
                       {}});
        server.Handle("/guarded", kGuardedPopup);
        const std::string window = StartOnPage();
        if (window.empty()) return {};
        TypeAddress(window, server.Url("/opener"));
        if (!RunUntil([&] { return server.CountRequests("/opener-loaded") > 0; }, kPageBound))
            return {};
        const std::string popup = ClickUntil(window, "^Guarded$");
        if (popup.empty()) return {};
        if (!ClickUntilFocused(server, popup, 200, 150)) return {};
        ProgramProcess::Xdotool("type --delay 5 " + text);
        if (!RunUntil([&] { return server.CountRequests("/value/" + text) > 0; }, kPageBound))
            return {};
        return window;
    }

    // Clicks into the page until the window named by the pattern shows: a page painted but not
    // yet taking clicks misses the first.
    std::string ClickUntil(const std::string& window, const std::string& pattern) {
        for (int i = 0; i < 10; ++i) {
            ProgramProcess::Xdotool("mousemove --window " + window + " 200 " +
                                    std::to_string(PageTop(window) + 100) + " click 1");
            const std::string found = ProgramProcess::FindWindow(pattern);
            if (!found.empty()) return found;
        }
        ADD_FAILURE() << "no window " << pattern;
        return {};
    }

    static bool QuestionGone() {
        return RunUntil(
            [] {
                return ProgramProcess::Xdotool("search --onlyvisible --name '^Leave page\\?$'")
                    .empty();
            },
            kPageBound);
    }
};

// The main window's close box and File, Exit ask the pop-up's page: Stay keeps the program, the
// pop-up and its text; Leave ends the program with 0.
TEST_F(ClosingOverAPopupTest, EndingAsksThePopupsPageAndStayKeepsIt) {
    for (const auto& [name, ending] : kEndings) {
        SCOPED_TRACE(name);
        const std::string window = StartWithTypedPopup("kept");
        ASSERT_FALSE(window.empty()) << "the pop-up never held the typed text";
        End(ending, window);
        ASSERT_FALSE(ProgramProcess::FindWindow("^Leave page\\?$").empty()) << "no question";
        Screenshot("program-leave-popup-question");
        ProgramProcess::Xdotool("key --clearmodifiers alt+s");
        ASSERT_TRUE(QuestionGone());
        EXPECT_TRUE(program.Running());
        const std::string popup = ProgramProcess::FindWindow("^Guarded$");
        ASSERT_FALSE(popup.empty()) << "the pop-up went";
        ProgramProcess::Xdotool("mousemove --window " + popup + " 200 150 click 1");
        ProgramProcess::Xdotool("key --clearmodifiers End type --delay 5 more");
        EXPECT_TRUE(
            RunUntil([&] { return server.CountRequests("/value/keptmore") > 0; }, kPageBound))
            << "the pop-up's page or its text is gone";

        End(ending, window);
        ASSERT_FALSE(ProgramProcess::FindWindow("^Leave page\\?$").empty()) << "not asked again";
        ProgramProcess::Xdotool("key --clearmodifiers alt+l");
        EXPECT_TRUE(RunUntil([&] { return !program.Running(); }, kPageBound));
        EXPECT_EQ(program.ExitStatus(), 0);
    }
}

// A pop-up's page that hangs is not waited for beyond the hang bound: the program ends.
TEST_F(ClosingOverAPopupTest, AHungPopupDoesNotKeepTheProgram) {
    for (const auto& [name, ending] : kEndings) {
        SCOPED_TRACE(name);
        const std::string window = StartWithTypedPopup("hang");
        ASSERT_FALSE(window.empty()) << "the pop-up never held the typed text";
        End(ending, window);
        EXPECT_TRUE(RunUntil([&] { return !program.Running(); }, kPageBound)) << "still running";
        EXPECT_EQ(program.ExitStatus(), 0);
    }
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
