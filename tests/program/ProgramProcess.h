// The real program file, run as a person starts it: copied into a fresh folder beside a probe
// companion, with a home and settings folder of its own, on the test's display.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

#include "tests/app/TempFolder.h"

class ProgramProcess {
public:
    ProgramProcess();
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts the program with these arguments, again once it has ended; false when it could not
    // be started.
    bool Start(const std::vector<std::string>& arguments);
    // True while the program runs; reaps it once it has ended.
    bool Running();
    GPid Pid() const { return m_pid; }
    // The exit status once it has ended, -1 before.
    int ExitStatus() const { return m_status; }

    // The folder the program file lies in, and the home folder it is given.
    const std::string& ProgramFolder() const { return m_folder.Path(); }
    std::string HomeFolder() const;
    // The folder AppSettings.ini belongs in.
    std::string SettingsFolder() const;
    // What the probe companion wrote, one line per registration.
    std::string CompanionReport() const;

    // The X window id of the first visible window whose name matches the pattern, or "" when
    // none shows within a few seconds.
    static std::string FindWindow(const std::string& namePattern);
    // Runs xdotool with these arguments (through the shell); its standard output.
    static std::string Xdotool(const std::string& arguments);
    // Asks the window to close as a window manager does for its close box (WM_DELETE_WINDOW).
    static void CloseBox(const std::string& window);

private:
    TempFolder m_folder;
    GPid m_pid = 0;
    int m_status = -1;
};
