// IHTMLElement with every member answering "not implemented", outputs cleared: the elements
// the engine hands out implement only what the host calls.
#pragma once

#include "platform/com/ComOut.h"
#include "platform/com/HtmlDocumentInterfaces.h"
#include "platform/com/VtableDispatch.h"

// Subclasses override only the members they answer. Setters return E_NOTIMPL with nothing to
// clear, and getters pass their out pointer to NotImplemented so the caller never reads a stale
// value.
class CHtmlElementDefaults : public CVtableDispatch<IHTMLElement> {
public:
    HRESULT setAttribute(BSTR, VARIANT, LONG) override { return E_NOTIMPL; }
    // CHtmlElement overrides this to answer from its attributes.
    HRESULT getAttribute(BSTR, LONG, VARIANT* AttributeValue) override {
        return NotImplemented(AttributeValue);
    }
    HRESULT removeAttribute(BSTR, LONG, VARIANT_BOOL* pfSuccess) override {
        return NotImplemented(pfSuccess);
    }
    HRESULT put_className(BSTR) override { return E_NOTIMPL; }
    HRESULT get_className(BSTR* p) override { return NotImplemented(p); }
    HRESULT put_id(BSTR) override { return E_NOTIMPL; }
    // CHtmlElement overrides this to return its id attribute.
    HRESULT get_id(BSTR* p) override { return NotImplemented(p); }
    HRESULT get_tagName(BSTR* p) override { return NotImplemented(p); }
    // The elements stand alone, with no tree above or below them, so every member that leads to
    // another element or collection answers not implemented.
    HRESULT get_parentElement(IHTMLElement** p) override { return NotImplemented(p); }
    HRESULT get_style(IHTMLStyle** p) override { return NotImplemented(p); }
    HRESULT put_onhelp(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onhelp(VARIANT* p) override { return NotImplemented(p); }
    // Handlers cannot be set on an element. The host hears of clicks through the document's
    // connection point instead, where FireClick sends onclick with the clicked element's
    // attributes.
    HRESULT put_onclick(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onclick(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_ondblclick(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_ondblclick(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onkeydown(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onkeydown(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onkeyup(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onkeyup(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onkeypress(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onkeypress(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onmouseout(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onmouseout(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onmouseover(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onmouseover(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onmousemove(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onmousemove(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onmousedown(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onmousedown(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_onmouseup(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onmouseup(VARIANT* p) override { return NotImplemented(p); }
    // An element offers no way back to its document; only the body's inserter reaches it.
    HRESULT get_document(IDispatch** p) override { return NotImplemented(p); }
    HRESULT put_title(BSTR) override { return E_NOTIMPL; }
    HRESULT get_title(BSTR* p) override { return NotImplemented(p); }
    HRESULT put_language(BSTR) override { return E_NOTIMPL; }
    HRESULT get_language(BSTR* p) override { return NotImplemented(p); }
    HRESULT put_onselectstart(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_onselectstart(VARIANT* p) override { return NotImplemented(p); }
    HRESULT scrollIntoView(VARIANT) override { return E_NOTIMPL; }
    // The element passed in is not read; only the result is cleared.
    HRESULT contains(IHTMLElement*, VARIANT_BOOL* pfResult) override {
        return NotImplemented(pfResult);
    }
    HRESULT get_sourceIndex(LONG* p) override { return NotImplemented(p); }
    HRESULT get_recordNumber(VARIANT* p) override { return NotImplemented(p); }
    HRESULT put_lang(BSTR) override { return E_NOTIMPL; }
    HRESULT get_lang(BSTR* p) override { return NotImplemented(p); }
    HRESULT get_offsetLeft(LONG* p) override { return NotImplemented(p); }
    HRESULT get_offsetTop(LONG* p) override { return NotImplemented(p); }
    HRESULT get_offsetWidth(LONG* p) override { return NotImplemented(p); }
    HRESULT get_offsetHeight(LONG* p) override { return NotImplemented(p); }
    HRESULT get_offsetParent(IHTMLElement** p) override { return NotImplemented(p); }
    // Elements cannot be written to as markup or text. The only way to change the page is
    // insertAdjacentHTML on a body.
    HRESULT put_innerHTML(BSTR) override { return E_NOTIMPL; }
    HRESULT get_innerHTML(BSTR* p) override { return NotImplemented(p); }
    HRESULT put_innerText(BSTR) override { return E_NOTIMPL; }
    HRESULT get_innerText(BSTR* p) override { return NotImplemented(p); }
    HRESULT put_outerHTML(BSTR) override { return E_NOTIMPL; }
    HRESULT get_outerHTML(BSTR* p) override { return NotImplemented(p); }
    HRESULT put_outerText(BSTR) override { return E_NOTIMPL; }
    HRESULT get_outerText(BSTR* p) override { return NotImplemented(p); }
    // CHtmlElement overrides this to hand the call to its inserter, if it has one.
    HRESULT insertAdjacentHTML(BSTR, BSTR) override { return E_NOTIMPL; }

protected:
    // Protected, so the object cannot be deleted through this base or made on its own. Each
    // subclass frees itself in its own Release.
    ~CHtmlElementDefaults() = default;
};
