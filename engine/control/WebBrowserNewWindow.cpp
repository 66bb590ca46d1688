// Windows a page opens: the control asks its host for each through NewWindow2 and NewWindow3,
// and WebKit gets the view of the control behind the window the host hands back.
#include <utility>

#include "engine/control/AskingPage.h"
#include "engine/control/EventArguments.h"
#include "engine/control/PendingWindow.h"
#include "engine/control/WebBrowser.h"

namespace {

// The new-window flag a click or key behind the request sets.
constexpr LONG NWMF_USERINITIATED = 0x1;

}  // namespace

WebKitWebView* CWebBrowser::s_openerView = nullptr;
CWebBrowser* CWebBrowser::s_relatedControl = nullptr;

// WebKit needs the new view made during this signal and related to the opener; anything else
// ends the request with no window.
GtkWidget* CWebBrowser::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                 gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    const CallbackScope scope(browser);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    WebKitWebView* const savedOpener = std::exchange(s_openerView, view);
    CWebBrowser* const savedControl = std::exchange(s_relatedControl, nullptr);
    const CComPtr<IDispatch> window =
        browser->FireNewWindow(request ? webkit_uri_request_get_uri(request) : nullptr,
                               webkit_navigation_action_is_user_gesture(action));
    const CComPtr<CWebBrowser> control = NewWindowControl(window);
    const bool made = control && control.Get() == s_relatedControl && control->m_view;
    s_openerView = savedOpener;
    s_relatedControl = savedControl;
    if (!made) return nullptr;
    CComPtr<IWebBrowser2> browserWindow;
    if (FAILED(window->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browserWindow))))
        return nullptr;
    CPendingWindow::Watch(control->m_view.get(), browserWindow);
    // What the person turned down for the opener's page holds in every window it opens.
    CAskingPage::Opened(control->m_view.get(), view);
    return GTK_WIDGET(control->m_view.get());
}

// WindowClosing(IsChildWindow, Cancel) for the page's window.close(): the host decides; WebKit
// closes nothing itself.
void CWebBrowser::OnClose(WebKitWebView*, gpointer self) {
    auto* browser = static_cast<CWebBrowser*>(self);
    // The page agreeing to be left, asked by the host, is no request of the page's.
    if (browser->m_watch.AskingToLeave()) return;
    const CallbackScope scope(browser);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT isChild = MakeVariant(VT_BOOL);
    isChild.boolVal = VARIANT_FALSE;
    VARIANT args[] = {BoolRefVariant(&cancel), isChild};
    browser->Fire(DISPID_WINDOWCLOSING, args);
}

// NewWindow2(ppDisp, Cancel), then NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext,
// bstrUrl) with what the first left in ppDisp. A cancel of NewWindow3 refuses the window.
CComPtr<IDispatch> CWebBrowser::FireNewWindow(const char* uri, bool userGesture) {
    IDispatch* window = nullptr;
    VARIANT windowRef = MakeVariant(VT_BYREF | VT_DISPATCH);
    windowRef.ppdispVal = &window;
    VARIANT_BOOL cancel2 = VARIANT_FALSE;
    VARIANT args2[] = {BoolRefVariant(&cancel2), windowRef};
    Fire(DISPID_NEWWINDOW2, args2);

    VARIANT_BOOL cancel3 = VARIANT_FALSE;
    VARIANT flags = MakeVariant(VT_I4);
    flags.lVal = userGesture ? NWMF_USERINITIATED : 0;
    VARIANT args3[] = {StringVariant(uri),
                       StringVariant(m_view ? webkit_web_view_get_uri(m_view.get()) : nullptr),
                       flags, BoolRefVariant(&cancel3), windowRef};
    Fire(DISPID_NEWWINDOW3, args3);
    VariantClear(&args3[0]);
    VariantClear(&args3[1]);

    CComPtr<IDispatch> handed;
    handed.Attach(window);
    if (cancel3 != VARIANT_FALSE) handed.Release();
    return handed;
}

CComPtr<CWebBrowser> CWebBrowser::NewWindowControl(IDispatch* window) {
    IWebBrowser2* object = nullptr;
    CComPtr<CWebBrowser> control;
    if (window &&
        SUCCEEDED(window->QueryInterface(IID_WebBrowserObject, reinterpret_cast<void**>(&object))))
        control.Attach(static_cast<CWebBrowser*>(object));
    return control;
}
