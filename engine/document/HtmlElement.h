// An element of the control's document, as the host sees it through IHTMLElement: its
// attributes as they stood when it was handed out, and, for the body, a way to add markup.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/document/HtmlElementDefaults.h"

class CHtmlElement final : public CHtmlElementDefaults {
public:
    using Attributes = std::map<std::u16string, std::u16string>;
    // Adds markup at a position of the element in the page; false when the page is gone.
    using Inserter = std::function<bool(std::u16string_view where, std::u16string_view html)>;

    explicit CHtmlElement(Attributes attributes, Inserter inserter = nullptr);
    CHtmlElement(const CHtmlElement&) = delete;
    CHtmlElement& operator=(const CHtmlElement&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The value as text; VT_NULL for an attribute the element does not have.
    HRESULT getAttribute(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) override;
    HRESULT get_id(BSTR* p) override;
    HRESULT insertAdjacentHTML(BSTR where, BSTR html) override;

private:
    ~CHtmlElement() = default;
    // The value of the attribute of that name; null when the element has none.
    const std::u16string* Attribute(std::u16string_view name) const;

    ULONG m_refs = 1;
    Attributes m_attributes;
    Inserter m_inserter;
};
