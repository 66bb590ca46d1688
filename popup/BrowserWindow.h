// CBrowserWindow: what the engine gets for a window a page opens. It stands in front of the
// pop-up's browser control: it places, sizes and shows the pop-up's window itself and passes
// every other member of the browser to the control. Like the control, it is reached through its
// vtable only. It owns the pop-up and ends it at its last Release.
#pragma once

#include "platform/afx/windows/Wnd.h"
#include "platform/com/VtableDispatch.h"
#include "platform/com/WebBrowserInterfaces.h"

class CDerivedHtmlDialog;

class CBrowserWindow final : public CVtableDispatch<IWebBrowser2> {
public:
    explicit CBrowserWindow(CWnd* parent);
    // A pop-up opened from a pop-up: the opener's window owns it, so the opener, once closed,
    // stays hidden while this one lives rather than taking it along.
    CBrowserWindow(CDerivedHtmlDialog* parent, CBrowserWindow* opener);
    CBrowserWindow(const CBrowserWindow&) = delete;
    CBrowserWindow& operator=(const CBrowserWindow&) = delete;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IWebBrowser
    HRESULT GoBack() override;
    HRESULT GoForward() override;
    HRESULT GoHome() override;
    HRESULT GoSearch() override;
    HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                     VARIANT* Headers) override;
    HRESULT Refresh() override;
    HRESULT Refresh2(VARIANT* Level) override;
    HRESULT Stop() override;
    HRESULT get_Application(IDispatch** ppDisp) override;
    HRESULT get_Parent(IDispatch** ppDisp) override;
    HRESULT get_Container(IDispatch** ppDisp) override;
    HRESULT get_Document(IDispatch** ppDisp) override;
    HRESULT get_TopLevelContainer(VARIANT_BOOL* pBool) override;
    HRESULT get_Type(BSTR* Type) override;
    HRESULT get_Left(LONG* pl) override;
    HRESULT put_Left(LONG Left) override;
    HRESULT get_Top(LONG* pl) override;
    HRESULT put_Top(LONG Top) override;
    HRESULT get_Width(LONG* pl) override;
    HRESULT put_Width(LONG Width) override;
    HRESULT get_Height(LONG* pl) override;
    HRESULT put_Height(LONG Height) override;
    HRESULT get_LocationName(BSTR* LocationName) override;
    HRESULT get_LocationURL(BSTR* LocationURL) override;
    HRESULT get_Busy(VARIANT_BOOL* pBool) override;

    // IWebBrowserApp
    HRESULT Quit() override;
    HRESULT ClientToWindow(int* pcx, int* pcy) override;
    HRESULT PutProperty(BSTR Property, VARIANT vtValue) override;
    HRESULT GetProperty(BSTR Property, VARIANT* pvtValue) override;
    HRESULT get_Name(BSTR* Name) override;
    HRESULT get_HWND(SHANDLE_PTR* pHWND) override;
    HRESULT get_FullName(BSTR* FullName) override;
    HRESULT get_Path(BSTR* Path) override;
    HRESULT get_Visible(VARIANT_BOOL* pBool) override;
    HRESULT put_Visible(VARIANT_BOOL Value) override;
    HRESULT get_StatusBar(VARIANT_BOOL* pBool) override;
    HRESULT put_StatusBar(VARIANT_BOOL Value) override;
    HRESULT get_StatusText(BSTR* StatusText) override;
    HRESULT put_StatusText(BSTR StatusText) override;
    HRESULT get_ToolBar(int* Value) override;
    HRESULT put_ToolBar(int Value) override;
    HRESULT get_MenuBar(VARIANT_BOOL* Value) override;
    HRESULT put_MenuBar(VARIANT_BOOL Value) override;
    HRESULT get_FullScreen(VARIANT_BOOL* pbFullScreen) override;
    HRESULT put_FullScreen(VARIANT_BOOL bFullScreen) override;

    // IWebBrowser2
    HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                      VARIANT* Headers) override;
    HRESULT QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override;
    HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                   VARIANT* pvaOut) override;
    HRESULT ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override;
    HRESULT get_ReadyState(READYSTATE* plReadyState) override;
    HRESULT get_Offline(VARIANT_BOOL* pbOffline) override;
    HRESULT put_Offline(VARIANT_BOOL bOffline) override;
    HRESULT get_Silent(VARIANT_BOOL* pbSilent) override;
    HRESULT put_Silent(VARIANT_BOOL bSilent) override;
    HRESULT get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override;
    HRESULT put_RegisterAsBrowser(VARIANT_BOOL bRegister) override;
    HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override;
    HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override;
    HRESULT get_TheaterMode(VARIANT_BOOL* pbRegister) override;
    HRESULT put_TheaterMode(VARIANT_BOOL bRegister) override;
    HRESULT get_AddressBar(VARIANT_BOOL* Value) override;
    HRESULT put_AddressBar(VARIANT_BOOL Value) override;
    HRESULT get_Resizable(VARIANT_BOOL* Value) override;
    HRESULT put_Resizable(VARIANT_BOOL Value) override;

    // Gives back the reference a showing took, if one is still held: a cancel of a pop-up that
    // was never shown must not take the engine's.
    void ReleaseVisibility();
    // Facades not yet destroyed.
    static int LiveCount();

    LONG m_nRefCount = 0;
    BOOL m_bMenuBar = FALSE;
    CDerivedHtmlDialog* m_pDialog = nullptr;

private:
    ~CBrowserWindow();
    // A deferred call: the window and the dialog go once the caller has returned.
    static void DestroyLater(void* self);

    IWebBrowser2* Control() const;
    HWND Window() const;
    RECT WindowRect() const;
    void Move(LONG x, LONG y);
    void Size(LONG cx, LONG cy);

    // A member passed on to the control, or fallback when there is none.
    template <auto Member, class... Args>
    HRESULT Forward(HRESULT fallback, Args... args);
    // The same for members that have nothing sensible to do without a control: they fail, and
    // a getter's output is cleared.
    template <auto Member, class... Args>
    HRESULT ForwardOrFail(Args... args);

    // Showings not yet given back.
    int m_nVisibleRefs = 0;
    bool m_bDestroyQueued = false;
    CBrowserWindow* m_pOpener = nullptr;
};
