// Prints a view's page through the desktop's print dialog, owned by the page's window. The person's
// request always gets the dialog. A page's own (window.print()) is ignored while any print dialog
// is up; once the person cancelled one, the page is refused, in every window it opened and
// however often it reloads itself, until the host sends the view elsewhere: no page can storm the
// person with print dialogs.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/win/window/Window.h"

class CPagePrinter {
public:
    CPagePrinter() = default;
    ~CPagePrinter();
    CPagePrinter(const CPagePrinter&) = delete;
    CPagePrinter& operator=(const CPagePrinter&) = delete;

    // window is the control's window; its top-level owns the dialog.
    void Attach(WebKitWebView* view, HWND window);
    // Safe to call when already detached.
    void Detach();
    // The person asked to print the page.
    void Print();

private:
    static gboolean OnPageRequest(WebKitWebView* view, WebKitPrintOperation* operation,
                                  gpointer self);
    // True when the person printed. The dialog runs a loop of its own, in which the control may
    // go, and this printer with it: nothing of it is touched after the dialog.
    bool RunDialog(WebKitPrintOperation* operation);

    // One print dialog at a time, in all windows.
    static bool s_dialogUp;

    WebKitWebView* m_view = nullptr;
    HWND m_window = nullptr;
};
