/*
 * Builds dialogs from RT_DIALOG templates, either modeless (Create) or modal (DoModal with a
 * nested loop). AfxDlgProc attaches the CDialog passed through lParam at WM_INITDIALOG, so
 * OnInitDialog runs with m_hWnd set. m_bModalDone ends the loop and is set by EndDialog,
 * PostNcDestroy and DoModal's exit.
 */
#include "platform/afx/windows/Dialog.h"

#include "platform/afx/app/WinApp.h"
#include "platform/win/resources/DialogTemplate.h"

LRESULT AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    // Only WM_INITDIALOG is handled; FALSE lets the dialog manager treat every other message
    // itself.
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->SubclassWindow(window);
    return dialog->OnInitDialog();
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_nIDTemplate(templateId) {}

BOOL CDialog::CreateFromTemplate(UINT templateId, HWND owner) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource =
        FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(RT_DIALOG));
    const auto* dialog =
        static_cast<const DialogTemplate*>(LockResource(LoadResource(module, resource)));
    if (!dialog) return FALSE;
    CreateDialogIndirectParamW(AfxGetInstanceHandle(), dialog, owner, &AfxDlgProc,
                               reinterpret_cast<LPARAM>(this));
    // Success is judged by whether AfxDlgProc attached the window, not by
    // CreateDialogIndirectParamW's return value.
    return m_hWnd ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_pParentWnd = parent;
    return CreateFromTemplate(templateId, parent ? parent->m_hWnd : nullptr);
}

HWND CDialog::ModalOwner() const {
    // With a parent, the owner is the parent's top-level window.
    if (m_pParentWnd) return GetAncestorRoot(m_pParentWnd->m_hWnd);
    CWnd* main = AfxGetMainWnd();
    if (!main || main == this || !IsWindow(main->m_hWnd)) return nullptr;
    return GetLastActivePopup(main->m_hWnd);
}

INT_PTR CDialog::DoModal() {
    HWND owner = ModalOwner();
    // An owner that was already disabled is left disabled afterwards.
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    m_bModalDone = false;
    if (CreateFromTemplate(m_nIDTemplate, owner)) {
        // OnInitDialog may already have called EndDialog; the window is then never shown.
        if (!m_bModalDone) {
            SetWindowModal(m_hWnd, owner != nullptr);
            ShowWindow(SW_SHOW);
            PumpMessagesUntil(m_bModalDone);
        }
        // The window is destroyed on every path; the result stays -1 unless EndDialog set it.
        DestroyWindow();
    }
    m_bModalDone = true;
    // The owner may have been destroyed during the loop.
    if (disableOwner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        SetActiveWindow(owner);
    }
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_bModalDone = true;
    // EndDialog only hides the window; DoModal destroys it once the loop sees the flag.
    if (m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    // Without a window nothing is exchanged and the result is FALSE, so OnOK ends nothing.
    if (!m_hWnd) return FALSE;
    CDataExchange dx(m_hWnd, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // This flag lets a dialog take keys the dialog manager would otherwise consume.
    if (m_nFlags & WF_NOISDIALOGMSG) return FALSE;
    return IsDialogMessageW(m_hWnd, msg);
}

const AFX_MSGMAP* CDialog::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {
        OnCommand<&CDialog::OnOKCommand>(IDOK),
        OnCommand<&CDialog::OnCancelCommand>(IDCANCEL),
    };
    static const AFX_MSGMAP map{&CWnd::GetThisMessageMap, entries, std::size(entries)};
    return &map;
}
