#include "mainwnd/CorvaneDlg.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "app/DisplayZoom.h"
#include "bookmarks/BookmarkDlg.h"
#include "bookmarks/CorvaneAppConfig.h"
#include "host/CorvaneControlSite.h"
#include "mainwnd/BookmarksTable.h"
#include "platform/afx/app/WinApp.h"
#include "platform/afx/windows/MessageBox.h"
#include "platform/win/controls/CommonControls.h"
#include "popup/BrowserWindow.h"
#include "res/ResourceIds.h"

namespace {

constexpr int kAddressBarHeight = 27;
constexpr int kHistorySize = 7;
constexpr int kHistoryItemBuffer = 2048;
constexpr UINT kAddressBoxId = 1004;
constexpr DWORD kRebarCtrlStyle = RBS_AUTOSIZE;
constexpr DWORD kRebarStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | CBRS_TOP;
constexpr DWORD kAddressBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN;
// The edit field's extra style bits have no meaning as an extended style; they are kept.
constexpr DWORD kAddressEditExStyle = 0x00800000;
// Keys that put the focus in the address box with its text selected, wherever the focus was, as
// in other browsers and the Windows shell: Ctrl+L, Alt+D, F6.
struct AddressBoxKey {
    UINT message;
    WPARAM key;
    bool control;
};
constexpr AddressBoxKey kAddressBoxKeys[] = {
    {WM_KEYDOWN, 'L', true},
    {WM_SYSKEYDOWN, 'D', false},
    {WM_KEYDOWN, VK_F6, false},
};
constexpr WCHAR kControlPanelModule[] = u"Shell32.dll";
constexpr char kControlPanelRunner[] = "Control_RunDLLW";
constexpr WCHAR kInternetOptionsApplet[] = u"inetcpl.cpl,,0";
constexpr WCHAR kBookmarksTitle[] = u"Bookmarks";
// Why the store refused a change; a removal of a pair no longer stored goes unsaid.
void ReportRefusal(CCorvaneAppConfig& store) {
    const CString text = store.GetRefusalText();
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK);
}

bool IsAddressBoxKey(const MSG& msg) {
    if (GetKeyState(VK_SHIFT) < 0) return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    return std::any_of(
        std::begin(kAddressBoxKeys), std::end(kAddressBoxKeys), [&](const AddressBoxKey& k) {
            return k.message == msg.message && k.key == msg.wParam && k.control == control;
        });
}

CString AttributeText(IHTMLElement* element, LPCWSTR name) {
    CString text;
    BSTR attribute = SysAllocString(name);
    VARIANT value;
    VariantInit(&value);
    if (element && SUCCEEDED(element->getAttribute(attribute, 0, &value)) && value.vt == VT_BSTR)
        text = CString(std::u16string(BstrText(value.bstrVal)));
    VariantClear(&value);
    SysFreeString(attribute);
    return text;
}

// The shown windows owner owns, and the ones those own, oldest first: the program keeps no list
// of its pop-ups.
std::vector<HWND> ShownOwnedWindows(HWND owner) {
    struct Search {
        HWND owner;
        std::vector<HWND> found;
    } search{owner, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            for (HWND above = GetParent(window); above; above = GetParent(above)) {
                if (above == s->owner && IsWindowVisible(window)) {
                    s->found.push_back(window);
                    break;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

CCorvaneDlg::CCorvaneDlg(CWnd*)
    : CDHtmlDialog(IDD_MAIN_DIALOG, IDR_HTML_BLANK, nullptr),
      m_hIcon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_pszStartUrl(nullptr),
      m_pConfig(new CCorvaneAppConfig) {}

CCorvaneDlg::~CCorvaneDlg() {
    delete m_pConfig;
}

BOOL CCorvaneDlg::OnInitDialog() {
    BeginWaitCursor();
    m_dwHostFlags &= ~DOCHOSTUIFLAG_SCROLL_NO;
    m_nFlags |= WF_NOISDIALOGMSG;
    if (!CDHtmlDialog::OnInitDialog()) return FALSE;
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SetClosesUnderModal(m_hWnd);
    CreateAddressBar();
    if (m_pszStartUrl) Navigate(m_pszStartUrl);
    return TRUE;
}

void CCorvaneDlg::CreateAddressBar() {
    m_wndReBar.Create(this, kRebarCtrlStyle, kRebarStyle, AFX_IDW_REBAR);
    m_wndAddress.Create(kAddressBoxStyle, RECT{0, 0, 100, 150}, this, kAddressBoxId);
    CWnd::ModifyStyleEx(AddressEdit(), 0, kAddressEditExStyle, 0);
    CString label;
    if (!label.LoadString(IDS_ADDRESS)) label.Empty();
    m_wndReBar.AddBar(&m_wndAddress, label, nullptr, RBBS_NOGRIPPER);
    RECT client{};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    m_wndBrowser.MoveWindow(0, kAddressBarHeight, width, height - kAddressBarHeight, TRUE);
    m_wndReBar.SetWindowPos(nullptr, 0, 0, width, kAddressBarHeight, SWP_NOMOVE);
    Invalidate(TRUE);
}

void CCorvaneDlg::OnSize(UINT type, int cx, int cy) {
    CDHtmlDialog::OnSize(type, cx, cy);
    if (!IsWindow(m_wndReBar.m_hWnd)) return;
    m_wndReBar.SetWindowPos(nullptr, 0, 0, cx, kAddressBarHeight, SWP_NOMOVE);
    m_wndBrowser.MoveWindow(0, kAddressBarHeight, cx, cy - kAddressBarHeight, TRUE);
}

HWND CCorvaneDlg::AddressEdit() const {
    return reinterpret_cast<HWND>(m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
}

BOOL CCorvaneDlg::PreTranslateMessage(MSG* msg) {
    if (IsAddressBoxKey(*msg)) {
        const HWND edit = AddressEdit();
        ::SetFocus(edit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        return TRUE;
    }
    if (msg->message != WM_KEYDOWN) return CDHtmlDialog::PreTranslateMessage(msg);
    if (GetFocus() == AddressEdit()) {
        if (msg->wParam == VK_RETURN) {
            NavigateFromAddressBox();
            return TRUE;
        }
        return CDHtmlDialog::PreTranslateMessage(msg);
    }
    // Enter and Esc belong to the page (or whatever has the focus), never to the dialog.
    if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return FALSE;
    return CDHtmlDialog::PreTranslateMessage(msg);
}

// The history keeps the 7 most recent distinct addresses, newest first.
void CCorvaneDlg::NavigateFromAddressBox() {
    const CString typed = GetWindowText(AddressEdit());
    if (typed.IsEmpty()) return;
    // A page that keeps the person keeps its address in the box, too.
    if (!CanLeavePage()) {
        ShowPageAddress();
        return;
    }
    // Room for one unit more than the typed text: a longer item is read cut, and differs.
    std::vector<WCHAR> text(std::max(kHistoryItemBuffer, typed.GetLength() + 2));
    for (int i = 0; i < static_cast<int>(m_wndAddress.SendMessage(CB_GETCOUNT)); ++i) {
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        if (!m_wndAddress.SendMessage(CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) continue;
        if (!(typed == CString(text.data()))) continue;
        if (i == 0) {
            Navigate(typed);
            return;
        }
        m_wndAddress.SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(i));
        break;
    }
    const auto count = static_cast<int>(m_wndAddress.SendMessage(CB_GETCOUNT));
    if (count >= kHistorySize)
        m_wndAddress.SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(count - 1));
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    item.iItem = 0;
    item.pszText = const_cast<LPWSTR>(typed.GetString());
    m_wndAddress.SendMessage(CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    Navigate(typed);
}

void CCorvaneDlg::OnNavigateComplete(IDispatch* disp, LPCWSTR url) {
    ShowPageAddress();
    CDHtmlDialog::OnNavigateComplete(disp, url);
}

void CCorvaneDlg::ShowPageAddress() {
    BSTR location = nullptr;
    if (m_pBrowserApp) m_pBrowserApp->get_LocationURL(&location);
    SetWindowTextW(AddressEdit(), location ? location : u"");
    SysFreeString(location);
}

BOOL CCorvaneDlg::CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT,
                                    REFCLSID) {
    return CreateCorvaneControlSite(this, container, site);
}

void CCorvaneDlg::OnNewWindow2(IDispatch**, VARIANT_BOOL* Cancel) {
    if (Cancel) *Cancel = VARIANT_TRUE;
}

HRESULT CCorvaneDlg::OnNewWindow3(IDispatch** ppDisp, VARIANT_BOOL*, DWORD, BSTR, BSTR) {
    auto* window = new CBrowserWindow(this);
    return window->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDisp));
}

void CCorvaneDlg::OnBrowserDocumentComplete(IDispatch*, VARIANT*) {
    EndWaitCursor();
    CComPtr<IHTMLDocument2> document;
    if (FAILED(GetDHtmlDocument(&document)) || !document) return;
    BSTR title = nullptr;
    document->get_title(&title);
    const bool bookmarksDue = m_nHtmlResID == IDR_HTML_BOOKMARKS && IsBookmarksPage(title);
    SysFreeString(title);
    if (bookmarksDue) {
        CComPtr<IHTMLElement> body;
        if (FAILED(document->get_body(&body)) || !body) return;
        BuildBookmarksTable(body);
        m_nHtmlResID = IDR_HTML_BLANK;
    }
    VARIANT zoom;
    VariantInit(&zoom);
    zoom.vt = VT_I4;
    zoom.lVal = GetDisplayZoomPercent();
    m_pBrowserApp->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &zoom, nullptr);
}

// Closing always works: a prompt a page has raised is withdrawn with the program, without a
// question that a storm of prompts could hide, and a close while the pages are asked ends it at
// once. Otherwise every page on screen is asked whether to leave it.
void CCorvaneDlg::OnClose() {
    if (IsModalWindowUp() || m_bAskingPages) std::exit(0);
    if (CanEndProgram()) EndDialog(0);
}

// One question at a time: the main window's page, then each shown pop-up's, whoever opened it,
// until one keeps the person.
bool CCorvaneDlg::CanEndProgram() {
    m_bAskingPages = true;
    bool end = CanLeavePage();
    if (end) {
        const std::vector<HWND> popups = ShownOwnedWindows(m_hWnd);
        end = std::all_of(popups.begin(), popups.end(), [](HWND window) {
            // One closed meanwhile has nothing left to ask; a message box has no page.
            auto* page = dynamic_cast<CDHtmlDialog*>(CWnd::FromHandlePermanent(window));
            return !page || !::IsWindowVisible(window) || page->CanLeavePage();
        });
    }
    m_bAskingPages = false;
    return end;
}

void CCorvaneDlg::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}

void CCorvaneDlg::OnExit() {
    if (m_bAskingPages || CanEndProgram()) std::exit(0);
}

void CCorvaneDlg::OnInternetOptions() {
    HMODULE shell = LoadLibraryW(kControlPanelModule);
    if (!shell) return;
    using RunnerProc = void (*)(HWND, HINSTANCE, LPCWSTR, int);
    auto runner = reinterpret_cast<RunnerProc>(GetProcAddress(shell, kControlPanelRunner));
    if (!runner) return;
    runner(m_hWnd, AfxGetInstanceHandle(), kInternetOptionsApplet, SW_SHOW);
}

void CCorvaneDlg::OnAddBookmark() {
    CString url;
    GetCurrentUrl(url);
    CComPtr<IHTMLDocument2> document;
    if (FAILED(GetDHtmlDocument(&document)) || !document) return;
    BSTR title = nullptr;
    document->get_title(&title);
    CBookmarkDlg dialog(u"Add bookmark?", CString(std::u16string(BstrText(title))), url, nullptr);
    if (dialog.DoModal() == IDOK) {
        if (!m_pConfig->AddBookmark(dialog.m_strName, dialog.m_strUrl)) ReportRefusal(*m_pConfig);
        BSTR bookmarks = SysAllocString(kBookmarksTitle);
        if (VarBstrCmp(title, bookmarks, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) OpenBookmarksPage();
        SysFreeString(bookmarks);
    }
    SysFreeString(title);
}

void CCorvaneDlg::OnShowBookmarks() {
    OpenBookmarksPage();
}

void CCorvaneDlg::OpenBookmarksPage() {
    LoadFromResource(IDR_HTML_BOOKMARKS);
    m_nHtmlResID = IDR_HTML_BOOKMARKS;
}

// Only the program's own page gets the list: a web page titled "Bookmarks" could read it.
bool CCorvaneDlg::IsBookmarksPage(BSTR title) const {
    CString current;
    GetCurrentUrl(current);
    return title && BstrText(title) == kBookmarksTitle &&
           current == ResourceUrl(IDR_HTML_BOOKMARKS);
}

void CCorvaneDlg::BuildBookmarksTable(IHTMLElement* body) {
    // A table too long for one string is left out, as a failed insertion leaves it.
    BSTR text = CBookmarksTable::Markup(m_pConfig->GetBookmarks());
    if (!text) return;
    BSTR where = SysAllocString(u"afterBegin");
    body->insertAdjacentHTML(where, text);
    SysFreeString(where);
    SysFreeString(text);
}

// A refused change opens the dialog again with the values the page still holds, until the user
// cancels or leaves them as they are.
HRESULT CCorvaneDlg::OnEditBookmark(IHTMLElement* element) {
    for (;;) {
        const CString name = AttributeText(element, u"name");
        const CString url = AttributeText(element, u"url");
        CBookmarkDlg dialog(u"Edit bookmark", name, url, nullptr);
        if (dialog.DoModal() != IDOK) return S_OK;
        if (dialog.m_strName == name && dialog.m_strUrl == url) return S_OK;
        if (m_pConfig->AddBookmark(dialog.m_strName, dialog.m_strUrl)) {
            if (!m_pConfig->RemoveBookmark(name, url)) ReportRefusal(*m_pConfig);
            OpenBookmarksPage();
            return S_OK;
        }
        ReportRefusal(*m_pConfig);
    }
}

HRESULT CCorvaneDlg::OnDeleteBookmark(IHTMLElement* element) {
    const CString name = AttributeText(element, u"name");
    const CString url = AttributeText(element, u"url");
    if (AfxMessageBox(u"Delete bookmark?", MB_OKCANCEL) == IDOK) {
        if (!m_pConfig->RemoveBookmark(name, url)) ReportRefusal(*m_pConfig);
        OpenBookmarksPage();
    }
    return S_OK;
}

const AFX_MSGMAP* CCorvaneDlg::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {
        OnMessage<&CCorvaneDlg::OnClose>(WM_CLOSE),
        OnMessage<&CCorvaneDlg::OnWindowPosChanged>(WM_WINDOWPOSCHANGED),
        OnMessage<&CCorvaneDlg::OnSize>(WM_SIZE),
        OnCommand<&CCorvaneDlg::OnAddBookmark>(ID_FILE_ADD_BOOKMARK),
        OnCommand<&CCorvaneDlg::OnShowBookmarks>(ID_FILE_BOOKMARKS),
        OnCommand<&CCorvaneDlg::OnExit>(ID_FILE_EXIT),
        OnCommand<&CCorvaneDlg::OnInternetOptions>(ID_FILE_INTERNET_OPTIONS),
    };
    static const AFX_MSGMAP map{&CDHtmlDialog::GetThisMessageMap, entries, std::size(entries)};
    return &map;
}

const AFX_EVENTSINKMAP* CCorvaneDlg::GetThisEventSinkMap() {
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {
        SinkEvent<&CCorvaneDlg::OnNewWindow2>(AFX_IDC_BROWSER, DISPID_NEWWINDOW2),
        SinkEvent<&CCorvaneDlg::OnNewWindow3>(AFX_IDC_BROWSER, DISPID_NEWWINDOW3),
        SinkEvent<&CCorvaneDlg::OnBrowserDocumentComplete>(AFX_IDC_BROWSER,
                                                           DISPID_DOCUMENTCOMPLETE),
    };
    static const AFX_EVENTSINKMAP map{&CDHtmlDialog::GetThisEventSinkMap, entries,
                                      std::size(entries)};
    return &map;
}

const DHtmlEventMap* CCorvaneDlg::GetThisDHtmlEventMap() {
    static const DHtmlEventMapEntry entries[] = {
        DHtmlElementEvent<&CCorvaneDlg::OnEditBookmark>(DISPID_HTMLELEMENTEVENTS_ONCLICK,
                                                        u"CCVD_Edit"),
        DHtmlElementEvent<&CCorvaneDlg::OnDeleteBookmark>(DISPID_HTMLELEMENTEVENTS_ONCLICK,
                                                          u"CCVD_Delete"),
    };
    static const DHtmlEventMap map{entries, std::size(entries)};
    return &map;
}
