/*
 * Starts a private dbus-daemon, reads its address from a pipe, and points this process's
 * environment at it and at a fresh runtime folder; the destructor restores the saved variables and
 * stops the daemon.
 */
#include "support/SessionBus.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

// Gives nullopt for an unset variable, kept apart from one set to "", so Restore can unset what
// was unset.
std::optional<std::string> Variable(const char* name) {
    const char* value = g_getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
        g_setenv(name, value->c_str(), TRUE);
    } else {
        g_unsetenv(name);
    }
}

}  // namespace

SessionBus::SessionBus()
    : m_oldAddress(Variable("DBUS_SESSION_BUS_ADDRESS")),
      m_oldRuntime(Variable("XDG_RUNTIME_DIR")) {
    // Replaces the folder's permissions with owner-only access (0700).
    std::filesystem::permissions(m_runtime.Path(), std::filesystem::perms::owner_all);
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
    char c = 0;
    while (read(output, &c, 1) == 1 && c != '\n') m_address += c;
    close(output);
    if (m_address.empty()) throw std::runtime_error("dbus-daemon gave no address");
    // The environment changes only after every step that can throw has passed.
    g_setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), TRUE);
    g_setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), TRUE);
}

SessionBus::~SessionBus() {
    Restore("DBUS_SESSION_BUS_ADDRESS", m_oldAddress);
    Restore("XDG_RUNTIME_DIR", m_oldRuntime);
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}
