#include "engine/control/PendingWindow.h"

namespace {

VARIANT_BOOL Bool(gboolean value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

void CPendingWindow::Watch(WebKitWebView* view, IWebBrowser2* window) {
    auto* pending = new CPendingWindow(window);
    // After the control's own close handling, which raises WindowClosing first.
    g_signal_connect_after(view, "close", G_CALLBACK(OnClose), pending);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), pending);
    g_signal_connect(view, "destroy", G_CALLBACK(OnDestroy), pending);
}

void CPendingWindow::OnReadyToShow(WebKitWebView* view, gpointer self) {
    auto* pending = static_cast<CPendingWindow*>(self);
    pending->ApplyFeatures(webkit_web_view_get_window_properties(view));
    pending->End(view);
}

void CPendingWindow::OnClose(WebKitWebView* view, gpointer self) {
    static_cast<CPendingWindow*>(self)->End(view);
}

void CPendingWindow::OnDestroy(GtkWidget* view, gpointer self) {
    static_cast<CPendingWindow*>(self)->End(view);
}

// WebKit fills in what the page left out from its opener's window, and reports a menu bar
// whatever the page asked: a pop-up never shows one, so none is counted in its size. The
// geometry is the content's: the window's size comes from ClientToWindow.
void CPendingWindow::ApplyFeatures(WebKitWindowProperties* properties) {
    IWebBrowser2* window = m_window;
    window->put_MenuBar(VARIANT_FALSE);
    window->put_ToolBar(webkit_window_properties_get_toolbar_visible(properties) ? 1 : 0);
    window->put_StatusBar(Bool(webkit_window_properties_get_statusbar_visible(properties)));
    window->put_Resizable(Bool(webkit_window_properties_get_resizable(properties)));
    window->put_FullScreen(Bool(webkit_window_properties_get_fullscreen(properties)));
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    if (geometry.width > 0 || geometry.height > 0) {
        int cx = geometry.width;
        int cy = geometry.height;
        window->ClientToWindow(&cx, &cy);
        if (geometry.width > 0) window->put_Width(cx);
        if (geometry.height > 0) window->put_Height(cy);
    }
    window->put_Left(geometry.x);
    window->put_Top(geometry.y);
    window->put_Visible(VARIANT_TRUE);
}

void CPendingWindow::End(gpointer view) {
    g_signal_handlers_disconnect_by_data(view, this);
    delete this;
}
