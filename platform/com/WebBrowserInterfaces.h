// The WebBrowser control's interfaces and event ids, in their standard member order.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

using SHANDLE_PTR = std::intptr_t;

// These enumerator values are fixed by the interface and passed to ExecWB and QueryStatusWB as
// they are. Renumbering one sends a different command.
enum OLECMDID : int {
    OLECMDID_ONUNLOAD = 37,
    OLECMDID_SHOWSCRIPTERROR = 40,
    OLECMDID_OPTICAL_ZOOM = 63,
};

// This is the second argument of ExecWB. It chooses whether the control may show its own user
// interface for the command.
enum OLECMDEXECOPT : int {
    OLECMDEXECOPT_DODEFAULT = 0,
    OLECMDEXECOPT_PROMPTUSER = 1,
    OLECMDEXECOPT_DONTPROMPTUSER = 2,
    OLECMDEXECOPT_SHOWHELP = 3,
};

// These are bit flags, combined with OR in what QueryStatusWB writes. A command is usable only
// when both bits are set.
enum OLECMDF : int {
    OLECMDF_SUPPORTED = 0x1,
    OLECMDF_ENABLED = 0x2,
};

// The states ascend, so a test such as state >= READYSTATE_INTERACTIVE covers the later states
// too.
enum READYSTATE : int {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

// This class id is passed to CWnd::CreateControl to host the browser as a child window.
inline constexpr CLSID CLSID_WebBrowser = {
    0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// The three IIDs name the three levels of one inheritance chain, so one object can be queried for
// any of them.
inline constexpr IID IID_IWebBrowser = {
    0xEAB22AC1, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};
inline constexpr IID IID_IWebBrowserApp = {
    0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IWebBrowser2 = {
    0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
// This is the outgoing event interface. Its Invoke receives the DISPID_ values below as the dispid
// argument.
inline constexpr IID DIID_DWebBrowserEvents2 = {
    0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};

// DWebBrowserEvents2 dispatch ids.
constexpr DISPID DISPID_TITLECHANGE = 113;
// Each id below is matched exactly in an event sink's Invoke. An id without a handler falls
// through to whatever the sink does by default.
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NEWWINDOW2 = 251;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
constexpr DISPID DISPID_WINDOWCLOSING = 263;
constexpr DISPID DISPID_NEWWINDOW3 = 273;

// The vtable order must match the standard declaration slot for slot. Calls go by position, so
// reordering, adding or dropping a member redirects every later call.
struct IWebBrowser : IDispatch {
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT GoSearch() = 0;
    // URL is a BSTR owned by the caller. The optional VARIANT pointers may point at VT_EMPTY
    // values rather than being null.
    virtual HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                             VARIANT* Headers) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT Refresh2(VARIANT* Level) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_Application(IDispatch** ppDisp) = 0;
    virtual HRESULT get_Parent(IDispatch** ppDisp) = 0;
    virtual HRESULT get_Container(IDispatch** ppDisp) = 0;
    // The IDispatch returned here is queried for IID_IHTMLDocument2 to reach the page, and is
    // released by the caller.
    virtual HRESULT get_Document(IDispatch** ppDisp) = 0;
    virtual HRESULT get_TopLevelContainer(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT get_Type(BSTR* Type) = 0;
    virtual HRESULT get_Left(LONG* pl) = 0;
    virtual HRESULT put_Left(LONG Left) = 0;
    virtual HRESULT get_Top(LONG* pl) = 0;
    virtual HRESULT put_Top(LONG Top) = 0;
    virtual HRESULT get_Width(LONG* pl) = 0;
    virtual HRESULT put_Width(LONG Width) = 0;
    virtual HRESULT get_Height(LONG* pl) = 0;
    virtual HRESULT put_Height(LONG Height) = 0;
    virtual HRESULT get_LocationName(BSTR* LocationName) = 0;
    virtual HRESULT get_LocationURL(BSTR* LocationURL) = 0;
    // The result is VARIANT_TRUE (-1) while loading, so it is compared against VARIANT_FALSE.
    virtual HRESULT get_Busy(VARIANT_BOOL* pBool) = 0;

protected:
    ~IWebBrowser() = default;
};

// This interface extends IWebBrowser, so its members occupy the slots after get_Busy.
struct IWebBrowserApp : IWebBrowser {
    virtual HRESULT Quit() = 0;
    virtual HRESULT ClientToWindow(int* pcx, int* pcy) = 0;
    virtual HRESULT PutProperty(BSTR Property, VARIANT vtValue) = 0;
    virtual HRESULT GetProperty(BSTR Property, VARIANT* pvtValue) = 0;
    virtual HRESULT get_Name(BSTR* Name) = 0;
    // SHANDLE_PTR is pointer-sized, so a window handle fits in it without truncation. The caller
    // casts it back to HWND.
    virtual HRESULT get_HWND(SHANDLE_PTR* pHWND) = 0;
    virtual HRESULT get_FullName(BSTR* FullName) = 0;
    virtual HRESULT get_Path(BSTR* Path) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_StatusBar(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT put_StatusBar(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_StatusText(BSTR* StatusText) = 0;
    virtual HRESULT put_StatusText(BSTR StatusText) = 0;
    virtual HRESULT get_ToolBar(int* Value) = 0;
    virtual HRESULT put_ToolBar(int Value) = 0;
    virtual HRESULT get_MenuBar(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_MenuBar(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_FullScreen(VARIANT_BOOL* pbFullScreen) = 0;
    virtual HRESULT put_FullScreen(VARIANT_BOOL bFullScreen) = 0;

protected:
    ~IWebBrowserApp() = default;
};

// An IWebBrowser2 pointer can call every member of both bases through the same vtable.
struct IWebBrowser2 : IWebBrowserApp {
    // Unlike Navigate, the URL here is a VARIANT, normally VT_BSTR.
    virtual HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                              VARIANT* PostData, VARIANT* Headers) = 0;
    virtual HRESULT QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) = 0;
    // The cmdID and cmdexecopt arguments take the OLECMDID and OLECMDEXECOPT values above. pvaIn
    // and pvaOut may be null when the command takes or gives nothing.
    virtual HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                           VARIANT* pvaOut) = 0;
    virtual HRESULT ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) = 0;
    virtual HRESULT get_ReadyState(READYSTATE* plReadyState) = 0;
    virtual HRESULT get_Offline(VARIANT_BOOL* pbOffline) = 0;
    virtual HRESULT put_Offline(VARIANT_BOOL bOffline) = 0;
    virtual HRESULT get_Silent(VARIANT_BOOL* pbSilent) = 0;
    virtual HRESULT put_Silent(VARIANT_BOOL bSilent) = 0;
    virtual HRESULT get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) = 0;
    virtual HRESULT put_RegisterAsBrowser(VARIANT_BOOL bRegister) = 0;
    virtual HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) = 0;
    virtual HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bRegister) = 0;
    virtual HRESULT get_TheaterMode(VARIANT_BOOL* pbRegister) = 0;
    virtual HRESULT put_TheaterMode(VARIANT_BOOL bRegister) = 0;
    virtual HRESULT get_AddressBar(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_AddressBar(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_Resizable(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_Resizable(VARIANT_BOOL Value) = 0;

protected:
    ~IWebBrowser2() = default;
};
