/*
 * Ties Win32 windows to CWnd objects. SubclassWindow records each handle in a process-wide map and
 * replaces the window procedure with AfxWndProc, which finds the object and routes messages
 * through WindowProc, OnWndMsg and the message maps, falling back to the replaced procedure. At
 * WM_NCDESTROY the map entry and m_hWnd are cleared before PostNcDestroy. m_currentMsg holds the
 * message being handled so Default can pass it on, and a control container is created on first
 * CreateControl and deleted at WM_DESTROY.
 */
#include "platform/afx/windows/Wnd.h"

#include <unordered_map>

#include "platform/afx/app/WinApp.h"
#include "platform/afx/ole/OleControlContainer.h"
#include "platform/afx/ole/OleControlSite.h"

namespace {

std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

}  // namespace

CWnd::~CWnd() {
    // DestroyWindow sends WM_NCDESTROY through AfxWndProc, which already erases the entry and
    // clears m_hWnd, so the erase below is for a handle already gone.
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    if (m_hWnd) PermanentMap().erase(m_hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
    const auto it = PermanentMap().find(window);
    return it == PermanentMap().end() ? nullptr : it->second;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // Refused when this object already has a window or the handle already belongs to a CWnd, so
    // each handle maps to at most one object.
    if (!IsWindow(window) || m_hWnd || FromHandlePermanent(window)) return FALSE;
    m_hWnd = window;
    PermanentMap()[window] = this;
    // The replaced procedure is kept so DefWindowProc can pass unhandled messages to it.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (!wnd) return DefWindowProcW(window, message, wParam, lParam);
    // Saved and restored so that a message sent while this one is handled does not leave Default
    // seeing the wrong message.
    const MSG saved = wnd->m_currentMsg;
    wnd->m_currentMsg = MSG{window, message, wParam, lParam, 0, {0, 0}};
    const LRESULT result = wnd->WindowProc(message, wParam, lParam);
    // After WM_NCDESTROY the object is unmapped and unbound before PostNcDestroy, and wnd is not
    // touched after that call.
    if (message == WM_NCDESTROY) {
        PermanentMap().erase(window);
        wnd->m_hWnd = nullptr;
        wnd->PostNcDestroy();
        return result;
    }
    wnd->m_currentMsg = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        // Commands the window leaves go on to the application.
        if (OnCmdMsg(id) || (AfxGetApp() && AfxGetApp()->OnCmdMsg(id))) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    // Other messages are looked up by message number alone, with id 0.
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0);
    if (!entry) return FALSE;
    *result = entry->pfn(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a replaced procedure, the system default handles the message.
    return m_pfnSuper ? CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam)
                      : DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
    // Only meaningful while a message is being handled, since m_currentMsg holds that message.
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::CreateControlSite(COleControlContainer*, COleControlSite**, UINT, REFCLSID) {
    return FALSE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->m_hWnd) return FALSE;
    if (!parent->m_pCtrlCont) parent->m_pCtrlCont = new COleControlContainer(parent);
    // The container is created on first use, and the parent owns it; this window keeps only the
    // site.
    m_pCtrlSite = parent->m_pCtrlCont->CreateControl(this, clsid, style, rect, id);
    return m_pCtrlSite ? TRUE : FALSE;
}

IUnknown* CWnd::GetControlUnknown() const {
    return m_pCtrlSite ? m_pCtrlSite->m_pObject : nullptr;
}

BOOL CWnd::ModifyStyleEx(HWND window, DWORD remove, DWORD add, UINT) {
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    // With style 0x200, remove 0x200 and add 0, the result is 0, so the style is written and TRUE
    // returned. An unchanged style returns FALSE without writing.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG>(changed));
    return TRUE;
}

CString CWnd::GetWindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One extra character for the terminator; the string is then cut to the count actually copied,
    // since the text may have shrunk in between.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return CString(std::move(text));
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// The hosted controls go with their container, before the child windows are destroyed.
void CWnd::OnDestroy() {
    // Deleted before Default, so the controls go before the child windows are destroyed.
    delete m_pCtrlCont;
    m_pCtrlCont = nullptr;
    Default();
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {
        OnMessage<&CWnd::OnDestroy>(WM_DESTROY),
    };
    static const AFX_MSGMAP map{&CCmdTarget::GetThisMessageMap, entries, std::size(entries)};
    return &map;
}

BOOL AfxPreTranslateMessage(MSG* msg) {
    // Walks from the target window up through its parents, letting each attached CWnd claim the
    // message, and stops at the top-level window.
    for (HWND window = msg->hwnd; window; window = GetParent(window)) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(window); wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (GetAncestorRoot(window) == window) break;
    }
    return FALSE;
}
