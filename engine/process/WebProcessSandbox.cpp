#include "engine/process/WebProcessSandbox.h"

#include <sys/wait.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <utility>

namespace {

// WebKit runs the sandbox with this program; where it is missing, WebKit cannot either.
constexpr char kBubblewrap[] = "bwrap";

// A probe started ahead of the first view and not yet waited for.
GPid g_pendingProbe = 0;

// Runs bubblewrap making the namespaces WebKit asks for, with a new root: user, pid, network,
// IPC and UTS. 0 when it cannot even start.
GPid StartProbe() {
    g_autofree char* bubblewrap = g_find_program_in_path(kBubblewrap);
    if (!bubblewrap) return 0;
    const char* const probe[] = {
        bubblewrap,      "--ro-bind", "/",     "/",         "--unshare-all", "--die-with-parent",
        "--new-session", "--proc",    "/proc", "/bin/true", nullptr};
    GPid pid = 0;
    const gboolean started = g_spawn_async(
        nullptr, const_cast<char**>(probe), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                 G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, &pid, nullptr);
    return started ? pid : 0;
}

bool ProbeSucceeded(GPid pid) {
    if (!pid) return false;
    int status = 0;
    pid_t ended = -1;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    g_spawn_close_pid(pid);
    return ended == pid && g_spawn_check_wait_status(status, nullptr);
}

}  // namespace

void StartWebProcessSandboxProbe() {
    if (!g_pendingProbe) g_pendingProbe = StartProbe();
}

bool CanSandboxWebProcesses() {
    return ProbeSucceeded(StartProbe());
}

void EnableWebProcessSandbox() {
    static bool decided = false;
    if (std::exchange(decided, true)) return;
    const GPid started = std::exchange(g_pendingProbe, 0);
    if (ProbeSucceeded(started ? started : StartProbe()))
        webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
}
