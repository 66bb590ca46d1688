// A browser control that records which of its members were called and answers each with a
// result of its own, so that a test can tell a call passed on from one answered elsewhere.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "platform/com/VtableDispatch.h"
#include "platform/com/WebBrowserInterfaces.h"

// Apart from QueryInterface, AddRef and Release, every member calls Called and so records its name
// and returns kResult. get_Document, get_Visible, put_Visible and ExecWB also keep or hand out
// state. No member writes to an output it is not meant for, so a getter passed on through the
// facade leaves its output unset.
class FakeBrowser : public IWebBrowser2 {
public:
    // A success code no real member returns.
    static constexpr HRESULT kResult = 0x0004BEEF;

    // Member names in the order of the calls, one entry per call; tests clear it between checks.
    std::vector<std::string> calls;
    // What ExecWB was sent, in order.
    struct Command {
        OLECMDID id;
        OLECMDEXECOPT option;
        // The input's type and, for a number, its value.
        VARTYPE inType;
        // 0 unless inType is VT_I4.
        LONG in;
        // Whether an output VARIANT pointer was passed at all.
        bool outGiven;
    };
    std::vector<Command> commands;
    // Written by put_Visible and read back by get_Visible, so a test can see a visibility the
    // facade passed on.
    VARIANT_BOOL visible = VARIANT_FALSE;
    // What get_Document hands out; null for a control with no document yet.
    IDispatch* document = nullptr;

    // The connection-point container IID gets S_FALSE with a null pointer. The five browser and
    // dispatch IIDs get this object, and any other IID gets E_NOINTERFACE.
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    // Fixed counts: the fake is never freed through COM, so it must outlive every pointer it hands
    // out, and handing one out changes no count a test checks.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The late-binding members only record their name, so an empty call list shows the facade
    // answered them itself.
    HRESULT GetTypeInfoCount(UINT*) override { return Called("GetTypeInfoCount"); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Called("GetTypeInfo"); }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return Called("GetIDsOfNames");
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return Called("Invoke");
    }
    HRESULT GoBack() override { return Called("GoBack"); }
    HRESULT GoForward() override { return Called("GoForward"); }
    HRESULT GoHome() override { return Called("GoHome"); }
    HRESULT GoSearch() override { return Called("GoSearch"); }
    // Arguments are ignored, so the null ones the tests pass are harmless.
    HRESULT Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        return Called("Navigate");
    }
    HRESULT Refresh() override { return Called("Refresh"); }
    HRESULT Refresh2(VARIANT*) override { return Called("Refresh2"); }
    HRESULT Stop() override { return Called("Stop"); }
    HRESULT get_Application(IDispatch**) override { return Called("get_Application"); }
    HRESULT get_Parent(IDispatch**) override { return Called("get_Parent"); }
    HRESULT get_Container(IDispatch**) override { return Called("get_Container"); }
    HRESULT get_TopLevelContainer(VARIANT_BOOL*) override {
        return Called("get_TopLevelContainer");
    }
    HRESULT get_Type(BSTR*) override { return Called("get_Type"); }
    // The placement members record too, so a test can tell from an empty call list that the facade
    // placed the window itself.
    HRESULT get_Left(LONG*) override { return Called("get_Left"); }
    HRESULT put_Left(LONG) override { return Called("put_Left"); }
    HRESULT get_Top(LONG*) override { return Called("get_Top"); }
    HRESULT put_Top(LONG) override { return Called("put_Top"); }
    HRESULT get_Width(LONG*) override { return Called("get_Width"); }
    HRESULT put_Width(LONG) override { return Called("put_Width"); }
    HRESULT get_Height(LONG*) override { return Called("get_Height"); }
    HRESULT put_Height(LONG) override { return Called("put_Height"); }
    HRESULT get_LocationName(BSTR*) override { return Called("get_LocationName"); }
    HRESULT get_LocationURL(BSTR*) override { return Called("get_LocationURL"); }
    HRESULT get_Busy(VARIANT_BOOL*) override { return Called("get_Busy"); }
    HRESULT Quit() override { return Called("Quit"); }
    // Recorded like the rest, so the facade's own sizing can be told apart from a call passed on.
    HRESULT ClientToWindow(int*, int*) override { return Called("ClientToWindow"); }
    HRESULT PutProperty(BSTR, VARIANT) override { return Called("PutProperty"); }
    HRESULT GetProperty(BSTR, VARIANT*) override { return Called("GetProperty"); }
    HRESULT get_Name(BSTR*) override { return Called("get_Name"); }
    HRESULT get_HWND(SHANDLE_PTR*) override { return Called("get_HWND"); }
    HRESULT get_FullName(BSTR*) override { return Called("get_FullName"); }
    HRESULT get_Path(BSTR*) override { return Called("get_Path"); }
    HRESULT get_StatusBar(VARIANT_BOOL*) override { return Called("get_StatusBar"); }
    HRESULT put_StatusBar(VARIANT_BOOL) override { return Called("put_StatusBar"); }
    HRESULT get_StatusText(BSTR*) override { return Called("get_StatusText"); }
    HRESULT put_StatusText(BSTR) override { return Called("put_StatusText"); }
    HRESULT get_ToolBar(int*) override { return Called("get_ToolBar"); }
    HRESULT put_ToolBar(int) override { return Called("put_ToolBar"); }
    // The menu-bar members record as well, for the same check.
    HRESULT get_MenuBar(VARIANT_BOOL*) override { return Called("get_MenuBar"); }
    HRESULT put_MenuBar(VARIANT_BOOL) override { return Called("put_MenuBar"); }
    HRESULT get_FullScreen(VARIANT_BOOL*) override { return Called("get_FullScreen"); }
    HRESULT put_FullScreen(VARIANT_BOOL) override { return Called("put_FullScreen"); }
    HRESULT Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        return Called("Navigate2");
    }
    HRESULT QueryStatusWB(OLECMDID, OLECMDF*) override { return Called("QueryStatusWB"); }
    HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                   VARIANT* pvaOut) override;
    HRESULT ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override {
        return Called("ShowBrowserBar");
    }
    HRESULT get_ReadyState(READYSTATE*) override { return Called("get_ReadyState"); }
    HRESULT get_Offline(VARIANT_BOOL*) override { return Called("get_Offline"); }
    HRESULT put_Offline(VARIANT_BOOL) override { return Called("put_Offline"); }
    HRESULT get_Silent(VARIANT_BOOL*) override { return Called("get_Silent"); }
    HRESULT put_Silent(VARIANT_BOOL) override { return Called("put_Silent"); }
    HRESULT get_RegisterAsBrowser(VARIANT_BOOL*) override {
        return Called("get_RegisterAsBrowser");
    }
    HRESULT put_RegisterAsBrowser(VARIANT_BOOL) override { return Called("put_RegisterAsBrowser"); }
    HRESULT get_RegisterAsDropTarget(VARIANT_BOOL*) override {
        return Called("get_RegisterAsDropTarget");
    }
    HRESULT put_RegisterAsDropTarget(VARIANT_BOOL) override {
        return Called("put_RegisterAsDropTarget");
    }
    HRESULT get_TheaterMode(VARIANT_BOOL*) override { return Called("get_TheaterMode"); }
    HRESULT put_TheaterMode(VARIANT_BOOL) override { return Called("put_TheaterMode"); }
    HRESULT get_AddressBar(VARIANT_BOOL*) override { return Called("get_AddressBar"); }
    HRESULT put_AddressBar(VARIANT_BOOL) override { return Called("put_AddressBar"); }
    HRESULT get_Resizable(VARIANT_BOOL*) override { return Called("get_Resizable"); }
    HRESULT put_Resizable(VARIANT_BOOL) override { return Called("put_Resizable"); }
    // Defined out of line, because each one writes state besides recording its name.
    HRESULT get_Document(IDispatch** ppDisp) override;
    HRESULT get_Visible(VARIANT_BOOL* pBool) override;
    HRESULT put_Visible(VARIANT_BOOL Value) override;

private:
    // The one place calls are recorded, so every recording member returns the same kResult; a
    // facade result equal to it means the control's answer came back unchanged.
    HRESULT Called(const char* member) {
        calls.emplace_back(member);
        return kResult;
    }
};

// A document that is only counted: what a control with a loaded page hands out.
class CFakeDocument final : public CVtableDispatch<IDispatch> {
public:
    // Offers no interface, not even IUnknown, and accepts a null output pointer.
    HRESULT QueryInterface(REFIID, void** ppvObject) override {
        if (ppvObject) *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG refs = --m_refs;
        // The last Release deletes the object. With the destructor private, only Release can
        // destroy it, so it must be made with new.
        if (refs == 0) delete this;
        return refs;
    }

private:
    ~CFakeDocument() = default;
    // Starts at one, the creator's reference, which CComPtr::Attach takes over.
    ULONG m_refs = 1;
};
