// The program file itself, started and used as a person would, under the test's X display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/process/WebProcessSandbox.h"
#include "support/MainLoop.h"
#include "support/Screenshot.h"
#include "support/TestCertificate.h"
#include "support/TestServer.h"
#include "support/WindowManagerSession.h"
#include "tests/program/ProgramFixture.h"
#include "tests/program/ProgramProcess.h"

// The start-up order a person relies on: the settings folder is there and the companion has
// registered, once and with 0, before any window opens; then /URL's address loads.
TEST_F(ProgramTest, StartsWithCompanionAndSettingsBeforeTheWindowThenLoadsTheAddress) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    EXPECT_EQ(program.CompanionReport(), "argument=0 windows=0 settings=1\n");
    EXPECT_EQ(server.CountRequests("/start"), 1u);
    // The page fills the window's width, below the menu and the address band.
    const Geometry g = WindowGeometry(window);
    const Size page = *ReportedSize(server);
    EXPECT_EQ(page.width, g.width);
    EXPECT_LT(page.height, g.height - 27);
    Screenshot("program-start");
    EXPECT_TRUE(program.Running());
}

TEST_F(ProgramTest, TypedAddressLoads) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/typed", {200, "text/html", "<title>Typed</title>typed", {}});
    TypeAddress(window, server.Url("/typed"));
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/typed") == 1; }, kPageBound));
    Screenshot("program-typed-address");
}

TEST_F(ProgramTest, ServerAskingForALoginGetsTheOneTypedIntoTheDialog) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/private", {200, "text/html", "<title>Private</title>welcome", {}});
    server.RequireBasicAuth("/private", "ann", "secret", "refused");
    TypeAddress(window, server.Url("/private"));
    const std::string prompt = ProgramProcess::FindWindow("^Basic Authentication$");
    ASSERT_FALSE(prompt.empty()) << "no credentials dialog";
    Screenshot("program-credentials-dialog");
    // The focus starts on OK; the user name and password boxes follow OK and Cancel.
    ProgramProcess::Xdotool("key --clearmodifiers Tab Tab");
    ProgramProcess::Xdotool("type --delay 5 ann");
    ProgramProcess::Xdotool("key --clearmodifiers Tab");
    ProgramProcess::Xdotool("type --delay 5 secret");
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    EXPECT_TRUE(RunUntil(
        [&] {
            const auto& logins = server.Logins();
            return std::find(logins.begin(), logins.end(),
                             std::pair<std::string, std::string>("ann", "secret")) != logins.end();
        },
        kPageBound));
}

// File > Add to bookmarks keeps the page in the settings file; File > Bookmarks... lists it, and
// its link leads back to the page.
TEST_F(ProgramTest, BookmarkAddedFromTheMenuIsListedAndLeadsBack) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    RunFor(300);
    ChooseFromFileMenu(window, 2);
    ASSERT_FALSE(ProgramProcess::FindWindow("^Add bookmark\\?$").empty()) << "no bookmark dialog";
    Screenshot("program-add-bookmark");
    // The focus starts on OK.
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    const std::string settings = program.SettingsFolder() + "/AppSettings.ini";
    const std::string stored = "Bookmarks= Start \\-\\ " + server.Url("/start") + " \\-\\ ";
    EXPECT_TRUE(
        RunUntil([&] { return FileText(settings).find(stored) != std::string::npos; }, kPageBound))
        << FileText(settings);

    ChooseFromFileMenu(window, 3);
    RunFor(1500);
    Screenshot("program-bookmarks-page");
    ProgramProcess::Xdotool("mousemove --window " + window + " 25 " +
                            std::to_string(PageTop(window) + 21) + " click 1");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/start") == 2; }, kPageBound));
}

// A settings file damaged by a NUL in its bookmarks: File > Add to bookmarks is refused with a
// message box that says why, and the file stays byte for byte as it was, every bookmark in it.
TEST_F(ProgramTest, BookmarkAddedToADamagedSettingsFileIsRefusedWithTheReason) {
    using namespace std::string_literals;
    const std::string settings = program.SettingsFolder() + "/AppSettings.ini";
    const std::string damaged =
        "[Features]\nBookmarks= Docs \\-\\ http://docs/ \\-\\ X\0Y \\-\\ http://xy/ \\-\\ "
        "B \\-\\ http://b/ \\-\\\n"s;
    std::filesystem::create_directories(program.SettingsFolder());
    std::ofstream(settings, std::ios::binary) << damaged;
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    RunFor(300);
    ChooseFromFileMenu(window, 2);
    ASSERT_FALSE(ProgramProcess::FindWindow("^Add bookmark\\?$").empty()) << "no bookmark dialog";
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    ASSERT_TRUE(RunUntil([] { return WindowsNamedVeltrisk() == 2; }, kPageBound))
        << "no message box";
    RunFor(300);
    Screenshot("program-damaged-settings-refused");
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    EXPECT_TRUE(RunUntil([] { return WindowsNamedVeltrisk() == 1; }, kPageBound))
        << "the message box stays";
    EXPECT_TRUE(FileText(settings) == damaged);
}

// A page that starts a download by itself gets the save dialog; dismissed, nothing is written.
TEST_F(ProgramTest, DownloadAPageStartsAsksAndWritesNothingWhenDismissed) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/file", {200,
                            "application/octet-stream",
                            "payload",
                            {{"Content-Disposition", "attachment; filename=\"../KVRDL.ocx\""}}});
    server.Handle("/hostile",
                  {200,
                   "text/html",
                   "<title>Hostile</title><a id=a href='/file' download='KVRDL.ocx'>x</a>"
                   "<script>onload = () => document.getElementById('a').click();"
                   "</script>",
                   {}});
    TypeAddress(window, server.Url("/hostile"));
    ASSERT_FALSE(ProgramProcess::FindWindow("^Save File$").empty()) << "no save dialog";
    Screenshot("program-save-dialog");
    ProgramProcess::Xdotool("key --clearmodifiers Escape");
    RunFor(1000);
    EXPECT_EQ(ProgramProcess::Xdotool("search --onlyvisible --name '^Save File$'"), "");
    EXPECT_EQ(FilesNamed(program.HomeFolder(), "KVRDL.ocx"), std::vector<std::string>{});
    EXPECT_EQ(FilesNamed(program.ProgramFolder(), "KVRDL.ocx"),
              std::vector<std::string>{program.ProgramFolder() + "/KVRDL.ocx"});
}

// A page that starts a download every 30 ms: one Esc on the save dialog and the page asks no more,
// however long it goes on; what was refused meanwhile is counted by one notice.
TEST_F(ProgramTest, PageStormingDownloadsAsksNoMoreAfterOneEsc) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/file", {200,
                            "application/octet-stream",
                            "payload",
                            {{"Content-Disposition", "attachment; filename=\"storm.bin\""}}});
    server.Handle("/storm", {200,
                             "text/html",
                             "<title>Storm</title><script>let n = 0; setInterval(() => { const a = "
                             "document.createElement('a'); a.href = '/file?' + ++n; a.download = "
                             "'storm.bin'; a.click(); }, 30);</script>",
                             {}});
    TypeAddress(window, server.Url("/storm"));
    ASSERT_FALSE(ProgramProcess::FindWindow("^Save File$").empty()) << "no save dialog";
    RunFor(1000);
    Screenshot("program-download-storm");
    ProgramProcess::Xdotool("key --clearmodifiers Escape");
    ASSERT_TRUE(RunUntil([] {
        return ProgramProcess::Xdotool("search --onlyvisible --name '^Save File$'").empty();
    })) << "Esc left the save dialog up";
    const std::size_t before = server.CountRequests("/file");
    RunFor(2000);
    EXPECT_GT(server.CountRequests("/file"), before + 10) << "the storm stopped by itself";
    EXPECT_EQ(ProgramProcess::Xdotool("search --onlyvisible --name '^Save File$'"), "")
        << "the page asked again";
    Screenshot("program-download-storm-quiet");
    // The notice of those refused while the dialog was up goes with its Close button.
    const std::string notice = ProgramProcess::FindWindow("^Downloads refused$");
    ASSERT_FALSE(notice.empty()) << "no notice of the refused downloads";
    const Geometry box = WindowGeometry(notice);
    ProgramProcess::Xdotool("mousemove --window " + notice + " " + std::to_string(box.width / 2) +
                            " " + std::to_string(box.height - 15) + " click 1");
    EXPECT_TRUE(RunUntil([] {
        return ProgramProcess::Xdotool("search --onlyvisible --name '^Downloads refused$'").empty();
    }));
    RunFor(1000);
    EXPECT_EQ(ProgramProcess::Xdotool("search --onlyvisible --name '^Save File$'"), "")
        << "the page asked again";
    EXPECT_EQ(FilesNamed(program.HomeFolder(), "storm.bin"), std::vector<std::string>{});
    EXPECT_TRUE(program.Running());
}

// A click on a page that opens a window gives a pop-up of the program's own, where and as
// large as the page asked; the pop-up's page closes it again.
TEST_F(ProgramTest, PageOpensAPopupWhereItAskedAndClosesIt) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/opener",
                  {200,
                   "text/html",
                   "<title>Opener</title><button style='position:fixed;inset:0' onclick=\""
                   "window.open('/popup', 'p', 'left=100,top=80,width=420,height=300')\">open"
                   "</button>",
                   {}});
    server.Handle("/popup", {200,
                             "text/html",
                             "<title>Pop-up</title><button style='position:fixed;inset:0;"
                             "border:0;background:#2a6' "
                             "onclick='window.close()'>close</button><script>onload = () => "
                             "fetch('/popup-size/' + innerWidth + 'x' + innerHeight)</script>",
                             {}});
    TypeAddress(window, server.Url("/opener"));
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/opener") == 1; }, kPageBound));
    RunFor(500);
    ProgramProcess::Xdotool("mousemove --window " + window + " 200 " +
                            std::to_string(PageTop(window) + 100) + " click 1");
    const std::string popup = ProgramProcess::FindWindow("^Pop-up$");
    ASSERT_FALSE(popup.empty()) << "no pop-up";
    EXPECT_TRUE(
        RunUntil([&] { return server.CountRequests("/popup-size/420x300") == 1; }, kPageBound));
    const Geometry g = WindowGeometry(popup);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 80);
    EXPECT_EQ(g.width, 420);
    EXPECT_EQ(g.height, 300);
    EXPECT_TRUE(
        RunUntil([&] { return ScreenColour(g.x + 20, g.y + 20) == "34,170,102"; }, kPageBound))
        << "the pop-up's page is not on screen: " << ScreenColour(g.x + 20, g.y + 20);
    Screenshot("program-popup");
    ProgramProcess::Xdotool("mousemove --window " + popup + " 200 150 click 1");
    EXPECT_TRUE(RunUntil(
        [] { return ProgramProcess::Xdotool("search --onlyvisible --name '^Pop-up$'").empty(); },
        kPageBound));
    EXPECT_TRUE(program.Running());
}

// A site whose certificate signs itself is explained on the program's own page; the person's
// Tab to "Continue" and Enter load it, a page's script could not. Continue takes keys only a
// second after the page appeared: until then Tab passes it by, and Enter may reach the address
// box, which loads the page again; the person tries again a moment later.
TEST_F(ProgramTest, SelfSignedSiteIsExplainedAndThePersonMayContinue) {
    const TestCertificate made = MakeSelfSignedCertificate("127.0.0.1");
    ASSERT_TRUE(made.certificate);
    TestServer secure(made.certificate.get());
    secure.Handle("/",
                  {200, "text/html", "<title>Secure</title><body style='background:#2a6'>", {}});
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    TypeAddress(window, secure.Url("/"));
    const int top = PageTop(window);
    const Geometry g = WindowGeometry(window);
    const auto pageColour = [&] { return ScreenColour(g.x + 8, g.y + top + 8); };
    // The explanation's background.
    EXPECT_TRUE(RunUntil([&] { return pageColour() == "246,246,246"; }, kPageBound))
        << pageColour();
    Screenshot("program-certificate-error");
    EXPECT_EQ(secure.CountRequests("/"), 0u);
    // Into the page, past "Go back" to "Continue".
    const auto tryContinue = [&] {
        ProgramProcess::Xdotool("mousemove --window " + window + " 8 " + std::to_string(top + 8) +
                                " click 1");
        ProgramProcess::Xdotool("key --clearmodifiers Tab Tab Return");
        return RunUntil([&] { return secure.CountRequests("/") == 1; }, 1500);
    };
    EXPECT_TRUE(RunUntil(tryContinue, kPageBound));
    EXPECT_TRUE(RunUntil([&] { return pageColour() == "34,170,102"; }, kPageBound)) << pageColour();
}

// A page asking for the location gets a question over the window that names its site; Enter
// answers with the focused "Deny", and the page hears the refusal.
TEST_F(ProgramTest, LocationRequestAsksNamingTheSiteAndEnterDenies) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/locate",
                  {200,
                   "text/html",
                   "<title>Locate</title><script>navigator.geolocation.getCurrentPosition("
                   "() => fetch('/outcome/position'), e => fetch('/outcome/' + e.code));"
                   "</script>",
                   {}});
    TypeAddress(window, server.Url("/locate"));
    std::string pattern = server.HostAndPort() + " wants to know your location.";
    for (const std::string dot : {".", ":"}) {
        for (std::size_t at = 0; (at = pattern.find(dot, at)) != std::string::npos; at += 2)
            pattern.insert(at, "\\");
    }
    const std::string question = ProgramProcess::FindWindow("^" + pattern + "$");
    ASSERT_FALSE(question.empty()) << "no question naming " << server.HostAndPort();
    Screenshot("program-location-question");
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/outcome/1") == 1; }, kPageBound));
    EXPECT_EQ(server.CountRequests("/outcome/position"), 0u);
}

// A page may fill the screen only on a person's click: then the view covers the whole window,
// without menu or address bar, and the window the whole screen; Esc puts it back. Asked for
// without a click, it is refused.
TEST_F(ProgramTest, PageFillsTheScreenOnAClickAndEscLeaves) {
    const WindowManagerSession windowManager;
    if (windowManager.Missing()) GTEST_SKIP() << "openbox is not installed";
    ASSERT_TRUE(windowManager.Running()) << windowManager.Problem();
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/video",
                  {200,
                   "text/html",
                   "<title>Video</title><button style='position:fixed;inset:0' onclick='"
                   "document.documentElement.requestFullscreen()'>full screen</button><script>"
                   "document.documentElement.requestFullscreen().catch(() => fetch('/refused'));"
                   "const report = () => fetch('/size/' + (document.fullscreenElement ? "
                   "'full/' : 'normal/') + innerWidth + 'x' + innerHeight);"
                   "onload = onresize = document.onfullscreenchange = report;</script>",
                   {}});
    TypeAddress(window, server.Url("/video"));
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/refused") == 1; }, kPageBound))
        << "a request without a click was not refused";
    RunFor(500);
    std::string normal;
    for (const TestRequest& request : server.Requests())
        if (request.path.rfind("/size/normal/", 0) == 0) normal = request.path;
    ASSERT_FALSE(normal.empty());
    ProgramProcess::Xdotool("mousemove --window " + window + " 200 " +
                            std::to_string(PageTop(window) + 100) + " click 1");
    EXPECT_TRUE(
        RunUntil([&] { return server.CountRequests("/size/full/1280x1024") > 0; }, kPageBound));
    // A notice names the site and the way out, over the full-screen page.
    const std::string notice = ProgramProcess::FindWindow("is now full screen");
    ASSERT_FALSE(notice.empty()) << "no notice";
    EXPECT_EQ(ProgramProcess::Xdotool("getwindowname " + notice),
              server.HostAndPort() + " is now full screen. Press Esc to leave.\n");
    const Geometry n = WindowGeometry(notice);
    EXPECT_TRUE(RunUntil([&] { return ScreenColour(n.x + 3, n.y + 3) == "32,32,32"; }, kPageBound))
        << "the notice is not on top: " << ScreenColour(n.x + 3, n.y + 3);
    Screenshot("program-full-screen");
    const std::size_t before = server.CountRequests(normal);
    ProgramProcess::Xdotool("key --clearmodifiers Escape");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests(normal) > before; }, kPageBound))
        << "not back to " << normal;
    EXPECT_TRUE(RunUntil(
        [] { return ProgramProcess::Xdotool("search --onlyvisible --name 'full screen'").empty(); },
        kPageBound))
        << "the notice outlived full screen";
}

// A file input opens the desktop's file chooser over the page's window on a person's click, for
// one file or several as the page asks; a page's own click opens nothing.
TEST_F(ProgramTest, FileInputOpensTheChooserOwnedByTheWindowOnlyOnAClick) {
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    server.Handle("/upload", {200,
                              "text/html",
                              "<title>Upload</title><input type=file multiple id=f "
                              "style='position:fixed;inset:0;width:100%;height:100%'><script>"
                              "onload = () => { document.getElementById('f').click(); "
                              "fetch('/clicked'); }</script>",
                              {}});
    TypeAddress(window, server.Url("/upload"));
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/clicked") == 1; }, kPageBound));
    RunFor(1000);
    EXPECT_EQ(ProgramProcess::Xdotool("search --onlyvisible --name '^Select Files?$'"), "")
        << "the page's own click opened a chooser";
    ProgramProcess::Xdotool("mousemove --window " + window + " 200 " +
                            std::to_string(PageTop(window) + 100) + " click 1");
    const std::string chooser = ProgramProcess::FindWindow("^Select Files$");
    ASSERT_FALSE(chooser.empty()) << "no file chooser for several files";
    Screenshot("program-file-chooser");
    FILE* xprop = popen(("xprop -id " + chooser + " WM_TRANSIENT_FOR").c_str(), "r");
    char line[256] = {};
    ASSERT_TRUE(xprop && fgets(line, sizeof line, xprop));
    pclose(xprop);
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x...": the main window, in hex.
    char expected[64];
    std::snprintf(expected, sizeof expected, "0x%lx", std::stoul(window));
    EXPECT_NE(std::string(line).find(expected), std::string::npos) << line;
    ProgramProcess::Xdotool("key --clearmodifiers Escape");
    EXPECT_TRUE(RunUntil(
        [] {
            return ProgramProcess::Xdotool("search --onlyvisible --name '^Select Files$'").empty();
        },
        kPageBound));
}

// Pages run in WebKit's sandbox wherever the machine allows it: the web process that holds them
// lives in namespaces of its own.
TEST_F(ProgramTest, PagesRunSandboxedWhereTheMachineAllowsIt) {
    if (!CanSandboxWebProcesses()) GTEST_SKIP() << "this machine forbids the sandbox's namespaces";
    const std::string window = StartOnPage();
    ASSERT_FALSE(window.empty()) << "no main window";
    int webProcesses = 0;
    for (const int pid : Descendants(program.Pid())) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("WebKitWebProces", 0) != 0) continue;
        ++webProcesses;
        for (const char* ns : {"pid", "net"}) {
            EXPECT_NE(Link("/proc/" + std::to_string(pid) + "/ns/" + ns),
                      Link(std::string("/proc/self/ns/") + ns))
                << ns << " namespace of web process " << pid;
        }
    }
    EXPECT_GT(webProcesses, 0) << "no web process found below the program";
}
