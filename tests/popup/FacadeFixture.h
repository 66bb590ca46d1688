// A pop-up made as the engine would get it, whose browser control is swapped for a recording
// stand-in while a test runs.
#pragma once

#include <utility>

#include "mainwnd/MainWindowFixture.h"
#include "popup/BrowserWindow.h"
#include "popup/DerivedHtmlDialog.h"
#include "popup/FakeBrowser.h"
#include "support/MainLoop.h"

class FacadeTest : public MainWindowTest {
protected:
    void SetUp() override {
        facade = new CBrowserWindow(nullptr);
        facade->AddRef();  // the engine's
        dialog = facade->m_pDialog;
        ASSERT_TRUE(dialog && dialog->m_hWnd && dialog->m_pBrowserApp);
        control = std::exchange(dialog->m_pBrowserApp, &fake);
    }

    void TearDown() override {
        if (dialog) dialog->m_pBrowserApp = control;
        if (facade) facade->Release();
        EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }))
            << "a pop-up outlived its references";
        MainWindowTest::TearDown();
    }

    FakeBrowser fake;
    CBrowserWindow* facade = nullptr;
    CDerivedHtmlDialog* dialog = nullptr;
    IWebBrowser2* control = nullptr;
};
