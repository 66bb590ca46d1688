#include "popup/FakeBrowser.h"

// Itself as a browser; the connection-point container answers with an odd success code and no
// interface, which a caller must not take for the interface.
HRESULT FakeBrowser::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (IsEqualGUID(riid, IID_IConnectionPointContainer)) return S_FALSE;
    for (const IID* own : {&IID_IUnknown, &IID_IDispatch, &IID_IWebBrowser, &IID_IWebBrowserApp,
                           &IID_IWebBrowser2}) {
        if (IsEqualGUID(riid, *own)) {
            *ppvObject = static_cast<IWebBrowser2*>(this);
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

HRESULT FakeBrowser::get_Document(IDispatch** ppDisp) {
    *ppDisp = document;
    if (document) document->AddRef();
    return Called("get_Document");
}

HRESULT FakeBrowser::get_Visible(VARIANT_BOOL* pBool) {
    *pBool = visible;
    return Called("get_Visible");
}

HRESULT FakeBrowser::put_Visible(VARIANT_BOOL Value) {
    visible = Value;
    return Called("put_Visible");
}

HRESULT FakeBrowser::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                            VARIANT* pvaOut) {
    const VARTYPE inType = pvaIn ? pvaIn->vt : VT_EMPTY;
    commands.push_back({cmdID, cmdexecopt, inType, inType == VT_I4 ? pvaIn->lVal : 0, !!pvaOut});
    return Called("ExecWB");
}
