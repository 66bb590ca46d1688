/*
 * An event sink that answers IDispatch for DWebBrowserEvents2: each Invoke turns its arguments
 * into a BrowserEvent and appends it to events. An event holds the id, the argument types in
 * declared order, the URL or title text, and the COM identity of a dispatch first argument. The
 * optional cancel and newWindow hooks write into the by-reference arguments of BeforeNavigate2 and
 * NewWindow3, and onEvent sees each event after it is recorded. Navigation and Heard only read the
 * recorded list.
 */
#include "tests/engine/RecordingSink.h"

#include <algorithm>

#include "platform/com/ComPtr.h"
#include "platform/com/WebBrowserInterfaces.h"

namespace {

std::u16string StringOf(const VARIANT& v) {
    // URLs arrive as a VARIANT by reference to a VARIANT, so that wrapper is looked through;
    // anything that is not a BSTR gives empty text.
    const VARIANT& value = v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal ? *v.pvarVal : v;
    if (value.vt != VT_BSTR || !value.bstrVal) return {};
    return {value.bstrVal, SysStringLen(value.bstrVal)};
}

const void* IdentityOf(IDispatch* dispatch) {
    if (!dispatch) return nullptr;
    CComPtr<IUnknown> identity;
    // The IUnknown pointer is the object's COM identity; it is released on return, so the value is
    // for comparison only.
    dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity.Get();
}

bool IsNavigation(DISPID id) {
    return id == DISPID_BEFORENAVIGATE2 || id == DISPID_NAVIGATECOMPLETE2 ||
           id == DISPID_DOCUMENTCOMPLETE;
}

}  // namespace

HRESULT CRecordingSink::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != DIID_DWebBrowserEvents2) {
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG CRecordingSink::AddRef() {
    return ++m_refs;
}

ULONG CRecordingSink::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT CRecordingSink::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT CRecordingSink::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT CRecordingSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT CRecordingSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* params,
                               VARIANT*, EXCEPINFO*, UINT*) {
    if (!params) return E_INVALIDARG;
    BrowserEvent event{dispIdMember, {}, {}, nullptr};
    // rgvarg holds arguments last first, so walking it backwards lists types in declared order:
    // with three arguments, indices 2, 1, 0.
    for (UINT i = params->cArgs; i-- > 0;) event.types.push_back(params->rgvarg[i].vt);
    if (params->cArgs > 0) {
        const VARIANT& first = params->rgvarg[params->cArgs - 1];
        if (first.vt == VT_DISPATCH) event.dispatchIdentity = IdentityOf(first.pdispVal);
        // The URL follows the browser; TitleChange has its text alone.
        event.text = StringOf(params->rgvarg[params->cArgs > 1 ? params->cArgs - 2 : 0]);
    }
    // Cancel is the final BeforeNavigate2 argument, so it sits at rgvarg[0]; it is set only when
    // the hook agrees and the argument is a by-reference bool.
    if (dispIdMember == DISPID_BEFORENAVIGATE2 && cancel && cancel(event.text) &&
        params->rgvarg[0].vt == (VT_BYREF | VT_BOOL)) {
        *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    }
    // NewWindow3 has five arguments, and its first, at rgvarg[4], is the by-reference dispatch
    // that becomes the new window's browser.
    if (dispIdMember == DISPID_NEWWINDOW3 && newWindow && params->cArgs == 5 &&
        params->rgvarg[4].vt == (VT_BYREF | VT_DISPATCH)) {
        *params->rgvarg[4].ppdispVal = newWindow();
    }
    events.push_back(event);
    // The hook runs after the push, so the event is already in events when it is called.
    if (onEvent) onEvent(event);
    return S_OK;
}

std::vector<BrowserEvent> CRecordingSink::Navigation() const {
    std::vector<BrowserEvent> navigation;
    std::copy_if(events.begin(), events.end(), std::back_inserter(navigation),
                 [](const BrowserEvent& e) { return IsNavigation(e.id); });
    return navigation;
}

bool CRecordingSink::Heard(DISPID id, const std::u16string& text) const {
    return std::any_of(events.begin(), events.end(),
                       [&](const BrowserEvent& e) { return e.id == id && e.text == text; });
}
