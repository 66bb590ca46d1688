/*
 * Tracks the client windows on one X display for the pop-up storm, optionally under an openbox it
 * starts and ends itself. Refresh first drains title-change events into the clients it already
 * knows, then takes the current client list, carrying known entries over. It reads a title only
 * for a window it has not seen before. It asks the server whether a client is mapped only until
 * that client is seen viewable. CountShown, FirstShown and Title read just that map as of the last
 * Refresh. The constructor installs an error handler that swallows every X error, and Stop puts
 * the previous handler back, ends openbox and closes the display.
 */
#include "bench/StormScreen.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/wait.h>

#include <stdexcept>

namespace {

// Together these bound the wait for openbox at 5000 / 50 = 100 polls, each a property read on the
// root.
constexpr int kManagedMs = 5000;
constexpr int kPollMs = 50;
// _NET_CLOSE_WINDOW's source: a pager or other direct request of the person.
constexpr long kSourcePager = 2;

// A format-32 property of windows (or atoms): count values as longs.
std::vector<::Window> WindowsProperty(Display* display, ::Window window, Atom property, Atom type) {
    std::vector<::Window> windows;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for up to 1 << 16 32-bit units, more than any client list holds. A property of another
    // type or format leaves data null or format not 32, giving an empty vector. Xlib hands
    // format-32 data back as an array of unsigned long, so count values are copied as longs.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        windows.assign(values, values + count);
    }
    // Freed on every path where Xlib returned data, including a format that was not accepted.
    if (data) XFree(data);
    return windows;
}

bool Managed(Display* display) {
    // A running window manager sets exactly one window in the root's _NET_SUPPORTING_WM_CHECK;
    // before that the property is missing and the size is 0.
    return WindowsProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW)
               .size() == 1;
}

}  // namespace

StormScreen::StormScreen(const std::string& display, bool managed)
    : m_display(XOpenDisplay(display.c_str())), m_managed(managed) {
    // Throws before the error handler is swapped, so nothing has to be restored here.
    if (!m_display) throw std::runtime_error("no display " + display);
    m_clientList = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
    // Windows come and go while they are looked at: a query on one that has gone fails, where
    // the default handler would end the benchmark.
    m_previousHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Without a window manager, Clients lists the root's children and Close asks the window
    // itself.
    if (!managed) return;
    // A copy of this process's environment with DISPLAY pointed at the benchmark's display, so
    // openbox manages that display and not the caller's; freed right after the spawn.
    gchar** environment = g_environ_setenv(g_get_environ(), "DISPLAY", display.c_str(), TRUE);
    const char* argv[] = {"openbox", "--sm-disable", nullptr};
    // DO_NOT_REAP_CHILD keeps the pid valid for the kill and waitpid in Stop.
    const gboolean started =
        g_spawn_async(nullptr, const_cast<char**>(argv), environment,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                  G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &m_manager, nullptr);
    g_strfreev(environment);
    if (!started) {
        // A constructor that throws gets no destructor call, so the display is closed here by
        // hand.
        XCloseDisplay(m_display);
        throw std::runtime_error("openbox cannot start");
    }
    // Polls until the check window appears or 5000 ms have passed; the second Managed call
    // decides, so a manager that shows up on the last poll still counts.
    for (int waited = 0; waited < kManagedMs && !Managed(m_display); waited += kPollMs)
        g_usleep(kPollMs * 1000);
    if (!Managed(m_display)) {
        // Stop ends openbox, closes the display and restores the previous error handler.
        Stop();
        throw std::runtime_error("openbox never managed the display");
    }
}

StormScreen::~StormScreen() {
    Stop();
}

void StormScreen::Stop() {
    // m_manager is 0 when unmanaged or already stopped, so a second Stop neither signals nor waits
    // again.
    if (m_manager > 0) {
        kill(m_manager, SIGTERM);
        waitpid(m_manager, nullptr, 0);
        m_manager = 0;
    }
    if (m_display) XCloseDisplay(m_display);
    m_display = nullptr;
    // Puts back the handler saved in the constructor.
    XSetErrorHandler(m_previousHandler);
}

// A client stays on screen until the window manager lets it go; one that is not on screen yet
// is asked again at each look.
void StormScreen::Refresh() {
    // Titles are brought up to date first, so the entries copied into the new map below carry
    // them.
    TakeTitleChanges();
    // A fresh map, so windows that have left the list drop out at the swap at the end.
    std::map<::Window, Client> clients;
    for (::Window window : Clients()) {
        auto known = m_clients.find(window);
        if (known == m_clients.end()) {
            // Told of every later change of its title, then read once.
            XSelectInput(m_display, window, PropertyChangeMask);
            known = m_clients.emplace(window, Client{FetchTitle(window), false}).first;
        }
        // Copies the known entry, so shown, once true, stays true while the window stays listed.
        Client& client = clients.emplace(window, known->second).first->second;
        // Only a window not yet seen viewable costs a server round trip.
        if (!client.shown) client.shown = IsShown(window);
    }
    m_clients = std::move(clients);
}

void StormScreen::TakeTitleChanges() {
    // XPending flushes and returns how many events are queued, so the loop drains the queue
    // without blocking.
    while (XPending(m_display)) {
        XEvent event{};
        XNextEvent(m_display, &event);
        // Only WM_NAME changes, the property XFetchName reads, matter; every other event is
        // discarded.
        if (event.type != PropertyNotify || event.xproperty.atom != XA_WM_NAME) continue;
        const auto found = m_clients.find(event.xproperty.window);
        // Events for windows no longer in the map are dropped.
        if (found != m_clients.end()) found->second.title = FetchTitle(found->first);
    }
}

std::vector<::Window> StormScreen::Clients() {
    if (m_managed)
        return WindowsProperty(m_display, DefaultRootWindow(m_display), m_clientList, XA_WINDOW);
    ::Window root = None, parent = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> windows;
    // Unmanaged: every child of the root, mapped or not and titled or not; IsShown and the title
    // match sort them out.
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) &&
        children)
        windows.assign(children, children + count);
    if (children) XFree(children);
    return windows;
}

std::string StormScreen::FetchTitle(::Window window) {
    char* name = nullptr;
    std::string title;
    // XFetchName returns 0 for a window without WM_NAME or one that has gone (the error is
    // swallowed), leaving the title empty.
    if (XFetchName(m_display, window, &name) && name) title = name;
    if (name) XFree(name);
    return title;
}

int StormScreen::CountShown(const char* title) const {
    int shown = 0;
    for (const auto& [window, client] : m_clients)
        if (client.shown && client.title.find(title) != std::string::npos) ++shown;
    return shown;
}

::Window StormScreen::FirstShown(const char* title) const {
    for (const auto& [window, client] : m_clients)
        if (client.shown && client.title.find(title) != std::string::npos) return window;
    return 0;
}

std::string StormScreen::Title(::Window window) const {
    const auto found = m_clients.find(window);
    // An unknown window gives the same empty string as a client without a title.
    return found == m_clients.end() ? std::string() : found->second.title;
}

void StormScreen::Close(::Window window) {
    XEvent event{};
    if (!m_managed) {
        // The ICCCM close: WM_PROTOCOLS carrying WM_DELETE_WINDOW, sent to the window with an
        // empty event mask, which delivers it to the client that owns the window.
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        // Flushed now, because no later call may flush the request soon.
        XFlush(m_display);
        return;
    }
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // The EWMH request is sent to the root with the substructure masks, so the window manager,
    // which holds SubstructureRedirect there, receives it.
    event.xclient.message_type = XInternAtom(m_display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = kSourcePager;
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}

bool StormScreen::IsShown(::Window window) {
    XWindowAttributes attributes{};
    // IsViewable needs the window and every ancestor mapped. A window that has gone makes the call
    // fail, with the error swallowed, and counts as not shown.
    return XGetWindowAttributes(m_display, window, &attributes) &&
           attributes.map_state == IsViewable;
}
