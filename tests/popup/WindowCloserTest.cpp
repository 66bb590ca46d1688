// The pop-up's listener: which events it acts on, what it writes, and what it leaves alone.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <vector>

#include "platform/afx/windows/Wnd.h"
#include "platform/com/TextConv.h"
#include "popup/FacadeFixture.h"

namespace {

// The VARIANT borrows the BSTR without copying it; the caller still frees it.
VARIANT Text(BSTR text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

VARIANT Number(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

class WindowCloserTest : public FacadeTest {
protected:
    // Calls the listener as a control does, with outputs holding leftovers that must be cleared.
    HRESULT Fire(DISPID id, std::vector<VARIANT> args) {
        // No named arguments; args is passed as rgvarg unchanged, so its last element is the
        // event's first parameter, as a control sends it.
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        // Each output starts with leftovers: a number result, an exception filled with 0x5A bytes
        // and argument index 9, so the checks below prove the listener cleared them even when it
        // fails.
        VARIANT result = Number(77);
        EXCEPINFO exception{};
        std::memset(&exception, 0x5A, sizeof exception);
        UINT argError = 9;
        const HRESULT hr = dialog->m_WindowCloser.Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params,
                                                         &result, &exception, &argError);
        EXCEPINFO cleared{};
        std::memset(&cleared, 0, sizeof cleared);
        EXPECT_EQ(result.vt, VT_EMPTY) << id;
        EXPECT_EQ(std::memcmp(&exception, &cleared, sizeof exception), 0) << id;
        EXPECT_EQ(argError, 0u) << id;
        return hr;
    }

    std::string Caption() const { return WideToUtf8(CWnd::GetWindowText(dialog->m_hWnd).Str()); }
};

TEST_F(WindowCloserTest, TheCaptionFollowsTitlesOfTheTypesItKnows) {
    EXPECT_EQ(Caption(), "Veltrisk") << "until the page's title arrives";
    BSTR title = SysAllocString(u"Ünïcode <title>");
    EXPECT_EQ(Fire(DISPID_TITLECHANGE, {Text(title)}), S_OK);
    EXPECT_EQ(Caption(), "Ünïcode <title>");
    // A title that is not a BSTR is refused with E_NOTIMPL and leaves the caption unchanged.
    EXPECT_EQ(Fire(DISPID_TITLECHANGE, {Number(5)}), E_NOTIMPL);
    EXPECT_EQ(Caption(), "Ünïcode <title>") << "an argument of another type is left alone";
    // A null BSTR is taken as an empty title.
    EXPECT_EQ(Fire(DISPID_TITLECHANGE, {Text(nullptr)}), S_OK);
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(Fire(DISPID_TITLECHANGE, {}), E_NOTIMPL);
    SysFreeString(title);
}

TEST_F(WindowCloserTest, NewWindow3WithFiveArgumentsOpensAPopupOwnedByThisOne) {
    IDispatch* window = nullptr;
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_BYREF | VT_DISPATCH;
    target.ppdispVal = &window;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelRef;
    VariantInit(&cancelRef);
    cancelRef.vt = VT_BYREF | VT_BOOL;
    cancelRef.pboolVal = &cancel;
    BSTR url = SysAllocString(u"http://127.0.0.1/next");

    // With four arguments there is no window slot, so the event is refused and window stays null.
    EXPECT_EQ(Fire(DISPID_NEWWINDOW3, {Text(url), Text(url), Number(0), cancelRef}), E_NOTIMPL);
    EXPECT_EQ(window, nullptr) << "four arguments: nothing written";
    // Here the last element, the first parameter, is a VT_I4 and not a by-reference IDispatch.
    EXPECT_EQ(Fire(DISPID_NEWWINDOW3, {Text(url), Text(url), Number(0), cancelRef, Number(1)}),
              E_NOTIMPL)
        << "a first argument that is no reference to a window";
    // Only the fixture's own facade exists, so neither refused call created a window.
    EXPECT_EQ(CBrowserWindow::LiveCount(), 1);

    // target, last in the vector, lets the listener write the new facade into window.
    EXPECT_EQ(Fire(DISPID_NEWWINDOW3, {Text(url), Text(url), Number(0), cancelRef, target}), S_OK);
    ASSERT_NE(window, nullptr);
    auto* opened = static_cast<CBrowserWindow*>(static_cast<IWebBrowser2*>(window));
    // One reference, the one handed out through window, which the Release below gives back.
    EXPECT_EQ(opened->m_nRefCount, 1) << "the engine's reference";
    EXPECT_EQ(GetParent(opened->m_pDialog->m_hWnd), dialog->m_hWnd);
    EXPECT_EQ(cancel, VARIANT_FALSE);
    window->Release();

    EXPECT_EQ(Fire(DISPID_NEWWINDOW2, {cancelRef, target}), E_NOTIMPL);
    EXPECT_EQ(cancel, VARIANT_FALSE) << "a pop-up does not cancel NewWindow2";
    SysFreeString(url);
}

TEST_F(WindowCloserTest, OtherEventsAndInterfacesAreNotItsOwn) {
    // Two navigation events and two ids that name no event; none touches the fake browser.
    for (DISPID id : {DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, 0, 9999})
        EXPECT_EQ(Fire(id, {}), E_NOTIMPL) << id;
    EXPECT_TRUE(fake.calls.empty());
    CWindowCloser& sink = dialog->m_WindowCloser;
    for (const IID* own : {&DIID_DWebBrowserEvents2, &IID_IDispatch, &IID_IUnknown}) {
        void* object = nullptr;
        EXPECT_EQ(sink.QueryInterface(*own, &object), S_OK);
        EXPECT_EQ(object, static_cast<IDispatch*>(&sink));
    }
    // Preset to a non-null value, so a null afterwards shows the refusal cleared it.
    void* object = &object;
    EXPECT_EQ(sink.QueryInterface(IID_IWebBrowser2, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sink.QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    // The listener lives inside the dialog and is not reference counted: both calls return 0.
    EXPECT_EQ(sink.AddRef(), 0u);
    EXPECT_EQ(sink.Release(), 0u);
}

// Each completed document has the page zoomed as the desktop zooms the screen at that moment.
TEST_F(WindowCloserTest, ACompletedDocumentZoomsThePageAsTheDisplayIsZoomed) {
    struct ScreenResolution {
        // Setting -1 on destruction restores the default resolution even when an ASSERT leaves the
        // loop early.
        explicit ScreenResolution(double dotsPerInch) {
            gdk_screen_set_resolution(gdk_screen_get_default(), dotsPerInch);
        }
        ~ScreenResolution() { gdk_screen_set_resolution(gdk_screen_get_default(), -1); }
    };
    struct Case {
        double dotsPerInch;
        LONG percent;
    };
    // The percent is the resolution over 96: 144 dpi gives 150, 96 gives 100 and 192 gives 200.
    for (const Case& c : {Case{144, 150}, Case{96, 100}, Case{192, 200}}) {
        const ScreenResolution screen(c.dotsPerInch);
        // Cleared so the one command expected is the one this case's event sent.
        fake.commands.clear();
        EXPECT_EQ(Fire(DISPID_DOCUMENTCOMPLETE, {}), S_OK);
        ASSERT_EQ(fake.commands.size(), 1u) << c.dotsPerInch << " dpi";
        const FakeBrowser::Command& sent = fake.commands[0];
        EXPECT_EQ(sent.id, OLECMDID_OPTICAL_ZOOM);
        EXPECT_EQ(sent.option, OLECMDEXECOPT_DODEFAULT);
        EXPECT_EQ(sent.inType, VT_I4);
        EXPECT_EQ(sent.in, c.percent) << c.dotsPerInch << " dpi";
        EXPECT_FALSE(sent.outGiven);
    }
}

TEST_F(WindowCloserTest, ACompletedDocumentShowsOnlyAVisiblePopup) {
    EXPECT_EQ(Fire(DISPID_DOCUMENTCOMPLETE, {}), S_OK);
    // While the fake reports the control as not visible, the completed document does not show the
    // dialog.
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd)) << "the engine has not made it visible";
    fake.visible = VARIANT_TRUE;
    EXPECT_EQ(Fire(DISPID_DOCUMENTCOMPLETE, {}), S_OK);
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));

    // Once on screen, a later document (a frame's, a new page's) leaves the focus where the
    // person has put it since.
    CBrowserWindow* other = new CBrowserWindow(nullptr);
    // The extra reference keeps the other facade alive until the Release at the end.
    other->AddRef();
    const HWND elsewhere = other->m_pDialog->m_hWnd;
    ShowWindow(elsewhere, SW_SHOW);
    EXPECT_EQ(Fire(DISPID_DOCUMENTCOMPLETE, {}), S_OK);
    // SetActiveWindow returns the window that was active before; getting elsewhere back means the
    // completed document did not reactivate the pop-up.
    EXPECT_EQ(SetActiveWindow(elsewhere), elsewhere) << "the pop-up took the focus back";
    other->Release();
}

TEST_F(WindowCloserTest, WindowClosingCancelsTheDialogOnlyAfterTheEventHasReturned) {
    CComPtr<IDispatch> document;
    // Attach takes the new document's first reference without adding another.
    document.Attach(new CFakeDocument);
    fake.document = document;
    facade->put_Visible(VARIANT_TRUE);
    ASSERT_TRUE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(Fire(DISPID_WINDOWCLOSING, {}), S_OK);
    // The cancel is deferred, so the dialog is still shown when Invoke returns and hides only once
    // the loop has run.
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd)) << "still there while the event runs";
    EXPECT_TRUE(RunUntil([&] { return !IsWindowVisible(dialog->m_hWnd); }));
    EXPECT_EQ(facade->m_nRefCount, 1) << "the showing is given back";
    fake.document = nullptr;
}

}  // namespace
