// The engine's hold on a window its host handed back for a page's request. WebKit says when the
// window may be shown: the page's features are applied through the window then, and the hold
// ends; it also ends when the page closes the window first, or when the view goes.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/com/ComPtr.h"
#include "platform/com/WebBrowserInterfaces.h"

class CPendingWindow {
public:
    // Takes a reference on window until the hold ends.
    static void Watch(WebKitWebView* view, IWebBrowser2* window);

private:
    explicit CPendingWindow(IWebBrowser2* window) : m_window(window) {}
    static void OnReadyToShow(WebKitWebView* view, gpointer self);
    static void OnClose(WebKitWebView* view, gpointer self);
    static void OnDestroy(GtkWidget* view, gpointer self);
    void ApplyFeatures(WebKitWindowProperties* properties);
    void End(gpointer view);

    CComPtr<IWebBrowser2> m_window;
};
