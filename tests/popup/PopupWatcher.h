// Listens, after the program's own listeners, to a browser control and to every pop-up opened
// from it, so that tests can find the pop-up windows a page opened and what happened to them.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "platform/com/VtableDispatch.h"
#include "platform/com/WebBrowserInterfaces.h"
#include "platform/win/window/Window.h"

class CBrowserWindow;

class PopupWatcher {
public:
    struct Popup {
        CBrowserWindow* facade;  // only while it lives
        HWND window;
        HWND owner;
        // Whether the window was still shown when the page's close request had been answered.
        bool visibleAfterClosing = false;
        bool closing = false;
        // Whether its view, window, user content and settings are counted in LiveObjects until
        // finalized.
        bool objectsWatched = false;
    };

    PopupWatcher() = default;
    PopupWatcher(const PopupWatcher&) = delete;
    PopupWatcher& operator=(const PopupWatcher&) = delete;

    void Watch(IWebBrowser2* control);
    const std::vector<Popup>& Popups() const { return m_popups; }
    // The view of a pop-up whose window still exists, or null.
    static WebKitWebView* View(HWND popup);
    // Objects of watched pop-ups not yet finalized, by any watcher.
    static int LiveObjects() { return s_liveObjects; }

private:
    // A listener per control, so that events tell which pop-up they came from.
    struct Source : CVtableDispatch<IDispatch> {
        Source(PopupWatcher* watcher, HWND window) : m_watcher(watcher), m_window(window) {}
        HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                       UINT*) override;
        PopupWatcher* m_watcher;
        HWND m_window;
    };

    void Advise(IWebBrowser2* control, HWND window);
    void OnNewWindow3(DISPPARAMS* params);
    void OnWindowClosing(HWND window);
    static void CountUntilFinalized(gpointer object);

    static inline int s_liveObjects = 0;
    std::vector<Popup> m_popups;
    std::vector<std::unique_ptr<Source>> m_sources;
};
