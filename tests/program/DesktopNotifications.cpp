#include "tests/program/DesktopNotifications.h"

#include <gtest/gtest.h>

namespace {

// Introspection data for the methods answered; Serve parses it and registers its first interface.
constexpr char kInterface[] = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
  </interface>
</node>)";

}  // namespace

// m_thread is declared last, so m_context, m_loop and m_connection are already set up when Serve
// starts on the new thread.
DesktopNotifications::DesktopNotifications(const std::string& busAddress)
    : m_thread([this, busAddress] { Serve(busAddress); }) {}

DesktopNotifications::~DesktopNotifications() {
    // The quit is queued on the service's own context, so the loop stops from its own thread; join
    // then waits for Serve to unregister and close before the loop and context it uses are freed.
    g_main_context_invoke(
        m_context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_loop);
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

std::vector<DesktopNotifications::Notification> DesktopNotifications::Shown() {
    // Each call returns a copy taken under the lock, so the test never reads while OnMethodCall
    // appends.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

std::vector<guint32> DesktopNotifications::Closed() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

void DesktopNotifications::Click(guint32 id) {
    // The signal carries the notification's number and the action key "default".
    Emit("ActionInvoked", g_variant_new("(us)", id, "default"));
}

// Reason 2: dismissed by the person.
void DesktopNotifications::Dismiss(guint32 id) {
    Emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
}

void DesktopNotifications::Emit(const char* signal, GVariant* parameters) {
    // Carries one signal across threads; the callback unrefs the parameters and frees the struct
    // once the signal is sent, and signal must outlive that callback.
    struct Emission {
        DesktopNotifications* service;
        const char* signal;
        GVariant* parameters;
    };
    g_main_context_invoke(
        m_context,
        [](gpointer data) {
            auto* emission = static_cast<Emission*>(data);
            g_dbus_connection_emit_signal(
                emission->service->m_connection, nullptr, "/org/freedesktop/Notifications",
                "org.freedesktop.Notifications", emission->signal, emission->parameters, nullptr);
            g_variant_unref(emission->parameters);
            delete emission;
            return G_SOURCE_REMOVE;
        },
        new Emission{this, signal, g_variant_ref_sink(parameters)});
}

void DesktopNotifications::Serve(const std::string& busAddress) {
    // Made the thread default before connecting, so GDBus dispatches this connection's callbacks
    // to m_context and OnMethodCall runs on this thread.
    g_main_context_push_thread_default(m_context);
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    // A single error slot holds whichever step failed first for the report below.
    GDBusNodeInfo* node = connection ? g_dbus_node_info_new_for_xml(kInterface, &error) : nullptr;
    m_connection = connection;
    guint object = 0;
    if (node) {
        static const GDBusInterfaceVTable vtable{OnMethodCall, nullptr, nullptr, {}};
        object =
            g_dbus_connection_register_object(connection, "/org/freedesktop/Notifications",
                                              node->interfaces[0], &vtable, this, nullptr, &error);
        g_dbus_node_info_unref(node);
    }
    // The name is only owned once the object is registered, so programs never find the name
    // without the object behind it.
    if (object) {
        const guint name = g_bus_own_name_on_connection(connection, "org.freedesktop.Notifications",
                                                        G_BUS_NAME_OWNER_FLAGS_NONE, OnNameAcquired,
                                                        nullptr, this, nullptr);
        g_main_loop_run(m_loop);
        g_bus_unown_name(name);
        g_dbus_connection_unregister_object(connection, object);
    } else {
        // On failure the loop never runs and Ready stays false.
        ADD_FAILURE() << "no notification service: " << (error ? error->message : "unknown");
        if (error) g_error_free(error);
    }
    if (connection) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    g_main_context_pop_thread_default(m_context);
}

void DesktopNotifications::OnNameAcquired(GDBusConnection*, const char*, gpointer self) {
    // Set on the service thread, read from the test's thread, hence the atomic.
    static_cast<DesktopNotifications*>(self)->m_ready = true;
}

void DesktopNotifications::OnMethodCall(GDBusConnection*, const char*, const char*, const char*,
                                        const char* method, GVariant* parameters,
                                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<DesktopNotifications*>(self);
    const std::string name = method;
    if (name == "GetCapabilities") {
        // The answer waits on a timer on m_context; with capabilitiesDelayMs at 300 the invocation
        // is held 300 ms, and even 0 defers it to the next loop pass.
        GSource* later = g_timeout_source_new(service->capabilitiesDelayMs);
        g_source_set_callback(
            later,
            [](gpointer invocation) {
                const char* capabilities[] = {"body", nullptr};
                g_dbus_method_invocation_return_value(
                    static_cast<GDBusMethodInvocation*>(invocation),
                    g_variant_new("(^as)", capabilities));
                return G_SOURCE_REMOVE;
            },
            invocation, nullptr);
        g_source_attach(later, service->m_context);
        g_source_unref(later);
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "test", "Veltrisk tests", "1", "1.2"));
    } else if (name == "Notify") {
        const char* summary = nullptr;
        const char* body = nullptr;
        // Children 3 and 4 of Notify's arguments are the summary and body; "&s" borrows them, and
        // they are copied into std::string when pushed.
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        guint32 id = 0;
        {
            const std::lock_guard<std::mutex> lock(service->m_mutex);
            service->m_shown.push_back({summary, body});
            // The number is the list's new size, so the first notification is 1 and the third 3.
            id = static_cast<guint32>(service->m_shown.size());
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (name == "CloseNotification") {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        {
            const std::lock_guard<std::mutex> lock(service->m_mutex);
            service->m_closed.push_back(id);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
        // Any other method is answered with no value.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}
