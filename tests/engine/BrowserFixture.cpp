/*
 * Hosts a WebBrowser COM control in a dialog window for engine tests, with a fake client site and
 * a sink that records its events. SetUpTestSuite registers the control class, which must happen
 * before any CoCreateInstance. SetUp creates the parent window and then calls MakeControl, which
 * the new-window hook also uses for popups. The helpers navigate and wait for DocumentComplete,
 * read the address and title, and evaluate script in the WebKit view behind the control's window.
 * TearDown closes the control before it destroys the parent.
 */
#include "tests/engine/BrowserFixture.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "engine/control/WebBrowser.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/HtmlDocumentInterfaces.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "support/Screenshot.h"

namespace {

// The child id given to CreateControlWindow.
constexpr UINT kControlId = 100;

// A visible, captioned popup dialog whose client area the control fills. DS_SETFONT makes the
// template carry the face name and point size.
const DialogTemplate kParentTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT,
                                     0,
                                     0,
                                     0,
                                     320,
                                     220,
                                     0,
                                     u"Engine test",
                                     8,
                                     400,
                                     0,
                                     0,
                                     u"Sans",
                                     nullptr,
                                     0};

// Returning FALSE for every message leaves all of them to the default dialog handling.
LRESULT ParentProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

}  // namespace

std::string Utf8(const std::u16string& text) {
    return WideToUtf8(text);
}

void BrowserFixture::SetUpTestSuite() {
    // Faster and lighter under Xvfb's software rendering.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    // Scroll bars that take room, so that a test can measure them.
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    RegisterWebBrowserClass();
}

void BrowserFixture::SetUp() {
    // The parent must exist before MakeControl, whose control takes its size from the parent's
    // client rectangle.
    parent = CreateDialogIndirectParamW(nullptr, &kParentTemplate, nullptr, ParentProc, 0);
    ASSERT_TRUE(parent);
    // Attach takes over the references of the new objects, so the fixture holds them without an
    // extra AddRef.
    site.Attach(new CFakeSite);
    sink.Attach(new CRecordingSink);
    Control made;
    // A failed ASSERT returns from SetUp and leaves control empty, which TearDown checks for.
    ASSERT_TRUE(MakeControl(site.Get(), sink.Get(), &made));
    browser = made.browser;
    control = made.control;
    window = made.window;
}

// The steps run in order: create the browser, get IHostedControl, set the site, create the window
// over the parent's client area, then advise the sink on DWebBrowserEvents2. A failure at any step
// returns at once, with made filled only up to that step.
testing::AssertionResult BrowserFixture::MakeControl(CFakeSite* controlSite,
                                                     CRecordingSink* controlSink, Control* made) {
    if (CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2,
                         reinterpret_cast<void**>(&made->browser)) != S_OK ||
        made->browser.QueryInterface(IID_IHostedControl, &made->control) != S_OK) {
        return testing::AssertionFailure() << "no WebBrowser control";
    }
    if (made->control->SetClientSite(static_cast<IDocHostUIHandler*>(controlSite)) != S_OK)
        return testing::AssertionFailure() << "SetClientSite failed";
    RECT client{};
    GetClientRect(parent, &client);
    if (made->control->CreateControlWindow(parent, &client, kControlId, &made->window) != S_OK ||
        !made->window) {
        return testing::AssertionFailure() << "CreateControlWindow failed";
    }
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    DWORD adviseCookie = 0;
    if (made->browser.QueryInterface(IID_IConnectionPointContainer, &container) != S_OK ||
        container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point) != S_OK ||
        point->Advise(controlSink, &adviseCookie) != S_OK) {
        return testing::AssertionFailure() << "no events";
    }
    return testing::AssertionSuccess();
}

void BrowserFixture::TearDown() {
    // The control is closed while still referenced, and before its parent window is destroyed.
    if (control) control->Close();
    control.Release();
    browser.Release();
    DestroyWindow(parent);
    // Lets deferred releases and the web process's last messages run.
    RunFor(50);
}

HRESULT BrowserFixture::Navigate(IWebBrowser2* target, const std::string& url) {
    const std::u16string text = Utf8ToWide(url);
    // The explicit length keeps the BSTR the same length as the converted text. The BSTR is freed
    // whatever Navigate returns.
    BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    const HRESULT hr = target->Navigate(bstr, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(bstr);
    return hr;
}

void BrowserFixture::MakeNewWindowsInto(CFakeSite* controlSite, CRecordingSink* controlSink,
                                        Control* made) {
    // The sink calls this when the page asks for a new window. It builds a second control in the
    // same parent, advised to controlSink, and returns it with one added reference for the caller,
    // or nullptr when it cannot be made. made is captured as a pointer, so it must outlive the
    // hook.
    sink->newWindow = [=, this]() -> IDispatch* {
        if (!MakeControl(controlSite, controlSink, made)) return nullptr;
        made->browser->AddRef();
        return made->browser;
    };
}

HRESULT BrowserFixture::Navigate(const std::string& url) {
    return Navigate(browser, url);
}

testing::AssertionResult BrowserFixture::Load(const std::string& url, std::string completeUrl) {
    // completeUrl is for cases where the finished document's address differs from the one
    // navigated to. Empty means the same address.
    if (completeUrl.empty()) completeUrl = url;
    // Cleared first, so a DocumentComplete from an earlier load cannot satisfy this wait.
    sink->events.clear();
    const HRESULT hr = Navigate(url);
    if (FAILED(hr)) return testing::AssertionFailure() << "Navigate(" << url << ") gave " << hr;
    const std::u16string expected = Utf8ToWide(completeUrl);
    if (!RunUntil([&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, expected); })) {
        return testing::AssertionFailure() << "no DocumentComplete for " << completeUrl;
    }
    return testing::AssertionSuccess();
}

std::string BrowserFixture::LocationUrl() {
    BSTR url = nullptr;
    EXPECT_EQ(browser->get_LocationURL(&url), S_OK);
    // SysStringLen of a null BSTR is 0, so a failed call gives an empty string.
    const std::string text = WideToUtf8({url, SysStringLen(url)});
    SysFreeString(url);
    return text;
}

std::string BrowserFixture::DocumentTitle() {
    CComPtr<IDispatch> dispatch;
    // Marker texts stand in for the title, so a failing check shows which step failed.
    if (browser->get_Document(&dispatch) != S_OK || !dispatch) return "(no document)";
    CComPtr<IHTMLDocument2> document;
    if (dispatch.QueryInterface(IID_IHTMLDocument2, &document) != S_OK)
        return "(no IHTMLDocument2)";
    BSTR title = nullptr;
    if (document->get_title(&title) != S_OK) return "(get_title failed)";
    const std::string text = WideToUtf8({title, SysStringLen(title)});
    SysFreeString(title);
    return text;
}

void BrowserFixture::SaveScreenshot(const std::string& name) {
    // Captures the whole parent window, including the hosted control.
    SaveWidgetShot(GetWindowWidget(parent), name);
}

WebKitWebView* BrowserFixture::View() {
    return WEBKIT_WEB_VIEW(GetWindowWidget(window));
}

std::string BrowserFixture::Evaluate(const std::string& script) {
    // Filled by the completion callback. RunUntil spins until done is set.
    struct Outcome {
        bool done = false;
        std::string text;
    } outcome;
    // A length of -1 means the script is NUL-terminated. The three nullptr arguments are the world
    // name, source address and cancellable.
    webkit_web_view_evaluate_javascript(
        View(), script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            auto* outcome = static_cast<Outcome*>(data);
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (value) {
                g_autofree char* text = jsc_value_to_string(value);
                outcome->text = text;
                g_object_unref(value);
            } else {
                // On failure the text carries the GError message instead of a value, and the error
                // is freed.
                outcome->text = std::string("(script failed: ") + error->message + ")";
                g_error_free(error);
            }
            outcome->done = true;
        },
        &outcome);
    if (!RunUntil([&] { return outcome.done; })) {
        ADD_FAILURE() << "no answer from: " << script;
    }
    return outcome.text;
}

POINT BrowserFixture::ViewOrigin() {
    gint x = 0, y = 0;
    // The screen position of the view's GdkWindow.
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(View())), &x, &y);
    return {x, y};
}

void BrowserFixture::RunTool(const std::string& command) {
    // A nonzero status from the shell fails the test and shows the command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}
