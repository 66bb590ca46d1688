// What a page asks to use (location, notifications, camera and microphone, the clipboard's
// contents): asked of the person in a modal question over the page's window, and remembered for
// the site until the program exits. Anything else is refused. The requests of every window wait
// in one line, so that the person sees one question at a time and each names its own site.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "engine/permissions/PageSite.h"
#include "platform/win/glib/GObjectPtr.h"

class CPermissionRequests {
public:
    CPermissionRequests() = default;
    ~CPermissionRequests();
    CPermissionRequests(const CPermissionRequests&) = delete;
    CPermissionRequests& operator=(const CPermissionRequests&) = delete;

    // Before the view's first load; Detach before the view goes, which refuses what waits.
    void Attach(WebKitWebView* view);
    void Detach();

private:
    struct Pending {
        CPermissionRequests* from;
        GObjectPtr<WebKitPermissionRequest> request;
        std::string site;
        // The site as the question names it.
        std::string shown;
        std::string use;
    };

    static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self);
    static void OnUnmap(GtkWidget* view, gpointer self);

    // Answers what the person's earlier answers settle, then asks about the next in line.
    static void AskNext();
    static void Answer(bool allow);
    // The document that asked is gone, or no longer in view: what it asked is refused unasked.
    void Withdraw();

    // Every window's requests, in the order they came; the first is the one asked about.
    static std::deque<Pending>& Line();

    WebKitWebView* m_view = nullptr;
    CPageSite m_site;
};
