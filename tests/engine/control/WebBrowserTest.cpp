// The control over the real engine: events, navigation, documents, zoom and its window.
#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/HtmlDocumentInterfaces.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using WebBrowserTest = BrowserFixture;

// The type of every by-reference VARIANT argument in the declared event signatures below.
constexpr VARTYPE kVariantRef = VT_BYREF | VT_VARIANT;

TestResponse Page(const std::string& title, const std::string& body = "hello") {
    return {200, "text/html; charset=utf-8", "<title>" + title + "</title>" + body, {}};
}

// Keeps only id and address, so order and addresses are compared while types and pDisp are
// ignored.
std::vector<std::pair<DISPID, std::string>> Summary(const std::vector<BrowserEvent>& events) {
    std::vector<std::pair<DISPID, std::string>> summary;
    for (const BrowserEvent& e : events) summary.emplace_back(e.id, Utf8(e.text));
    return summary;
}

const void* IdentityOf(IUnknown* object) {
    CComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity.Get();
}

TEST_F(WebBrowserTest, ServedPageRaisesNavigationEventsInOrderWithItsTitleKnown) {
    server.Handle("/page", Page("Served page"));
    std::string titleAtComplete, nameAtComplete;
    // Runs inside DocumentComplete, so the title and LocationName must already be known at that
    // point, not only later.
    sink->onEvent = [&](const BrowserEvent& e) {
        if (e.id != DISPID_DOCUMENTCOMPLETE) return;
        titleAtComplete = DocumentTitle();
        BSTR name = nullptr;
        browser->get_LocationName(&name);
        // SysStringLen gives 0 for a null BSTR, so a name that was never set becomes an empty
        // string instead of failing.
        nameAtComplete = WideToUtf8({name, SysStringLen(name)});
        SysFreeString(name);
    };
    const std::string url = server.Url("/page");
    ASSERT_TRUE(Load(url));

    const std::vector<std::pair<DISPID, std::string>> expected{{DISPID_BEFORENAVIGATE2, url},
                                                               {DISPID_NAVIGATECOMPLETE2, url},
                                                               {DISPID_DOCUMENTCOMPLETE, url}};
    EXPECT_EQ(Summary(sink->Navigation()), expected);
    EXPECT_EQ(titleAtComplete, "Served page");
    EXPECT_EQ(nameAtComplete, "Served page");
    // TitleChange may come after DocumentComplete, so it is awaited rather than expected in the
    // sequence above.
    EXPECT_TRUE(RunUntil([&] { return sink->Heard(DISPID_TITLECHANGE, u"Served page"); }));
    EXPECT_EQ(LocationUrl(), url);
    RunFor(300);
    SaveScreenshot("engine-served-page");
}

TEST_F(WebBrowserTest, EventArgumentsComeLastFirstWithTheDeclaredTypes) {
    server.Handle("/args", Page("Arguments"));
    ASSERT_TRUE(Load(server.Url("/args")));
    ASSERT_TRUE(RunUntil([&] { return sink->Heard(DISPID_TITLECHANGE, u"Arguments"); }));

    // Types in declaration order, e.g. BeforeNavigate2 as pDisp, URL, Flags, TargetFrameName,
    // PostData, Headers, Cancel. The sink has already reversed rgvarg, which arrives last-first.
    const std::map<DISPID, std::vector<VARTYPE>> declared{
        {DISPID_BEFORENAVIGATE2,
         {VT_DISPATCH, kVariantRef, kVariantRef, kVariantRef, kVariantRef, kVariantRef,
          VT_BYREF | VT_BOOL}},
        {DISPID_NAVIGATECOMPLETE2, {VT_DISPATCH, kVariantRef}},
        {DISPID_DOCUMENTCOMPLETE, {VT_DISPATCH, kVariantRef}},
        {DISPID_TITLECHANGE, {VT_BSTR}},
    };
    const void* browserIdentity = IdentityOf(browser);
    for (const BrowserEvent& e : sink->events) {
        SCOPED_TRACE(e.id);
        // Any other event raised during this load fails the test, not just a mismatch in types.
        ASSERT_TRUE(declared.count(e.id));
        EXPECT_EQ(e.types, declared.at(e.id));
        // This page has no frames, so every pDisp must be the control itself.
        if (e.types.front() == VT_DISPATCH) {
            EXPECT_EQ(e.dispatchIdentity, browserIdentity);
        }
    }
}

// BeforeNavigate2 comes with the response, the first point where WebKit tells a top-level
// document from a frame's: the request has gone out, and the old page stays.
TEST_F(WebBrowserTest, CancelInBeforeNavigate2KeepsTheOldPage) {
    server.Handle("/old", Page("Old"));
    server.Handle("/new", Page("New"));
    const std::string oldUrl = server.Url("/old");
    ASSERT_TRUE(Load(oldUrl));
    sink->events.clear();
    sink->cancel = [](const std::u16string& url) { return url.ends_with(u"/new"); };

    ASSERT_EQ(Navigate(server.Url("/new")), S_OK);
    // Waits for the first event, then keeps running so that a load wrongly carried on past Cancel
    // would show up.
    ASSERT_TRUE(RunUntil([&] { return !sink->events.empty(); }));
    RunFor(500);

    // A cancelled navigation raises only its BeforeNavigate2: no commit and no completion.
    EXPECT_EQ(Summary(sink->Navigation()), (std::vector<std::pair<DISPID, std::string>>{
                                               {DISPID_BEFORENAVIGATE2, server.Url("/new")}}));
    EXPECT_EQ(LocationUrl(), oldUrl);
    EXPECT_EQ(DocumentTitle(), "Old");
}

TEST_F(WebBrowserTest, SinkMayCancelAndNavigateElsewhereInsideBeforeNavigate2) {
    server.Handle("/typed", Page("Typed"));
    server.Handle("/instead", Page("Instead"));
    // Cancelling and navigating happen in the same event, so the new Navigate call re-enters the
    // control while BeforeNavigate2 is still being raised.
    sink->cancel = [](const std::u16string& url) { return url.ends_with(u"/typed"); };
    sink->onEvent = [&](const BrowserEvent& e) {
        if (e.id == DISPID_BEFORENAVIGATE2 && e.text.ends_with(u"/typed")) {
            EXPECT_EQ(Navigate(server.Url("/instead")), S_OK);
        }
    };
    // The second argument is the address the load is expected to end at.
    ASSERT_TRUE(Load(server.Url("/typed"), server.Url("/instead")));
    EXPECT_FALSE(sink->Heard(DISPID_NAVIGATECOMPLETE2, Utf8ToWide(server.Url("/typed"))));
    EXPECT_EQ(DocumentTitle(), "Instead");
}

TEST_F(WebBrowserTest,
       DocumentCompleteCarriesItsOwnAddressWhenTheSinkNavigatesInNavigateComplete2) {
    server.Handle("/first", Page("First"));
    server.Handle("/second", Page("Second"));
    const std::string first = server.Url("/first");
    const std::string second = server.Url("/second");
    sink->onEvent = [&](const BrowserEvent& e) {
        // Navigating from inside NavigateComplete2 starts a second load while the first is still
        // completing.
        if (e.id == DISPID_NAVIGATECOMPLETE2 && e.text == Utf8ToWide(first)) Navigate(second);
    };
    ASSERT_TRUE(Load(first, second));
    RunFor(500);
    int firstCompletes = 0, secondCompletes = 0;
    for (const BrowserEvent& e : sink->events) {
        if (e.id != DISPID_DOCUMENTCOMPLETE) continue;
        // The bools add as 0 or 1.
        firstCompletes += e.text == Utf8ToWide(first);
        secondCompletes += e.text == Utf8ToWide(second);
    }
    // The first page may or may not complete before it is replaced. The second must complete
    // exactly once, under its own address.
    EXPECT_LE(firstCompletes, 1);
    EXPECT_EQ(secondCompletes, 1) << "a DocumentComplete carried the pending address";
    EXPECT_EQ(DocumentTitle(), "Second");
}

TEST_F(WebBrowserTest, RedirectCompletesAtTheFinalAddress) {
    server.Handle("/moved", {302, "text/html", "", {{"Location", "/final"}}});
    server.Handle("/final", Page("Final"));
    const std::string finalUrl = server.Url("/final");
    ASSERT_TRUE(Load(server.Url("/moved"), finalUrl));

    std::vector<std::string> committed;
    for (const BrowserEvent& e : sink->events)
        if (e.id == DISPID_NAVIGATECOMPLETE2) committed.push_back(Utf8(e.text));
    // A redirect commits once, at its final address; the address that answered 302 never commits.
    EXPECT_EQ(committed, std::vector<std::string>{finalUrl});
    EXPECT_EQ(LocationUrl(), finalUrl);
    EXPECT_EQ(DocumentTitle(), "Final");
}

TEST_F(WebBrowserTest, AddressWithoutSchemeIsLoadedOverHttp) {
    server.Handle("/bare", Page("Bare"));
    ASSERT_TRUE(Load(server.HostAndPort() + "/bare", server.Url("/bare")));
    EXPECT_EQ(LocationUrl(), server.Url("/bare"));
}

TEST_F(WebBrowserTest, NavigateRefusesNoAddress) {
    BSTR empty = SysAllocString(u"");
    // Both a null BSTR and an empty one are refused before any load starts.
    EXPECT_EQ(browser->Navigate(nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(browser->Navigate(empty, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    SysFreeString(empty);
}

// A load that fails completes as a document of its own: the program's error page, naming the
// address and the reason, under the address that failed.
TEST_F(WebBrowserTest, FailedLoadShowsAnErrorPageWithoutCrashing) {
    std::string closedUrl;
    {
        TestServer gone;
        closedUrl = gone.Url("/nothing");
    }
    sink->events.clear();
    ASSERT_EQ(Navigate(closedUrl), S_OK);
    // The failed load still gets NavigateComplete2 and DocumentComplete, under the address that
    // failed.
    ASSERT_TRUE(
        RunUntil([&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(closedUrl)); }));
    EXPECT_TRUE(sink->Heard(DISPID_NAVIGATECOMPLETE2, Utf8ToWide(closedUrl)));
    EXPECT_EQ(LocationUrl(), closedUrl);
    EXPECT_EQ(DocumentTitle(), "Problem loading page");
    const std::string text = Evaluate("document.body.innerText");
    EXPECT_NE(text.find(closedUrl), std::string::npos) << text;
    EXPECT_NE(text.find("The server refused the connection."), std::string::npos) << text;
    // The button that the pop-up test clicks to retry the load.
    EXPECT_EQ(Evaluate("document.getElementById('veltrisk-try-again').localName"), "button");
}

TEST_F(WebBrowserTest, DocumentExistsFromTheFirstCommit) {
    CComPtr<IDispatch> none;
    // Before any load there is no document: S_FALSE with the pointer left null.
    EXPECT_EQ(browser->get_Document(&none), S_FALSE);
    EXPECT_FALSE(none);

    server.Handle("/doc", Page("Doc"));
    ASSERT_TRUE(Load(server.Url("/doc")));
    CComPtr<IDispatch> dispatch;
    ASSERT_EQ(browser->get_Document(&dispatch), S_OK);
    ASSERT_TRUE(dispatch);
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_IHTMLDocument, IID_IHTMLDocument2}) {
        CComPtr<IUnknown> answered;
        EXPECT_EQ(dispatch.QueryInterface(iid, &answered), S_OK);
    }
    CComPtr<IUnknown> notADocument;
    // The document object answers document interfaces only, not the control's.
    EXPECT_EQ(dispatch.QueryInterface(IID_IWebBrowser2, &notADocument), E_NOINTERFACE);

    CComPtr<IHTMLDocument2> document;
    ASSERT_EQ(dispatch.QueryInterface(IID_IHTMLDocument2, &document), S_OK);
    CComPtr<IHTMLElement> body;
    EXPECT_EQ(document->get_body(&body), S_OK);
    EXPECT_TRUE(body);

    // The proxy of a replaced document no longer hands out its body.
    server.Handle("/next", Page("Next"));
    ASSERT_TRUE(Load(server.Url("/next")));
    CComPtr<IHTMLElement> staleBody;
    // After the next load, the old proxy answers S_FALSE with a null body instead of a body from
    // the new document.
    EXPECT_EQ(document->get_body(&staleBody), S_FALSE);
    EXPECT_FALSE(staleBody);
    EXPECT_EQ(DocumentTitle(), "Next");
}

TEST_F(WebBrowserTest, ControlAnswersItsInterfacesWithOneIdentity) {
    const void* identity = IdentityOf(browser);
    for (const IID& iid : {IID_IUnknown, IID_IDispatch, IID_IWebBrowser, IID_IWebBrowserApp,
                           IID_IWebBrowser2, IID_IConnectionPointContainer, IID_IHostedControl}) {
        CComPtr<IUnknown> answered;
        ASSERT_EQ(browser.QueryInterface(iid, &answered), S_OK);
        EXPECT_EQ(IdentityOf(answered), identity);
    }
    CComPtr<IUnknown> document;
    // The control and its document are separate objects, so the control gives no document
    // interface.
    EXPECT_EQ(browser.QueryInterface(IID_IHTMLDocument2, &document), E_NOINTERFACE);
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(browser.QueryInterface(IID_IConnectionPointContainer, &container), S_OK);
    CComPtr<IConnectionPoint> other;
    // Only the browser events connection point is offered; IDispatch is not one.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &other), CONNECT_E_NOCONNECTION);
}

struct ZoomCase {
    double dpi;
    LONG percent;
    double zoomLevel;
};

// The expected zoom level is percent / 100 × 96 / dpi. For example, 150% at 144 dpi gives 1.5 × 96
// / 144 = 1.0, so the page looks 150% of a 96 dpi layout. A resolution of -1 (unset in GDK) counts
// as 96: 200% gives 2.0.
TEST_F(WebBrowserTest, OpticalZoomShowsThePageAtThePercentOnAnyResolution) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(GetWindowWidget(window));
    GdkScreen* screen = gdk_screen_get_default();
    const double savedDpi = gdk_screen_get_resolution(screen);
    for (const ZoomCase& c :
         {ZoomCase{96, 150, 1.5}, ZoomCase{96, 100, 1.0}, ZoomCase{144, 150, 1.0},
          ZoomCase{144, 100, 96.0 / 144}, ZoomCase{-1, 200, 2.0}, ZoomCase{96, 10, 0.1},
          ZoomCase{96, 1000, 10.0}}) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.percent << "%");
        gdk_screen_set_resolution(screen, c.dpi);
        VARIANT in;
        VariantInit(&in);
        in.vt = VT_I4;
        in.lVal = c.percent;
        EXPECT_EQ(
            browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr),
            S_OK);
        EXPECT_NEAR(webkit_web_view_get_zoom_level(view), c.zoomLevel, 1e-9);
    }
    // The screen resolution is process-wide, so it is put back for the tests that follow.
    gdk_screen_set_resolution(screen, savedDpi);
}

TEST_F(WebBrowserTest, OpticalZoomRefusesBadInputAndOtherCommands) {
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_I4;
    // Accepted percentages run from 10 to 1000; one step outside either end, zero and negatives
    // are refused.
    for (const LONG percent : {9, 1001, 0, -100}) {
        in.lVal = percent;
        EXPECT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &in, nullptr),
                  E_INVALIDARG)
            << percent;
    }
    // Only VT_I4 is accepted; the same value as VT_I2, or no input at all, is refused.
    in.vt = VT_I2;
    in.iVal = 150;
    EXPECT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &in, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr),
              E_INVALIDARG);
    // The code that other commands are answered with, from both ExecWB and QueryStatusWB.
    constexpr HRESULT kNotSupported = static_cast<HRESULT>(0x80040100);
    EXPECT_EQ(browser->ExecWB(OLECMDID_SHOWSCRIPTERROR, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr),
              kNotSupported);

    OLECMDF status{};
    EXPECT_EQ(browser->QueryStatusWB(OLECMDID_OPTICAL_ZOOM, &status), S_OK);
    EXPECT_EQ(status, OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    EXPECT_EQ(browser->QueryStatusWB(OLECMDID_SHOWSCRIPTERROR, &status), kNotSupported);
    // A refused status query leaves status at zero.
    EXPECT_EQ(status, 0);
}

TEST_F(WebBrowserTest, GeometryIsTheControlWindowsRectangleInItsParent) {
    // MoveWindow positions the control's window inside its parent, which is what Left and Top
    // report.
    ASSERT_TRUE(MoveWindow(window, 10, 20, 300, 200, TRUE));
    LONG left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(browser->get_Left(&left), S_OK);
    EXPECT_EQ(browser->get_Top(&top), S_OK);
    EXPECT_EQ(browser->get_Width(&width), S_OK);
    EXPECT_EQ(browser->get_Height(&height), S_OK);
    EXPECT_EQ((std::vector<LONG>{left, top, width, height}), (std::vector<LONG>{10, 20, 300, 200}));

    EXPECT_EQ(browser->put_Left(30), S_OK);
    EXPECT_EQ(browser->put_Top(40), S_OK);
    EXPECT_EQ(browser->put_Width(250), S_OK);
    EXPECT_EQ(browser->put_Height(150), S_OK);
    RECT client{};
    // The new size shows in the client rectangle, which starts at 0,0, so right and bottom are the
    // width and height.
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 150);
    EXPECT_EQ(browser->get_Left(&left), S_OK);
    EXPECT_EQ(browser->get_Top(&top), S_OK);
    EXPECT_EQ(left, 30);
    EXPECT_EQ(top, 40);
}

TEST_F(WebBrowserTest, StateProperties) {
    // Each out value starts at the opposite of what is expected, so the getter must really write
    // it.
    SHANDLE_PTR handle = 0;
    EXPECT_EQ(browser->get_HWND(&handle), S_OK);
    EXPECT_EQ(handle, reinterpret_cast<SHANDLE_PTR>(window));

    VARIANT_BOOL visible = VARIANT_FALSE;
    EXPECT_EQ(browser->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_TRUE);
    // Visible is only a property here: setting it false leaves the window shown.
    EXPECT_EQ(browser->put_Visible(VARIANT_FALSE), S_OK);
    EXPECT_EQ(browser->get_Visible(&visible), S_OK);
    EXPECT_EQ(visible, VARIANT_FALSE);
    EXPECT_TRUE(IsWindowVisible(window));

    READYSTATE state = READYSTATE_COMPLETE;
    EXPECT_EQ(browser->get_ReadyState(&state), S_OK);
    // Before any load the state is uninitialised; after a finished load it is complete and not
    // busy.
    EXPECT_EQ(state, READYSTATE_UNINITIALIZED);
    server.Handle("/state", Page("State"));
    ASSERT_TRUE(Load(server.Url("/state")));
    VARIANT_BOOL busy = VARIANT_TRUE;
    EXPECT_EQ(browser->get_Busy(&busy), S_OK);
    EXPECT_EQ(busy, VARIANT_FALSE);
    EXPECT_EQ(browser->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
}

TEST_F(WebBrowserTest, BackAndForwardMoveThroughHistory) {
    server.Handle("/one", Page("One"));
    server.Handle("/two", Page("Two"));
    // With no history yet, GoBack fails instead of doing nothing.
    EXPECT_EQ(browser->GoBack(), E_FAIL);
    ASSERT_TRUE(Load(server.Url("/one")));
    ASSERT_TRUE(Load(server.Url("/two")));
    sink->events.clear();
    EXPECT_EQ(browser->GoBack(), S_OK);
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/one"))); }));
    EXPECT_EQ(DocumentTitle(), "One");
    EXPECT_EQ(browser->GoForward(), S_OK);
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/two"))); }));
    EXPECT_EQ(DocumentTitle(), "Two");
}

TEST_F(WebBrowserTest, SinkMayCloseAndReleaseTheControlInsideAnEvent) {
    server.Handle("/closing", Page("Closing"));
    // The control is closed and every reference to it is dropped from inside its own event, while
    // it is still raising that event.
    sink->onEvent = [&](const BrowserEvent& e) {
        if (e.id != DISPID_NAVIGATECOMPLETE2) return;
        control->Close();
        control.Release();
        browser.Release();
    };
    ASSERT_EQ(Navigate(server.Url("/closing")), S_OK);
    // browser is nulled inside the event, so this waits until the handler has run.
    ASSERT_TRUE(RunUntil([&] { return !browser; }));
    RunFor(500);
    EXPECT_FALSE(IsWindow(window));
    // Once released inside NavigateComplete2, the control raises nothing more for that load.
    EXPECT_FALSE(sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/closing"))));
}

TEST_F(WebBrowserTest, ControlOutlivingItsWindowFailsCleanly) {
    server.Handle("/gone", Page("Gone"));
    ASSERT_TRUE(Load(server.Url("/gone")));
    // Destroying the parent also destroys the control's window, while the test still holds the
    // control.
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(window));

    // With its window gone, the control refuses to navigate and reports no address or document.
    EXPECT_EQ(Navigate(server.Url("/gone")), E_FAIL);
    EXPECT_EQ(LocationUrl(), "");
    CComPtr<IDispatch> document;
    EXPECT_EQ(browser->get_Document(&document), S_FALSE);
    // Starts non-zero so the check shows that the failing getter clears the handle.
    SHANDLE_PTR handle = 1;
    EXPECT_EQ(browser->get_HWND(&handle), E_FAIL);
    EXPECT_EQ(handle, 0);
    LONG width = 1;
    EXPECT_EQ(browser->get_Width(&width), E_FAIL);
    // Close still succeeds on a control whose window is already gone.
    EXPECT_EQ(control->Close(), S_OK);
}

}  // namespace
