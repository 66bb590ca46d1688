// The desktop's notification service on a session bus of the test's: what programs on that bus
// show is noted, summary and body. It answers from a thread of its own, as a desktop's service
// answers at once whatever the test is doing: WebKit gives up on a slow one within milliseconds.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DesktopNotifications {
public:
    explicit DesktopNotifications(const std::string& busAddress);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // True once the service's name is owned and programs can reach it.
    bool Ready() const { return m_ready; }

    struct Notification {
        std::string summary;
        std::string body;
    };
    std::vector<Notification> Shown();

private:
    void Serve(const std::string& busAddress);
    static void OnMethodCall(GDBusConnection* connection, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
    static void OnNameAcquired(GDBusConnection* connection, const char* name, gpointer self);

    GMainContext* m_context = g_main_context_new();
    GMainLoop* m_loop = g_main_loop_new(m_context, FALSE);
    std::atomic<bool> m_ready{false};
    std::mutex m_mutex;
    std::vector<Notification> m_shown;
    std::thread m_thread;
};
