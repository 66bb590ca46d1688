// A page's request to fill the screen (a video's full-screen button, requestFullscreen): WebKit
// grants it only to a person's gesture and leaves it on Esc; the view's window then fills its
// top-level's screen, without menu or address bar, and a notice names the site and the way out.
#pragma once

#include <webkit2/webkit2.h>

#include "engine/permissions/FullScreenNotice.h"
#include "engine/permissions/PageSite.h"

class CFullScreen {
public:
    CFullScreen() = default;
    ~CFullScreen();
    CFullScreen(const CFullScreen&) = delete;
    CFullScreen& operator=(const CFullScreen&) = delete;

    void Attach(WebKitWebView* view);
    void Detach();

private:
    static gboolean OnEnter(WebKitWebView* view, gpointer self);
    static gboolean OnLeave(WebKitWebView* view, gpointer self);

    WebKitWebView* m_view = nullptr;
    CPageSite m_site;
    CFullScreenNotice m_notice;
};
