// The control's own keys and mouse buttons in a page: reload, stop, back and forward, find, print,
// zoom. A key goes to the host first, then to the page; what both leave alone comes here.
// Backspace is none of them: it edits, and never leaves the page with the person's typing.
// The find bar, the printer and the page's zoom are the control's; the keys only use them.
#pragma once

#include <webkit2/webkit2.h>

class CFindBar;
class CPagePrinter;
class CPageZoom;

class CEngineKeys {
public:
    // The tools outlive the keys.
    CEngineKeys(CFindBar& findBar, CPagePrinter& printer, CPageZoom& zoom)
        : m_findBar(findBar), m_printer(printer), m_zoom(zoom) {}
    ~CEngineKeys();
    CEngineKeys(const CEngineKeys&) = delete;
    CEngineKeys& operator=(const CEngineKeys&) = delete;

    void Attach(WebKitWebView* view);
    // Safe to call when already detached.
    void Detach();
    // A key before the page has it: true when it was carried out and the page does not get it.
    bool BeforePage(const GdkEventKey* key);

    enum class Command {
        Reload,
        ReloadFromServer,
        Stop,
        Back,
        Forward,
        Find,
        FindNext,
        FindPrevious,
        Print,
        ZoomIn,
        ZoomOut,
        ZoomToHost
    };

private:
    // A key the page left alone, which WebKit hands back to GTK.
    static gboolean OnKeyLeftByPage(GtkWidget* view, GdkEventKey* event, gpointer self);
    static gboolean OnButtonPress(GtkWidget* view, GdkEventButton* event, gpointer self);
    static gboolean OnScroll(GtkWidget* view, GdkEventScroll* event, gpointer self);

    void Run(Command command);

    WebKitWebView* m_view = nullptr;
    CFindBar& m_findBar;
    CPagePrinter& m_printer;
    CPageZoom& m_zoom;
    // A touchpad's wheel comes in fractions of a notch.
    double m_wheelNotches = 0;
};
