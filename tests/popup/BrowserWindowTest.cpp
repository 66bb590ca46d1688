// The browser-window facade: which members it answers itself, which it passes to the control,
// what it answers without a control, and the references that keep a pop-up alive.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "popup/FacadeFixture.h"

namespace {

// One row for each IWebBrowser2 member the facade passes on. member is the name FakeBrowser
// records for it, withoutControl is what the facade must return when the dialog has no control,
// and call makes the call with throwaway arguments.
struct Forwarded {
    const char* member;
    HRESULT withoutControl;
    std::function<HRESULT(IWebBrowser2*)> call;
};

// Every member the control answers, with what the facade answers when there is none.
const Forwarded kForwarded[] = {
    {"GoBack", S_OK, [](IWebBrowser2* b) { return b->GoBack(); }},
    {"GoForward", S_OK, [](IWebBrowser2* b) { return b->GoForward(); }},
    {"GoHome", S_OK, [](IWebBrowser2* b) { return b->GoHome(); }},
    {"GoSearch", S_OK, [](IWebBrowser2* b) { return b->GoSearch(); }},
    {"Navigate", S_OK,
     [](IWebBrowser2* b) { return b->Navigate(nullptr, nullptr, nullptr, nullptr, nullptr); }},
    {"Refresh", S_OK, [](IWebBrowser2* b) { return b->Refresh(); }},
    {"Refresh2", S_OK, [](IWebBrowser2* b) { return b->Refresh2(nullptr); }},
    {"Stop", E_UNEXPECTED, [](IWebBrowser2* b) { return b->Stop(); }},
    {"get_Application", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         IDispatch* d;
         // Out-arguments here are left unset and never read; each row checks only the HRESULT.
         return b->get_Application(&d);
     }},
    {"get_Parent", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         IDispatch* d;
         return b->get_Parent(&d);
     }},
    {"get_Container", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         IDispatch* d;
         return b->get_Container(&d);
     }},
    {"get_Document", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         IDispatch* d;
         return b->get_Document(&d);
     }},
    {"get_TopLevelContainer", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_TopLevelContainer(&v);
     }},
    {"get_Type", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_Type(&s);
     }},
    {"get_LocationName", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_LocationName(&s);
     }},
    {"get_LocationURL", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_LocationURL(&s);
     }},
    {"get_Busy", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_Busy(&v);
     }},
    {"Quit", E_UNEXPECTED, [](IWebBrowser2* b) { return b->Quit(); }},
    {"PutProperty", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT v;
         // The VARIANT goes by value, so it is set to VT_EMPTY rather than passed uninitialised.
         VariantInit(&v);
         return b->PutProperty(nullptr, v);
     }},
    {"GetProperty", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT v;
         return b->GetProperty(nullptr, &v);
     }},
    {"get_Name", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_Name(&s);
     }},
    {"get_HWND", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         SHANDLE_PTR h;
         return b->get_HWND(&h);
     }},
    {"get_FullName", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_FullName(&s);
     }},
    {"get_Path", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_Path(&s);
     }},
    {"get_Visible", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_Visible(&v);
     }},
    {"get_StatusBar", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_StatusBar(&v);
     }},
    {"put_StatusBar", E_UNEXPECTED, [](IWebBrowser2* b) { return b->put_StatusBar(VARIANT_TRUE); }},
    {"get_StatusText", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         BSTR s;
         return b->get_StatusText(&s);
     }},
    {"put_StatusText", E_UNEXPECTED, [](IWebBrowser2* b) { return b->put_StatusText(nullptr); }},
    {"get_ToolBar", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         int v;
         return b->get_ToolBar(&v);
     }},
    {"put_ToolBar", E_UNEXPECTED, [](IWebBrowser2* b) { return b->put_ToolBar(1); }},
    {"get_FullScreen", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_FullScreen(&v);
     }},
    {"put_FullScreen", E_UNEXPECTED,
     [](IWebBrowser2* b) { return b->put_FullScreen(VARIANT_TRUE); }},
    {"Navigate2", E_UNEXPECTED,
     [](IWebBrowser2* b) { return b->Navigate2(nullptr, nullptr, nullptr, nullptr, nullptr); }},
    {"QueryStatusWB", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         OLECMDF f;
         // Any command would do here; only the passing-on and the result are checked.
         return b->QueryStatusWB(OLECMDID_OPTICAL_ZOOM, &f);
     }},
    {"ExecWB", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         return b->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
     }},
    {"ShowBrowserBar", E_UNEXPECTED,
     [](IWebBrowser2* b) { return b->ShowBrowserBar(nullptr, nullptr, nullptr); }},
    {"get_ReadyState", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         READYSTATE r;
         return b->get_ReadyState(&r);
     }},
    {"get_Offline", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_Offline(&v);
     }},
    {"put_Offline", E_UNEXPECTED, [](IWebBrowser2* b) { return b->put_Offline(VARIANT_TRUE); }},
    {"get_Silent", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_Silent(&v);
     }},
    {"put_Silent", E_UNEXPECTED, [](IWebBrowser2* b) { return b->put_Silent(VARIANT_TRUE); }},
    {"get_RegisterAsBrowser", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_RegisterAsBrowser(&v);
     }},
    {"put_RegisterAsBrowser", E_UNEXPECTED,
     [](IWebBrowser2* b) { return b->put_RegisterAsBrowser(VARIANT_TRUE); }},
    {"get_RegisterAsDropTarget", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_RegisterAsDropTarget(&v);
     }},
    {"put_RegisterAsDropTarget", S_OK,
     [](IWebBrowser2* b) { return b->put_RegisterAsDropTarget(VARIANT_TRUE); }},
    {"get_TheaterMode", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_TheaterMode(&v);
     }},
    {"put_TheaterMode", S_OK, [](IWebBrowser2* b) { return b->put_TheaterMode(VARIANT_TRUE); }},
    {"get_AddressBar", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_AddressBar(&v);
     }},
    {"put_AddressBar", S_OK, [](IWebBrowser2* b) { return b->put_AddressBar(VARIANT_TRUE); }},
    {"get_Resizable", E_UNEXPECTED,
     [](IWebBrowser2* b) {
         VARIANT_BOOL v;
         return b->get_Resizable(&v);
     }},
    {"put_Resizable", E_UNEXPECTED, [](IWebBrowser2* b) { return b->put_Resizable(VARIANT_TRUE); }},
};

TEST_F(FacadeTest, MakesAHiddenPopupWhosePagesScrollAndKeepTheirKeys) {
    // The single reference is the fixture's AddRef, so constructing the facade adds none of its
    // own.
    EXPECT_EQ(facade->m_nRefCount, 1);
    EXPECT_EQ(dialog->m_pBrowserWindow, facade);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
    // Exactly NO3DBORDER and no other flag, so no flag that turns scrolling off is set.
    EXPECT_EQ(dialog->m_dwHostFlags, DOCHOSTUIFLAG_NO3DBORDER) << "pages get scroll bars";
    EXPECT_TRUE(dialog->m_nFlags & WF_NOISDIALOGMSG) << "Enter and Esc are the page's";
    EXPECT_NE(dialog->m_dwSinkCookie, 0u) << "the listener is connected at once";
    // The dialog's title is set by the facade and does not come from the page.
    EXPECT_EQ(CWnd::GetWindowText(dialog->m_hWnd).Str(), u"Veltrisk");
}

// With the fake in place, each row must return the fake's kResult unchanged and record exactly its
// own name, so the call went straight to the control. Then, with the control removed, each row
// must return its withoutControl code: S_OK for the navigation members and a few setters,
// E_UNEXPECTED for the rest.
TEST_F(FacadeTest, PassesEveryOtherMemberToTheControlAndFallsBackWithoutOne) {
    for (const Forwarded& row : kForwarded) {
        // Cleared for each row, so the vector comparison sees only that row's call.
        fake.calls.clear();
        EXPECT_EQ(row.call(facade), FakeBrowser::kResult) << row.member;
        EXPECT_EQ(fake.calls, std::vector<std::string>{row.member}) << row.member;
    }
    dialog->m_pBrowserApp = nullptr;
    for (const Forwarded& row : kForwarded) {
        EXPECT_EQ(row.call(facade), row.withoutControl) << row.member << " without a control";
    }
    // A getter's output is not left as it was.
    IDispatch* document = reinterpret_cast<IDispatch*>(0x1);
    facade->get_Document(&document);
    EXPECT_EQ(document, nullptr);
    dialog->m_pBrowserApp = &fake;
}

// Like the control, the facade has no names or type information to offer a script, with or
// without a control behind it.
TEST_F(FacadeTest, AnswersLateBindingItselfWithNoMembers) {
    // Runs once with the fake and once with no control, so the answers cannot depend on the
    // control.
    for (IWebBrowser2* control :
         {static_cast<IWebBrowser2*>(&fake), static_cast<IWebBrowser2*>(nullptr)}) {
        dialog->m_pBrowserApp = control;
        // 7, 0x1, 5 and VT_I4 are planted so that a member that returns without writing its output
        // fails the check.
        UINT count = 7;
        EXPECT_EQ(facade->GetTypeInfoCount(&count), S_OK);
        EXPECT_EQ(count, 0u);
        ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
        EXPECT_EQ(facade->GetTypeInfo(0, 0, &info), E_NOTIMPL);
        EXPECT_EQ(info, nullptr);
        std::u16string name = u"Navigate";
        LPOLESTR names[] = {name.data()};
        DISPID id = 5;
        EXPECT_EQ(facade->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(id, DISPID_UNKNOWN);
        VARIANT result;
        result.vt = VT_I4;
        DISPPARAMS none{};
        EXPECT_EQ(
            facade->Invoke(0, GUID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
        EXPECT_EQ(result.vt, VT_EMPTY);
    }
    // None of the four late-binding calls reached the fake, in either pass.
    EXPECT_TRUE(fake.calls.empty());
    dialog->m_pBrowserApp = &fake;
}

TEST_F(FacadeTest, AnswersItsOwnInterfacesAndPassesTheRestToTheControl) {
    // Each of the facade's own interfaces returns the facade itself and adds one reference, so the
    // count goes 1 to 2 and the Release brings it back.
    for (const IID* own : {&IID_IUnknown, &IID_IDispatch, &IID_IWebBrowserApp, &IID_IWebBrowser2}) {
        void* object = nullptr;
        ASSERT_EQ(facade->QueryInterface(*own, &object), S_OK);
        EXPECT_EQ(object, static_cast<IWebBrowser2*>(facade));
        EXPECT_EQ(facade->m_nRefCount, 2);
        facade->Release();
    }
    void* object = nullptr;
    // IID_IWebBrowser is passed to the control. The fake's AddRef changes no count, so the
    // facade's own count stays at 1.
    EXPECT_EQ(facade->QueryInterface(IID_IWebBrowser, &object), S_OK);
    EXPECT_EQ(object, static_cast<IWebBrowser2*>(&fake)) << "the oldest interface is the control's";
    EXPECT_EQ(facade->m_nRefCount, 1);
    // The pointer's own address is a non-null sentinel, so the test sees that the facade nulls the
    // output on failure.
    object = &object;
    // The fake answers this IID with S_FALSE and a null pointer; the facade must report
    // E_NOINTERFACE rather than pass S_FALSE on.
    EXPECT_EQ(facade->QueryInterface(IID_IConnectionPointContainer, &object), E_NOINTERFACE)
        << "only exactly S_OK from the control counts";
    EXPECT_EQ(object, nullptr);
    object = &object;
    EXPECT_EQ(facade->QueryInterface(IID_IHTMLDocument2, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(facade->QueryInterface(IID_IWebBrowser2, nullptr), E_POINTER);
    dialog->m_pBrowserApp = nullptr;
    object = &object;
    // With no control, the interfaces the facade would pass on are refused.
    EXPECT_EQ(facade->QueryInterface(IID_IWebBrowser, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    dialog->m_pBrowserApp = &fake;
}

// Each put moves or sizes the dialog window itself. The reads after each step show that the other
// sides stay put, and an empty call list shows that none of this reached the control.
TEST_F(FacadeTest, PlacesAndSizesTheWholeWindowWithoutTouchingTheControl) {
    LONG left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(facade->put_Width(500), S_OK);
    facade->get_Left(&left);
    facade->get_Top(&top);
    facade->get_Width(&width);
    EXPECT_EQ(width, 500);
    ASSERT_EQ(facade->put_Left(123), S_OK);
    facade->get_Left(&left);
    EXPECT_EQ(left, 123);
    facade->get_Width(&width);
    EXPECT_EQ(width, 500) << "moving keeps the size";
    ASSERT_EQ(facade->put_Height(260), S_OK);
    ASSERT_EQ(facade->put_Top(45), S_OK);
    facade->get_Top(&top);
    facade->get_Height(&height);
    EXPECT_EQ(top, 45);
    EXPECT_EQ(height, 260);
    facade->get_Left(&left);
    EXPECT_EQ(left, 123) << "sizing and moving the other edge keep the left";
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(FacadeTest, ClientToWindowCountsTheMenuBarItNeverShows) {
    int cx = 420, cy = 300;
    ASSERT_EQ(facade->ClientToWindow(&cx, &cy), S_OK);
    // The expected size is the 420 x 300 client area grown by the window's own style with no menu,
    // so the facade's answer must match the real frame.
    RECT expected{0, 0, 420, 300};
    AdjustWindowRect(&expected, static_cast<DWORD>(GetWindowLongW(dialog->m_hWnd, GWL_STYLE)),
                     FALSE);
    EXPECT_EQ(cx, expected.right - expected.left);
    EXPECT_EQ(cy, expected.bottom - expected.top);

    // Any non-zero value turns the menu bar on, and it reads back as VARIANT_TRUE.
    ASSERT_EQ(facade->put_MenuBar(2), S_OK);
    VARIANT_BOOL menu = VARIANT_FALSE;
    facade->get_MenuBar(&menu);
    EXPECT_EQ(menu, VARIANT_TRUE);
    int withMenuCx = 420, withMenuCy = 300;
    facade->ClientToWindow(&withMenuCx, &withMenuCy);
    EXPECT_EQ(withMenuCx, cx);
    // With the menu bar counted, only the height grows; the width stays as before.
    EXPECT_GT(withMenuCy, cy);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(FacadeTest, EachShowingHoldsTheWindowAndOnlyShowingsAreGivenBack) {
    CComPtr<IDispatch> document;
    // CFakeDocument starts at one reference, and Attach takes it over without adding one.
    document.Attach(new CFakeDocument);
    fake.document = document;
    ASSERT_EQ(facade->put_Visible(VARIANT_TRUE), S_OK);
    ASSERT_EQ(facade->put_Visible(VARIANT_TRUE), S_OK);
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd)) << "a document is there: shown at once";
    // The engine's reference plus one for each of the two showings: 1 + 2 = 3.
    EXPECT_EQ(facade->m_nRefCount, 3);
    // A close by Cancel hides the window and gives back one showing's reference.
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(facade->m_nRefCount, 2) << "one showing is still held after one close";
    facade->put_Visible(VARIANT_FALSE);
    EXPECT_EQ(facade->m_nRefCount, 1);
    // Unbalanced: nothing more to give back, and the engine's reference is not taken.
    facade->put_Visible(VARIANT_FALSE);
    // The extra hide and close find no showing left, so the count stays at the engine's 1.
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(facade->m_nRefCount, 1);
    // The CComPtr frees the document at the end of the test, so the fake must stop handing it out
    // first.
    fake.document = nullptr;
}

TEST_F(FacadeTest, ShownWithoutADocumentItWaitsForTheFirstCompletedOne) {
    // With no document yet, the window stays hidden, but the visibility is still passed to the
    // control.
    ASSERT_EQ(facade->put_Visible(VARIANT_TRUE), S_OK);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(fake.visible, VARIANT_TRUE);
    DISPPARAMS none{};
    // A completed document, sent through the dialog's event listener, is what shows the waiting
    // window.
    dialog->m_WindowCloser.Invoke(DISPID_DOCUMENTCOMPLETE, GUID_NULL, 0, 0, &none, nullptr, nullptr,
                                  nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog->m_hWnd));
    facade->put_Visible(VARIANT_FALSE);
    EXPECT_FALSE(IsWindowVisible(dialog->m_hWnd));
}

TEST_F(FacadeTest, TheLastReleaseInsideACloseDestroysOnceTheCloseHasReturned) {
    CComPtr<IDispatch> document;
    document.Attach(new CFakeDocument);
    fake.document = document;
    facade->put_Visible(VARIANT_TRUE);
    // The count goes from 2 to 1, so the showing now holds the only reference.
    facade->Release();  // the engine lets go: the showing is the last reference
    // The real control is put back so that the close runs against it rather than the fake.
    dialog->m_pBrowserApp = control;
    const HWND window = dialog->m_hWnd;
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(IsWindow(window)) << "not destroyed under its own cancel";
    // Destruction happens after SendMessage returns, so the test waits for the live count to reach
    // zero.
    EXPECT_TRUE(RunUntil([] { return CBrowserWindow::LiveCount() == 0; }));
    EXPECT_FALSE(IsWindow(window));
    // Both are now gone, so they are nulled and TearDown neither restores nor releases them.
    facade = nullptr;
    dialog = nullptr;
}

}  // namespace
