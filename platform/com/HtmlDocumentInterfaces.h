// The HTML document interfaces, declared in their standard member order up to the last member
// this program calls.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

// IIDs like this are compared with the one passed to QueryInterface, so a changed byte makes every
// query for the interface fail.
inline constexpr IID IID_IHTMLDocument = {
    0x626FC520, 0xA41E, 0x11CF, {0xA7, 0x31, 0x00, 0xA0, 0xC9, 0x08, 0x26, 0x37}};
inline constexpr IID IID_IHTMLDocument2 = {
    0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
inline constexpr IID IID_IHTMLElement = {
    0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLEventObj = {
    0x3050F32D, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// The document's events; a click passes the event object, whose source is the clicked element.
inline constexpr IID DIID_HTMLDocumentEvents2 = {
    0x3050F613, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
// DISPID is signed, so this negative id is compared as stored, without any conversion to an
// unsigned type.
constexpr DISPID DISPID_HTMLELEMENTEVENTS_ONCLICK = -600;

// These are only forward declarations. Pointers to these types can be received and released as
// IUnknown, but none of their members can be called until they are declared.
struct IHTMLElementCollection;
struct IHTMLElement;
struct IHTMLStyle;

// Callers reach members by vtable slot. Each virtual here must follow IDispatch's members in
// exactly this order: inserting, removing or reordering one shifts every later slot, and calls
// land on the wrong method.
struct IHTMLDocument : IDispatch {
    virtual HRESULT get_Script(IDispatch** p) = 0;

protected:
    // The destructor is protected and non-virtual, so an interface pointer cannot be deleted.
    // Lifetime goes through Release, inherited from IUnknown.
    ~IHTMLDocument() = default;
};

// This interface inherits IHTMLDocument's slots. Its own members come after get_Script in the
// vtable, which is why the base must stay exactly as declared.
struct IHTMLDocument2 : IHTMLDocument {
    virtual HRESULT get_all(IHTMLElementCollection** p) = 0;
    virtual HRESULT get_body(IHTMLElement** p) = 0;
    virtual HRESULT get_activeElement(IHTMLElement** p) = 0;
    virtual HRESULT get_images(IHTMLElementCollection** p) = 0;
    virtual HRESULT get_applets(IHTMLElementCollection** p) = 0;
    virtual HRESULT get_links(IHTMLElementCollection** p) = 0;
    virtual HRESULT get_forms(IHTMLElementCollection** p) = 0;
    virtual HRESULT get_anchors(IHTMLElementCollection** p) = 0;
    virtual HRESULT put_title(BSTR v) = 0;
    // Per COM convention, the BSTR written here is allocated by the callee, and the caller frees
    // it with SysFreeString.
    virtual HRESULT get_title(BSTR* p) = 0;

protected:
    ~IHTMLDocument2() = default;
};

// Members such as put_className and scrollIntoView are declared so that later slots, up to
// insertAdjacentHTML, sit at their standard positions, even when nothing calls them.
struct IHTMLElement : IDispatch {
    // BSTR and VARIANT arguments passed by value stay owned by the caller and are not freed by the
    // callee.
    virtual HRESULT setAttribute(BSTR strAttributeName, VARIANT AttributeValue, LONG lFlags) = 0;
    virtual HRESULT getAttribute(BSTR strAttributeName, LONG lFlags, VARIANT* AttributeValue) = 0;
    virtual HRESULT removeAttribute(BSTR strAttributeName, LONG lFlags,
                                    VARIANT_BOOL* pfSuccess) = 0;
    virtual HRESULT put_className(BSTR v) = 0;
    virtual HRESULT get_className(BSTR* p) = 0;
    virtual HRESULT put_id(BSTR v) = 0;
    virtual HRESULT get_id(BSTR* p) = 0;
    virtual HRESULT get_tagName(BSTR* p) = 0;
    // The element returned is AddRef'd for the caller, who must Release it. A null result is
    // possible at the root.
    virtual HRESULT get_parentElement(IHTMLElement** p) = 0;
    virtual HRESULT get_style(IHTMLStyle** p) = 0;
    virtual HRESULT put_onhelp(VARIANT v) = 0;
    virtual HRESULT get_onhelp(VARIANT* p) = 0;
    // The VARIANT passed here usually holds an IDispatch handler. The caller keeps its own
    // reference and clears the VARIANT afterwards.
    virtual HRESULT put_onclick(VARIANT v) = 0;
    virtual HRESULT get_onclick(VARIANT* p) = 0;
    virtual HRESULT put_ondblclick(VARIANT v) = 0;
    virtual HRESULT get_ondblclick(VARIANT* p) = 0;
    virtual HRESULT put_onkeydown(VARIANT v) = 0;
    virtual HRESULT get_onkeydown(VARIANT* p) = 0;
    virtual HRESULT put_onkeyup(VARIANT v) = 0;
    virtual HRESULT get_onkeyup(VARIANT* p) = 0;
    virtual HRESULT put_onkeypress(VARIANT v) = 0;
    virtual HRESULT get_onkeypress(VARIANT* p) = 0;
    virtual HRESULT put_onmouseout(VARIANT v) = 0;
    virtual HRESULT get_onmouseout(VARIANT* p) = 0;
    virtual HRESULT put_onmouseover(VARIANT v) = 0;
    virtual HRESULT get_onmouseover(VARIANT* p) = 0;
    virtual HRESULT put_onmousemove(VARIANT v) = 0;
    virtual HRESULT get_onmousemove(VARIANT* p) = 0;
    virtual HRESULT put_onmousedown(VARIANT v) = 0;
    virtual HRESULT get_onmousedown(VARIANT* p) = 0;
    virtual HRESULT put_onmouseup(VARIANT v) = 0;
    virtual HRESULT get_onmouseup(VARIANT* p) = 0;
    virtual HRESULT get_document(IDispatch** p) = 0;
    virtual HRESULT put_title(BSTR v) = 0;
    virtual HRESULT get_title(BSTR* p) = 0;
    virtual HRESULT put_language(BSTR v) = 0;
    virtual HRESULT get_language(BSTR* p) = 0;
    virtual HRESULT put_onselectstart(VARIANT v) = 0;
    virtual HRESULT get_onselectstart(VARIANT* p) = 0;
    virtual HRESULT scrollIntoView(VARIANT varargStart) = 0;
    // VARIANT_BOOL results are VARIANT_TRUE (-1) or VARIANT_FALSE (0), so they are tested against
    // VARIANT_FALSE rather than against 1.
    virtual HRESULT contains(IHTMLElement* pChild, VARIANT_BOOL* pfResult) = 0;
    virtual HRESULT get_sourceIndex(LONG* p) = 0;
    virtual HRESULT get_recordNumber(VARIANT* p) = 0;
    virtual HRESULT put_lang(BSTR v) = 0;
    virtual HRESULT get_lang(BSTR* p) = 0;
    virtual HRESULT get_offsetLeft(LONG* p) = 0;
    virtual HRESULT get_offsetTop(LONG* p) = 0;
    virtual HRESULT get_offsetWidth(LONG* p) = 0;
    virtual HRESULT get_offsetHeight(LONG* p) = 0;
    virtual HRESULT get_offsetParent(IHTMLElement** p) = 0;
    virtual HRESULT put_innerHTML(BSTR v) = 0;
    virtual HRESULT get_innerHTML(BSTR* p) = 0;
    virtual HRESULT put_innerText(BSTR v) = 0;
    virtual HRESULT get_innerText(BSTR* p) = 0;
    virtual HRESULT put_outerHTML(BSTR v) = 0;
    virtual HRESULT get_outerHTML(BSTR* p) = 0;
    virtual HRESULT put_outerText(BSTR v) = 0;
    virtual HRESULT get_outerText(BSTR* p) = 0;
    virtual HRESULT insertAdjacentHTML(BSTR where, BSTR html) = 0;

protected:
    ~IHTMLElement() = default;
};

// Only the first slot after IDispatch is declared. A click event's object is queried for this
// interface, and get_srcElement gives the clicked element, which the caller Releases.
struct IHTMLEventObj : IDispatch {
    virtual HRESULT get_srcElement(IHTMLElement** p) = 0;

protected:
    ~IHTMLEventObj() = default;
};
