// An X server of the benchmark's own: Xvfb on the first free display of a range, ended with
// the object.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbDisplay {
public:
    // Tries displays :101 to :109, above those tests and desktops use; throws when none starts.
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& Name() const { return m_name; }

private:
    // True once a client can connect, false when the server ended or never answered.
    bool WaitUntilReady();

    std::string m_name;
    pid_t m_pid = -1;
};
