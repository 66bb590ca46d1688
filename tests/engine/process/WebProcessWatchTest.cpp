// A page that keeps its web process busy, or dies, never keeps the browser from going where its
// person asks, nor from closing.
#include <webkit2/webkit2.h>

#include <string>

#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using HungPageTest = BrowserFixture;

// Generous: a hung process is given a few seconds before it is replaced.
constexpr int kRecoveryMs = 20000;

// The page hangs once loaded, so that it first completes like any other.
TestResponse HangingPage(const std::string& script) {
    return {200,
            "text/html; charset=utf-8",
            "<title>Busy</title><script>onload = () => setTimeout(() => { " + script +
                " }, 0);</script>busy",
            {}};
}

TestResponse Page(const std::string& title) {
    return {200, "text/html; charset=utf-8", "<title>" + title + "</title>" + title, {}};
}

struct HangCase {
    const char* name;
    const char* script;
};

const HangCase kHangs[] = {
    {"endless loop", "while (true) {}"},
    {"endless alerts", "for (;;) alert(1);"},
};

TEST_F(HungPageTest, TypedAddressLoadsAfterThePageHangs) {
    TestServer otherServer;
    server.Handle("/hang", HangingPage(""));
    server.Handle("/next", Page("Next"));
    otherServer.Handle("/other", Page("Other"));
    for (const HangCase& c : kHangs) {
        server.Handle("/hang", HangingPage(c.script));
        for (TestServer* target : {&server, &otherServer}) {
            const std::string url =
                target == &server ? server.Url("/next") : otherServer.Url("/other");
            SCOPED_TRACE(std::string(c.name) + " -> " + url);
            ASSERT_TRUE(Load(server.Url("/hang")));
            // Long enough for the page's script to be stuck in its loop.
            RunFor(300);
            const std::size_t before = target->Requests().size();
            sink->events.clear();
            ASSERT_EQ(Navigate(url), S_OK);
            EXPECT_TRUE(RunUntil(
                [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(url)); }, kRecoveryMs))
                << "no DocumentComplete";
            EXPECT_GT(target->Requests().size(), before) << "the request never reached the server";
            EXPECT_EQ(LocationUrl(), url);
        }
    }
}

TEST_F(HungPageTest, DocumentCompleteCarriesTheTitleOfAPageThatThenLoopsForever) {
    server.Handle("/busy", HangingPage("while (true) {}"));
    std::string titleAtComplete;
    sink->onEvent = [&](const BrowserEvent& e) {
        if (e.id == DISPID_DOCUMENTCOMPLETE) titleAtComplete = DocumentTitle();
    };
    sink->events.clear();
    ASSERT_EQ(Navigate(server.Url("/busy")), S_OK);
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/busy"))); },
        kRecoveryMs));
    EXPECT_EQ(titleAtComplete, "Busy");
}

TEST_F(HungPageTest, ADeadWebProcessLeavesANoticeAndTheNextAddressLoads) {
    server.Handle("/page", Page("Page"));
    server.Handle("/after", Page("After"));
    ASSERT_TRUE(Load(server.Url("/page")));
    sink->events.clear();
    webkit_web_view_terminate_web_process(View());
    ASSERT_TRUE(RunUntil([&] {
        return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/page")));
    })) << "no notice loaded";
    EXPECT_EQ(Evaluate("document.body.innerText"), "This page stopped working.");
    SaveScreenshot("engine-page-stopped-working");
    ASSERT_TRUE(Load(server.Url("/after")));
    EXPECT_EQ(Evaluate("document.title"), "After");
}

// Asking whether a page may be left: one that does not ask may be, with no WindowClosing of its
// own; one that hangs may be too once the bound has passed.
TEST_F(HungPageTest, AskingToLeaveAnswersForAQuietPageAndAHungOne) {
    server.Handle("/quiet", Page("Quiet"));
    server.Handle("/hang", HangingPage("while (true) {}"));
    for (const char* path : {"/quiet", "/hang"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Load(server.Url(path)));
        RunFor(300);
        sink->events.clear();
        VARIANT answer;
        VariantInit(&answer);
        ASSERT_EQ(browser->ExecWB(OLECMDID_ONUNLOAD, OLECMDEXECOPT_DODEFAULT, nullptr, &answer),
                  S_OK);
        EXPECT_EQ(answer.vt, VT_BOOL);
        EXPECT_EQ(answer.boolVal, VARIANT_TRUE);
        RunFor(200);
        for (const BrowserEvent& event : sink->events)
            EXPECT_NE(event.id, DISPID_WINDOWCLOSING) << "the page's consent read as its close";
    }
}

TEST_F(HungPageTest, ClosingDoesNotWaitOnAHungPage) {
    server.Handle("/hang", HangingPage("while (true) {}"));
    ASSERT_TRUE(Load(server.Url("/hang")));
    RunFor(300);
    EXPECT_EQ(control->Close(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    control.Release();
    browser.Release();
    EXPECT_TRUE(DestroyWindow(parent));
    RunFor(100);
}

}  // namespace
