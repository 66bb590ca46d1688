/*
 * Starts a private dbus-daemon session bus for the benchmark, with its runtime folder in a
 * temporary folder of its own, and puts the bus address in this process's environment so that
 * programs launched afterwards inherit it. The destructor removes the address and stops the
 * daemon.
 */
#include "bench/SessionBus.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

SessionBus::SessionBus() {
    // Owner-only permissions, as XDG runtime folders are required to have.
    std::filesystem::permissions(m_runtime.Path(), std::filesystem::perms::owner_all);
    g_setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), TRUE);
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    gint output = -1;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, &m_pid, nullptr, &output, nullptr, &error)) {
        const std::string why = error->message;
        g_error_free(error);
        throw std::runtime_error("dbus-daemon cannot start: " + why);
    }
    // The daemon writes its address, one line, once it listens.
    std::string address;
    char c = 0;
    while (read(output, &c, 1) == 1 && c != '\n') address += c;
    close(output);
    if (address.empty()) throw std::runtime_error("dbus-daemon gave no address");
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
}

SessionBus::~SessionBus() {
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Waits for the daemon to exit and reaps it.
    waitpid(m_pid, nullptr, 0);
}
