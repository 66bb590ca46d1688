/*
 * Presents a fixed set of attributes as a COM HTML element. Names are lower-cased once when the
 * element is built, and every lookup lower-cases its query the same way, so lookups ignore ASCII
 * case. insertAdjacentHTML holds no markup itself and hands both texts to the inserter given at
 * construction.
 */
#include "engine/HtmlElement.h"

#include <utility>

namespace {

// Only A to Z change and every other character passes through, so u"ÄB" becomes u"Äb".
std::u16string AsciiLower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

// A null BSTR reads as empty text. The length comes from SysStringLen, so embedded nulls stay.
std::u16string_view Text(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

}  // namespace

CHtmlElement::CHtmlElement(Attributes attributes, Inserter inserter)
    : m_inserter(std::move(inserter)) {
    for (auto& [name, value] : attributes) m_attributes.emplace(AsciiLower(name), std::move(value));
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

// The flags argument is ignored. A missing attribute gives VT_NULL with S_OK, so callers must
// check the variant type rather than the result.
HRESULT CHtmlElement::getAttribute(BSTR strAttributeName, LONG, VARIANT* AttributeValue) {
    if (!AttributeValue) return E_POINTER;
    VariantInit(AttributeValue);
    if (!strAttributeName) return E_INVALIDARG;
    const auto found = m_attributes.find(AsciiLower(Text(strAttributeName)));
    if (found == m_attributes.end()) {
        AttributeValue->vt = VT_NULL;
        return S_OK;
    }
    const std::u16string& value = found->second;
    BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    if (!text) return E_OUTOFMEMORY;
    AttributeValue->vt = VT_BSTR;
    AttributeValue->bstrVal = text;
    return S_OK;
}

HRESULT CHtmlElement::get_id(BSTR* p) {
    // A literal lower-case key is enough because the constructor stored every name lower-cased.
    const auto found = m_attributes.find(u"id");
    return ReturnString(found == m_attributes.end() ? std::u16string_view() : found->second, p);
}

HRESULT CHtmlElement::insertAdjacentHTML(BSTR where, BSTR html) {
    if (!where || !html) return E_INVALIDARG;
    if (!m_inserter) return E_NOTIMPL;
    return m_inserter(Text(where), Text(html)) ? S_OK : E_FAIL;
}
