// The keys a person reaches for all day, through the program file with real X keys: zoom in a
// page and back, and the address box from a page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/program/ProgramFixture.h"

namespace {

// The page reports its width in its own pixels each time it changes, and each key it hears.
TestResponse WidthReportingPage(const std::string& title) {
    return {200,
            "text/html; charset=utf-8",
            "<!doctype html><title>" + title + "</title><body style='margin:0'>" + title +
                "<script>let last = 0; setInterval(() => { if (innerWidth != last) "
                "fetch('/width/' + (last = innerWidth)); }, 50);"
                "addEventListener('keydown', e => fetch('/key/' + encodeURIComponent(e.key)));"
                "</script>",
            {}};
}

// Widths the page reported, in order.
std::vector<int> Widths(const TestServer& server) {
    std::vector<int> widths;
    for (const TestRequest& request : server.Requests()) {
        int width = 0;
        if (std::sscanf(request.path.c_str(), "/width/%d", &width) == 1) widths.push_back(width);
    }
    return widths;
}

using KeysTest = ProgramTest;

TEST_F(KeysTest, ZoomKeysInAPageAndCtrlLTypesANewAddress) {
    server.Handle("/zoom", WidthReportingPage("Zoom"));
    server.Handle("/next", WidthReportingPage("Next"));
    ASSERT_TRUE(program.Start({"/URL", server.Url("/zoom")}));
    ASSERT_TRUE(RunUntil([&] { return Widths(server).size() == 1; }, kPageBound));
    const int display = Widths(server)[0];
    const std::string window = ProgramProcess::FindWindow("^Veltrisk$");
    ASSERT_FALSE(window.empty());
    const Geometry g = WindowGeometry(window);
    ProgramProcess::Xdotool("mousemove --window " + window + " " + std::to_string(g.width / 2) +
                            " " + std::to_string(g.height - 50) + " click 1");
    RunFor(300);

    ProgramProcess::Xdotool("key --clearmodifiers ctrl+plus");
    ASSERT_TRUE(RunUntil([&] { return Widths(server).size() == 2; }, kPageBound));
    EXPECT_LT(Widths(server)[1], display * 0.95) << "Ctrl+plus did not zoom in";
    ProgramProcess::Xdotool("key --clearmodifiers ctrl+0");
    ASSERT_TRUE(RunUntil([&] { return Widths(server).size() == 3; }, kPageBound));
    EXPECT_EQ(Widths(server)[2], display) << "Ctrl+0 did not go back to the display's zoom";

    ProgramProcess::Xdotool("key --clearmodifiers ctrl+l");
    RunFor(300);
    ProgramProcess::Xdotool("type --delay 5 '" + server.Url("/next") + "'");
    ProgramProcess::Xdotool("key --clearmodifiers Return");
    EXPECT_TRUE(RunUntil([&] { return server.CountRequests("/next") == 1; }, kPageBound))
        << "the typed address did not load";
    // Neither the keys nor the typing reached the page.
    for (const char* heard : {"/key/l", "/key/%2B", "/key/0", "/key/h", "/key/Enter"})
        EXPECT_EQ(server.CountRequests(heard), 0u) << heard;
}

}  // namespace
