/*
 * Bounded waits on the default main context: RunUntil polls a condition between non-blocking
 * iterations, and RunUntilIdle and RunFor build on it.
 */
#include "support/MainLoop.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    // Monotonic time is in microseconds, so the default 10000 ms puts the deadline 10,000,000 µs
    // away.
    const gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
    while (!done()) {
        // Checked once more so a condition met in the last iteration still counts.
        if (g_get_monotonic_time() >= deadline) return done();
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

bool RunUntilIdle() {
    bool idle = false;
    // At G_PRIORITY_LOW the flag is set only once no higher-priority source is ready.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &idle, nullptr);
    const bool reached = RunUntil([&] { return idle; });
    // A source still waiting must not write into this frame once it is gone.
    if (!reached) g_idle_remove_by_data(&idle);
    return reached;
}

void RunFor(int ms) {
    RunUntil([] { return false; }, ms);
}

std::string TestOutputDir() {
    const char* dir = std::getenv("VELTRISK_TEST_OUTPUT");
    std::string path = dir && *dir ? dir : "/tmp/veltrisk-test-output";
    g_mkdir_with_parents(path.c_str(), 0755);
    return path;
}
