// What the engine brings a person of its own, through the program file with real X keys: staying
// signed in, reload and history keys, find, print, notifications.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/MainLoop.h"
#include "support/Screenshot.h"
#include "support/SessionBus.h"
#include "support/TestServer.h"
#include "tests/program/DesktopNotifications.h"
#include "tests/program/ProgramProcess.h"

namespace {

constexpr int kPageBound = 20000;
// The first program on a fresh desktop session's bus also waits for the services the bus starts
// for it (the accessibility bus, and the sandbox's proxies of both buses), which a loaded
// machine may take a while to bring up.
constexpr int kFreshSessionBound = 60000;

// The page reports each showing, from the server or from the back-forward cache, and each key
// that reaches it.
TestResponse ReportingPage(const std::string& name, const std::string& body) {
    return {200,
            "text/html; charset=utf-8",
            "<!doctype html><title>" + name + "</title><body style='margin:0'>" + body +
                "<script>addEventListener('pageshow', () => fetch('/shown/" + name +
                "'));addEventListener('keydown', e => fetch('/key/" + name +
                "/' + encodeURIComponent(e.key)));</script>",
            {}};
}

mode_t Mode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool Sent(const TestServer& server, const std::string& path, const std::string& cookie) {
    for (const TestRequest& request : server.Requests())
        if (request.path == path && request.cookie == cookie) return true;
    return false;
}

std::string Command(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

bool DialogShown(const std::string& pattern) {
    return !ProgramProcess::Xdotool("search --onlyvisible --name '" + pattern + "' 2>/dev/null")
                .empty();
}

bool DialogGone(const std::string& pattern) {
    return RunUntil([&] { return !DialogShown(pattern); }, kPageBound);
}

class EngineServicesTest : public testing::Test {
protected:
    // Starts the program on the page at path; the main window's X id once the page showed.
    std::string StartOn(const std::string& path, const std::string& name, int bound = kPageBound) {
        if (!program.Start({"/URL", server.Url(path)})) return {};
        if (!RunUntil([&] { return server.CountRequests("/shown/" + name) > 0; }, bound)) {
            ADD_FAILURE() << "the page never showed; the program "
                          << (program.Running() ? "runs" : "has ended") << ", "
                          << server.CountRequests(path) << " request(s) for the page";
            return {};
        }
        return ProgramProcess::FindWindow("^Veltrisk$");
    }

    // A click into the page, where the keys then go.
    static void ClickAt(const std::string& window, int x, int y) {
        ProgramProcess::Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1");
        RunFor(300);
    }

    static void Key(const std::string& keys) {
        ProgramProcess::Xdotool("key --clearmodifiers " + keys);
    }

    bool Reached(const std::string& path, std::size_t count = 1) {
        return RunUntil([&] { return server.CountRequests(path) >= count; }, kPageBound);
    }

    TestServer server;
    ProgramProcess program;
};

// A site's lasting cookie is sent again after the program was killed and started anew, from a
// store only the person can read beside the program's other site data; its session cookie is
// not.
TEST_F(EngineServicesTest, LastingCookieOutlivesAKilledProgramAndASessionCookieDoesNot) {
    TestResponse signIn = ReportingPage("in", "signed in<script>localStorage.x = 1</script>");
    signIn.headers = {{"Set-Cookie", "kept=1; Max-Age=86400"}, {"Set-Cookie", "session=1"}};
    server.Handle("/sign-in", signIn);
    server.Handle("/again", ReportingPage("again", "again"));
    ASSERT_FALSE(StartOn("/sign-in", "in").empty()) << "no main window";
    ASSERT_EQ(kill(program.Pid(), SIGKILL), 0);
    ASSERT_TRUE(RunUntil([&] { return !program.Running(); }, kPageBound));

    ASSERT_FALSE(StartOn("/again", "again").empty()) << "no main window after the restart";
    EXPECT_TRUE(Sent(server, "/again", "kept=1")) << "the cookie did not outlive the program";
    const std::string folder = program.HomeFolder() + "/.local/share/Veltrisk";
    EXPECT_EQ(Mode(folder + "/cookies.sqlite"), 0600u);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/localstorage"));
}

// F5 asks the server again; Alt+Left and Alt+Right, and the mouse's back and forward buttons,
// go through the history. Backspace edits a text field and never leaves the page.
TEST_F(EngineServicesTest, ReloadAndHistoryFromTheKeyboardAndTheMouse) {
    server.Handle("/one", ReportingPage("one",
                                        "<a href='/two' style='position:fixed;inset:0'>"
                                        "to two</a>"));
    server.Handle("/two", ReportingPage("two",
                                        "<input id=field value=abc style='position:fixed;"
                                        "left:0;top:0;width:400px;height:200px'>"
                                        "<script>field.oninput = () => fetch('/value/' + "
                                        "field.value)</script>"));
    const std::string window = StartOn("/one", "one");
    ASSERT_FALSE(window.empty()) << "no main window";
    ClickAt(window, 300, 300);
    ASSERT_TRUE(Reached("/shown/two"));

    RunFor(300);
    ClickAt(window, 200, 150);
    Key("End BackSpace");
    EXPECT_TRUE(Reached("/value/ab")) << "Backspace did not edit the field";
    ClickAt(window, 600, 400);
    Key("BackSpace");
    RunFor(1000);
    EXPECT_EQ(server.CountRequests("/shown/one"), 1u) << "Backspace left the page";

    Key("F5");
    EXPECT_TRUE(Reached("/two", 2)) << "F5 did not reload";
    ASSERT_TRUE(Reached("/shown/two", 2));
    Key("alt+Left");
    EXPECT_TRUE(Reached("/shown/one", 2)) << "Alt+Left did not go back";
    Key("alt+Right");
    EXPECT_TRUE(Reached("/shown/two", 3)) << "Alt+Right did not go forward";
    ProgramProcess::Xdotool("click 8");
    EXPECT_TRUE(Reached("/shown/one", 3)) << "the back button did not go back";
    ProgramProcess::Xdotool("click 9");
    EXPECT_TRUE(Reached("/shown/two", 4)) << "the forward button did not go forward";
    SaveScreenShot("program-keys-history");
}

// A page that handles F5 and Ctrl+F itself keeps them, as browsers let pages do.
TEST_F(EngineServicesTest, PageThatHandlesReloadAndFindKeepsThem) {
    server.Handle("/own", ReportingPage("own",
                                        "own keys<script>addEventListener('keydown', e => "
                                        "{ if (e.key == 'F5' || e.ctrlKey && e.key == "
                                        "'f') e.preventDefault(); });</script>"));
    const std::string window = StartOn("/own", "own");
    ASSERT_FALSE(window.empty()) << "no main window";
    ClickAt(window, 300, 300);
    Key("F5 ctrl+f x");
    EXPECT_TRUE(Reached("/key/own/x")) << "a find bar took the keys after the page kept Ctrl+F";
    RunFor(500);
    EXPECT_EQ(server.CountRequests("/own"), 1u) << "F5 reloaded though the page kept it";
}

// Ctrl+F opens the find bar, which takes the typing and Enter; Esc closes it and the keys go
// to the page again.
TEST_F(EngineServicesTest, FindBarTakesTheTypingAndEscGivesThePageItsKeysBack) {
    std::string apples;
    for (int i = 0; i < 12; ++i) apples += "<p>apple " + std::to_string(i) + "</p>";
    server.Handle("/fruit", ReportingPage("fruit", apples));
    const std::string window = StartOn("/fruit", "fruit");
    ASSERT_FALSE(window.empty()) << "no main window";
    ClickAt(window, 300, 500);
    Key("ctrl+f");
    RunFor(300);
    ProgramProcess::Xdotool("type --delay 20 apple");
    Key("Return Return");
    RunFor(500);
    SaveScreenShot("program-find-bar");
    Key("Escape");
    RunFor(300);
    Key("z");
    EXPECT_TRUE(Reached("/key/fruit/z")) << "the page did not get its keys back";
    EXPECT_EQ(server.CountRequests("/key/fruit/a"), 0u) << "the typing reached the page";
    EXPECT_EQ(server.CountRequests("/key/fruit/Enter"), 0u) << "Enter reached the page";
    EXPECT_EQ(server.CountRequests("/key/fruit/Escape"), 0u) << "Esc reached the page";
}

// Ctrl+P opens the desktop's print dialog; printed to a file, the PDF holds the page's text.
TEST_F(EngineServicesTest, CtrlPPrintsThePageToAPdfFile) {
    server.Handle("/letter", ReportingPage("letter", "<h1>Quarterly sums 4711</h1>"));
    const std::string window = StartOn("/letter", "letter");
    ASSERT_FALSE(window.empty()) << "no main window";
    ClickAt(window, 300, 300);
    Key("ctrl+p");
    const std::string dialog = ProgramProcess::FindWindow("^Print$");
    ASSERT_FALSE(dialog.empty()) << "no print dialog";
    // The only printer here is GTK's "Print to File", to output.pdf in the folder the program
    // started in; the dialog lists it once its print back-ends have answered.
    RunFor(2000);
    SaveScreenShot("program-print-dialog");
    // The first printer of the list, then the Print button below it.
    ProgramProcess::Xdotool("mousemove --window " + dialog + " 80 86 click 1");
    RunFor(1000);
    ProgramProcess::Xdotool("mousemove --window " + dialog + " 580 486 click 1");
    const std::string pdf = program.HomeFolder() + "/output.pdf";
    EXPECT_TRUE(RunUntil(
        [&] {
            return Command("pdftotext '" + pdf + "' - 2>/dev/null").find("Quarterly sums 4711") !=
                   std::string::npos;
        },
        kPageBound))
        << "no PDF with the page's text at " << pdf;
}

// A page that asks to print again and again, and reloads itself to ask anew, gets one dialog:
// once the person cancelled it the page is refused, while the person's own Ctrl+P still works.
// It asks just after loading: print() in onload waits for the load to finish, and the fetch
// after it would not show that the call was answered.
TEST_F(EngineServicesTest, PageCannotStormThePersonWithPrintDialogs) {
    server.Handle("/storm", ReportingPage("storm",
                                          "storm<script>onload = () => setTimeout(() => { "
                                          "const again = sessionStorage.again; "
                                          "sessionStorage.again = 1; "
                                          "for (let i = 0; i < (again ? 1 : 20); ++i) "
                                          "print(); "
                                          "fetch(again ? '/asked-again' : '/asked')"
                                          ".then(() => again || location.reload()); });"
                                          "</script>"));
    const std::string window = StartOn("/storm", "storm");
    ASSERT_FALSE(window.empty()) << "no main window";
    ASSERT_FALSE(ProgramProcess::FindWindow("^Print$").empty()) << "no print dialog";
    Key("Escape");
    ASSERT_TRUE(DialogGone("^Print$")) << "Esc left the print dialog up";
    // Each fetch follows the page's print() calls, which a dialog would hold up.
    EXPECT_TRUE(Reached("/asked")) << "the page stayed stuck in print()";
    EXPECT_TRUE(Reached("/asked-again")) << "the reloaded page stayed stuck in print()";
    EXPECT_FALSE(DialogShown("^Print$")) << "the page got another print dialog";

    ClickAt(window, 300, 300);
    Key("ctrl+p");
    EXPECT_FALSE(ProgramProcess::FindWindow("^Print$").empty())
        << "the person's Ctrl+P was refused";
    Key("Escape");
}

// The same through windows the page opens and prints at once, one after another after a click:
// one dialog, and the page goes on unheard.
TEST_F(EngineServicesTest, PageCannotStormThePersonWithPrintDialogsThroughPopups) {
    server.Handle("/popups",
                  ReportingPage("popups",
                                "<button style='width:200px;height:100px' onclick=\""
                                "for (let i = 0; i < 10; ++i) { "
                                "const w = window.open('', '', 'width=300,height=200'); "
                                "w.print(); w.close(); } fetch('/stormed');\">print</button>"));
    const std::string window = StartOn("/popups", "popups");
    ASSERT_FALSE(window.empty()) << "no main window";
    ClickAt(window, 50, 80);
    ASSERT_FALSE(ProgramProcess::FindWindow("^Print$").empty()) << "no print dialog";
    Key("Escape");
    ASSERT_TRUE(DialogGone("^Print$")) << "Esc left the print dialog up";
    EXPECT_TRUE(Reached("/stormed")) << "the page stayed stuck in print()";
    EXPECT_FALSE(DialogShown("^Print$")) << "a pop-up got another print dialog";
}

// A site the person allowed shows its notifications through the desktop's notification
// service; before the person's answer it shows nothing.
TEST_F(EngineServicesTest, AllowedSiteNotifiesThroughTheDesktop) {
    SessionBus bus;
    DesktopNotifications desktop(bus.Address());
    ASSERT_TRUE(RunUntil([&] { return desktop.Ready(); }));
    server.Handle("/notify",
                  ReportingPage("notify",
                                "<button style='width:200px;height:100px' onclick=\""
                                "Notification.requestPermission().then(p => {"
                                "fetch('/answer/' + p); if (p != 'granted') return;"
                                "const n = new Notification('Meeting at 10', {body: 'Room 4'});"
                                "n.onshow = () => fetch('/notified'); })\">ask</button>"));
    const std::string window = StartOn("/notify", "notify", kFreshSessionBound);
    ASSERT_FALSE(window.empty()) << "no main window";
    // A page just shown may not take clicks yet: the person clicks again.
    std::string question;
    for (int i = 0; i < 5 && question.empty(); ++i) {
        ProgramProcess::Xdotool("mousemove --window " + window + " 50 80 click 1");
        question = ProgramProcess::FindWindow("wants to show notifications");
    }
    SaveScreenShot("program-notification-question");
    ASSERT_FALSE(question.empty()) << "no question";
    EXPECT_TRUE(desktop.Shown().empty());
    // "Allow", left of the default "Deny" at the question's foot. It takes a click only a second
    // after the question appeared: the person clicks again until it does.
    const std::string size = ProgramProcess::Xdotool("getwindowgeometry " + question);
    int width = 0, height = 0;
    const std::size_t at = size.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << size;
    ASSERT_EQ(std::sscanf(size.c_str() + at, "Geometry: %dx%d", &width, &height), 2) << size;
    ProgramProcess::Xdotool("mousemove --window " + question + " " +
                            std::to_string(width * 135 / 226) + " " +
                            std::to_string(height * 69 / 84));
    ASSERT_TRUE(RunUntil(
        [&] {
            ProgramProcess::Xdotool("click 1");
            return RunUntil([&] { return server.CountRequests("/answer/granted") == 1; }, 300);
        },
        kPageBound))
        << "Allow was not taken";
    EXPECT_TRUE(Reached("/notified"));
    ASSERT_TRUE(RunUntil([&] { return !desktop.Shown().empty(); }));
    EXPECT_EQ(desktop.Shown()[0].summary, "Meeting at 10");
    EXPECT_EQ(desktop.Shown()[0].body, "Room 4");
}

}  // namespace
