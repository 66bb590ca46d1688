// The session bus of the benchmark's desktop, shared by every program it runs, as a desktop
// session's is. Without one each program's toolkit starts a bus of its own that outlives the
// program and serves the next one an accessibility bus whose folder has gone with the first
// run's; WebKit's sandbox cannot mount that folder and the web process never starts.
#pragma once

#include <sys/types.h>

#include "tests/app/TempFolder.h"

class SessionBus {
public:
    // Starts dbus-daemon and puts its address and the session's runtime folder into this
    // process's environment, which the programs inherit. Throws when it cannot start.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

private:
    TempFolder m_runtime;
    pid_t m_pid = -1;
};
