// WebKit refuses some addresses without telling of a failure: a port that browsers keep web
// pages away from (http://127.0.0.1:1/), or an address pages may not reach. It ends their load
// with an empty document, about:blank, in their place. The view hears of such a load as the
// failure it is, so that its error page explains it under the address that was asked for.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

class CRefusedLoad {
public:
    // Watches the view's loads until it goes.
    static void Watch(WebKitWebView* view);

private:
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    // The address the load in progress was started or redirected to.
    std::string m_asked;
};
