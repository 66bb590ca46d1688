/*
 * Launches a program on a given X display with HOME and the XDG config, cache and data variables
 * pointing into a fresh temporary folder, and kills its whole process tree when the run is
 * destroyed. xdotool commands are run through timeout on the same display, so a window that never
 * appears cannot hang the benchmark.
 */
#include "bench/ProgramRun.h"

#include <filesystem>
#include <stdexcept>

#include "bench/ProcessTree.h"

namespace {

// Where each program keeps what it writes, all under the run's own home folder.
constexpr struct {
    // The same list creates the folders and sets the variables, so the two stay in step.
    const char* variable;
    const char* folder;
} kFolders[] = {
    {"XDG_CONFIG_HOME", "/config"},
    {"XDG_CACHE_HOME", "/cache"},
    {"XDG_DATA_HOME", "/data"},
};

// Passed to timeout, which stops xdotool with a failing status after this many seconds.
constexpr char kXdoSeconds[] = "10";

// The pointers point into texts, which must outlive them; the final null ends the list, as
// exec-style argv and envp need.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramRun::ProgramRun(const std::vector<std::string>& argv, const std::string& display)
    : m_display(display) {
    for (const auto& folder : kFolders)
        std::filesystem::create_directory(m_home.Path() + folder.folder);
    const std::vector<std::string> environment = Environment();
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    GError* error = nullptr;
    // Taken just before the launch, so Started() comes before anything the program does.
    m_started = g_get_monotonic_time();
    // The child is not reaped by GLib, so its pid stays valid until End reaps it; its output is
    // thrown away.
    if (!g_spawn_async(nullptr, args.data(), envp.data(),
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &m_pid, &error)) {
        const std::string why = error->message;
        g_error_free(error);
        throw std::runtime_error(argv.front() + " cannot start: " + why);
    }
}

ProgramRun::~ProgramRun() {
    // Kills and reaps the program and every process it started.
    ProcessTree::End(m_pid);
}

// The benchmark's own environment, with the display and the run's folders in place.
std::vector<std::string> ProgramRun::Environment() const {
    // Each g_environ_setenv returns the array to keep using.
    gchar** inherited = g_get_environ();
    inherited = g_environ_setenv(inherited, "DISPLAY", m_display.c_str(), TRUE);
    inherited = g_environ_setenv(inherited, "HOME", m_home.Path().c_str(), TRUE);
    for (const auto& folder : kFolders) {
        inherited = g_environ_setenv(inherited, folder.variable,
                                     (m_home.Path() + folder.folder).c_str(), TRUE);
    }
    std::vector<std::string> environment;
    for (gchar** entry = inherited; *entry; ++entry) environment.emplace_back(*entry);
    g_strfreev(inherited);
    return environment;
}

bool ProgramRun::PointAt(int x, int y) const {
    // Windows of the process that have a title: GTK also maps untitled helper windows.
    return Xdo({"search", "--sync", "--all", "--onlyvisible", "--pid", std::to_string(m_pid),
                "--name", ".", "mousemove", "--window", "%1", std::to_string(x),
                std::to_string(y)});
}

// Bounded: "search --sync" would wait for ever for a window that never comes.
bool ProgramRun::Xdo(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"timeout", kXdoSeconds, "xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args = Pointers(argv);
    gchar** environment = g_environ_setenv(g_get_environ(), "DISPLAY", m_display.c_str(), TRUE);
    gint status = 0;
    const gboolean ran = g_spawn_sync(
        nullptr, args.data(), environment,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    g_strfreev(environment);
    // False when xdotool could not be started or exited with a failing status, including when
    // timeout stopped it.
    return ran && g_spawn_check_wait_status(status, nullptr);
}
