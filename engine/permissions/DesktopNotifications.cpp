/*
 * Sends WebKit's notifications to the desktop's notification service over a connection of its own,
 * and carries clicks and closes both ways. Each notification gets a serial that keys m_shown and
 * travels as the user data of handlers and calls. The desktop's id is stored when Notify answers,
 * and SerialOf maps it back. Notifications shown before the bus is ready wait in m_waiting until
 * the connection and the capabilities query finish. Forget drops an entry and its close handler
 * before the caller closes it in WebKit, so that close is not sent back to the desktop.
 */
#include "engine/permissions/DesktopNotifications.h"

#include <string>
#include <utility>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// The desktop's default time on screen; and D-Bus's own wait for an answer.
constexpr gint32 kDesktopTimeout = -1;
constexpr gint kDefaultCallTimeout = -1;
// The action a click on the notification's body invokes.
constexpr char kClick[] = "default";
// The program's icon and desktop entry, as installed.
constexpr char kIconAndEntry[] = "veltrisk";

// Serial 5 travels as the pointer value 5, and FromPointer gives 5 back.
gpointer ToPointer(std::uint64_t serial) {
    return reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(serial));
}

std::uint64_t FromPointer(gpointer serial) {
    return reinterpret_cast<std::uintptr_t>(serial);
}

}  // namespace

// Keeps a strong reference to the notification but only a weak one to the view, so a notification
// never keeps a view alive.
CDesktopNotifications::Shown::Shown(WebKitWebView* page, WebKitNotification* shown)
    : notification(WEBKIT_NOTIFICATION(g_object_ref(shown))) {
    g_weak_ref_init(&view, page);
}

CDesktopNotifications::Shown::~Shown() {
    g_weak_ref_clear(&view);
}

CDesktopNotifications& CDesktopNotifications::Instance() {
    static CDesktopNotifications notifications;
    return notifications;
}

void CDesktopNotifications::Attach(WebKitWebView* view) {
    g_signal_connect(view, "show-notification", G_CALLBACK(OnShowNotification), nullptr);
}

// WebKit asks only for notifications of sites the person allowed; handled here, its own sender
// stays silent.
gboolean CDesktopNotifications::OnShowNotification(WebKitWebView* view,
                                                   WebKitNotification* notification, gpointer) {
    Instance().Show(view, notification);
    return TRUE;
}

void CDesktopNotifications::Show(WebKitWebView* view, WebKitNotification* notification) {
    // The first serial is 1, so 0 never names an entry and SerialOf can return it to mean none.
    // try_emplace builds the Shown in place, where the map keeps it.
    const std::uint64_t serial = ++m_lastSerial;
    m_shown.try_emplace(serial, view, notification);
    g_signal_connect(notification, "closed", G_CALLBACK(OnPageClosed), ToPointer(serial));
    // A bus that went away (the session's bus restarted) is reached anew.
    if (m_bus && g_dbus_connection_is_closed(m_bus.get())) m_bus.reset();
    if (m_bus) {
        Send(serial);
        return;
    }
    // Connect starts at most one attempt at a time, and its outcome drains this queue.
    m_waiting.push_back(serial);
    Connect();
}

// A connection of our own: the shared session connection ends the process when the bus goes.
void CDesktopNotifications::Connect() {
    if (m_connecting) return;
    GError* error = nullptr;
    g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        // No desktop session: nothing can be shown, and the pages hear that theirs are gone.
        for (const std::uint64_t serial : std::exchange(m_waiting, {})) {
            if (GObjectPtr<WebKitNotification> gone = Forget(serial))
                webkit_notification_close(gone.get());
        }
        return;
    }
    m_connecting = true;
    // The message-bus flag makes the connection send Hello to the bus, as any session-bus client
    // must.
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, OnConnected, nullptr);
}

void CDesktopNotifications::OnConnected(GObject*, GAsyncResult* result, gpointer) {
    CDesktopNotifications& self = Instance();
    self.m_connecting = false;
    // m_connecting was cleared first, so a later Show tries again. Meanwhile every waiting
    // notification is dropped and closed for its page.
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, nullptr);
    if (!bus) {
        for (const std::uint64_t serial : std::exchange(self.m_waiting, {})) {
            if (GObjectPtr<WebKitNotification> gone = self.Forget(serial))
                webkit_notification_close(gone.get());
        }
        return;
    }
    self.m_bus.reset(bus);
    // Subscribes to every signal of the service's interface at its path, from any sender;
    // OnDesktopSignal picks them out by name.
    g_dbus_connection_signal_subscribe(bus, nullptr, kService, nullptr, kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, OnDesktopSignal, nullptr, nullptr);
    g_dbus_connection_call(bus, kService, kPath, kService, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kDefaultCallTimeout,
                           nullptr, OnCapabilities, nullptr);
}

// Sending waits for the desktop's capabilities, so that a page's text is never read as markup.
void CDesktopNotifications::OnCapabilities(GObject* bus, GAsyncResult* result, gpointer) {
    CDesktopNotifications& self = Instance();
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    if (answer) {
        const char** capabilities = nullptr;
        g_variant_get(answer, "(^a&s)", &capabilities);
        // A failed query leaves m_bodyMarkup as it was, and the waiting notifications are sent all
        // the same.
        self.m_bodyMarkup = capabilities && g_strv_contains(capabilities, "body-markup");
        g_free(capabilities);
        g_variant_unref(answer);
    }
    for (const std::uint64_t serial : std::exchange(self.m_waiting, {})) self.Send(serial);
}

void CDesktopNotifications::Send(std::uint64_t serial) {
    const auto found = m_shown.find(serial);
    // Nothing is sent for an entry forgotten in the meantime, or when there is no bus.
    if (found == m_shown.end() || !m_bus) return;
    WebKitNotification* notification = found->second.notification.get();
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    g_autofree char* shownBody =
        m_bodyMarkup ? g_markup_escape_text(body ? body : "", -1) : g_strdup(body ? body : "");
    GVariantBuilder actions;
    // Actions alternate identifier and label: the one pair ("default", "") makes a click on the
    // body report kClick.
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", kClick);
    g_variant_builder_add(&actions, "s", "");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kIconAndEntry));
    // The arguments are app name, id to replace (0 for a new one), icon, summary, body, actions,
    // hints and expiry. The desktop's id comes back to OnNotified along with the serial.
    g_dbus_connection_call(
        m_bus.get(), kService, kPath, kService, "Notify",
        g_variant_new("(susssasa{sv}i)", g_get_prgname(), 0u, kIconAndEntry, title ? title : "",
                      shownBody, &actions, &hints, kDesktopTimeout),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kDefaultCallTimeout, nullptr, OnNotified,
        ToPointer(serial));
}

void CDesktopNotifications::OnNotified(GObject* bus, GAsyncResult* result, gpointer serial) {
    CDesktopNotifications& self = Instance();
    GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    const auto found = self.m_shown.find(FromPointer(serial));
    guint32 id = 0;
    if (answer) {
        g_variant_get(answer, "(u)", &id);
        g_variant_unref(answer);
    }
    // The answer was already read and released, so an entry that is gone leaks nothing.
    if (found == self.m_shown.end()) return;
    if (!answer) {
        // The desktop refused it: the page hears that it is gone.
        if (GObjectPtr<WebKitNotification> gone = self.Forget(found->first))
            webkit_notification_close(gone.get());
        return;
    }
    found->second.id = id;
    // The page closed it while the desktop was answering.
    if (found->second.closedByPage) {
        // The page closed it already, so the returned reference is simply dropped.
        self.Forget(found->first);
        self.CloseOnDesktop(id);
    }
}

// The page's close(), or WebKit's as the page goes.
void CDesktopNotifications::OnPageClosed(WebKitNotification*, gpointer serial) {
    CDesktopNotifications& self = Instance();
    const auto found = self.m_shown.find(FromPointer(serial));
    if (found == self.m_shown.end()) return;
    // There is no id yet, so nothing can be closed on the desktop; OnNotified does it when the id
    // arrives.
    if (!found->second.id) {
        found->second.closedByPage = true;
        return;
    }
    // Copied before Forget erases the entry that holds it.
    const guint32 id = found->second.id;
    self.Forget(found->first);
    self.CloseOnDesktop(id);
}

void CDesktopNotifications::CloseOnDesktop(guint32 id) {
    if (!m_bus) return;
    g_dbus_connection_call(m_bus.get(), kService, kPath, kService, "CloseNotification",
                           g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           kDefaultCallTimeout, nullptr, nullptr, nullptr);
}

// ActionInvoked(id, action) for a click, NotificationClosed(id, reason) when it leaves the screen,
// whoever closed it.
void CDesktopNotifications::OnDesktopSignal(GDBusConnection*, const char*, const char*, const char*,
                                            const char* signal, GVariant* parameters, gpointer) {
    CDesktopNotifications& self = Instance();
    guint32 id = 0;
    const std::string name = signal;
    if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const char* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        // An id that is not ours gives serial 0, which no entry has.
        const auto found = self.m_shown.find(self.SerialOf(id));
        if (found == self.m_shown.end() || g_strcmp0(action, kClick) != 0) return;
        // g_weak_ref_get gives a strong reference, or null once the view is gone, hence the unref.
        if (WebKitWebView* view = WEBKIT_WEB_VIEW(g_weak_ref_get(&found->second.view))) {
            GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
            if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
            g_object_unref(view);
        }
        webkit_notification_clicked(found->second.notification.get());
    } else if (name == "NotificationClosed" &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        g_variant_get(parameters, "(uu)", &id, nullptr);
        // Closes we asked for find no entry, because Forget ran before CloseOnDesktop. Other
        // closes, by the person or by expiry, reach the page.
        if (GObjectPtr<WebKitNotification> closed = self.Forget(self.SerialOf(id)))
            webkit_notification_close(closed.get());
    }
}

GObjectPtr<WebKitNotification> CDesktopNotifications::Forget(std::uint64_t serial) {
    const auto found = m_shown.find(serial);
    if (found == m_shown.end()) return nullptr;
    // Moved out so it outlives the erase; only this serial's OnPageClosed handler is disconnected.
    GObjectPtr<WebKitNotification> notification = std::move(found->second.notification);
    g_signal_handlers_disconnect_by_func(
        notification.get(), reinterpret_cast<gpointer>(OnPageClosed), ToPointer(serial));
    m_shown.erase(found);
    return notification;
}

std::uint64_t CDesktopNotifications::SerialOf(guint32 id) const {
    // A linear scan. Id 0 means the desktop has not answered yet, so it matches nothing.
    if (!id) return 0;
    for (const auto& [serial, shown] : m_shown)
        if (shown.id == id) return serial;
    return 0;
}
