// The desktop's notification service on a session bus of the test's: what programs on that bus
// show is noted, summary and body, and what they close; a test clicks or dismisses a
// notification as a person would. It answers from a thread of its own, as a desktop's service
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

    // A desktop under load: its answer to the first question programs ask, its capabilities,
    // comes this late.
    std::atomic<unsigned> capabilitiesDelayMs{0};

    // True once the service's name is owned and programs can reach it.
    bool Ready() const { return m_ready; }

    struct Notification {
        std::string summary;
        std::string body;
    };
    // In order; the desktop numbers each by its place, from 1.
    std::vector<Notification> Shown();
    // The numbers programs asked to close.
    std::vector<guint32> Closed();
    // The person clicks the notification's body, or dismisses it.
    void Click(guint32 id);
    void Dismiss(guint32 id);

private:
    void Serve(const std::string& busAddress);
    static void OnMethodCall(GDBusConnection* connection, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);
    static void OnNameAcquired(GDBusConnection* connection, const char* name, gpointer self);
    // Emits the signal from the service's thread.
    void Emit(const char* signal, GVariant* parameters);

    GMainContext* m_context = g_main_context_new();
    GMainLoop* m_loop = g_main_loop_new(m_context, FALSE);
    std::atomic<bool> m_ready{false};
    std::mutex m_mutex;
    std::vector<Notification> m_shown;
    std::vector<guint32> m_closed;
    GDBusConnection* m_connection = nullptr;
    std::thread m_thread;
};
