// CBookmarkDlg: the name and url of a bookmark, confirmed or changed by the user.
#pragma once

#include "platform/afx/windows/Dialog.h"

class CBookmarkDlg : public CDialog {
public:
    CBookmarkDlg(CString caption, CString name, CString url, CWnd* parent = nullptr);

    CString m_strCaption;
    CString m_strName;
    CString m_strUrl;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
