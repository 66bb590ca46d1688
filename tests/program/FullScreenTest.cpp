// A page that has filled the screen, in a pop-up or in the main window, then closed or left: the
// program goes on, through the program file with real X input under a window manager.
#include <gtest/gtest.h>

#include <string>

#include "support/MainLoop.h"
#include "support/WindowManagerSession.h"
#include "tests/program/ProgramFixture.h"
#include "tests/program/ProgramProcess.h"

namespace {

// A click fills the screen; a click while full closes the window, as the close button of a video
// in a pop-up does. Every change is reported to the server.
const TestResponse kVideo{
    200,
    "text/html",
    "<title>Video</title><button style='position:fixed;inset:0' onclick='"
    "document.fullscreenElement ? window.close() : document.documentElement.requestFullscreen()'>"
    "video</button><script>document.onfullscreenchange = () => "
    "fetch('/screen/' + (document.fullscreenElement ? 'full' : 'normal'));</script>",
    {}};

const TestResponse kOpener{200,
                           "text/html",
                           "<title>Opener</title><button style='position:fixed;inset:0' "
                           "onclick=\"window.open('/video', 'p', 'width=420,height=300')\">open"
                           "</button>",
                           {}};

enum class Closing { EscThenCloseBox, CloseBoxWhileFull, PageClosesWhileFull };

}  // namespace

class FullScreenTest : public ProgramTest {
protected:
    void SetUp() override {
        if (windowManager.Missing()) GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(windowManager.Running()) << windowManager.Problem();
    }

    // The main window on the page at path; "" when that failed.
    std::string StartOn(const std::string& path) {
        const std::string window = StartOnPage();
        if (window.empty()) return {};
        server.Handle("/opener", kOpener);
        server.Handle("/video", kVideo);
        TypeAddress(window, server.Url(path));
        if (!RunUntil([&] { return server.CountRequests(path) == 1; }, kPageBound)) return {};
        // The page must be painted and take clicks before the person clicks it.
        RunFor(500);
        return window;
    }

    void ClickPage(const std::string& window) {
        ProgramProcess::Xdotool("mousemove --window " + window + " 200 " +
                                std::to_string(PageTop(window) + 100) + " click 1");
    }

    // The main window still answers a person: a typed address loads.
    void ExpectMainWindowAnswers(const std::string& window) {
        server.Handle("/after", {200, "text/html", "<title>After</title>after", {}});
        TypeAddress(window, server.Url("/after"));
        EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/after") == 1; }, kPageBound));
        EXPECT_TRUE(program.Running()) << "ended with " << program.ExitStatus();
    }

    static bool FillsTheScreen(const std::string& window) {
        const Geometry g = WindowGeometry(window);
        return g.x == 0 && g.y == 0 && g.width == 1280 && g.height == 1024;
    }

    WindowManagerSession windowManager;
};

class FullScreenPopupTest : public FullScreenTest, public testing::WithParamInterface<Closing> {};

// Whichever way the full-screen pop-up goes, the program and its main window go on.
TEST_P(FullScreenPopupTest, PopupThatFilledTheScreenClosesAndTheProgramGoesOn) {
    const std::string window = StartOn("/opener");
    ASSERT_FALSE(window.empty()) << "no opener page";
    ClickPage(window);
    const std::string popup = ProgramProcess::FindWindow("^Video$");
    ASSERT_FALSE(popup.empty()) << "no pop-up";
    RunFor(500);
    ProgramProcess::Xdotool("mousemove --window " + popup + " 200 150 click 1");
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/screen/full") == 1; }, kPageBound))
        << "the pop-up's page never filled the screen";
    EXPECT_TRUE(RunUntil([&] { return FillsTheScreen(popup); }, kPageBound));
    switch (GetParam()) {
        case Closing::EscThenCloseBox:
            ProgramProcess::Xdotool("key --clearmodifiers Escape");
            ASSERT_TRUE(
                RunUntil([&] { return server.CountRequests("/screen/normal") == 1; }, kPageBound));
            ProgramProcess::CloseBox(popup);
            break;
        case Closing::CloseBoxWhileFull:
            ProgramProcess::CloseBox(popup);
            break;
        case Closing::PageClosesWhileFull:
            ProgramProcess::Xdotool("mousemove --window " + popup + " 200 150 click 1");
            break;
    }
    EXPECT_TRUE(RunUntil(
        [] { return ProgramProcess::Xdotool("search --onlyvisible --name '^Video$'").empty(); },
        kPageBound))
        << "the pop-up stayed";
    ExpectMainWindowAnswers(window);
}

INSTANTIATE_TEST_SUITE_P(Closings, FullScreenPopupTest,
                         testing::Values(Closing::EscThenCloseBox, Closing::CloseBoxWhileFull,
                                         Closing::PageClosesWhileFull));

// The main window's page fills the screen and leaves it; the window then loads a typed address,
// and its close box ends the program with 0.
TEST_F(FullScreenTest, MainWindowPageLeavesFullScreenThenLoadsAndCloses) {
    const std::string window = StartOn("/video");
    ASSERT_FALSE(window.empty()) << "no video page";
    ClickPage(window);
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/screen/full") == 1; }, kPageBound))
        << "the page never filled the screen";
    EXPECT_TRUE(RunUntil([&] { return FillsTheScreen(window); }, kPageBound));
    ProgramProcess::Xdotool("key --clearmodifiers Escape");
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/screen/normal") == 1; }, kPageBound));
    EXPECT_TRUE(RunUntil([&] { return !FillsTheScreen(window); }, kPageBound));
    ExpectMainWindowAnswers(window);
    ProgramProcess::CloseBox(window);
    ASSERT_TRUE(RunUntil([&] { return !program.Running(); }, kPageBound)) << "still running";
    EXPECT_EQ(program.ExitStatus(), 0);
}
