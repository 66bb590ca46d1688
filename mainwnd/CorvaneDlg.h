// The main window: the File menu, the address bar and the browser.
#pragma once

#include "platform/afx/windows/ComboBoxEx.h"
#include "platform/afx/windows/DHtmlDialog.h"
#include "platform/afx/windows/ReBar.h"

class CCorvaneAppConfig;

class CCorvaneDlg : public CDHtmlDialog {
public:
    explicit CCorvaneDlg(CWnd* parent = nullptr);
    ~CCorvaneDlg() override;

    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override { return GetThisEventSinkMap(); }
    const DHtmlEventMap* GetDHtmlEventMap() override { return GetThisDHtmlEventMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnNavigateComplete(IDispatch* disp, LPCWSTR url) override;
    BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT id,
                           REFCLSID clsid) override;

    static const AFX_MSGMAP* GetThisMessageMap();
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap();
    static const DHtmlEventMap* GetThisDHtmlEventMap();

    void NavigateFromAddressBox();
    // The address box shows the address of the page in view.
    void ShowPageAddress();
    void OnNewWindow2(IDispatch** ppDisp, VARIANT_BOOL* Cancel);
    // Every window a page opens becomes a pop-up of this program's own.
    HRESULT OnNewWindow3(IDispatch** ppDisp, VARIANT_BOOL* Cancel, DWORD dwFlags,
                         BSTR bstrUrlContext, BSTR bstrUrl);
    void OnBrowserDocumentComplete(IDispatch* disp, VARIANT* url);
    void OnClose();
    void OnWindowPosChanged(WINDOWPOS* pos);
    void OnSize(UINT type, int cx, int cy);
    void OnExit();
    void OnInternetOptions();
    void OnAddBookmark();
    void OnShowBookmarks();
    // Puts the table of every bookmark at the start of the bookmarks page's body.
    void BuildBookmarksTable(IHTMLElement* body);
    HRESULT OnEditBookmark(IHTMLElement* element);
    HRESULT OnDeleteBookmark(IHTMLElement* element);

    HICON m_hIcon;
    LPCWSTR m_pszStartUrl;
    CCorvaneAppConfig* m_pConfig;
    CReBar m_wndReBar;
    CComboBoxEx m_wndAddress;

private:
    // Asks every page on screen whether it may be left; true when all may.
    bool CanEndProgram();
    void CreateAddressBar();
    // Loads the bookmarks page; its table is built when it has loaded.
    void OpenBookmarksPage();
    // Whether the shown document is the program's own bookmarks page, titled as it should be.
    bool IsBookmarksPage(BSTR title) const;
    HWND AddressEdit() const;

    // While the pages are asked whether the program may end.
    bool m_bAskingPages = false;
};
