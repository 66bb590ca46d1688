/*
 * Copies the whole text of one dialog control to or from a CString; m_bSaveAndValidate picks the
 * direction, and a missing control leaves both untouched.
 */
#include "platform/afx/windows/DataExchange.h"

#include "platform/afx/windows/Wnd.h"

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = GetDlgItem(dx->m_hDlg, id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        value = CWnd::GetWindowText(control);
    else
        SetWindowTextW(control, value);
}
