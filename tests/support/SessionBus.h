// A desktop session's bus of our own, for the programs this process starts: one shared by every
// program a benchmark runs, as a desktop session's is, or one a test owns names on. Without one
// each program's toolkit starts a bus of its own that outlives the program and serves the next
// one an accessibility bus whose folder has gone with the first run's; WebKit's sandbox cannot
// mount that folder and the web process never starts.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "tests/app/TempFolder.h"

class SessionBus {
public:
    // Starts dbus-daemon and puts its address and the session's runtime folder into this
    // process's environment, which the programs it starts inherit. Throws when it cannot start.
    SessionBus();
    // Stops the daemon and gives the environment back as it was.
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return m_address; }

private:
    TempFolder m_runtime;
    std::optional<std::string> m_oldAddress;
    std::optional<std::string> m_oldRuntime;
    std::string m_address;
    pid_t m_pid = -1;
};
