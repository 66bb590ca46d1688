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
#include "tests/program/ProgramProcess.h"

namespace {

constexpr int kPageBound = 20000;

// The page reports its inner size as the path /loaded/<width>x<height> once it has loaded.
TestResponse ReportingPage(const std::string& title) {
    return {200,
            "text/html; charset=utf-8",
            "<!doctype html><title>" + title + "</title><body style='margin:0'>" + title +
                "<script>onload = () => fetch('/loaded/' + innerWidth + 'x' + innerHeight);"
                "</script>",
            {}};
}

struct Size {
    int width = 0;
    int height = 0;
};

std::optional<Size> ReportedSize(const TestServer& server) {
    for (const TestRequest& request : server.Requests()) {
        Size size;
        if (std::sscanf(request.path.c_str(), "/loaded/%dx%d", &size.width, &size.height) == 2) {
            return size;
        }
    }
    return std::nullopt;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const std::string& window) {
    std::istringstream shell(ProgramProcess::Xdotool("getwindowgeometry --shell " + window));
    Geometry g;
    for (std::string line; std::getline(shell, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const int value = std::atoi(line.c_str() + eq + 1);
        const std::string key = line.substr(0, eq);
        if (key == "X") g.x = value;
        if (key == "Y") g.y = value;
        if (key == "WIDTH") g.width = value;
        if (key == "HEIGHT") g.height = value;
    }
    return g;
}

void Screenshot(const std::string& name) {
    const std::string command = "import -window root '" + TestOutputDir() + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

class ProgramTest : public testing::Test {
protected:
    // Starts the program on /start and waits for the page; the main window's X id.
    std::string StartOnPage() {
        server.Handle("/start", ReportingPage("Start"));
        if (!program.Start({"/URL", server.Url("/start")})) return {};
        if (!RunUntil([&] { return ReportedSize(server).has_value(); }, kPageBound)) {
            ADD_FAILURE() << "the start page never loaded";
            return {};
        }
        return ProgramProcess::FindWindow("^Veltrisk$");
    }

    // Types into the address box as a person does: a click into it, then the keys.
    void TypeAddress(const std::string& window, const std::string& address) {
        const Geometry g = WindowGeometry(window);
        const Size page = *ReportedSize(server);
        // Below the menu bar the address band is 27 pixels high, then the page.
        const int bandMiddle = g.height - page.height - 27 / 2;
        ProgramProcess::Xdotool("mousemove --window " + window + " " + std::to_string(g.width / 2) +
                                " " + std::to_string(bandMiddle) + " click 1");
        ProgramProcess::Xdotool("key --clearmodifiers ctrl+a");
        ProgramProcess::Xdotool("type --delay 5 '" + address + "'");
        ProgramProcess::Xdotool("key --clearmodifiers Return");
    }

    // Opens the File menu with a click and chooses its item-th entry (1 for the first).
    static void ChooseFromFileMenu(const std::string& window, int item) {
        ProgramProcess::Xdotool("mousemove --window " + window + " 18 12 click 1");
        RunFor(300);
        for (int i = 0; i < item; ++i) ProgramProcess::Xdotool("key --clearmodifiers Down");
        ProgramProcess::Xdotool("key --clearmodifiers Return");
    }

    // Top of the page area in the window: below the menu bar and the address band.
    int PageTop(const std::string& window) {
        return WindowGeometry(window).height - ReportedSize(server)->height;
    }

    TestServer server;
    ProgramProcess program;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below folder whose name is name.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == name) found.push_back(entry.path().string());
    return found;
}

// The processes below pid, any depth.
std::vector<int> Descendants(int pid) {
    std::vector<int> found{pid};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (comm) state ppid ...: the name may hold blanks and parentheses.
            const std::size_t close = line.rfind(')');
            int parent = -1;
            if (close == std::string::npos ||
                std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) != 1)
                continue;
            if (parent == found[i]) found.push_back(std::stoi(name));
        }
    }
    found.erase(found.begin());
    return found;
}

// The program's visible windows titled like the main window: it and its message boxes.
int WindowsNamedVeltrisk() {
    const std::string ids =
        ProgramProcess::Xdotool("search --onlyvisible --name '^Veltrisk$' 2>/dev/null");
    return static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

std::string Link(const std::string& path) {
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

}  // namespace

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
// Tab to "Continue" and Enter load it, a page's script could not.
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
    ProgramProcess::Xdotool("mousemove --window " + window + " 8 " + std::to_string(top + 8) +
                            " click 1");
    ProgramProcess::Xdotool("key --clearmodifiers Tab Tab Return");
    EXPECT_TRUE(RunUntil([&] { return secure.CountRequests("/") == 1; }, kPageBound));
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
    Screenshot("program-full-screen");
    const std::size_t before = server.CountRequests(normal);
    ProgramProcess::Xdotool("key --clearmodifiers Escape");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests(normal) > before; }, kPageBound))
        << "not back to " << normal;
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
