#include "engine/process/WebProcessSandbox.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace {

// WebKit runs the sandbox with this program; where it is missing, WebKit cannot either.
constexpr char kBubblewrap[] = "bwrap";

}  // namespace

bool CanSandboxWebProcesses() {
    g_autofree char* bubblewrap = g_find_program_in_path(kBubblewrap);
    if (!bubblewrap) return false;
    // The namespaces WebKit asks for, with a new root: user, pid, network, IPC and UTS.
    const char* const probe[] = {
        bubblewrap,      "--ro-bind", "/",     "/",         "--unshare-all", "--die-with-parent",
        "--new-session", "--proc",    "/proc", "/bin/true", nullptr};
    gint status = -1;
    const gboolean ran = g_spawn_sync(
        nullptr, const_cast<char**>(probe), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
        nullptr, nullptr, nullptr, &status, nullptr);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

void EnableWebProcessSandbox() {
    static bool decided = false;
    if (std::exchange(decided, true)) return;
    if (CanSandboxWebProcesses())
        webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
}
