/*
 * Shows a message box owned by the main window's last active popup, titled with the application
 * name and always with the exclamation icon.
 */
#include "platform/afx/windows/MessageBox.h"

#include "platform/afx/app/WinApp.h"
#include "platform/afx/windows/Wnd.h"

int AfxMessageBox(LPCWSTR text, UINT type) {
    CWnd* main = AfxGetMainWnd();
    HWND owner = main && IsWindow(main->m_hWnd) ? GetLastActivePopup(main->m_hWnd) : nullptr;
    CWinApp* app = AfxGetApp();
    return MessageBoxW(owner, text, app ? app->m_pszAppName : nullptr, type | MB_ICONEXCLAMATION);
}
