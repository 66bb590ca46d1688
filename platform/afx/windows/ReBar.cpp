/*
 * Creates a rebar common control as a child of a parent and adds bands to it, each holding an
 * existing child window sized from that window's present rectangle.
 */
#include "platform/afx/windows/ReBar.h"

#include "platform/afx/app/WinApp.h"
#include "platform/win/controls/CommonControls.h"

BOOL CReBar::Create(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
    if (!parent) return FALSE;
    // The framework's alignment bits are its own, not the window's.
    const DWORD windowStyle = (style & ~CBRS_TOP) | ctrlStyle | WS_CHILD;
    // Created at zero size at the origin; WS_CHILD is always added, and the CBRS_TOP bits are
    // removed from style.
    HWND window = CreateWindowExW(0, REBARCLASSNAMEW, nullptr, windowStyle, 0, 0, 0, 0,
                                  parent->m_hWnd, id, AfxGetInstanceHandle(), nullptr);
    return window && SubclassWindow(window);
}

BOOL CReBar::AddBar(CWnd* child, LPCWSTR text, void* background, DWORD bandStyle) {
    if (!child || !child->m_hWnd) return FALSE;
    RECT size{};
    child->GetWindowRect(&size);
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    // The text flag is set only for a non-null label, so a null label leaves the band unlabelled.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | (text ? RBBIM_TEXT : 0);
    band.fStyle = bandStyle;
    band.lpText = const_cast<LPWSTR>(text);
    band.hwndChild = child->m_hWnd;
    // A child 120 wide and 24 high gives a band with a 120 by 24 minimum.
    band.cxMinChild = static_cast<UINT>(size.right - size.left);
    band.cyMinChild = static_cast<UINT>(size.bottom - size.top);
    band.hbmBack = background;
    // Index -1 appends the band after all existing bands. A nonzero reply counts as success.
    return SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band))
               ? TRUE
               : FALSE;
}
