// The pop-up storm's view of the screen: a window manager of the benchmark's own (or none), the
// client windows on screen, by title, and a close asked as a window's close box asks.
// It looks cheaply, so that looking takes little from the storm: the window manager's list of
// its clients (without one, the root's children), each client's title read once and again only
// when it changes.
#pragma once

#include <X11/Xlib.h>
#include <glib.h>

#include <map>
#include <string>
#include <vector>

class StormScreen {
public:
    // When managed, starts openbox on display and waits (bounded) until it manages it; throws
    // when it cannot.
    StormScreen(const std::string& display, bool managed);
    ~StormScreen();
    StormScreen(const StormScreen&) = delete;
    StormScreen& operator=(const StormScreen&) = delete;

    // Takes in what changed since the last look.
    void Refresh();
    // As of the last Refresh: client windows on screen whose title holds title, and one of them
    // (0 when there is none).
    int CountShown(const char* title) const;
    ::Window FirstShown(const char* title) const;
    std::string Title(::Window window) const;
    // Asks for window's close as its close box does: of the window manager, or without one of
    // the window itself.
    void Close(::Window window);
    // Asks the X server now.
    bool IsShown(::Window window);

private:
    struct Client {
        std::string title;
        bool shown = false;
    };

    void Stop();
    void TakeTitleChanges();
    std::vector<::Window> Clients();
    std::string FetchTitle(::Window window);

    Display* m_display = nullptr;
    GPid m_manager = 0;
    bool m_managed;
    XErrorHandler m_previousHandler = nullptr;
    Atom m_clientList = None;
    // The window manager's clients at the last Refresh.
    std::map<::Window, Client> m_clients;
};
