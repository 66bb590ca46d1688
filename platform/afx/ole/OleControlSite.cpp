/*
 * Hosts one control for a container window. The control gets the site's controlling IUnknown, and
 * the site holds one IUnknown reference to the control. XUnknown forwards every IUnknown call to
 * the site's own count, which starts at 1 and deletes the site at 0. CloseControl may run twice,
 * from the container and again from the destructor.
 */
#include "platform/afx/ole/OleControlSite.h"

#include <utility>

#include "platform/afx/ole/OleControlContainer.h"
#include "platform/afx/windows/Wnd.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win/hosting/HostedControl.h"

COleControlSite::COleControlSite(COleControlContainer* container)
    : m_pCtrlCont(container), m_xUnknown(this) {}

COleControlSite::~COleControlSite() {
    CloseControl();
}

HRESULT COleControlSite::CreateControl(CWnd* wndCtrl, REFCLSID clsid, DWORD style, const RECT& rect,
                                       UINT id) {
    CComPtr<IHostedControl> control;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHostedControl,
                                  reinterpret_cast<void**>(&control));
    // The site is still untouched at this point, so the caller can release it at once.
    if (FAILED(hr)) return hr;
    hr = control->SetClientSite(GetControllingUnknown());
    HWND window = nullptr;
    if (SUCCEEDED(hr))
        hr = control->CreateControlWindow(m_pCtrlCont->m_pWnd->m_hWnd, &rect, id, &window);
    // A control that reports success but gives no window still fails, with E_FAIL; the control is
    // closed before the error goes back.
    if (FAILED(hr) || !window) {
        control->Close();
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The window is only ever hidden here, never shown.
    if (!(style & WS_VISIBLE)) ::ShowWindow(window, SW_HIDE);
    m_hWnd = window;
    // m_pObject is set only after the window exists; CloseControl treats null as already closed.
    control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&m_pObject));
    m_pWndCtrl = wndCtrl;
    if (wndCtrl) wndCtrl->SubclassWindow(window);
    return S_OK;
}

void COleControlSite::CloseControl() {
    // This cuts the window object's link back to this site.
    if (m_pWndCtrl) m_pWndCtrl->m_pCtrlSite = nullptr;
    m_pWndCtrl = nullptr;
    // exchange makes a second call return early, so the control is closed and released only once.
    IUnknown* object = std::exchange(m_pObject, nullptr);
    if (!object) return;
    CComPtr<IHostedControl> control;
    if (SUCCEEDED(object->QueryInterface(IID_IHostedControl, reinterpret_cast<void**>(&control))))
        control->Close();
    object->Release();
    m_hWnd = nullptr;
}

HRESULT COleControlSite::ExternalQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IUnknown* found = GetInterfaceHook(iid);
    // Unless the hook answers IID_IUnknown, it resolves to m_xUnknown, the same pointer
    // GetControllingUnknown gives.
    if (!found && IsEqualGUID(iid, IID_IUnknown)) found = &m_xUnknown;
    if (!found) return E_NOINTERFACE;
    *object = found;
    ExternalAddRef();
    return S_OK;
}

ULONG COleControlSite::ExternalAddRef() {
    return ++m_dwRef;
}

ULONG COleControlSite::ExternalRelease() {
    const ULONG count = --m_dwRef;
    // After delete this the member is gone, so the local copy is returned.
    if (count == 0) delete this;
    return count;
}

IUnknown* COleControlSite::GetInterfaceHook(REFIID) {
    return nullptr;
}

HRESULT COleControlSite::XUnknown::QueryInterface(REFIID iid, void** object) {
    return outer->ExternalQueryInterface(iid, object);
}

ULONG COleControlSite::XUnknown::AddRef() {
    return outer->ExternalAddRef();
}

ULONG COleControlSite::XUnknown::Release() {
    return outer->ExternalRelease();
}
