// A real window manager (openbox) on the test's display, for tests where it matters: without
// one, windows are never activated by anyone but the program, and maximising does nothing.
#pragma once

#include <glib.h>

#include <string>

class WindowManagerSession {
public:
    // Starts openbox and waits (bounded) until it manages the display; Problem() says why not.
    WindowManagerSession();
    // Stops it and waits for it to exit.
    ~WindowManagerSession();
    WindowManagerSession(const WindowManagerSession&) = delete;
    WindowManagerSession& operator=(const WindowManagerSession&) = delete;

    bool Running() const { return m_problem.empty(); }
    // Empty once openbox manages the display.
    const std::string& Problem() const { return m_problem; }
    // True when openbox is not installed: tests skip rather than fail.
    bool Missing() const { return m_missing; }

private:
    GPid m_pid = 0;
    std::string m_problem;
    bool m_missing = false;
};
