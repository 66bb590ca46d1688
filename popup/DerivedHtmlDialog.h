// CDerivedHtmlDialog: the window of one pop-up, hosting its own browser control. Made hidden by
// its CBrowserWindow, which owns it; its CWindowCloser listens to the control.
#pragma once

#include "platform/afx/windows/DHtmlDialog.h"
#include "popup/WindowCloser.h"

class CBrowserWindow;

class CDerivedHtmlDialog : public CDHtmlDialog {
public:
    CDerivedHtmlDialog(CBrowserWindow* browserWindow, CWnd* parent);
    ~CDerivedHtmlDialog() override;

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT id,
                           REFCLSID clsid) override;
    // The window's close box, Alt+F4 and the page closing its window all end here.
    void OnCancel() override;
    void OnNavigateComplete(IDispatch* disp, LPCWSTR url) override;

    // The hidden window with its control, the opener's icons and the listener connected.
    void CreatePopup(CWnd* parent);
    // Stops the listener's events; the cookie is kept, so no later navigation reconnects it.
    void DisconnectSink();

    CBrowserWindow* m_pBrowserWindow;
    CWindowCloser m_WindowCloser;
    DWORD m_dwSinkCookie = 0;

protected:
    // A window that goes with its owner is closed for good: its showing is given back, or the
    // pop-up would outlive it.
    void PostNcDestroy() override;

private:
    void ConnectSink();
    void CopyIcon(CWnd* parent, WPARAM type);
};
