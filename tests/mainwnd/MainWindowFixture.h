// Runs the real main dialog, with the real engine, inside a test: the test body runs in the
// dialog's modal loop once the dialog is up, and the dialog ends when the body returns.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "mainwnd/CorvaneDlg.h"
#include "platform/afx/app/WinApp.h"

class MainWindowTest : public testing::Test {
public:
    // Where the main window's parts are: the client area in its own coordinates, the others on
    // the screen.
    struct Layout {
        RECT client{};
        RECT band{};
        RECT browser{};
    };
    static Layout CurrentLayout(CCorvaneDlg& dialog);

protected:
    static void SetUpTestSuite();
    void TearDown() override;

    // Runs dialog modally; body runs inside its loop once the window is shown and active.
    void RunDialog(CCorvaneDlg& dialog, const std::function<void(CCorvaneDlg&)>& body);

    static std::string AddressText(CCorvaneDlg& dialog);
    static void SetAddressText(CCorvaneDlg& dialog, const std::u16string& text);
    static std::string LocationUrl(CCorvaneDlg& dialog);
    static bool WaitForLocation(CCorvaneDlg& dialog, const std::string& url);
    static GtkWidget* TopLevel(CCorvaneDlg& dialog);
    static WebKitWebView* View(CCorvaneDlg& dialog);
    // The page's answer to a script, as text; "(failed)" when it threw.
    static std::string Evaluate(CCorvaneDlg& dialog, const std::string& script,
                                int timeoutMs = 10000);
    static std::string Evaluate(WebKitWebView* view, const std::string& script,
                                int timeoutMs = 10000);
    // A real click, through the X server, on the index-th element matching the selector.
    static void Click(WebKitWebView* view, const std::string& selector, int index);
    // Real key presses through the X server, to the window that has the focus.
    static void PressKey(const char* key);
    static void SaveScreenshot(CCorvaneDlg& dialog, const std::string& name);

    // The address band 27 pixels high across the client area, the browser below it to the
    // bottom.
    static void ExpectLayout(const Layout& layout);
    // The layout as it is now, and as GTK allocated the windows.
    static void ExpectLayout(CCorvaneDlg& dialog);
    // Whether GTK has allocated the windows as the layout places them.
    static bool LayoutAllocated(CCorvaneDlg& dialog);

    CWinApp m_app{u"Veltrisk"};
};
