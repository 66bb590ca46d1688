/*
 * Carries a clicked element to the document's sinks. It holds one reference to the element for as
 * long as it lives and hands out another on each get_srcElement.
 */
#include "engine/document/HtmlEventObj.h"

CHtmlEventObj::CHtmlEventObj(IHTMLElement* source) : m_source(source) {}

HRESULT CHtmlEventObj::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IHTMLEventObj) {
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IHTMLEventObj*>(this);
    AddRef();
    return S_OK;
}

ULONG CHtmlEventObj::AddRef() {
    return ++m_refs;
}

ULONG CHtmlEventObj::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT CHtmlEventObj::get_srcElement(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = m_source.Get();
    if (*p) (*p)->AddRef();
    // A null source gives S_FALSE with a null out value.
    return *p ? S_OK : S_FALSE;
}
