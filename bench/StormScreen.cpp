#include "bench/StormScreen.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <stdexcept>

namespace {

constexpr int kManagedMs = 5000;
constexpr int kPollMs = 50;
// The root's children are the manager's frames, whose children are the clients.
constexpr int kClientDepth = 2;
// _NET_CLOSE_WINDOW's source: a pager or other direct request of the person.
constexpr long kSourcePager = 2;

bool Managed(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

StormScreen::StormScreen(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
    if (!m_display) throw std::runtime_error("no display " + display);
    // Windows come and go while they are looked at: a query on one that has gone fails, where
    // the default handler would end the benchmark.
    m_previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    gchar** environment = g_environ_setenv(g_get_environ(), "DISPLAY", display.c_str(), TRUE);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    const gboolean started =
        g_spawn_async(nullptr, const_cast<char**>(argv), environment,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                  G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &m_manager, nullptr);
    g_strfreev(environment);
    if (!started) {
        XCloseDisplay(m_display);
        throw std::runtime_error("openbox cannot start");
    }
    for (int waited = 0; waited < kManagedMs && !Managed(m_display); waited += kPollMs)
        g_usleep(kPollMs * 1000);
    if (!Managed(m_display)) {
        Stop();
        throw std::runtime_error("openbox never managed the display");
    }
}

StormScreen::~StormScreen() {
    Stop();
}

void StormScreen::Stop() {
    if (m_manager > 0) {
        kill(m_manager, SIGTERM);
        waitpid(m_manager, nullptr, 0);
        m_manager = 0;
    }
    if (m_display) XCloseDisplay(m_display);
    m_display = nullptr;
    XSetErrorHandler(m_previousHandler);
}

template <typename Visit>
void StormScreen::ForEachShownClient(::Window parent, int depth, const char* title,
                                     const Visit& visit) {
    ::Window root = 0, above = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, parent, &root, &above, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        const bool matches =
            XFetchName(m_display, children[i], &name) && name && std::strstr(name, title);
        if (name) XFree(name);
        if (matches) {
            if (!visit(children[i])) break;
        } else if (depth < kClientDepth) {
            ForEachShownClient(children[i], depth + 1, title, visit);
        }
    }
    if (children) XFree(children);
}

int StormScreen::CountShown(const char* title) {
    int shown = 0;
    ForEachShownClient(DefaultRootWindow(m_display), 1, title, [&](::Window) {
        ++shown;
        return true;
    });
    return shown;
}

::Window StormScreen::CloseOne(const char* title) {
    ::Window found = 0;
    ForEachShownClient(DefaultRootWindow(m_display), 1, title, [&](::Window window) {
        found = window;
        return false;
    });
    if (!found) return 0;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = found;
    event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = kSourcePager;
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
    return found;
}

bool StormScreen::IsShown(::Window window) {
    XWindowAttributes attributes{};
    const bool shown =
        XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    return shown;
}
