// DHTML event maps: static tables of (kind, event, element id, handler) for the events of the
// page a DHTML dialog shows. A page event reaches the first row whose event and element id
// match the event's source element.
#pragma once

#include <cstddef>

#include "platform/com/HtmlDocumentInterfaces.h"

class CCmdTarget;

enum DHtmlEventMapEntryType {
    DHTMLEVENTMAPENTRY_NAME,  // the element whose id is szName
};

struct DHtmlEventMapEntry {
    DHtmlEventMapEntryType nType;
    DISPID dispId;
    LPCWSTR szName;
    HRESULT (*pfn)(CCmdTarget* target, IHTMLElement* element);
};

struct DHtmlEventMap {
    const DHtmlEventMapEntry* lpEntries;
    std::size_t nCount;
};

namespace afx_detail {

template <class F>
struct DHtmlHandlerTraits;
template <class C>
struct DHtmlHandlerTraits<HRESULT (C::*)(IHTMLElement*)> {
    using Class = C;
};

template <auto Handler>
HRESULT DHtmlEventThunk(CCmdTarget* target, IHTMLElement* element) {
    using Class = typename DHtmlHandlerTraits<decltype(Handler)>::Class;
    return (static_cast<Class*>(target)->*Handler)(element);
}

}  // namespace afx_detail

// A row for the event of the element with this id.
template <auto Handler>
constexpr DHtmlEventMapEntry DHtmlElementEvent(DISPID dispId, LPCWSTR elementId) {
    return {DHTMLEVENTMAPENTRY_NAME, dispId, elementId, &afx_detail::DHtmlEventThunk<Handler>};
}
