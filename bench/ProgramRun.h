// One run of a program under the benchmark's display, in fresh settings, cache and data
// folders of its own; ended, with every process it started, when the run goes.
#pragma once

#include <glib.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/app/TempFolder.h"

class ProgramRun {
public:
    // Starts argv; Started() is the moment just before the launch. Throws when it cannot start.
    ProgramRun(const std::vector<std::string>& argv, const std::string& display);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    gint64 Started() const { return m_started; }
    pid_t Pid() const { return m_pid; }

    // xdotool commands, run on the benchmark's display; false when xdotool failed.
    // Moves the pointer to (x, y) in the program's first visible window.
    bool PointAt(int x, int y) const;
    // The arguments after "xdotool", such as {"key", "Return"}.
    bool Xdo(const std::vector<std::string>& arguments) const;

private:
    std::vector<std::string> Environment() const;

    std::string m_display;
    TempFolder m_home;
    gint64 m_started = 0;
    pid_t m_pid = -1;
};
