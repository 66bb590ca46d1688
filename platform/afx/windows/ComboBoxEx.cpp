/*
 * Creates a ComboBoxEx common control as a child of the parent, at the given rectangle, and
 * attaches this object to it through SubclassWindow.
 */
#include "platform/afx/windows/ComboBoxEx.h"

#include "platform/afx/app/WinApp.h"
#include "platform/win/controls/CommonControls.h"

BOOL CComboBoxEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent) return FALSE;
    HWND window = CreateWindowExW(0, WC_COMBOBOXEXW, nullptr, style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd,
                                  id, AfxGetInstanceHandle(), nullptr);
    // FALSE when the window could not be made or SubclassWindow refuses the handle.
    return window && SubclassWindow(window);
}
