/*
 * Hosts a WebBrowser control over the dialog's client area, loads one of the program's HTML
 * resources into it, and passes browser and page events to virtual handlers. Two CEventSink
 * members take IDispatch::Invoke calls: the browser sink goes through OnBrowserEvent and the event
 * sink map to the OnXxx2 adapters, and the document sink goes to OnDocumentEvent, which looks up
 * the DHTML event map by source element id. Browser events are connected once in OnInitDialog.
 * Document events are dropped on each top-level BeforeNavigate2 and reconnected on each top-level
 * NavigateComplete2, and m_spEventDoc records which document holds the cookie. OnDestroy and the
 * destructor both tear down, and each step does nothing when it was already done.
 */
#include "platform/afx/windows/DHtmlDialog.h"

#include <string>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/TextConv.h"
#include "platform/win/resources/Module.h"
#include "platform/win/shell/UrlEscape.h"

namespace {

// Handlers always get a string, never null: an empty one when v is null, is not a BSTR, or holds a
// null BSTR.
LPCWSTR VariantText(const VARIANT* v) {
    return v && v->vt == VT_BSTR && v->bstrVal ? v->bstrVal : u"";
}

// Sinks connect to an event source through its connection point for the interface.
void Connect(IUnknown* source, REFIID events, IDispatch* sink, DWORD* cookie) {
    // Any failure (no container, no point for the interface, Advise refused) goes unreported and
    // leaves no connection, so a cookie that starts at 0 stays 0.
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    if (SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(&container))) &&
        SUCCEEDED(container->FindConnectionPoint(events, &point)))
        point->Advise(sink, cookie);
}

void Disconnect(IUnknown* source, REFIID events, DWORD* cookie) {
    // A zero cookie means nothing is connected. Because the cookie is reset to 0 afterwards, a
    // second disconnect returns here at once.
    if (!*cookie) return;
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    if (SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(&container))) &&
        SUCCEEDED(container->FindConnectionPoint(events, &point)))
        point->Unadvise(*cookie);
    *cookie = 0;
}

// The id of the element an event object names; empty when it names none.
std::u16string SourceId(DISPPARAMS* params, CComPtr<IHTMLElement>& element) {
    // The document passes its event object as the first argument; anything else yields an empty
    // id.
    if (!params || params->cArgs < 1 || !params->rgvarg || params->rgvarg[0].vt != VT_DISPATCH ||
        !params->rgvarg[0].pdispVal)
        return {};
    CComPtr<IHTMLEventObj> event;
    BSTR id = nullptr;
    // element is filled with the source element so the handler can receive it. Any failed step
    // returns an empty id, which OnDocumentEvent treats as no match.
    if (FAILED(params->rgvarg[0].pdispVal->QueryInterface(IID_IHTMLEventObj,
                                                          reinterpret_cast<void**>(&event))) ||
        FAILED(event->get_srcElement(&element)) || !element || FAILED(element->get_id(&id)))
        return {};
    // The id text is copied out before the BSTR is freed.
    std::u16string text(BstrText(id));
    SysFreeString(id);
    return text;
}

}  // namespace

// By default the page has no 3D border and no scrollbars; a dialog can change m_dwHostFlags before
// GetHostInfo is asked.
CDHtmlDialog::CDHtmlDialog(UINT templateId, UINT htmlResId, CWnd* parent)
    : CDialog(templateId, parent),
      m_dwHostFlags(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO),
      m_nHtmlResID(htmlResId) {}

// Covers a dialog deleted without WM_DESTROY. The document connection is dropped before the
// browser connection.
CDHtmlDialog::~CDHtmlDialog() {
    DisconnectDocumentEvents();
    DisconnectEvents();
    // std::exchange clears the member before Release runs.
    if (m_pBrowserApp) std::exchange(m_pBrowserApp, nullptr)->Release();
}

// CDialog::OnInitDialog runs first, so data exchange happens before the browser exists.
BOOL CDHtmlDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    IUnknown* control = nullptr;
    // The control fills the client rectangle; OnSize keeps it filling it.
    if (m_wndBrowser.CreateControl(CLSID_WebBrowser, WS_VISIBLE | WS_CHILD, client, this,
                                   AFX_IDC_BROWSER))
        control = m_wndBrowser.GetControlUnknown();
    // Without IWebBrowser2 the dialog cannot work, so it destroys itself and returns FALSE.
    if (!control || FAILED(control->QueryInterface(IID_IWebBrowser2,
                                                   reinterpret_cast<void**>(&m_pBrowserApp)))) {
        DestroyWindow();
        return FALSE;
    }
    // Connected before the first navigation, so its BeforeNavigate2 and NavigateComplete2 reach
    // the handlers that set m_spHtmlDoc.
    ConnectEvents();
    // An id of 0 means no initial page.
    if (m_nHtmlResID) LoadFromResource(m_nHtmlResID);
    return TRUE;
}

void CDHtmlDialog::ConnectEvents() {
    Connect(m_pBrowserApp, DIID_DWebBrowserEvents2, &m_eventSink, &m_dwEventCookie);
}

void CDHtmlDialog::DisconnectEvents() {
    if (m_pBrowserApp) Disconnect(m_pBrowserApp, DIID_DWebBrowserEvents2, &m_dwEventCookie);
}

void CDHtmlDialog::ConnectDocumentEvents() {
    // The old connection is dropped first, so the cookie never belongs to a document other than
    // m_spEventDoc.
    DisconnectDocumentEvents();
    // A separate pointer is kept because m_spHtmlDoc is released in OnNavigateComplete, while
    // Unadvise must go to the same document that took Advise.
    m_spEventDoc = m_spHtmlDoc;
    if (m_spEventDoc)
        Connect(m_spEventDoc, DIID_HTMLDocumentEvents2, &m_documentSink, &m_dwDocumentCookie);
}

void CDHtmlDialog::DisconnectDocumentEvents() {
    if (m_spEventDoc) Disconnect(m_spEventDoc, DIID_HTMLDocumentEvents2, &m_dwDocumentCookie);
    m_spEventDoc.Release();
}

CString CDHtmlDialog::ResourceUrl(UINT htmlResId) const {
    const std::u16string path = ProgramFilePath();
    // With no path, LoadFromResource gets an empty CString and returns FALSE. For id 200 the
    // address ends in "/200".
    if (path.empty()) return {};
    // Escaped, so that a folder named with "#", "?", "%", a space or any non-ASCII letter still
    // names the program rather than a fragment, a query or another path.
    const std::u16string url =
        u"res://" + UrlEscapePath(path) + u"/" + Utf8ToWide(std::to_string(htmlResId));
    return CString(url);
}

BOOL CDHtmlDialog::LoadFromResource(UINT htmlResId) {
    const CString url = ResourceUrl(htmlResId);
    if (url.IsEmpty()) return FALSE;
    // IWebBrowser2::Navigate only starts loading, so TRUE means the navigation was requested, not
    // that the page is shown.
    Navigate(url);
    return TRUE;
}

void CDHtmlDialog::Navigate(LPCWSTR url) {
    if (!m_pBrowserApp) return;
    // One VT_EMPTY variant stands for flags, target frame, post data and headers alike.
    VARIANT empty;
    VariantInit(&empty);
    BSTR address = SysAllocString(url);
    m_pBrowserApp->Navigate(address, &empty, &empty, &empty, &empty);
    SysFreeString(address);
}

HRESULT CDHtmlDialog::GetDHtmlDocument(IHTMLDocument2** document) {
    // The out pointer is nulled first, so the caller sees null on E_NOINTERFACE. CopyTo adds a
    // reference that the caller must release.
    if (!document) return E_POINTER;
    *document = nullptr;
    if (!m_spHtmlDoc) return E_NOINTERFACE;
    return m_spHtmlDoc.CopyTo(document);
}

// IUnknown pointers are compared because COM identity holds only for IUnknown; the dispatch an
// event carries may be another interface of the same object. Events from other browser objects,
// such as frames, fail this test.
bool CDHtmlDialog::IsTopLevelBrowser(IDispatch* disp) const {
    if (!disp || !m_pBrowserApp) return false;
    CComPtr<IUnknown> a, b;
    disp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    m_pBrowserApp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    // Checking a first keeps a failed query on both sides (null == null) from counting as a match.
    return a && a.Get() == b.Get();
}

// On leaving the top-level page, the document, its connection and the URL are dropped before the
// new page loads, so no handler sees the old document.
void CDHtmlDialog::OnBeforeNavigate(IDispatch* disp, LPCWSTR) {
    if (!IsTopLevelBrowser(disp)) return;
    DisconnectDocumentEvents();
    m_spHtmlDoc.Release();
    m_strCurrentUrl.Empty();
}

void CDHtmlDialog::OnNavigateComplete(IDispatch* disp, LPCWSTR url) {
    if (!IsTopLevelBrowser(disp)) return;
    m_spHtmlDoc.Release();
    CComPtr<IDispatch> document;
    // get_Document may give null or a document without IHTMLDocument2. m_spHtmlDoc then stays null
    // and ConnectDocumentEvents connects nothing.
    if (SUCCEEDED(m_pBrowserApp->get_Document(&document)) && document)
        document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&m_spHtmlDoc));
    m_strCurrentUrl = url;
    ConnectDocumentEvents();
}

// Does nothing; a hook for derived dialogs.
void CDHtmlDialog::OnDocumentComplete(IDispatch*, LPCWSTR) {}

// The event is reduced to the browser and URL text; the cancel flag is never set, so navigation
// always proceeds.
void CDHtmlDialog::OnBeforeNavigate2(IDispatch* disp, VARIANT* url, VARIANT*, VARIANT*, VARIANT*,
                                     VARIANT*, VARIANT_BOOL*) {
    OnBeforeNavigate(disp, VariantText(url));
}

void CDHtmlDialog::OnNavigateComplete2(IDispatch* disp, VARIANT* url) {
    OnNavigateComplete(disp, VariantText(url));
}

void CDHtmlDialog::OnDocumentComplete2(IDispatch* disp, VARIANT* url) {
    OnDocumentComplete(disp, VariantText(url));
}

void CDHtmlDialog::OnSize(UINT, int cx, int cy) {
    // The browser window is moved only once it exists; WM_SIZE can arrive before OnInitDialog
    // creates it.
    if (m_wndBrowser.m_hWnd) m_wndBrowser.MoveWindow(0, 0, cx, cy);
}

BOOL CDHtmlDialog::CanLeavePage() {
    // Held: the answer takes a nested loop, in which the window may go.
    const CComPtr<IWebBrowser2> browser = m_pBrowserApp;
    // With no browser there is no page to ask.
    if (!browser) return TRUE;
    VARIANT answer;
    VariantInit(&answer);
    const HRESULT hr =
        browser->ExecWB(OLECMDID_ONUNLOAD, OLECMDEXECOPT_DODEFAULT, nullptr, &answer);
    // Only an explicit VARIANT_FALSE keeps the page. A failed call or a non-boolean answer lets it
    // go.
    return FAILED(hr) || answer.vt != VT_BOOL || answer.boolVal != VARIANT_FALSE;
}

void CDHtmlDialog::OnClose() {
    // m_hWnd is checked again because the window may have been destroyed during CanLeavePage's
    // nested loop. Default passes WM_CLOSE on to the original procedure.
    if (CanLeavePage() && m_hWnd) Default();
}

// Connections go first, then the document, then the browser. CWnd::OnDestroy then deletes the
// control container, which holds the hosted browser.
void CDHtmlDialog::OnDestroy() {
    DisconnectDocumentEvents();
    DisconnectEvents();
    m_spHtmlDoc.Release();
    if (m_pBrowserApp) std::exchange(m_pBrowserApp, nullptr)->Release();
    CWnd::OnDestroy();
}

HRESULT CDHtmlDialog::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    // S_FALSE lets the browser show its own context menu.
    return S_FALSE;
}

HRESULT CDHtmlDialog::GetHostInfo(DOCHOSTUIINFO* pInfo) {
    if (!pInfo) return E_POINTER;
    // The flags come from m_dwHostFlags, which the constructor sets and a dialog can change.
    pInfo->dwFlags = m_dwHostFlags;
    return S_OK;
}

HRESULT CDHtmlDialog::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                             IOleInPlaceUIWindow*) {
    // S_FALSE leaves the browser's own menus and toolbars in place.
    return S_FALSE;
}

HRESULT CDHtmlDialog::HideUI() {
    // E_NOTIMPL here and in the handlers below tells the engine the host adds nothing.
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::UpdateUI() {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::EnableModeless(BOOL) {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::OnDocWindowActivate(BOOL) {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::OnFrameWindowActivate(BOOL) {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::TranslateAccelerator(MSG*, const GUID*, DWORD) {
    // S_FALSE means the keystroke is not consumed here, so the browser handles it.
    return S_FALSE;
}

HRESULT CDHtmlDialog::GetOptionKeyPath(LPOLESTR*, DWORD) {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
    // Out pointers are nulled even though the call fails, so callers never read an uninitialized
    // value.
    if (ppDropTarget) *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::GetExternal(IDispatch** ppDispatch) {
    if (ppDispatch) *ppDispatch = nullptr;
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut) {
    if (!ppchURLOut) return E_POINTER;
    *ppchURLOut = nullptr;
    // S_FALSE with a null result leaves every URL unchanged.
    return S_FALSE;
}

HRESULT CDHtmlDialog::FilterDataObject(IDataObject*, IDataObject** ppDORet) {
    if (!ppDORet) return E_POINTER;
    *ppDORet = nullptr;
    // S_FALSE with a null result leaves data objects unfiltered.
    return S_FALSE;
}

const AFX_MSGMAP* CDHtmlDialog::GetThisMessageMap() {
    // Messages not listed here are looked up in CDialog's map, which this map names as its base.
    static const AFX_MSGMAP_ENTRY entries[] = {
        OnMessage<&CDHtmlDialog::OnSize>(WM_SIZE),
        OnMessage<&CDHtmlDialog::OnDestroy>(WM_DESTROY),
        OnMessage<&CDHtmlDialog::OnClose>(WM_CLOSE),
    };
    static const AFX_MSGMAP map{&CDialog::GetThisMessageMap, entries, std::size(entries)};
    return &map;
}

const AFX_EVENTSINKMAP* CDHtmlDialog::GetThisEventSinkMap() {
    // Rows match by the browser control's id and the event's dispid; unmatched events go on to
    // CCmdTarget's map.
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {
        SinkEvent<&CDHtmlDialog::OnBeforeNavigate2>(AFX_IDC_BROWSER, DISPID_BEFORENAVIGATE2),
        SinkEvent<&CDHtmlDialog::OnNavigateComplete2>(AFX_IDC_BROWSER, DISPID_NAVIGATECOMPLETE2),
        SinkEvent<&CDHtmlDialog::OnDocumentComplete2>(AFX_IDC_BROWSER, DISPID_DOCUMENTCOMPLETE),
    };
    static const AFX_EVENTSINKMAP map{&CCmdTarget::GetThisEventSinkMap, entries,
                                      std::size(entries)};
    return &map;
}

void CDHtmlDialog::OnBrowserEvent(DISPID dispid, DISPPARAMS* params) {
    // Browser events are sent as events of control AFX_IDC_BROWSER, so the event sink map above
    // picks the handler.
    OnEvent(AFX_IDC_BROWSER, dispid, params);
}

void CDHtmlDialog::OnDocumentEvent(DISPID dispid, DISPPARAMS* params) {
    const DHtmlEventMap* map = GetDHtmlEventMap();
    // A dialog without an event map ignores all page events.
    if (!map) return;
    CComPtr<IHTMLElement> element;
    const std::u16string id = SourceId(params, element);
    // Rows name elements by id, so a source without an id can match nothing.
    if (id.empty()) return;
    // Linear scan. The first row whose kind, dispid and id all match (an exact comparison of the
    // characters) gets the event and the rest are skipped. The handler's HRESULT is discarded.
    for (std::size_t i = 0; i < map->nCount; ++i) {
        const DHtmlEventMapEntry& entry = map->lpEntries[i];
        if (entry.nType == DHTMLEVENTMAPENTRY_NAME && entry.dispId == dispid &&
            id == entry.szName) {
            entry.pfn(this, element);
            return;
        }
    }
}

HRESULT CDHtmlDialog::CEventSink::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The sink answers IUnknown, IDispatch and its own event interface, each with the same
    // pointer; the source asks for the event interface when the connection is made.
    if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IDispatch) &&
        !IsEqualGUID(iid, m_events))
        return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    return S_OK;
}

HRESULT CDHtmlDialog::CEventSink::GetTypeInfoCount(UINT* count) {
    // No type information is offered; callers must invoke by dispid.
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CDHtmlDialog::CEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::CEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT CDHtmlDialog::CEventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                         VARIANT* result, EXCEPINFO*, UINT*) {
    // The result is emptied before the handler runs, and S_OK is returned whatever the handler
    // does. The sink lives inside the dialog, so every call assumes m_owner is still alive.
    if (result) VariantInit(result);
    (m_owner->*m_handler)(dispid, params);
    return S_OK;
}
