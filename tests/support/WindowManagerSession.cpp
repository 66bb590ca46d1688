#include "support/WindowManagerSession.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>

#include "support/MainLoop.h"

namespace {

constexpr int kStartMs = 5000;
constexpr int kStopMs = 3000;
constexpr int kProbeMs = 300;

// The window a compliant window manager names on the root window while it runs; 0 for none.
unsigned long SupportingWmCheck() {
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    const gboolean found = gdk_property_get(
        gdk_get_default_root_window(), gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK"),
        gdk_atom_intern_static_string("WINDOW"), 0, 1, FALSE, &type, &format, &length, &data);
    unsigned long window = 0;
    // Format-32 properties arrive as longs.
    if (found && data && format == 32 && length >= static_cast<gint>(sizeof window))
        std::memcpy(&window, data, sizeof window);
    g_free(data);
    return window;
}

bool HasProperty(GdkWindow* window, const char* name) {
    GdkAtom type = GDK_NONE;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    const gboolean found = gdk_property_get(window, gdk_atom_intern(name, FALSE), GDK_NONE, 0, 1,
                                            FALSE, &type, &format, &length, &data);
    g_free(data);
    return found && type != GDK_NONE;
}

// Openbox names its check window before it handles requests, and a window mapped in between
// stays unmapped: a probe window, shown again until the window manager takes it (ICCCM's
// WM_STATE), tells that it manages.
bool ProbeManaged(gint64 deadline) {
    GtkWidget* probe = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(probe), 10, 10);
    bool managed = false;
    while (!managed && g_get_monotonic_time() < deadline) {
        gtk_widget_show(probe);
        managed = RunUntil([&] { return HasProperty(gtk_widget_get_window(probe), "WM_STATE"); },
                           kProbeMs);
        gtk_widget_hide(probe);
    }
    gtk_widget_destroy(probe);
    return managed;
}

bool Exited(GPid pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

WindowManagerSession::WindowManagerSession() {
    gchar* program = g_find_program_in_path("openbox");
    if (!program) {
        m_missing = true;
        m_problem = "openbox is not installed (scripts/install-deps.sh installs it)";
        return;
    }
    // A window manager left behind by an earlier run still names its check window.
    const unsigned long before = SupportingWmCheck();
    gchar* argv[] = {program, const_cast<gchar*>("--sm-disable"), nullptr};
    GError* error = nullptr;
    const gboolean started = g_spawn_async(
        nullptr, argv, nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
        nullptr, &m_pid, &error);
    g_free(program);
    if (!started) {
        m_problem = std::string("openbox did not start: ") + error->message;
        g_error_free(error);
        return;
    }
    const gint64 deadline = g_get_monotonic_time() + gint64{kStartMs} * 1000;
    bool gone = false;
    const bool named = RunUntil(
        [&] {
            gone = gone || Exited(m_pid);
            const unsigned long check = SupportingWmCheck();
            return gone || (check != 0 && check != before);
        },
        kStartMs);
    if (gone) {
        m_pid = 0;
        m_problem = "openbox exited at start (is another window manager running?)";
    } else if (!named || !ProbeManaged(deadline)) {
        m_problem = "openbox did not manage the display within " + std::to_string(kStartMs) + " ms";
    }
}

WindowManagerSession::~WindowManagerSession() {
    if (!m_pid) return;
    kill(m_pid, SIGTERM);
    if (!RunUntil([&] { return Exited(m_pid); }, kStopMs)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    g_spawn_close_pid(m_pid);
    // Openbox leaves its check window named on the root window, and the next one may create
    // its own under the same id: the name goes, so that the next session sees it appear.
    gdk_property_delete(gdk_get_default_root_window(),
                        gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK"));
    // GDK learns that the window manager left from its check window's destruction; until then
    // it would still ask the gone window manager to activate windows.
    GdkScreen* screen = gdk_screen_get_default();
    if (GDK_IS_X11_SCREEN(screen))
        RunUntil(
            [&] {
                return !gdk_x11_screen_supports_net_wm_hint(
                    screen, gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
            },
            kStopMs);
}
