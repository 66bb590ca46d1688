/*
 * Answers the host's IHTMLDocument2 and connection point calls for one page: its title, a body
 * that adds markup to the live page, and the source of click events, with other getters answering
 * not implemented. m_view is the only link to the page. Retire clears it and unadvises the sinks;
 * after that get_body answers null, body elements already handed out fail their inserts, and
 * FireClick sends nothing. The count starts at 1 for whoever made the document.
 */
#include "engine/document/HtmlDocument.h"

#include <string>
#include <utility>

#include "engine/control/EngineScripts.h"
#include "engine/document/HtmlElement.h"
#include "engine/document/HtmlEventObj.h"
#include "platform/com/ComOut.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TextConv.h"

namespace {

// The engine's world runs it, so the page's own scripts cannot stand in for insertAdjacentHTML.
constexpr char kInsertIntoBody[] = "document.body.insertAdjacentHTML(where, html)";

// The text is megabytes for a long bookmarks table: the variant takes it over, uncopied.
GVariant* TextVariant(std::u16string_view text) {
    // The string stays on the heap until GLib calls the destroy function; size plus one hands over
    // the terminating nul, which data for a GVariant string must include.
    auto* utf8 = new std::string(WideToUtf8(text));
    return g_variant_new_from_data(
        G_VARIANT_TYPE_STRING, utf8->c_str(), utf8->size() + 1, TRUE,
        [](gpointer owned) { delete static_cast<std::string*>(owned); }, utf8);
}

// The script sees where and html as variables of those names, so where "beforeend" adds the markup
// as the body's last children. The call is not waited for.
void InsertIntoBody(WebKitWebView* view, std::u16string_view where, std::u16string_view html) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // The "s" format copies the text, so the temporary string may end with this statement.
    g_variant_dict_insert(&arguments, "where", "s", WideToUtf8(where).c_str());
    // The dict sinks the floating variant, so no reference to it is left here.
    g_variant_dict_insert_value(&arguments, "html", TextVariant(html));
    // WebKit reads the arguments but does not take the floating reference: ours to drop.
    GVariant* parameters = g_variant_ref_sink(g_variant_dict_end(&arguments));
    // -1 because the body is nul-terminated. With no callback, the script's result and any error
    // go unheard.
    webkit_web_view_call_async_javascript_function(
        view, kInsertIntoBody, -1, parameters, kEngineWorld, nullptr, nullptr, nullptr, nullptr);
    g_variant_unref(parameters);
}

}  // namespace

CHtmlDocument::CHtmlDocument(WebKitWebView* view, std::u16string title)
    : m_view(view), m_title(std::move(title)), m_events(this, DIID_HTMLDocumentEvents2) {}

CHtmlDocument::~CHtmlDocument() = default;

// IUnknown, IDispatch and IHTMLDocument are all answered by the IHTMLDocument2 base. Each success
// adds one reference that the caller releases.
HRESULT CHtmlDocument::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument ||
        riid == IID_IHTMLDocument2) {
        *ppvObject = static_cast<IHTMLDocument2*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
        *ppvObject = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CHtmlDocument::AddRef() {
    return ++m_refs;
}

// The last Release deletes the document. The value returned is the count after this step.
ULONG CHtmlDocument::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
}

HRESULT CHtmlDocument::get_Script(IDispatch** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_all(IHTMLElementCollection** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_body(IHTMLElement** p) {
    if (!p) return E_POINTER;
    *p = nullptr;
    // A retired document hands out no body.
    if (!m_view) return S_FALSE;
    // The element outlives nothing it points at: it asks this document, which it keeps.
    CComPtr<CHtmlDocument> self(this);
    *p = new CHtmlElement({}, [self](std::u16string_view where, std::u16string_view html) {
        // After Retire, insertAdjacentHTML on this element answers E_FAIL.
        if (!self->m_view) return false;
        InsertIntoBody(self->m_view, where, html);
        return true;
    });
    return S_OK;
}

HRESULT CHtmlDocument::get_activeElement(IHTMLElement** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_images(IHTMLElementCollection** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_applets(IHTMLElementCollection** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_links(IHTMLElementCollection** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_forms(IHTMLElementCollection** p) {
    return NotImplemented(p);
}

HRESULT CHtmlDocument::get_anchors(IHTMLElementCollection** p) {
    return NotImplemented(p);
}

// The title changes only through SetTitle.
HRESULT CHtmlDocument::put_title(BSTR) {
    return E_NOTIMPL;
}

HRESULT CHtmlDocument::get_title(BSTR* p) {
    return ReturnString(m_title, p);
}

HRESULT CHtmlDocument::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    return NotImplemented(ppEnum);
}

HRESULT CHtmlDocument::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    // Only the document events are offered, from a point that is a member of this document.
    if (riid != DIID_HTMLDocumentEvents2) return CONNECT_E_NOCONNECTION;
    *ppCP = &m_events;
    m_events.AddRef();
    return S_OK;
}

void CHtmlDocument::Retire() {
    m_view = nullptr;
    m_events.UnadviseAll();
}

// onclick(pEvtObj): the event object names the clicked element.
void CHtmlDocument::FireClick(std::map<std::u16string, std::u16string> attributes) {
    // A retired document fires nothing.
    if (!m_view) return;
    CComPtr<IHTMLElement> element;
    // Attach takes over the first reference of each new object without adding one. The event
    // object keeps the element, so both are freed once the sinks let go.
    element.Attach(new CHtmlElement(std::move(attributes)));
    CComPtr<IHTMLEventObj> event;
    event.Attach(new CHtmlEventObj(element));
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    // The variant borrows the event's reference and is never cleared; the CComPtr releases the
    // event after Fire.
    argument.pdispVal = event;
    // One positional argument and no named ones.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    m_events.Fire(DISPID_HTMLELEMENTEVENTS_ONCLICK, &params);
}
