// The event object a document event passes to its sinks: for a click, the clicked element.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/HtmlDocumentInterfaces.h"
#include "platform/com/VtableDispatch.h"

class CHtmlEventObj final : public CVtableDispatch<IHTMLEventObj> {
public:
    explicit CHtmlEventObj(IHTMLElement* source);
    CHtmlEventObj(const CHtmlEventObj&) = delete;
    CHtmlEventObj& operator=(const CHtmlEventObj&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT get_srcElement(IHTMLElement** p) override;

private:
    ~CHtmlEventObj() = default;

    ULONG m_refs = 1;
    CComPtr<IHTMLElement> m_source;
};
