/*
 * Implements the browser control's COM interfaces on a WebKit view: callers navigate, query and
 * move it, while the view, made in CreateControlWindow, raises events back through the
 * DWebBrowserEvents2 connection point. The reference count works with a callback depth, so a
 * control released while one of its own callbacks runs is deleted later from the main loop instead
 * of under its caller. Navigation fixes up the address and gives the page a fresh asking record
 * before loading. Position and size are read from and written to the child window in its parent's
 * client coordinates, and many properties return E_NOTIMPL.
 */
#include "engine/control/WebBrowser.h"

#include <string>
#include <utility>

#include "engine/control/AddressFixup.h"
#include "engine/control/AskingPage.h"
#include "platform/com/ComOut.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/loop/DeferredCall.h"

namespace {

constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr LONG kMinZoomPercent = 10;
constexpr LONG kMaxZoomPercent = 1000;

std::u16string FromUtf8(const char* text) {
    return Utf8ToWide(text ? text : "");
}

}  // namespace

// Counts a running callback and holds a reference for it, so a sink the callback calls may release
// the control without it being deleted mid-callback.
CWebBrowser::CallbackScope::CallbackScope(CWebBrowser* browser) : m_browser(browser) {
    ++m_browser->m_callbackDepth;
    m_browser->AddRef();
}

// The scope's own reference may be the last one: still inside the callback, so the control
// goes from the main loop.
CWebBrowser::CallbackScope::~CallbackScope() {
    --m_browser->m_callbackDepth;
    // The count is lowered directly rather than through Release, so reaching zero posts the delete
    // instead of deleting here.
    if (--m_browser->m_refs == 0) PostDeferredDelete(m_browser);
}

CWebBrowser::CWebBrowser()
    : m_events(this, DIID_DWebBrowserEvents2), m_completion([this](const std::string& uri) {
          const CallbackScope scope(this);
          FireWithUrl(DISPID_DOCUMENTCOMPLETE, uri.c_str(), this);
      }) {}

CWebBrowser::~CWebBrowser() {
    DropView();
}

HRESULT CWebBrowser::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CComPtr<IWebBrowser2> browser;
    // Attach takes over the reference the new object starts with, without adding one; leaving this
    // scope gives it up, so a failed QueryInterface frees the object.
    browser.Attach(new CWebBrowser);
    return browser->QueryInterface(riid, ppv);
}

// --- IUnknown

HRESULT CWebBrowser::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // IWebBrowser2 derives from IWebBrowserApp, IWebBrowser and IDispatch, so one pointer answers
    // all of them, and IID_WebBrowserObject too.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser ||
        riid == IID_IWebBrowserApp || riid == IID_IWebBrowser2) {
        *ppvObject = static_cast<IWebBrowser2*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *ppvObject = static_cast<IConnectionPointContainer*>(this);
    } else if (riid == IID_IHostedControl) {
        *ppvObject = static_cast<IHostedControl*>(this);
    } else if (riid == IID_WebBrowserObject) {
        *ppvObject = static_cast<IWebBrowser2*>(this);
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
        // Inside a callback the object may still be in use further up the stack, so deletion is
        // posted to the main loop; CallbackScope's destructor ends the same way when its reference
        // is the last.
        if (m_callbackDepth > 0) {
            PostDeferredDelete(this);
        } else {
            delete this;
        }
    }
    return refs;
}

// --- IWebBrowser

HRESULT CWebBrowser::GoBack() {
    // Going back or forward with no view, or with nowhere to go in the history, is E_FAIL rather
    // than a quiet no-op.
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

HRESULT CWebBrowser::Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    // An empty or null BSTR is rejected before the view is checked, so it gives E_INVALIDARG even
    // before a window exists.
    if (!URL || SysStringLen(URL) == 0) return E_INVALIDARG;
    if (!m_view) return E_FAIL;
    // The host's own navigation is asked its questions afresh, even one that ends as a download
    // and never replaces the document.
    CAskingPage::SentElsewhere(m_view.get());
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
    // Having no document object yet is S_FALSE with a null pointer, not an error.
    if (!m_document) return S_FALSE;
    *ppDisp = static_cast<IHTMLDocument2*>(m_document.Get());
    // The caller gets its own reference, handed out through the IHTMLDocument2 interface.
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
    return ChangeRect(Left, [](RECT& r, LONG left) {
        // Moving keeps the width: with left 10 and right 110, a new left of 30 gives right 130.
        r.right += left - r.left;
        r.left = left;
    });
}

HRESULT CWebBrowser::get_Top(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.top; });
}

HRESULT CWebBrowser::put_Top(LONG Top) {
    return ChangeRect(Top, [](RECT& r, LONG top) {
        // Top moves the same way, keeping the height.
        r.bottom += top - r.top;
        r.top = top;
    });
}

HRESULT CWebBrowser::get_Width(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.right - r.left; });
}

HRESULT CWebBrowser::put_Width(LONG Width) {
    // Width and height move only the right or bottom edge; the top-left corner stays where it is.
    return ChangeRect(Width, [](RECT& r, LONG width) { r.right = r.left + width; });
}

HRESULT CWebBrowser::get_Height(LONG* pl) {
    return GetRectPart(pl, [](const RECT& r) { return r.bottom - r.top; });
}

HRESULT CWebBrowser::put_Height(LONG Height) {
    return ChangeRect(Height, [](RECT& r, LONG height) { r.bottom = r.top + height; });
}

HRESULT CWebBrowser::get_LocationName(BSTR* LocationName) {
    return ReturnString(m_document ? m_document->Title() : std::u16string(), LocationName);
}

HRESULT CWebBrowser::get_LocationURL(BSTR* LocationURL) {
    // No view, or a view without a URI, gives an empty string.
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
    // Null arguments report E_POINTER; valid ones report E_NOTIMPL.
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
    // A VARIANT passed by reference is unwrapped once; anything but a BSTR after that is
    // E_INVALIDARG.
    if (URL && URL->vt == (VT_BYREF | VT_VARIANT)) URL = URL->pvarVal;
    if (!URL || URL->vt != VT_BSTR) return E_INVALIDARG;
    return Navigate(URL->bstrVal, Flags, TargetFrameName, PostData, Headers);
}

HRESULT CWebBrowser::QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) {
    if (!pcmdf) return E_POINTER;
    *pcmdf = OLECMDF{};
    // Only optical zoom and the leave-page query are reported as supported and enabled; any other
    // command returns OLECMDERR_E_NOTSUPPORTED with empty flags.
    if (cmdID != OLECMDID_OPTICAL_ZOOM && cmdID != OLECMDID_ONUNLOAD)
        return OLECMDERR_E_NOTSUPPORTED;
    *pcmdf = static_cast<OLECMDF>(OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    return S_OK;
}

HRESULT CWebBrowser::ExecWB(OLECMDID cmdID, OLECMDEXECOPT, VARIANT* pvaIn, VARIANT* pvaOut) {
    if (cmdID == OLECMDID_ONUNLOAD) return AskToLeave(pvaOut);
    if (cmdID != OLECMDID_OPTICAL_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
    // The zoom must be a VT_I4 percentage from 10 to 1000 inclusive; 5 or 1500 gives E_INVALIDARG
    // before m_zoom is asked.
    if (!pvaIn || pvaIn->vt != VT_I4 || pvaIn->lVal < kMinZoomPercent ||
        pvaIn->lVal > kMaxZoomPercent) {
        return E_INVALIDARG;
    }
    return m_zoom.SetHostPercent(pvaIn->lVal) ? S_OK : E_FAIL;
}

// The page's leave-page question, answered into a VT_BOOL: true when the page may be left. The
// wait runs a nested loop, in which the host may let go of this control.
HRESULT CWebBrowser::AskToLeave(VARIANT* answer) {
    if (answer) VariantInit(answer);
    // The hold keeps this object alive through the nested loop, so writing the answer afterwards
    // never touches a freed control.
    const CComPtr<CWebBrowser> hold(this);
    const bool leave = m_watch.AskToLeave();
    if (answer) {
        answer->vt = VT_BOOL;
        answer->boolVal = leave ? VARIANT_TRUE : VARIANT_FALSE;
    }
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
    // Only DWebBrowserEvents2 is offered; the connection point is a member, so its reference goes
    // through its own AddRef.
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
    // A control makes its view once; a second call fails with E_UNEXPECTED.
    if (m_view) return E_UNEXPECTED;
    m_view = NewView();
    m_window = CreateWidgetWindow(GTK_WIDGET(m_view.get()), parent, id, kControlStyle, *rect);
    if (!m_window) {
        // When the hosting window cannot be made, the new view is dropped again, leaving m_view
        // empty so a later call may try once more.
        DropView();
        return E_FAIL;
    }
    // The helpers attach only once the window exists, since the printer needs the window handle as
    // well as the view.
    m_findBar.Attach(m_view.get());
    m_printer.Attach(m_view.get(), m_window);
    m_zoom.Attach(m_view.get());
    m_keys.Attach(m_view.get());
    // A window made for a page's request starts with the empty document its opener can
    // already script, before anything loads in it.
    if (s_relatedControl == this) StartDocument();
    *window = m_window;
    return S_OK;
}

HRESULT CWebBrowser::Close() {
    // Event connections are all dropped before the view, so whatever DropView sets off finds no
    // sinks left to call.
    m_external.Reset();
    m_site.Release();
    m_events.UnadviseAll();
    DropView();
    return S_OK;
}

// --- Geometry

bool CWebBrowser::ControlRect(RECT* rect) const {
    // The control's rectangle is its window's screen rectangle turned into its parent's client
    // coordinates, the space MoveWindow expects for a child window.
    RECT window{};
    if (!GetWindowRect(m_window, &window)) return false;
    POINT topLeft{window.left, window.top};
    POINT bottomRight{window.right, window.bottom};
    const HWND parent = GetParent(m_window);
    // If either corner cannot be converted, the getters and setters return E_FAIL.
    if (!ScreenToClient(parent, &topLeft) || !ScreenToClient(parent, &bottomRight)) return false;
    *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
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
    // The change edits the rectangle in parent client coordinates and MoveWindow repaints; for
    // example put_Width(200) on left 10 sets right 210 and moves with width 200.
    change(rect, value);
    return MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      TRUE)
               ? S_OK
               : E_FAIL;
}
