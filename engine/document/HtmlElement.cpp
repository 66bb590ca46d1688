/*
 * Answers the host's IHTMLElement calls from the attributes fixed when the element was made and,
 * for the body, from an inserter. Every other member keeps the not-implemented answer of
 * CHtmlElementDefaults.
 */
#include "engine/document/HtmlElement.h"

#include <utility>

#include "platform/com/AsciiCase.h"

CHtmlElement::CHtmlElement(Attributes attributes, Inserter inserter)
    : m_attributes(std::move(attributes)), m_inserter(std::move(inserter)) {}

// HTML matches attribute names ignoring ASCII case.
const std::u16string* CHtmlElement::Attribute(std::u16string_view name) const {
    // This is a linear scan in map order, and the map itself tells case apart. With keys "ID" and
    // "id", "ID" sorts first because capitals come before small letters, so asking for "id"
    // returns the value of "ID".
    for (const auto& [attribute, value] : m_attributes)
        if (EqualsIgnoringAsciiCase<char16_t>(attribute, name)) return &value;
    return nullptr;
}

HRESULT CHtmlElement::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IHTMLElement) {
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IHTMLElement*>(this);
    AddRef();
    return S_OK;
}

ULONG CHtmlElement::AddRef() {
    return ++m_refs;
}

ULONG CHtmlElement::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT CHtmlElement::getAttribute(BSTR strAttributeName, LONG, VARIANT* AttributeValue) {
    if (!AttributeValue) return E_POINTER;
    // The out value is emptied before the name is checked, so on E_INVALIDARG the caller holds
    // VT_EMPTY.
    VariantInit(AttributeValue);
    if (!strAttributeName) return E_INVALIDARG;
    const std::u16string* value = Attribute(BstrText(strAttributeName));
    if (!value) {
        AttributeValue->vt = VT_NULL;
        return S_OK;
    }
    // The length is passed, so a value with an embedded nul keeps all of its text.
    BSTR text = SysAllocStringLen(value->data(), static_cast<UINT>(value->size()));
    if (!text) return E_OUTOFMEMORY;
    AttributeValue->vt = VT_BSTR;
    AttributeValue->bstrVal = text;
    return S_OK;
}

HRESULT CHtmlElement::get_id(BSTR* p) {
    const std::u16string* id = Attribute(u"id");
    return ReturnString(id ? std::u16string_view(*id) : std::u16string_view(), p);
}

HRESULT CHtmlElement::insertAdjacentHTML(BSTR where, BSTR html) {
    if (!where || !html) return E_INVALIDARG;
    // Clicked elements have no inserter and answer E_NOTIMPL. A body answers E_FAIL once its
    // document has retired.
    if (!m_inserter) return E_NOTIMPL;
    return m_inserter(BstrText(where), BstrText(html)) ? S_OK : E_FAIL;
}
