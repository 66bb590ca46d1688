/*
 * QueryInterface succeeds only for the IIDs passed to the constructor. Invoke records each call
 * and then runs the optional action.
 */
#include "tests/platform/com/FakeDispatch.h"

#include <algorithm>

FakeDispatch::FakeDispatch(std::vector<IID> interfaces) : m_interfaces(std::move(interfaces)) {}

HRESULT FakeDispatch::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (std::find(m_interfaces.begin(), m_interfaces.end(), riid) == m_interfaces.end()) {
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IDispatch*>(this);
    // Every accepted IID returns the same IDispatch pointer plus one reference, so Refs() shows
    // each successful query.
    AddRef();
    return S_OK;
}

HRESULT FakeDispatch::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                             DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                             UINT* puArgErr) {
    // The params pointer is the caller's own and is stored as is. The last field is true only when
    // all three optional outputs are null.
    m_calls.push_back(
        {dispIdMember, riid, lcid, wFlags, pDispParams, !pVarResult && !pExcepInfo && !puArgErr});
    if (m_onInvoke) m_onInvoke();
    return S_OK;
}
