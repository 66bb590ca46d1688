// The program file itself, started and used as a person would, under the test's X display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "support/MainLoop.h"
#include "support/TestServer.h"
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

    TestServer server;
    ProgramProcess program;
};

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
