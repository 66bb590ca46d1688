/*
 * Runs one pop-up window. CreatePopup builds the dialog from the pop-up template, copies the
 * opener's icons and connects the CWindowCloser to the hosted control's DWebBrowserEvents2. The
 * connection is held as a cookie and retried after every completed navigation while the cookie is
 * 0. OnCancel drops it before the dialog ends. Both OnCancel and PostNcDestroy hand visibility
 * back to the owning CBrowserWindow.
 */
#include "popup/DerivedHtmlDialog.h"

#include "host/CorvaneControlSite.h"
#include "platform/com/ConnectionPoint.h"
#include "popup/BrowserWindow.h"
#include "res/ResourceIds.h"

namespace {

// The control's DWebBrowserEvents2 connection point, or null.
CComPtr<IConnectionPoint> BrowserEvents(IWebBrowser2* browser) {
    CComPtr<IConnectionPointContainer> container;
    CComPtr<IConnectionPoint> point;
    // The trailing container test guards against a call that reports success but yields no
    // interface.
    if (browser &&
        SUCCEEDED(browser->QueryInterface(IID_IConnectionPointContainer,
                                          reinterpret_cast<void**>(&container))) &&
        container)
        container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
    return point;
}

}  // namespace

CDerivedHtmlDialog::CDerivedHtmlDialog(CBrowserWindow* browserWindow, CWnd* parent)
    : CDHtmlDialog(IDD_POPUP_DIALOG, 0, parent),
      m_pBrowserWindow(browserWindow),
      m_WindowCloser(this) {}

CDerivedHtmlDialog::~CDerivedHtmlDialog() = default;

// Pages get scroll bars, and keys go to the page rather than to dialog navigation.
void CDerivedHtmlDialog::CreatePopup(CWnd* parent) {
    m_dwHostFlags &= ~DOCHOSTUIFLAG_SCROLL_NO;
    m_nFlags |= WF_NOISDIALOGMSG;
    // Create must come first: the icons need the window handle, and ConnectSink needs the browser
    // control the dialog creates.
    Create(IDD_POPUP_DIALOG, parent);
    CopyIcon(parent, ICON_BIG);
    CopyIcon(parent, ICON_SMALL);
    ConnectSink();
}

void CDerivedHtmlDialog::CopyIcon(CWnd* parent, WPARAM type) {
    // With no parent the icon sent is 0, so that icon slot is left empty.
    const LRESULT icon = parent ? parent->SendMessage(WM_GETICON, type) : 0;
    SendMessage(WM_SETICON, type, icon);
}

// A failure leaves the cookie at 0, and the next completed navigation tries again.
void CDerivedHtmlDialog::ConnectSink() {
    // A nonzero cookie means the closer is already advised; a second Advise would deliver each
    // event to it twice.
    if (m_dwSinkCookie) return;
    const CComPtr<IConnectionPoint> point = BrowserEvents(m_pBrowserApp);
    if (point) point->Advise(&m_WindowCloser, &m_dwSinkCookie);
}

void CDerivedHtmlDialog::DisconnectSink() {
    // Only the cookie is stored, so the connection point is looked up again.
    const CComPtr<IConnectionPoint> point = BrowserEvents(m_pBrowserApp);
    if (point && m_dwSinkCookie) point->Unadvise(m_dwSinkCookie);
}

void CDerivedHtmlDialog::OnNavigateComplete(IDispatch* disp, LPCWSTR url) {
    CDHtmlDialog::OnNavigateComplete(disp, url);
    // The base handler runs first; the connection is then retried if the earlier attempt failed.
    ConnectSink();
}

void CDerivedHtmlDialog::OnCancel() {
    // Events stop before the dialog ends, so none reaches the closer while the dialog is closing.
    DisconnectSink();
    CDHtmlDialog::OnCancel();
    m_pBrowserWindow->ReleaseVisibility();
}

void CDerivedHtmlDialog::PostNcDestroy() {
    CDHtmlDialog::PostNcDestroy();
    m_pBrowserWindow->ReleaseVisibility();
}

BOOL CDerivedHtmlDialog::CreateControlSite(COleControlContainer* container, COleControlSite** site,
                                           UINT, REFCLSID) {
    // Every control gets the same site, whatever its id or class.
    return CreateCorvaneControlSite(this, container, site);
}

const AFX_MSGMAP* CDerivedHtmlDialog::GetThisMessageMap() {
    // The map has no entries of its own, so every message is looked up in CDHtmlDialog's map.
    static const AFX_MSGMAP map{&CDHtmlDialog::GetThisMessageMap, nullptr, 0};
    return &map;
}
