// The pop-up storm's view of the screen: a window manager of the benchmark's own, the windows
// it shows by title, and a close asked of it as a window's close box asks.
#pragma once

#include <X11/Xlib.h>
#include <glib.h>

#include <string>

class StormScreen {
public:
    // Starts openbox on display and waits (bounded) until it manages it; throws when it cannot.
    explicit StormScreen(const std::string& display);
    ~StormScreen();
    StormScreen(const StormScreen&) = delete;
    StormScreen& operator=(const StormScreen&) = delete;

    // Client windows shown on screen whose title holds title.
    int CountShown(const char* title);
    // Asks the window manager to close one shown window whose title holds title, as its close
    // box does; its id, or 0 when there is none.
    ::Window CloseOne(const char* title);
    bool IsShown(::Window window);

private:
    void Stop();
    template <typename Visit>
    void ForEachShownClient(::Window parent, int depth, const char* title, const Visit& visit);

    Display* m_display = nullptr;
    GPid m_manager = 0;
    XErrorHandler m_previousHandler = nullptr;
};
