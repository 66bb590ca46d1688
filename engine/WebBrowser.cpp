/*
 * Implements the WebBrowser COM control over a WebKitGTK view. CreateControlWindow builds the view
 * with NewView and wraps it in a host window; Close, the destructor or the view's destroy signal
 * tear both down through DropView. GTK signals and script messages arrive at static callbacks that
 * get the browser as user data, and most open a CallbackScope so a Release from a sink defers
 * deletion to the idle loop. Load events drive the ready state and the current CHtmlDocument, and
 * fire DWebBrowserEvents2 through m_events with arguments in reverse order. The geometry
 * properties read and move the host window in the parent's client coordinates.
 */
#include "engine/WebBrowser.h"

#include <string>
#include <utility>

#include "engine/AddressFixup.h"
#include "engine/AuthenticationQueue.h"
#include "engine/ComOut.h"
#include "engine/DownloadPrompt.h"
#include "engine/EngineScripts.h"
#include "engine/FrameDispatch.h"
#include "engine/HtmlDocument.h"
#include "engine/PageClicks.h"
#include "engine/ResourceScheme.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/TextConv.h"
#include "platform/win/WidgetWindow.h"

namespace {

constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// Bounds of the OLECMDID_OPTICAL_ZOOM percentage that ExecWB accepts, inclusive; anything outside
// gets E_INVALIDARG.
constexpr LONG kMinZoomPercent = 10;
constexpr LONG kMaxZoomPercent = 1000;
// The dpi at which a zoom percentage maps one to one to WebKit's zoom level; ScreenDpi also falls
// back to it.
constexpr double kBaseDpi = 96.0;
// Prefix of the user content manager's detailed signal; appending a channel name gives the signal
// for that channel's messages.
constexpr char kScriptMessageSignal[] = "script-message-received::";

// Null maps to empty text, so WebKit getters that may return null, such as a title or uri, can be
// passed straight in.
std::u16string FromUtf8(const char* text) {
    return Utf8ToWide(text ? text : "");
}

VARIANT MakeVariant(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

// The variant owns the new BSTR, so the caller must VariantClear it.
VARIANT StringVariant(const char* utf8) {
    const std::u16string text = FromUtf8(utf8);
    VARIANT v = MakeVariant(VT_BSTR);
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

// The variant only points at target and owns nothing; callers clear target itself after the event.
VARIANT RefVariant(VARIANT* target) {
    VARIANT v = MakeVariant(VT_BYREF | VT_VARIANT);
    v.pvarVal = target;
    return v;
}

// Holds the pointer without AddRef, so the variant must never be cleared.
VARIANT DispatchVariant(IDispatch* dispatch) {
    VARIANT v = MakeVariant(VT_DISPATCH);
    v.pdispVal = dispatch;
    return v;
}

// WebKitGTK already scales pages by the screen's dpi / 96; GDK reports -1 for the default 96.
double ScreenDpi(GtkWidget* widget) {
    const gdouble dpi = gdk_screen_get_resolution(gtk_widget_get_screen(widget));
    return dpi > 0 ? dpi : kBaseDpi;
}

// Messages come from the engine's own scripts, but what they carry is the page's doing.
std::string StringProperty(JSCValue* message, const char* name) {
    // Anything but an object, or a property that is not a string, gives empty text rather than an
    // error.
    if (!jsc_value_is_object(message)) return {};
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
    if (!jsc_value_is_string(value.get())) return {};
    // g_autofree frees the copy when the function returns, after the returned std::string has been
    // built from it.
    g_autofree char* text = jsc_value_to_string(value.get());
    return text;
}

gint32 NumberProperty(JSCValue* message, const char* name) {
    if (!jsc_value_is_object(message)) return 0;
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
    // A missing or non-number property reads as 0, which ScriptErrorDetails takes as no line.
    return jsc_value_is_number(value.get()) ? jsc_value_to_int32(value.get()) : 0;
}

// What failed, then where.
std::string ScriptErrorDetails(JSCValue* message) {
    const std::string source = StringProperty(message, "source");
    std::string details = StringProperty(message, "message") + "\n";
    if (source.empty()) return details + "Where: unknown";
    details += "Where: " + source;
    // A line of 0 or less, including a missing one, leaves out both the line and the column.
    if (const gint32 line = NumberProperty(message, "line"); line > 0) {
        details += ", line " + std::to_string(line) + ", column " +
                   std::to_string(NumberProperty(message, "column"));
    }
    return details;
}

}  // namespace

// Depth rises before the reference is taken, so a Release made during the callback sees a nonzero
// depth and defers deletion.
CWebBrowser::CallbackScope::CallbackScope(CWebBrowser* browser) : m_browser(browser) {
    ++m_browser->m_callbackDepth;
    m_browser->AddRef();
}

// The scope's own reference may be the last one: still inside the callback, so the control
// goes from the main loop.
CWebBrowser::CallbackScope::~CallbackScope() {
    // Depth drops first. The reference is then dropped by hand rather than through Release, which
    // would delete at once once depth reaches zero.
    --m_browser->m_callbackDepth;
    if (--m_browser->m_refs == 0) g_idle_add(DeleteLater, m_browser);
}

CWebBrowser::CWebBrowser()
    : m_events(this, DIID_DWebBrowserEvents2), m_completion([this](const std::string& uri) {
          const CallbackScope scope(this);
          FireWithUrl(DISPID_DOCUMENTCOMPLETE, uri.c_str(), this);
      }) {}

CWebBrowser::~CWebBrowser() {
    // DropView disconnects the view's handlers that carry this pointer before the object goes.
    DropView();
}

HRESULT CWebBrowser::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CComPtr<IWebBrowser2> browser;
    browser.Attach(new CWebBrowser);
    return browser->QueryInterface(riid, ppv);
}

// Idle callback: G_SOURCE_REMOVE makes it run once, so the object is deleted exactly once.
gboolean CWebBrowser::DeleteLater(gpointer self) {
    delete static_cast<CWebBrowser*>(self);
    return G_SOURCE_REMOVE;
}

// --- IUnknown

HRESULT CWebBrowser::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // All the browser interfaces share the IWebBrowser2 pointer, since IWebBrowser2 derives from
    // IWebBrowserApp, which derives from IWebBrowser.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser ||
        riid == IID_IWebBrowserApp || riid == IID_IWebBrowser2) {
        *ppvObject = static_cast<IWebBrowser2*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *ppvObject = static_cast<IConnectionPointContainer*>(this);
    } else if (riid == IID_IHostedControl) {
        *ppvObject = static_cast<IHostedControl*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CWebBrowser::AddRef() {
    return ++m_refs;
}

ULONG CWebBrowser::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) {
        // A release from inside a GTK or script callback must not delete an object the callback is
        // still using, so the idle loop deletes it after the callback returns.
        if (m_callbackDepth > 0) {
            g_idle_add(DeleteLater, this);
        } else {
            delete this;
        }
    }
    return refs;
}

// --- IWebBrowser

HRESULT CWebBrowser::GoBack() {
    // Fails rather than doing nothing when there is no history in that direction.
    if (!m_view || !webkit_web_view_can_go_back(m_view.get())) return E_FAIL;
    webkit_web_view_go_back(m_view.get());
    return S_OK;
}

HRESULT CWebBrowser::GoForward() {
    if (!m_view || !webkit_web_view_can_go_forward(m_view.get())) return E_FAIL;
    webkit_web_view_go_forward(m_view.get());
    return S_OK;
}

HRESULT CWebBrowser::GoHome() {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::GoSearch() {
    return E_NOTIMPL;
}

// An empty URL is rejected. The text is fixed up by FixUpAddress before m_watch loads it, and the
// four optional arguments are ignored, including those Navigate2 passes on.
HRESULT CWebBrowser::Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    if (!URL || SysStringLen(URL) == 0) return E_INVALIDARG;
    if (!m_view) return E_FAIL;
    m_watch.Load(FixUpAddress(WideToUtf8({URL, SysStringLen(URL)})));
    return S_OK;
}

HRESULT CWebBrowser::Refresh() {
    if (!m_view) return E_FAIL;
    webkit_web_view_reload(m_view.get());
    return S_OK;
}

HRESULT CWebBrowser::Refresh2(VARIANT*) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::Stop() {
    if (!m_view) return E_FAIL;
    webkit_web_view_stop_loading(m_view.get());
    return S_OK;
}

HRESULT CWebBrowser::get_Application(IDispatch** ppDisp) {
    return NotImplemented(ppDisp);
}

HRESULT CWebBrowser::get_Parent(IDispatch** ppDisp) {
    return NotImplemented(ppDisp);
}

HRESULT CWebBrowser::get_Container(IDispatch** ppDisp) {
    return NotImplemented(ppDisp);
}

HRESULT CWebBrowser::get_Document(IDispatch** ppDisp) {
    if (!ppDisp) return E_POINTER;
    *ppDisp = nullptr;
    // S_FALSE with a null pointer before the first commit or after DropView.
    if (!m_document) return S_FALSE;
    *ppDisp = static_cast<IHTMLDocument2*>(m_document.Get());
    m_document->AddRef();
    return S_OK;
}

HRESULT CWebBrowser::get_TopLevelContainer(VARIANT_BOOL* pBool) {
    return NotImplemented(pBool);
}

HRESULT CWebBrowser::get_Type(BSTR* Type) {
    return NotImplemented(Type);
}

HRESULT CWebBrowser::get_Left(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.left; });
}

HRESULT CWebBrowser::put_Left(LONG Left) {
    // Moving keeps the width, because the right edge shifts by as much as the left: left 10 and
    // right 110 with a new left of 30 gives right 130.
    return ChangeRect(Left, [](RECT& r, LONG left) {
        r.right += left - r.left;
        r.left = left;
    });
}

HRESULT CWebBrowser::get_Top(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.top; });
}

HRESULT CWebBrowser::put_Top(LONG Top) {
    // Same as put_Left: the bottom edge follows the top, so the height is kept.
    return ChangeRect(Top, [](RECT& r, LONG top) {
        r.bottom += top - r.top;
        r.top = top;
    });
}

HRESULT CWebBrowser::get_Width(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.right - r.left; });
}

HRESULT CWebBrowser::put_Width(LONG Width) {
    // Width and height keep the left or top edge and move only the opposite one.
    return ChangeRect(Width, [](RECT& r, LONG width) { r.right = r.left + width; });
}

HRESULT CWebBrowser::get_Height(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.bottom - r.top; });
}

HRESULT CWebBrowser::put_Height(LONG Height) {
    return ChangeRect(Height, [](RECT& r, LONG height) { r.bottom = r.top + height; });
}

HRESULT CWebBrowser::get_LocationName(BSTR* LocationName) {
    // The location name is the document's title, and empty when there is no document.
    return ReturnString(m_document ? m_document->Title() : std::u16string(), LocationName);
}

HRESULT CWebBrowser::get_LocationURL(BSTR* LocationURL) {
    return ReturnString(FromUtf8(m_view ? webkit_web_view_get_uri(m_view.get()) : nullptr),
                        LocationURL);
}

HRESULT CWebBrowser::get_Busy(VARIANT_BOOL* pBool) {
    if (!pBool) return E_POINTER;
    *pBool = m_view && webkit_web_view_is_loading(m_view.get()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// --- IWebBrowserApp

HRESULT CWebBrowser::Quit() {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::ClientToWindow(int* pcx, int* pcy) {
    if (!pcx || !pcy) return E_POINTER;
    return E_NOTIMPL;
}

HRESULT CWebBrowser::PutProperty(BSTR, VARIANT) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::GetProperty(BSTR, VARIANT* pvtValue) {
    return NotImplemented(pvtValue);
}

HRESULT CWebBrowser::get_Name(BSTR* Name) {
    return NotImplemented(Name);
}

HRESULT CWebBrowser::get_HWND(SHANDLE_PTR* pHWND) {
    if (!pHWND) return E_POINTER;
    *pHWND = reinterpret_cast<SHANDLE_PTR>(m_window);
    return m_window ? S_OK : E_FAIL;
}

HRESULT CWebBrowser::get_FullName(BSTR* FullName) {
    return NotImplemented(FullName);
}

HRESULT CWebBrowser::get_Path(BSTR* Path) {
    return NotImplemented(Path);
}

HRESULT CWebBrowser::get_Visible(VARIANT_BOOL* pBool) {
    if (!pBool) return E_POINTER;
    *pBool = m_visible;
    return S_OK;
}

// Only remembered: whoever hosts the control decides what its window shows.
HRESULT CWebBrowser::put_Visible(VARIANT_BOOL Value) {
    // Any nonzero value is normalised to VARIANT_TRUE, so get_Visible returns only the two
    // canonical values.
    m_visible = Value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CWebBrowser::get_StatusBar(VARIANT_BOOL* pBool) {
    return NotImplemented(pBool);
}

HRESULT CWebBrowser::put_StatusBar(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_StatusText(BSTR* StatusText) {
    return NotImplemented(StatusText);
}

HRESULT CWebBrowser::put_StatusText(BSTR) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_ToolBar(int* Value) {
    return NotImplemented(Value);
}

HRESULT CWebBrowser::put_ToolBar(int) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_MenuBar(VARIANT_BOOL* Value) {
    return NotImplemented(Value);
}

HRESULT CWebBrowser::put_MenuBar(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_FullScreen(VARIANT_BOOL* pbFullScreen) {
    return NotImplemented(pbFullScreen);
}

HRESULT CWebBrowser::put_FullScreen(VARIANT_BOOL) {
    return E_NOTIMPL;
}

// --- IWebBrowser2

HRESULT CWebBrowser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                               VARIANT* PostData, VARIANT* Headers) {
    // Unwraps one level of VT_BYREF|VT_VARIANT. Any other type, including VT_BYREF|VT_BSTR, gets
    // E_INVALIDARG.
    if (URL && URL->vt == (VT_BYREF | VT_VARIANT)) URL = URL->pvarVal;
    if (!URL || URL->vt != VT_BSTR) return E_INVALIDARG;
    return Navigate(URL->bstrVal, Flags, TargetFrameName, PostData, Headers);
}

HRESULT CWebBrowser::QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) {
    if (!pcmdf) return E_POINTER;
    *pcmdf = OLECMDF{};
    // Optical zoom is the only command reported as supported and enabled.
    if (cmdID != OLECMDID_OPTICAL_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
    *pcmdf = static_cast<OLECMDF>(OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    return S_OK;
}

HRESULT CWebBrowser::ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT* pvaIn, VARIANT*) {
    if (cmdID != OLECMDID_OPTICAL_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
    if (!pvaIn || pvaIn->vt != VT_I4 || pvaIn->lVal < kMinZoomPercent ||
        pvaIn->lVal > kMaxZoomPercent) {
        return E_INVALIDARG;
    }
    if (!m_view) return E_FAIL;
    const double dpi = ScreenDpi(GTK_WIDGET(m_view.get()));
    // WebKit already scales by dpi/96, so the level divides that back out: at 144 dpi, 150 percent
    // gives 1.5 × 96 / 144 = 1.0.
    webkit_web_view_set_zoom_level(m_view.get(), pvaIn->lVal / 100.0 * kBaseDpi / dpi);
    return S_OK;
}

HRESULT CWebBrowser::ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_ReadyState(READYSTATE* plReadyState) {
    if (!plReadyState) return E_POINTER;
    *plReadyState = m_readyState;
    return S_OK;
}

HRESULT CWebBrowser::get_Offline(VARIANT_BOOL* pbOffline) {
    return NotImplemented(pbOffline);
}

HRESULT CWebBrowser::put_Offline(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_Silent(VARIANT_BOOL* pbSilent) {
    return NotImplemented(pbSilent);
}

HRESULT CWebBrowser::put_Silent(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) {
    return NotImplemented(pbRegister);
}

HRESULT CWebBrowser::put_RegisterAsBrowser(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) {
    return NotImplemented(pbRegister);
}

HRESULT CWebBrowser::put_RegisterAsDropTarget(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_TheaterMode(VARIANT_BOOL* pbRegister) {
    return NotImplemented(pbRegister);
}

HRESULT CWebBrowser::put_TheaterMode(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_AddressBar(VARIANT_BOOL* Value) {
    return NotImplemented(Value);
}

HRESULT CWebBrowser::put_AddressBar(VARIANT_BOOL) {
    return E_NOTIMPL;
}

HRESULT CWebBrowser::get_Resizable(VARIANT_BOOL* Value) {
    return NotImplemented(Value);
}

HRESULT CWebBrowser::put_Resizable(VARIANT_BOOL) {
    return E_NOTIMPL;
}

// --- IConnectionPointContainer

HRESULT CWebBrowser::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    return NotImplemented(ppEnum);
}

HRESULT CWebBrowser::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    // DWebBrowserEvents2 is the only connection point. The caller gets m_events with a reference
    // added.
    if (riid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    *ppCP = &m_events;
    m_events.AddRef();
    return S_OK;
}

// --- IHostedControl

HRESULT CWebBrowser::SetClientSite(IUnknown* site) {
    m_site.Set(site);
    return S_OK;
}

HRESULT CWebBrowser::CreateControlWindow(HWND parent, const RECT* rect, UINT id, HWND* window) {
    if (!window) return E_POINTER;
    *window = nullptr;
    if (!rect) return E_INVALIDARG;
    // One view per control: a second call before Close or DropView gets E_UNEXPECTED.
    if (m_view) return E_UNEXPECTED;
    m_view = NewView();
    m_window = CreateWidgetWindow(GTK_WIDGET(m_view.get()), parent, id, kControlStyle, *rect);
    if (!m_window) {
        // Destroys the view just made and resets the state, so a later call may try again.
        DropView();
        return E_FAIL;
    }
    *window = m_window;
    return S_OK;
}

HRESULT CWebBrowser::Close() {
    // After Close, the destructor's DropView finds no view and only resets the state again.
    m_external.Reset();
    m_site.Release();
    m_events.UnadviseAll();
    DropView();
    return S_OK;
}

// --- The view

GObjectPtr<WebKitWebView> CWebBrowser::NewView() {
    // Both run before webkit_web_view_new, so the scheme and download handling are in place for
    // the view's first load.
    RegisterResourceScheme();
    CDownloadPrompt::Register();
    // g_object_ref_sink turns the floating reference into one the GObjectPtr owns, so the widget
    // outlives any container holding it until DropView.
    GObjectPtr<WebKitWebView> view(WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new())));
    WebKitSettings* settings = webkit_web_view_get_settings(view.get());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Every new-window request is granted, including those a page makes while loading.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // Every handler gets this as user data, which is what DropView disconnects them by.
    g_signal_connect(view.get(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view.get(), "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view.get(), "notify::title", G_CALLBACK(OnTitleChanged), this);
    g_signal_connect(view.get(), "destroy", G_CALLBACK(OnViewDestroyed), this);
    g_signal_connect(view.get(), "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view.get(), "key-press-event", G_CALLBACK(OnKeyPress), this);
    g_signal_connect(view.get(), "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(view.get(), "authenticate", G_CALLBACK(OnAuthenticate), this);
    m_watch.Attach(view.get());
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view.get());
    AddEngineScripts(content);
    // The detailed signal name, prefix plus channel, must match the channel the engine scripts
    // post to.
    g_signal_connect(content, (std::string(kScriptMessageSignal) + kFrameChannel).c_str(),
                     G_CALLBACK(OnFrameMessage), this);
    g_signal_connect(content, (std::string(kScriptMessageSignal) + kScriptErrorChannel).c_str(),
                     G_CALLBACK(OnScriptErrorMessage), this);
    AddClickScript(content);
    g_signal_connect(content, (std::string(kScriptMessageSignal) + kClickChannel).c_str(),
                     G_CALLBACK(OnClickMessage), this);
    return view;
}

void CWebBrowser::DropView() {
    // Moving the view and window out first makes a second DropView, as from the destroy signal or
    // from the destructor after Close, find nothing and stop at the null check.
    const GObjectPtr<WebKitWebView> view = std::move(m_view);
    const HWND window = std::exchange(m_window, nullptr);
    // The document is retired before the reference drops, so a document that others still hold is
    // marked retired.
    if (m_document) m_document->Retire();
    m_document.Release();
    m_readyState = READYSTATE_UNINITIALIZED;
    m_completion.Reset();
    m_watch.Detach();
    // The shared queue's callbacks capture this raw pointer, so its entries for this browser are
    // dropped here.
    CAuthenticationQueue::Instance().Forget(this);
    if (!view) return;
    // The handlers go before the widget is destroyed, so its destroy signal does not re-enter
    // DropView.
    g_signal_handlers_disconnect_by_data(view.get(), this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view.get()),
                                         this);
    GtkWidget* widget = GTK_WIDGET(view.get());
    // The window layer destroys the widget with its window; when the window went first, the
    // widget is already being destroyed and this does nothing more.
    if (GetWindowWidget(window) == widget) {
        DestroyWindow(window);
    } else {
        gtk_widget_destroy(widget);
    }
}

// Only the response tells a top-level document from a frame's; the request has gone out by
// then, so a cancel keeps the old page rather than the server unasked. A response WebKit cannot
// show becomes a download, not a navigation.
gboolean CWebBrowser::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
    // Navigation and new-window decisions, subframe responses and types WebKit cannot show all get
    // FALSE, so WebKit applies its default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
        !webkit_response_policy_decision_is_mime_type_supported(response)) {
        return FALSE;
    }
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    // BeforeNavigate2 fires here, and a sink may cancel or even Close the control; a Close shows
    // as m_view being null.
    const bool cancel = browser->AnnounceNavigation(uri);
    // A control closed by the sink has nothing left to navigate.
    if (!cancel && browser->m_view) return FALSE;
    // Ignoring the decision stops the response from replacing the current page.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void CWebBrowser::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            // Each load clears m_navigationAnnounced, so the commit knows whether the response
            // policy already announced it.
            browser->m_completion.Started();
            browser->m_watch.LoadStarted();
            browser->m_navigationAnnounced = false;
            browser->m_readyState = READYSTATE_LOADING;
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED:
            // Loads that ask no response policy (about:blank, pages from the back-forward cache,
            // error pages) are announced as they commit, too late for a cancel to keep the old
            // page.
            if (!browser->m_navigationAnnounced) {
                browser->AnnounceNavigation(webkit_web_view_get_uri(view));
            }
            // A sink may have closed the control during the announcement, leaving nothing to
            // commit to.
            if (!browser->m_view) break;
            browser->m_completion.Committed(webkit_web_view_get_uri(view));
            browser->m_readyState = READYSTATE_INTERACTIVE;
            // The external bridge is reset on each commit. StartDocument replaces the document, so
            // get_Document serves the new page when NavigateComplete2 fires.
            browser->m_external.Reset();
            browser->StartDocument();
            browser->FireWithUrl(DISPID_NAVIGATECOMPLETE2, webkit_web_view_get_uri(view), browser);
            break;
        case WEBKIT_LOAD_FINISHED:
            // The state is set before m_completion hears of the finish, so anything it fires sees
            // READYSTATE_COMPLETE.
            browser->m_readyState = READYSTATE_COMPLETE;
            browser->m_completion.Finished();
            break;
    }
}

void CWebBrowser::OnTitleChanged(GObject* view, GParamSpec*, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
    // The document takes the title before TitleChange fires, so sinks reading get_LocationName see
    // the new one.
    if (browser->m_document) browser->m_document->SetTitle(FromUtf8(title));
    browser->FireTitleChange(title);
    browser->m_completion.TitleChanged(title);
}

void CWebBrowser::OnViewDestroyed(GtkWidget*, gpointer self) {
    // This fires only while the handlers are still connected, that is, when something other than
    // DropView destroyed the widget, such as its host window going.
    static_cast<CWebBrowser*>(self)->DropView();
}

gboolean CWebBrowser::OnContextMenu(WebKitWebView* view, WebKitContextMenu*, GdkEvent* event,
                                    WebKitHitTestResult*, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    gdouble x = 0;
    gdouble y = 0;
    // A menu asked for from the keyboard has no pointer position: the view's corner stands in.
    if (!event || !gdk_event_get_root_coords(event, &x, &y)) {
        gint left = 0;
        gint top = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view)), &left, &top);
        x = left;
        y = top;
    }
    // Coordinates are screen ones, truncated to LONG. The site's answer is returned to WebKit,
    // where TRUE suppresses WebKit's own menu.
    return browser->m_site.ShowContextMenu({static_cast<LONG>(x), static_cast<LONG>(y)});
}

gboolean CWebBrowser::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    // Keys with no virtual-key mapping go straight to WebKit.
    const WPARAM key = VirtualKeyFromGdk(event->keyval);
    if (!key) return FALSE;
    auto* browser = static_cast<CWebBrowser*>(self);
    // A key already offered, matched by timestamp and hardware keycode, goes to WebKit instead of
    // being offered to the site again.
    if (event->time == browser->m_offeredKeyTime &&
        event->hardware_keycode == browser->m_offeredKeyCode) {
        return FALSE;
    }
    browser->m_offeredKeyTime = event->time;
    browser->m_offeredKeyCode = event->hardware_keycode;
    const CallbackScope scope(browser);
    // Only WM_KEYDOWN is built, with lParam 0 and no cursor point. A TRUE answer from the site
    // keeps the key from WebKit.
    const MSG msg{browser->m_window, WM_KEYDOWN, key, 0, event->time, {0, 0}};
    return browser->m_site.TranslateAccelerator(msg);
}

// window.external calls arrive as a prompt carrying the engine's marker; any other prompt is
// the page's own and WebKit shows it.
gboolean CWebBrowser::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT ||
        g_strcmp0(webkit_script_dialog_get_message(dialog), kExternalPrompt) != 0) {
        return FALSE;
    }
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    const char* request = webkit_script_dialog_prompt_get_default_text(dialog);
    // The prompt's default text carries the request, and the answer becomes the prompt's result.
    // Returning TRUE keeps WebKit from showing the dialog.
    const std::string answer = browser->m_external.Call(request ? request : "", browser->m_site);
    webkit_script_dialog_prompt_set_text(dialog, answer.c_str());
    return TRUE;
}

gboolean CWebBrowser::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                     gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    // The queue keeps the raw browser pointer and runs the lambda later, which opens its scope
    // only then; TRUE tells WebKit the request is being handled.
    CAuthenticationQueue::Instance().Add(request, browser, [browser] {
        const CallbackScope scope(browser);
        return browser->m_site.Authenticate();
    });
    return TRUE;
}

void CWebBrowser::OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                 gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    // Events other than navigate and complete are ignored. Frames get a fresh CFrameDispatch as
    // pDisp, not the browser.
    const std::string event = StringProperty(value, "event");
    if (event == "navigate") {
        browser->FireFrameEvent(DISPID_NAVIGATECOMPLETE2, StringProperty(value, "url"));
    } else if (event == "complete") {
        browser->FireFrameEvent(DISPID_DOCUMENTCOMPLETE, StringProperty(value, "url"));
    }
}

void CWebBrowser::OnScriptErrorMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                       gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    browser->ReportScriptError(ScriptErrorDetails(webkit_javascript_result_get_js_value(message)));
}

// The page's scripts cannot post here, and only the program's own pages report; the check of
// the address keeps a page that replaced one of them out all the same.
void CWebBrowser::OnClickMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                 gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    if (!browser->m_document || !browser->m_view ||
        !ReportsClicks(webkit_web_view_get_uri(browser->m_view.get()))) {
        return;
    }
    // The local reference keeps the document alive through FireClick, even if a handler's
    // navigation makes StartDocument or DropView release m_document.
    const CComPtr<CHtmlDocument> document = browser->m_document;
    document->FireClick(ClickedAttributes(webkit_javascript_result_get_js_value(message)));
}

bool CWebBrowser::AnnounceNavigation(const char* uri) {
    m_navigationAnnounced = true;
    // A cancelled navigation leaves the scroll-bar setting untouched.
    if (FireBeforeNavigate2(uri)) return true;
    const DWORD flags = m_site.HostFlags();
    // Scroll bars follow DOCHOSTUIFLAG_SCROLL_NO in the host flags, read again at each
    // announcement. The view may already be gone if a sink closed the control.
    if (m_view) {
        ShowScrollBars(webkit_web_view_get_user_content_manager(m_view.get()),
                       !(flags & DOCHOSTUIFLAG_SCROLL_NO));
    }
    return false;
}

// The host's answer keeps pages quiet; without one the user hears of the failure.
void CWebBrowser::ReportScriptError(const std::string& details) {
    if (m_site.ShowScriptError(Utf8ToWide(details))) return;
    // The error box needs the view as its widget, so without a view the error goes unshown.
    if (m_view) m_errorBox.Show(GTK_WIDGET(m_view.get()), details);
}

void CWebBrowser::StartDocument() {
    if (m_document) m_document->Retire();
    // The document starts with the title the view reports at commit; OnTitleChanged keeps it
    // current after that.
    m_document.Attach(
        new CHtmlDocument(m_view.get(), FromUtf8(webkit_web_view_get_title(m_view.get()))));
}

// --- Events

void CWebBrowser::Fire(DISPID id, std::span<VARIANT> args) {
    // There are no named arguments. args must already be in the reverse of the event's parameter
    // order, as DISPPARAMS expects.
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    m_events.Fire(id, &params);
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel); true when a
// sink cancelled.
bool CWebBrowser::FireBeforeNavigate2(const char* uri) {
    VARIANT url = StringVariant(uri);
    VARIANT flags = MakeVariant(VT_I4);
    VARIANT targetFrameName = MakeVariant(VT_EMPTY);
    VARIANT postData = MakeVariant(VT_EMPTY);
    VARIANT headers = MakeVariant(VT_EMPTY);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelRef = MakeVariant(VT_BYREF | VT_BOOL);
    cancelRef.pboolVal = &cancel;
    // Reverse order: Cancel first and pDisp last.
    VARIANT args[] = {cancelRef,
                      RefVariant(&headers),
                      RefVariant(&postData),
                      RefVariant(&targetFrameName),
                      RefVariant(&flags),
                      RefVariant(&url),
                      DispatchVariant(this)};
    // Sinks write through the references, so cancel is read back only after Fire returns.
    Fire(DISPID_BEFORENAVIGATE2, args);
    // Sinks may have put something of their own behind the references.
    for (VARIANT* owned : {&url, &flags, &targetFrameName, &postData, &headers}) {
        VariantClear(owned);
    }
    // Any nonzero value a sink stores counts as a cancel.
    return cancel != VARIANT_FALSE;
}

// NavigateComplete2 and DocumentComplete: (pDisp, URL).
void CWebBrowser::FireWithUrl(DISPID id, const char* uri, IDispatch* target) {
    VARIANT url = StringVariant(uri);
    VARIANT args[] = {RefVariant(&url), DispatchVariant(target)};
    Fire(id, args);
    // Only url is cleared: the dispatch variant does not own target.
    VariantClear(&url);
}

void CWebBrowser::FireFrameEvent(DISPID id, const std::string& uri) {
    CComPtr<IDispatch> frame;
    // The CComPtr holds the frame object for the event and releases it on return.
    frame.Attach(new CFrameDispatch);
    FireWithUrl(id, uri.c_str(), frame);
}

// TitleChange(Text).
void CWebBrowser::FireTitleChange(const char* title) {
    VARIANT args[] = {StringVariant(title)};
    Fire(DISPID_TITLECHANGE, args);
    VariantClear(&args[0]);
}

// --- Geometry

// The client area is the bottom-right part of the parent's window rectangle: only a menu bar
// lies above it.
bool CWebBrowser::ControlRect(RECT* rect) const {
    // The host window must exist: without it the Get calls fail and the callers return E_FAIL.
    const HWND parent = GetParent(m_window);
    RECT window{}, parentWindow{}, parentClient{};
    if (!GetWindowRect(m_window, &window) || !GetWindowRect(parent, &parentWindow) ||
        !GetClientRect(parent, &parentClient)) {
        return false;
    }
    // Example: a parent window at screen (100,50)-(500,400) with a 400×330 client area gives x 100
    // and y 70, so a control at screen (110,80) gets left 10 and top 10.
    const LONG x = parentWindow.right - parentClient.right;
    const LONG y = parentWindow.bottom - parentClient.bottom;
    *rect = {window.left - x, window.top - y, window.right - x, window.bottom - y};
    return true;
}

HRESULT CWebBrowser::GetRectPart(LONG* out, RectPart part) const {
    if (!out) return E_POINTER;
    *out = 0;
    RECT rect{};
    if (!ControlRect(&rect)) return E_FAIL;
    *out = part(rect);
    return S_OK;
}

HRESULT CWebBrowser::ChangeRect(LONG value, RectChange change) {
    RECT rect{};
    if (!ControlRect(&rect)) return E_FAIL;
    change(rect, value);
    // MoveWindow takes a width and height, computed back from the changed rectangle in the
    // parent's client coordinates.
    return MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      TRUE)
               ? S_OK
               : E_FAIL;
}

void RegisterWebBrowserClass() {
    CoRegisterClass(CLSID_WebBrowser, &CWebBrowser::CreateInstance);
}
