/*
 * Lets a test follow the pop-ups a browser control opens and what becomes of them. Watch
 * subscribes a Source to the control's DWebBrowserEvents2 connection point. Each NewWindow3 a
 * Source hears is recorded as a Popup. Where the pop-up has a view, four of its GObjects are
 * counted until they are finalized, and the pop-up's own browser is subscribed too, so pop-ups of
 * pop-ups and their closing are seen. Sources live in m_sources as long as the watcher, because
 * their AddRef and Release never free them.
 */
#include "popup/PopupWatcher.h"

#include "platform/afx/windows/Wnd.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "popup/BrowserWindow.h"
#include "popup/DerivedHtmlDialog.h"

// The control being watched is not a pop-up, so its Source carries a null window.
void PopupWatcher::Watch(IWebBrowser2* control) {
    Advise(control, nullptr);
}

void PopupWatcher::Advise(IWebBrowser2* control, HWND window) {
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    // A control that is null, lacks the container or has no DWebBrowserEvents2 point gets no
    // Source, so nothing is left behind for it.
    if (!control ||
        FAILED(control->QueryInterface(IID_IConnectionPointContainer,
                                       reinterpret_cast<void**>(&container))) ||
        FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
        return;
    // The vector owns the Source; the connection point only holds the raw pointer, and the
    // Source's reference counting does not delete it.
    m_sources.push_back(std::make_unique<Source>(this, window));
    DWORD cookie = 0;
    point->Advise(m_sources.back().get(), &cookie);
}

WebKitWebView* PopupWatcher::View(HWND popup) {
    // FromHandlePermanent finds only a CWnd still attached to the handle, so a destroyed pop-up
    // yields null here rather than a stale object.
    auto* dialog = dynamic_cast<CDerivedHtmlDialog*>(CWnd::FromHandlePermanent(popup));
    if (!dialog || !dialog->m_wndBrowser.m_hWnd) return nullptr;
    return WEBKIT_WEB_VIEW(GetWindowWidget(dialog->m_wndBrowser.m_hWnd));
}

// The program's listener has written the new window by now.
void PopupWatcher::OnNewWindow3(DISPPARAMS* params) {
    // DISPPARAMS lists arguments in reverse, so rgvarg[4] is NewWindow3's first parameter, the
    // by-reference window pointer; anything else leaves the event unrecorded.
    if (params->cArgs != 5 || params->rgvarg[4].vt != (VT_BYREF | VT_DISPATCH) ||
        !*params->rgvarg[4].ppdispVal)
        return;
    CComPtr<IWebBrowser2> facade;
    (*params->rgvarg[4].ppdispVal)
        ->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&facade));
    // A failed QueryInterface leaves facade null, and the cast keeps it null, so the check below
    // covers that case too.
    auto* window = static_cast<CBrowserWindow*>(facade.Get());
    if (!window || !window->m_pDialog) return;
    const HWND popup = window->m_pDialog->m_hWnd;
    // The owner is read at creation, while the pop-up's parent is still the window that opened it.
    m_popups.push_back({window, popup, GetParent(popup)});
    if (WebKitWebView* view = View(popup)) {
        m_popups.back().objectsWatched = true;
        // Each of the four objects adds one to s_liveObjects, so one pop-up counts 4 until all are
        // finalized.
        for (gpointer object : {gpointer(view), gpointer(GetWindowWidget(popup)),
                                gpointer(webkit_web_view_get_user_content_manager(view)),
                                gpointer(webkit_web_view_get_settings(view))})
            CountUntilFinalized(object);
    }
    // Advising with the pop-up's handle ties that browser's WindowClosing to this Popup entry.
    Advise(window->m_pDialog->m_pBrowserApp, popup);
}

void PopupWatcher::CountUntilFinalized(gpointer object) {
    ++s_liveObjects;
    // The weak-reference callback runs at finalization and undoes the increment above;
    // s_liveObjects is static, so the count is shared by every watcher.
    g_object_weak_ref(
        G_OBJECT(object), [](gpointer, GObject*) { --s_liveObjects; }, nullptr);
}

void PopupWatcher::OnWindowClosing(HWND window) {
    for (Popup& popup : m_popups) {
        if (popup.window != window) continue;
        // Visibility is read while the event is still running, before the program acts on the
        // close.
        popup.closing = true;
        popup.visibleAfterClosing = IsWindowVisible(window) != FALSE;
    }
}

HRESULT PopupWatcher::Source::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // Any other interface is refused with the output already set to null.
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IDispatch) &&
        !IsEqualGUID(riid, DIID_DWebBrowserEvents2))
        return E_NOINTERFACE;
    *ppvObject = static_cast<IDispatch*>(this);
    return S_OK;
}

HRESULT PopupWatcher::Source::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) {
    // Both events are answered S_OK whether or not the watcher used them.
    if (dispid == DISPID_NEWWINDOW3 && params) m_watcher->OnNewWindow3(params);
    if (dispid == DISPID_WINDOWCLOSING) m_watcher->OnWindowClosing(m_window);
    return S_OK;
}
