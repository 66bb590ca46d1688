// BeforeNavigate2 belongs to top-level documents; frames get NavigateComplete2 and
// DocumentComplete of their own, with a pDisp that is not the control's.
#include <glib.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com/HtmlDocumentInterfaces.h"
#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using FrameEventsTest = BrowserFixture;

TestResponse Page(const std::string& title, const std::string& body = "hello") {
    return {200, "text/html; charset=utf-8", "<title>" + title + "</title>" + body, {}};
}

// COM identity is the IUnknown pointer that QueryInterface returns, so two interface pointers
// belong to one object exactly when these match. The CComPtr drops its reference on return, so the
// result is only good for comparing while the caller still holds the object.
const void* IdentityOf(IUnknown* object) {
    CComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity.Get();
}

// Control means the event's pDisp has the identity passed to Navigation; anything else, including
// a missing pDisp, counts as Frame.
enum class Target { Control, Frame };
using Seen = std::tuple<DISPID, std::string, Target>;

// Reduces each navigation event to its id, its UTF-8 address and which object raised it, so a
// whole sequence can be checked with one equality.
std::vector<Seen> Navigation(const CRecordingSink& sink, const void* control) {
    std::vector<Seen> seen;
    for (const BrowserEvent& e : sink.Navigation()) {
        // A null identity would also fall through to Target::Frame below, so it is reported here
        // on its own.
        EXPECT_TRUE(e.dispatchIdentity) << "event " << e.id << " without pDisp";
        seen.emplace_back(e.id, Utf8(e.text),
                          e.dispatchIdentity == control ? Target::Control : Target::Frame);
    }
    return seen;
}

TEST_F(FrameEventsTest, FramesCompleteWithTheirOwnDispatchBeforeTheTopLevelDocument) {
    server.Handle("/framed", Page("Framed", "<iframe src='/inner'></iframe>"));
    server.Handle("/inner", Page("Inner"));
    const std::string top = server.Url("/framed");
    const std::string inner = server.Url("/inner");
    ASSERT_TRUE(Load(top));
    // Keeps the loop running a little longer, so any late event would land in the sink and spoil
    // the exact comparison below.
    RunFor(300);

    // The frame commits after the top document and completes before it; only the top document gets
    // a BeforeNavigate2.
    const std::vector<Seen> expected{
        {DISPID_BEFORENAVIGATE2, top, Target::Control},
        {DISPID_NAVIGATECOMPLETE2, top, Target::Control},
        {DISPID_NAVIGATECOMPLETE2, inner, Target::Frame},
        {DISPID_DOCUMENTCOMPLETE, inner, Target::Frame},
        {DISPID_DOCUMENTCOMPLETE, top, Target::Control},
    };
    EXPECT_EQ(Navigation(*sink, IdentityOf(browser)), expected);
}

// A frame loading a new document leaves the control's document in place: a host that forgets
// its document at BeforeNavigate2 still has it afterwards.
TEST_F(FrameEventsTest, FrameNavigationRaisesNoBeforeNavigate2) {
    server.Handle("/framed", Page("Framed", "<iframe src='/inner'></iframe>"));
    server.Handle("/inner", Page("Inner"));
    server.Handle("/second", Page("Second"));
    ASSERT_TRUE(Load(server.Url("/framed")));
    // The top document is taken before the frame moves, so the check at the end shows that the
    // same proxy still answers.
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(browser->get_Document(&dispatch), S_OK);
    CComPtr<IHTMLDocument2> document;
    ASSERT_EQ(dispatch.QueryInterface(IID_IHTMLDocument2, &document), S_OK);
    // Clearing here leaves only the events caused by the frame's own navigation.
    sink->events.clear();

    // The script ends on a string literal, so Evaluate gets a plain string result.
    Evaluate("document.querySelector('iframe').src = '/second'; 'moved'");
    const std::string second = server.Url("/second");
    ASSERT_TRUE(RunUntil([&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(second)); }));

    // Exactly two events, both from the frame: a BeforeNavigate2 or any event from the control
    // fails the comparison.
    const std::vector<Seen> expected{
        {DISPID_NAVIGATECOMPLETE2, second, Target::Frame},
        {DISPID_DOCUMENTCOMPLETE, second, Target::Frame},
    };
    EXPECT_EQ(Navigation(*sink, IdentityOf(browser)), expected);
    CComPtr<IHTMLElement> body;
    // A proxy whose document was replaced stops handing out its body (see
    // DocumentExistsFromTheFirstCommit), so S_OK here means the top document stayed.
    EXPECT_EQ(document->get_body(&body), S_OK);
    EXPECT_EQ(LocationUrl(), server.Url("/framed"));
}

struct LoadCase {
    const char* name;
    // Starts the load and gives the address it ends at.
    std::function<std::string()> start;
};

// Some loads ask WebKit for no response policy; each kind still gets exactly one BeforeNavigate2,
// before its NavigateComplete2.
TEST_F(FrameEventsTest, EveryKindOfTopLevelLoadIsAnnouncedOnceBeforeItCommits) {
    server.Handle("/page", Page("Page"));
    server.Handle("/other", Page("Other"));
    server.Handle("/moved", {302, "text/html", "", {{"Location", "/page"}}});
    const std::string file = TestOutputDir() + "/engine-file-page.html";
    // A length of -1 makes GLib take the contents up to the terminating NUL.
    ASSERT_TRUE(g_file_set_contents(file.c_str(), "<title>File</title>file", -1, nullptr));
    std::string closed;
    {
        // This server is destroyed at the end of the block, so its address refuses connections and
        // the "error page" case loads the program's error page.
        TestServer gone;
        closed = gone.Url("/nothing");
    }
    // Each case captures both addresses by value, so the strings outlive this call. The returned
    // address is the one DocumentComplete is awaited at, which differs from the requested one for
    // a redirect.
    const auto navigate = [this](const std::string& from, const std::string& to) {
        return [this, from, to] {
            EXPECT_EQ(Navigate(from), S_OK);
            return to;
        };
    };
    const LoadCase cases[] = {
        {"http", navigate(server.Url("/page"), server.Url("/page"))},
        {"redirect", navigate(server.Url("/moved"), server.Url("/page"))},
        {"data", navigate("data:text/html,data", "data:text/html,data")},
        {"about:blank", navigate("about:blank", "about:blank")},
        {"file", navigate("file://" + file, "file://" + file)},
        {"error page", navigate(closed, closed)},
        {"back",
         [this] {
             // The two loads give the history an entry to go back to. Clearing after them leaves
             // only the GoBack's events; the loop has already cleared before start is called.
             EXPECT_TRUE(Load(server.Url("/page")));
             EXPECT_TRUE(Load(server.Url("/other")));
             sink->events.clear();
             EXPECT_EQ(browser->GoBack(), S_OK);
             return server.Url("/page");
         }},
    };
    // Computed once, because every case is raised by the same control.
    const void* control = IdentityOf(browser);
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        sink->events.clear();
        const std::string url = c.start();
        // For the redirect case this waits at /page, not /moved, so the wait ends only when the
        // final document is complete.
        ASSERT_TRUE(
            RunUntil([&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(url)); }));
        // Exactly one BeforeNavigate2 per load, before its commit, and nothing more in between.
        const std::vector<Seen> expected{
            {DISPID_BEFORENAVIGATE2, url, Target::Control},
            {DISPID_NAVIGATECOMPLETE2, url, Target::Control},
            {DISPID_DOCUMENTCOMPLETE, url, Target::Control},
        };
        EXPECT_EQ(Navigation(*sink, control), expected);
    }
}

}  // namespace
