#include "popup/WindowCloser.h"

#include <cstring>

#include "app/DisplayZoom.h"
#include "platform/com/WebBrowserInterfaces.h"
#include "popup/BrowserWindow.h"
#include "popup/DerivedHtmlDialog.h"

namespace {

constexpr UINT kNewWindow3Args = 5;

}  // namespace

HRESULT CWindowCloser::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    for (const IID* own : {&DIID_DWebBrowserEvents2, &IID_IDispatch, &IID_IUnknown}) {
        if (IsEqualGUID(riid, *own)) {
            *ppvObject = static_cast<IDispatch*>(this);
            return S_OK;
        }
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT CWindowCloser::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                              VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (pVarResult) std::memset(pVarResult, 0, sizeof *pVarResult);
    if (pExcepInfo) std::memset(pExcepInfo, 0, sizeof *pExcepInfo);
    if (puArgErr) *puArgErr = 0;
    switch (dispIdMember) {
        case DISPID_TITLECHANGE:
            return OnTitleChange(pDispParams);
        case DISPID_DOCUMENTCOMPLETE:
            return OnDocumentComplete();
        case DISPID_WINDOWCLOSING:
            return OnWindowClosing();
        case DISPID_NEWWINDOW3:
            return OnNewWindow3(pDispParams);
        default:
            return E_NOTIMPL;
    }
}

// A title that cannot be copied leaves the caption as it was.
HRESULT CWindowCloser::OnTitleChange(DISPPARAMS* params) {
    if (!params || params->cArgs < 1 || !params->rgvarg) return E_NOTIMPL;
    const VARIANT& text = params->rgvarg[0];
    if (text.vt != VT_BSTR && text.vt != VT_EMPTY) return E_NOTIMPL;
    const BSTR title = text.vt == VT_BSTR ? text.bstrVal : nullptr;
    BSTR copy = title ? SysAllocStringLen(title, SysStringLen(title)) : nullptr;
    if (title && !copy) return S_OK;
    SetWindowTextW(m_pDialog->m_hWnd, copy ? copy : u"");
    SysFreeString(copy);
    return S_OK;
}

// A pop-up the engine made visible before it had a document appears now; one it hid stays
// hidden. Frames' documents count too. One already on screen is left where it is in the
// stacking and the focus: a later document does not take it back from the person.
HRESULT CWindowCloser::OnDocumentComplete() {
    IWebBrowser2* browser = m_pDialog->m_pBrowserApp;
    if (!browser) return S_OK;
    VARIANT_BOOL visible = VARIANT_FALSE;
    browser->get_Visible(&visible);
    if (visible == VARIANT_TRUE && !m_pDialog->IsWindowVisible()) m_pDialog->ShowWindow(SW_SHOW);
    VARIANT zoom;
    VariantInit(&zoom);
    zoom.vt = VT_I4;
    zoom.lVal = GetDisplayZoomPercent();
    browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, &zoom, nullptr);
    VariantClear(&zoom);
    return S_OK;
}

// Posted: the dialog must not go while the engine is still inside this event.
HRESULT CWindowCloser::OnWindowClosing() {
    PostMessageW(m_pDialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    return S_OK;
}

// The new window is a pop-up owned by this one; its reference goes to the engine.
HRESULT CWindowCloser::OnNewWindow3(DISPPARAMS* params) {
    if (!params || params->cArgs != kNewWindow3Args || !params->rgvarg) return E_NOTIMPL;
    const VARIANT& target = params->rgvarg[kNewWindow3Args - 1];
    if (target.vt != (VT_BYREF | VT_DISPATCH) || !target.ppdispVal) return E_NOTIMPL;
    auto* window = new CBrowserWindow(m_pDialog, m_pDialog->m_pBrowserWindow);
    window->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(target.ppdispVal));
    return S_OK;
}
