// An address WebKit refuses without a failure of its own is explained like any load that failed,
// under the address that was asked for.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using RefusedLoadTest = BrowserFixture;

// A port browsers keep web pages away from: the error page names the reason, and the address
// stays the one asked for.
TEST_F(RefusedLoadTest, ARefusedPortIsExplainedUnderItsAddress) {
    server.Handle("/page", {200, "text/html", "<title>Page</title>", {}});
    ASSERT_TRUE(Load(server.Url("/page")));
    const std::string refused = "http://127.0.0.1:1/";
    ASSERT_EQ(Navigate(refused), S_OK);
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "Problem loading page"; }))
        << DocumentTitle() << " at " << LocationUrl();
    EXPECT_EQ(LocationUrl(), refused);
    EXPECT_TRUE(sink->Heard(DISPID_NAVIGATECOMPLETE2, Utf8ToWide(refused)));
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find("Pages may not be loaded from this port."), std::string::npos) << text;
    EXPECT_NE(text.find(refused), std::string::npos) << text;
}

}  // namespace
