// The notifications of sites the person allowed, shown by the desktop's notification service
// (org.freedesktop.Notifications on the session bus), with the person's click and close given
// back to the page, and the page's close taken off the desktop. WebKit's own sender gives the
// service a few milliseconds to answer its first question and then shows nothing for the rest
// of the run; this one waits as long as D-Bus waits for any answer.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <map>

#include "platform/win/glib/GObjectPtr.h"

class CDesktopNotifications {
public:
    // The view's notifications go to the desktop from now on.
    static void Attach(WebKitWebView* view);

private:
    // Stays where it was made: the weak reference is known to GLib by its address.
    struct Shown {
        Shown(WebKitWebView* page, WebKitNotification* shown);
        ~Shown();
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;

        GObjectPtr<WebKitNotification> notification;
        // The page's window, brought forward when the person clicks the notification.
        GWeakRef view;
        // The desktop's number for it, 0 until the desktop has answered.
        guint32 id = 0;
        bool closedByPage = false;
    };

    CDesktopNotifications() = default;
    static CDesktopNotifications& Instance();

    static gboolean OnShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                       gpointer);
    static void OnPageClosed(WebKitNotification* notification, gpointer serial);
    static void OnConnected(GObject*, GAsyncResult* result, gpointer);
    static void OnCapabilities(GObject* bus, GAsyncResult* result, gpointer);
    static void OnNotified(GObject* bus, GAsyncResult* result, gpointer serial);
    static void OnDesktopSignal(GDBusConnection*, const char* sender, const char* path,
                                const char* interface, const char* signal, GVariant* parameters,
                                gpointer);

    void Show(WebKitWebView* view, WebKitNotification* notification);
    void Connect();
    void Send(std::uint64_t serial);
    void CloseOnDesktop(guint32 id);
    // Forgets it without telling the page.
    GObjectPtr<WebKitNotification> Forget(std::uint64_t serial);
    // The notification the desktop numbers id, if it is one of ours.
    std::uint64_t SerialOf(guint32 id) const;

    GObjectPtr<GDBusConnection> m_bus;
    bool m_connecting = false;
    // Whether the desktop reads the body as markup, so that a page's text is escaped.
    bool m_bodyMarkup = false;
    std::uint64_t m_lastSerial = 0;
    std::map<std::uint64_t, Shown> m_shown;
    // Shown by their pages before the desktop could be reached.
    std::deque<std::uint64_t> m_waiting;
};
