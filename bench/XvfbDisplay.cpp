/*
 * Starts a private Xvfb on the first display between :101 and :109 that has no lock file, then
 * polls until a client can connect. If the server exits or stays silent for 10 s, it is killed and
 * the next number is tried. When no number works, the constructor throws. The destructor sends
 * SIGTERM and reaps the server, and Name gives the ":N" string for DISPLAY.
 */
#include "bench/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace {

// Nine candidate displays, tried in order.
constexpr int kFirstDisplay = 101;
constexpr int kLastDisplay = 109;
// Width x height x depth of screen 0.
constexpr char kScreen[] = "1280x1024x24";
// With the 20 ms poll below, at most 500 connection attempts.
constexpr int kReadyMilliseconds = 10000;
constexpr int kPollMilliseconds = 20;

}  // namespace

XvfbDisplay::XvfbDisplay() {
    for (int number = kFirstDisplay; number <= kLastDisplay; ++number) {
        // A lock file means another server has, or had, that display.
        if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
        // Set before the spawn, since argv points into it and WaitUntilReady connects by it.
        m_name = ":" + std::to_string(number);
        // -nolisten tcp leaves only local connections.
        const char* argv[] = {"Xvfb",  m_name.c_str(), "-screen", "0",
                              kScreen, "-nolisten",    "tcp",     nullptr};
        GError* error = nullptr;
        if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                           GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                       G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                           nullptr, nullptr, &m_pid, &error)) {
            // A spawn failure, such as Xvfb not being on PATH, does not depend on the display
            // number, so it throws at once.
            const std::string why = error->message;
            g_error_free(error);
            throw std::runtime_error("Xvfb cannot start: " + why);
        }
        if (WaitUntilReady()) return;
        // A server that never answered is killed and reaped, and m_pid is reset so it is not
        // signalled again.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    throw std::runtime_error("no free display from :" + std::to_string(kFirstDisplay) +
                             " to :" + std::to_string(kLastDisplay));
}

XvfbDisplay::~XvfbDisplay() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

bool XvfbDisplay::WaitUntilReady() {
    for (int waited = 0; waited < kReadyMilliseconds; waited += kPollMilliseconds) {
        // WNOHANG checks without blocking whether this Xvfb has already exited, for instance when
        // the display was taken without a lock file.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return false;
        // A successful connection proves the server accepts clients; the probe connection is
        // closed at once.
        if (Display* display = XOpenDisplay(m_name.c_str())) {
            XCloseDisplay(display);
            return true;
        }
        g_usleep(kPollMilliseconds * 1000);
    }
    return false;
}
