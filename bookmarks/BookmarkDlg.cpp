/*
 * Lets a person enter or confirm a bookmark's name and url. DoDataExchange moves text between the
 * two edit controls and the members. OnOK accepts only a non-empty name and url that hold none of
 * the characters the store cannot keep. On a refusal it shows a message box and leaves the dialog
 * open.
 */
#include "bookmarks/BookmarkDlg.h"

#include "bookmarks/CorvaneAppConfig.h"
#include "platform/afx/windows/MessageBox.h"
#include "res/ResourceIds.h"

namespace {

// What the stored form cannot hold: its own separator, and line breaks, which end a value in
// the settings file.
bool StorableText(const CString& text) {
    // Find returns a negative value when the text is absent, so this requires the separator, CR
    // and LF all to be missing.
    return text.Find(CString(CCorvaneAppConfig::kSeparator)) < 0 && text.Find(CString(u"\r")) < 0 &&
           text.Find(CString(u"\n")) < 0;
}

}  // namespace

CBookmarkDlg::CBookmarkDlg(CString caption, CString name, CString url, CWnd* parent)
    : CDialog(IDD_BOOKMARK_DIALOG, parent),
      m_strCaption(std::move(caption)),
      m_strName(std::move(name)),
      m_strUrl(std::move(url)) {}

void CBookmarkDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_BOOKMARK_NAME, m_strName);
    DDX_Text(dx, IDC_BOOKMARK_URL, m_strUrl);
}

BOOL CBookmarkDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The caption passed to the constructor replaces the template's title.
    SetWindowTextW(m_hWnd, m_strCaption);
    return TRUE;
}

void CBookmarkDlg::OnOK() {
    // Copies the controls into m_strName and m_strUrl before they are checked.
    UpdateData(TRUE);
    if (m_strName.IsEmpty()) {
        AfxMessageBox(u"Please enter bookmark name", MB_OK);
    } else if (m_strUrl.IsEmpty()) {
        AfxMessageBox(u"Please enter bookmark url", MB_OK);
    } else if (!StorableText(m_strName) || !StorableText(m_strUrl)) {
        AfxMessageBox(u"A bookmark name or url cannot hold \"\\-\\\" or a line break", MB_OK);
    } else {
        // Only input that passes every check reaches the base OnOK and closes the dialog.
        CDialog::OnOK();
    }
}
