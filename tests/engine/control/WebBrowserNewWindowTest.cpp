// Windows a page asks for: the control raises NewWindow2 and NewWindow3 and opens only a window
// whose control was made for the request.
#include <gtest/gtest.h>

#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

constexpr char kOpener[] = "<title>Opener</title><p>opens windows</p>";
constexpr char kOpened[] = "<title>Opened</title><p>a new window</p>";

class NewWindowTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        server.Handle("/opener", {200, "text/html", kOpener, {}});
        server.Handle("/opened", {200, "text/html", kOpened, {}});
        ASSERT_TRUE(Load(server.Url("/opener")));
    }

    std::vector<BrowserEvent> NewWindowEvents() const {
        std::vector<BrowserEvent> heard;
        for (const BrowserEvent& e : sink->events)
            if (e.id == DISPID_NEWWINDOW2 || e.id == DISPID_NEWWINDOW3) heard.push_back(e);
        return heard;
    }
};

TEST_F(NewWindowTest, BothEventsAreRaisedAndAnUnansweredRequestOpensNothing) {
    EXPECT_EQ(Evaluate("String(window.open('/opened'))"), "null");
    const std::vector<BrowserEvent> heard = NewWindowEvents();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].id, DISPID_NEWWINDOW2);
    EXPECT_EQ(heard[0].types, (std::vector<VARTYPE>{VT_BYREF | VT_DISPATCH, VT_BYREF | VT_BOOL}));
    EXPECT_EQ(heard[1].id, DISPID_NEWWINDOW3);
    EXPECT_EQ(heard[1].types, (std::vector<VARTYPE>{VT_BYREF | VT_DISPATCH, VT_BYREF | VT_BOOL,
                                                    VT_I4, VT_BSTR, VT_BSTR}));
    EXPECT_EQ(Evaluate("document.title"), "Opener");
}

// WebKit aborts the program when it gets a view not made for the request: a host handing back
// a window it already had gets no window instead.
TEST_F(NewWindowTest, AWindowNotMadeForTheRequestIsRefused) {
    sink->newWindow = [&]() -> IDispatch* {
        browser->AddRef();
        return browser;
    };
    EXPECT_EQ(Evaluate("String(window.open('/opened'))"), "null");
    EXPECT_TRUE(Load(server.Url("/opened")));
}

TEST_F(NewWindowTest, AControlMadeDuringTheRequestBecomesTheNewRelatedWindow) {
    CComPtr<CFakeSite> newSite;
    newSite.Attach(new CFakeSite);
    CComPtr<CRecordingSink> newSink;
    newSink.Attach(new CRecordingSink);
    Control made;
    MakeNewWindowsInto(newSite.Get(), newSink.Get(), &made);
    EXPECT_EQ(Evaluate("window.opened = window.open('/opened'); String(!!window.opened)"), "true");
    ASSERT_TRUE(made.browser);
    ASSERT_TRUE(RunUntil([&] {
        return newSink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/opened")));
    }));
    EXPECT_EQ(Evaluate("window.opened.document.title"), "Opened") << "the opener reaches it";
    // The page closing its window asks the host; the window stays until the host acts.
    Evaluate("window.opened.close(); 'closing'");
    EXPECT_TRUE(RunUntil([&] { return newSink->Heard(DISPID_WINDOWCLOSING, u""); }));
    made.control->Close();
}

}  // namespace
