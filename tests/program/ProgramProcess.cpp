/*
 * Runs the real program as a child process in a private folder. The constructor copies the program
 * and the probe companion there and creates a home folder with .config. Start launches it with
 * HOME, the XDG folders and the probe's report and settings paths all pointing inside that folder.
 * Running polls without blocking and records the exit status once. The destructor kills and reaps
 * a program that is still running, and the static helpers drive the X display through xdotool
 * pipes and a WM_DELETE_WINDOW client message.
 */
#include "tests/program/ProgramProcess.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/MainLoop.h"

// Last: its macros would clash with the names above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

constexpr char kCompanyFolder[] = "Corvane";
constexpr char kProgramFolder[] = "Veltrisk";

// Builds the NULL-terminated argv that g_spawn_async expects; the pointers point into texts, so
// texts must outlive the result and must not be resized.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramProcess::ProgramProcess() {
    fs::copy_file(VELTRISK_PROGRAM, m_folder.Path() + "/Veltrisk");
    fs::copy_file(VELTRISK_PROBE_COMPANION, m_folder.Path() + "/KVRDL.ocx");
    fs::create_directories(m_folder.Path() + "/home/.config");
}

// A zero m_pid means the program was never started; with G_SPAWN_DO_NOT_REAP_CHILD, reaping the
// child is left to this code.
ProgramProcess::~ProgramProcess() {
    if (!m_pid) return;
    if (Running()) kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    g_spawn_close_pid(m_pid);
}

bool ProgramProcess::Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{m_folder.Path() + "/Veltrisk"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    gchar** env = g_get_environ();
    const std::string home = HomeFolder();
    env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", (home + "/.config").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_DATA_HOME", (home + "/.local/share").c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CACHE_HOME", (home + "/.cache").c_str(), TRUE);
    env = g_environ_setenv(env, "VELTRISK_PROBE_REPORT",
                           (m_folder.Path() + "/companion.txt").c_str(), TRUE);
    env = g_environ_setenv(env, "VELTRISK_PROBE_SETTINGS", SettingsFolder().c_str(), TRUE);
    GError* error = nullptr;
    // Resetting the status makes a restarted program count as not yet ended.
    m_status = -1;
    // Started from the home folder, as from a desktop's launcher.
    const bool started = g_spawn_async(home.c_str(), Pointers(argv).data(), env,
                                       G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &m_pid, &error);
    // The environment is freed whether or not the spawn succeeded.
    g_strfreev(env);
    if (!started) {
        ADD_FAILURE() << "cannot start the program: " << error->message;
        g_error_free(error);
    }
    return started;
}

bool ProgramProcess::Running() {
    // A status of 0 or more means the child was already reaped, so it is not waited for again.
    if (!m_pid || m_status >= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    // A child killed by SIGKILL (signal 9) records 128 + 9 = 137.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

std::string ProgramProcess::HomeFolder() const {
    return m_folder.Path() + "/home";
}

std::string ProgramProcess::SettingsFolder() const {
    return HomeFolder() + "/.config/" + kCompanyFolder + "/" + kProgramFolder;
}

std::string ProgramProcess::CompanionReport() const {
    std::ifstream in(m_folder.Path() + "/companion.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProgramProcess::FindWindow(const std::string& namePattern) {
    std::string id;
    RunUntil(
        [&] {
            id = Xdotool("search --onlyvisible --name '" + namePattern + "' 2>/dev/null");
            return !id.empty();
        },
        10000);
    // Keeps only the first id when several windows match, and gives "" when none appears within 10
    // seconds.
    return id.substr(0, id.find('\n'));
}

std::string ProgramProcess::Xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    return output;
}

void ProgramProcess::CloseBox(const std::string& window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // The id is the decimal number that xdotool prints; std::stoul throws on an empty string.
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
}
