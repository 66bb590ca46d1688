// The site of the document a view shows, as the person is told of it. It changes when a new
// document commits, not when a load merely starts: a page that has set off for another site is
// still named as itself until that site's page replaces it.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

class CPageSite {
public:
    // Told after a new document has replaced the one before.
    using Replaced = std::function<void()>;

    CPageSite() = default;
    ~CPageSite();
    CPageSite(const CPageSite&) = delete;
    CPageSite& operator=(const CPageSite&) = delete;

    // Before the view's first load.
    void Attach(WebKitWebView* view, Replaced replaced = {});
    void Detach();

    // scheme://host:port; empty for a document of no site (about:blank, data:, files).
    const std::string& Origin() const { return m_origin; }
    // host:port, or the host alone for its scheme's default port.
    const std::string& Shown() const { return m_shown; }

private:
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    WebKitWebView* m_view = nullptr;
    Replaced m_replaced;
    std::string m_origin;
    std::string m_shown;
};
