// One committed document of the control, as the host sees it through IHTMLDocument2, and the
// source of its events (HTMLDocumentEvents2: clicks a person made on the program's own pages).
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/HtmlDocumentInterfaces.h"
#include "platform/com/VtableDispatch.h"

class CHtmlDocument final : public CVtableDispatch<IHTMLDocument2>,
                            public IConnectionPointContainer {
public:
    CHtmlDocument(WebKitWebView* view, std::u16string title);
    CHtmlDocument(const CHtmlDocument&) = delete;
    CHtmlDocument& operator=(const CHtmlDocument&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT get_Script(IDispatch** p) override;
    HRESULT get_all(IHTMLElementCollection** p) override;
    // Null with S_FALSE once the document is no longer the control's.
    HRESULT get_body(IHTMLElement** p) override;
    HRESULT get_activeElement(IHTMLElement** p) override;
    HRESULT get_images(IHTMLElementCollection** p) override;
    HRESULT get_applets(IHTMLElementCollection** p) override;
    HRESULT get_links(IHTMLElementCollection** p) override;
    HRESULT get_forms(IHTMLElementCollection** p) override;
    HRESULT get_anchors(IHTMLElementCollection** p) override;
    HRESULT put_title(BSTR v) override;
    HRESULT get_title(BSTR* p) override;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    const std::u16string& Title() const { return m_title; }
    void SetTitle(std::u16string title) { m_title = std::move(title); }
    // Another document replaced this one, or the control let go of its view: the document
    // answers no more and its sinks hear nothing more.
    void Retire();
    // A click on the element with these attributes.
    void FireClick(std::map<std::u16string, std::u16string> attributes);

private:
    ~CHtmlDocument();

    ULONG m_refs = 1;
    // Null once retired.
    WebKitWebView* m_view;
    std::u16string m_title;
    CConnectionPoint m_events;
};
