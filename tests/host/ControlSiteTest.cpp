// What the engine gets when it asks a browser control's site for host services.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/HostFixture.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/WebBrowserInterfaces.h"
#include "platform/win/hosting/HostedControl.h"
#include "platform/win/hosting/ShellUIHelper.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"

namespace {

// Placed in every output pointer before a call; finding it still there afterwards shows the call
// did not write through that pointer.
void* const kUntouched = reinterpret_cast<void*>(0x5A5A5A5A);
// Goes into the VARIANT's reserved word, so a call that rewrites the whole VARIANT can be told
// apart from one that sets only its type and value.
constexpr WORD kUntouchedWord = 0x5A5A;
// Used wherever a row needs an interface, service or command group other than the named ones.
constexpr IID kOtherIid = {0x7E1A0101, 0, 0, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};

// Everything a call can write, filled with values no call writes.
struct Outputs {
    // The member initializers run first and zero the VARIANT; this body then puts known values in
    // its type, value and reserved word, which Expect::Untouched and Expect::ScriptErrorHandled
    // read back.
    Outputs() {
        result.vt = VT_I4;
        result.wReserved1 = kUntouchedWord;
        result.lVal = 0x5A5A5A5A;
    }
    void* object = kUntouched;
    VARIANT result{};
    // Checked by Expect::Untouched after QueryStatus: both fields must still hold these values.
    OLECMD command{41, 0x5A5A};
};

// How CheckOutputs judges a row: Interface and Authenticate want an exact pointer and hold one
// reference that the check gives back, Null wants the out pointer cleared, Untouched wants every
// sentinel left in place, and ScriptErrorHandled wants VARIANT_TRUE as a VT_BOOL.
enum class Expect { Interface, Authenticate, Null, Untouched, ScriptErrorHandled };

// One question put to the site: its label for SCOPED_TRACE, the call itself, the HRESULT it must
// return and how its outputs are judged.
struct Row {
    std::string what;
    std::function<HRESULT(CCorvaneControlSite&, Outputs&)> call;
    HRESULT result;
    Expect out;
    const IID* iid = nullptr;  // Expect::Interface: which of the site's interfaces
};

// Gives the pointer the site should hand out for an IID by casting the site directly rather than
// asking it, so it is an independent answer to compare against; any IID not listed, IUnknown
// included, maps to the controlling unknown, which keeps COM identity.
IUnknown* InterfaceOf(CCorvaneControlSite& site, REFIID iid) {
    if (IsEqualGUID(iid, IID_IDocHostUIHandler)) return static_cast<IDocHostUIHandler*>(&site);
    if (IsEqualGUID(iid, IID_IServiceProvider)) return static_cast<IServiceProvider*>(&site);
    if (IsEqualGUID(iid, IID_IOleCommandTarget)) return static_cast<IOleCommandTarget*>(&site);
    if (IsEqualGUID(iid, IID_IAuthenticate)) return static_cast<IAuthenticate*>(&site);
    return site.GetControllingUnknown();
}

// Rebuilt for each site in the test below; every QueryInterface pair is tried through every one of
// the five pointers, and each pointer is also asked once for IDispatch.
std::vector<Row> SiteRows() {
    std::vector<Row> rows;
    const std::pair<const char*, const IID*> pointers[] = {
        {"IUnknown", &IID_IUnknown},
        {"IDocHostUIHandler", &IID_IDocHostUIHandler},
        {"IServiceProvider", &IID_IServiceProvider},
        {"IAuthenticate", &IID_IAuthenticate},
        {"IOleCommandTarget", &IID_IOleCommandTarget},
    };
    for (const auto& [through, throughIid] : pointers) {
        for (const auto& [asked, askedIid] : pointers) {
            // IAuthenticate is never reachable by QueryInterface, not even through the
            // IAuthenticate pointer itself; it is handed out only by QueryService with
            // SID_IAuthenticate, as in the rows further down.
            const bool answered = !IsEqualGUID(*askedIid, IID_IAuthenticate);
            rows.push_back(
                {std::string("QueryInterface for ") + asked + " through " + through,
                 [throughIid, askedIid](CCorvaneControlSite& s, Outputs& o) {
                     // The lambda captures the IID pointers by value; they point at global IIDs
                     // and kOtherIid, so they stay valid after SiteRows returns.
                     return InterfaceOf(s, *throughIid)->QueryInterface(*askedIid, &o.object);
                 },
                 answered ? S_OK : E_NOINTERFACE, answered ? Expect::Interface : Expect::Null,
                 askedIid});
        }
        // IDispatch is refused through every pointer, and the refusal must also clear the out
        // pointer.
        rows.push_back(
            {std::string("QueryInterface for IDispatch through ") + through,
             [throughIid](CCorvaneControlSite& s, Outputs& o) {
                 return InterfaceOf(s, *throughIid)->QueryInterface(IID_IDispatch, &o.object);
             },
             E_NOINTERFACE, Expect::Null});
    }
    // Under SID_IAuthenticate the site returns its IAuthenticate pointer whatever interface is
    // asked for, even an unknown one.
    const std::pair<const char*, const IID*> askedUnderAuthentication[] = {
        {"IAuthenticate", &IID_IAuthenticate},
        {"IUnknown", &IID_IUnknown},
        {"IDocHostUIHandler", &IID_IDocHostUIHandler},
        {"an unknown interface", &kOtherIid},
    };
    for (const auto& [asked, iid] : askedUnderAuthentication)
        rows.push_back({std::string("QueryService SID_IAuthenticate for ") + asked,
                        [iid](CCorvaneControlSite& s, Outputs& o) {
                            return s.QueryService(SID_IAuthenticate, *iid, &o.object);
                        },
                        S_OK, Expect::Authenticate});
    // Any other service fails with E_FAIL and clears the out pointer, even when IAuthenticate is
    // what is asked for.
    const std::pair<const char*, const GUID*> otherServices[] = {
        {"IDocHostUIHandler", &IID_IDocHostUIHandler},
        {"GUID_NULL", &GUID_NULL},
        {"an unknown service", &kOtherIid},
    };
    for (const auto& [service, sid] : otherServices)
        rows.push_back({std::string("QueryService for ") + service,
                        [sid](CCorvaneControlSite& s, Outputs& o) {
                            return s.QueryService(*sid, IID_IAuthenticate, &o.object);
                        },
                        E_FAIL, Expect::Null});

    // A null group is the standard command group; kOtherIid is a group the site does not know.
    const std::pair<const char*, const GUID*> groups[] = {{"no group", nullptr},
                                                          {"a group", &kOtherIid}};
    for (const auto& [group, gid] : groups) {
        rows.push_back({std::string("Exec 40 in ") + group,
                        [gid](CCorvaneControlSite& s, Outputs& o) {
                            // The input is an empty VT_I4; the site still reports the script error
                            // as handled, in either group.
                            VARIANT in{};
                            in.vt = VT_I4;
                            return s.Exec(gid, OLECMDID_SHOWSCRIPTERROR, 2, &in, &o.result);
                        },
                        S_OK, Expect::ScriptErrorHandled});
        // With no input and no output the call must still succeed without writing anything.
        rows.push_back({std::string("Exec 40 with no output in ") + group,
                        [gid](CCorvaneControlSite& s, Outputs&) {
                            return s.Exec(gid, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr);
                        },
                        S_OK, Expect::Untouched});
        // Command 41 is refused as an unknown group in both groups, and the output VARIANT keeps
        // its sentinels.
        rows.push_back({std::string("Exec 41 in ") + group,
                        [gid](CCorvaneControlSite& s, Outputs& o) {
                            return s.Exec(gid, 41, 0, nullptr, &o.result);
                        },
                        OLECMDERR_E_UNKNOWNGROUP, Expect::Untouched});
        // QueryStatus refuses in both groups and leaves the OLECMD as it was filled in.
        rows.push_back({std::string("QueryStatus in ") + group,
                        [gid](CCorvaneControlSite& s, Outputs& o) {
                            return s.QueryStatus(gid, 1, &o.command, nullptr);
                        },
                        OLECMDERR_E_UNKNOWNGROUP, Expect::Untouched});
    }

    // S_FALSE means no translation is offered; the cast lets the string pointer land in o.object
    // so that Expect::Null can check that it was cleared.
    rows.push_back({"TranslateUrl",
                    [](CCorvaneControlSite& s, Outputs& o) {
                        WCHAR url[] = u"http://127.0.0.1/";
                        return s.TranslateUrl(0, url, reinterpret_cast<LPWSTR*>(&o.object));
                    },
                    S_FALSE, Expect::Null});
    // A null output pointer is refused with E_POINTER before anything else is looked at.
    rows.push_back(
        {"TranslateUrl with no output",
         [](CCorvaneControlSite& s, Outputs&) { return s.TranslateUrl(0, nullptr, nullptr); },
         E_POINTER, Expect::Untouched});
    // The same pair as TranslateUrl: S_FALSE with a cleared output, or E_POINTER when there is no
    // output.
    rows.push_back({"FilterDataObject",
                    [](CCorvaneControlSite& s, Outputs& o) {
                        return s.FilterDataObject(nullptr,
                                                  reinterpret_cast<IDataObject**>(&o.object));
                    },
                    S_FALSE, Expect::Null});
    rows.push_back(
        {"FilterDataObject with no output",
         [](CCorvaneControlSite& s, Outputs&) { return s.FilterDataObject(nullptr, nullptr); },
         E_POINTER, Expect::Untouched});

    // The answers the engine's own behaviour hangs on: its context menu and its keys.
    rows.push_back({"ShowContextMenu",
                    [](CCorvaneControlSite& s, Outputs&) {
                        POINT at{10, 20};
                        // S_FALSE from ShowContextMenu tells the engine the host showed no menu,
                        // so the engine shows its own.
                        return s.ShowContextMenu(0, &at, nullptr, nullptr);
                    },
                    S_FALSE, Expect::Untouched});
    rows.push_back({"TranslateAccelerator",
                    [](CCorvaneControlSite& s, Outputs&) {
                        MSG key{nullptr, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
                        // S_FALSE leaves the key to the engine's own handling.
                        return s.TranslateAccelerator(&key, nullptr, 0);
                    },
                    S_FALSE, Expect::Untouched});
    rows.push_back({"GetDropTarget",
                    [](CCorvaneControlSite& s, Outputs& o) {
                        // Unlike GetOptionKeyPath below, GetDropTarget clears its output when it
                        // answers E_NOTIMPL.
                        return s.GetDropTarget(nullptr, reinterpret_cast<IDropTarget**>(&o.object));
                    },
                    E_NOTIMPL, Expect::Null});
    rows.push_back({"GetOptionKeyPath",
                    [](CCorvaneControlSite& s, Outputs& o) {
                        // E_NOTIMPL here leaves the caller's pointer unchanged.
                        return s.GetOptionKeyPath(reinterpret_cast<LPOLESTR*>(&o.object), 0);
                    },
                    E_NOTIMPL, Expect::Untouched});
    rows.push_back({"HideUI", [](CCorvaneControlSite& s, Outputs&) { return s.HideUI(); },
                    E_NOTIMPL, Expect::Untouched});
    return rows;
}

// The Release calls give back the reference the call took, which lets the test compare the site's
// count after every row; a failed ASSERT returns only from this function.
void CheckOutputs(CCorvaneControlSite& site, const Row& row, Outputs& o) {
    switch (row.out) {
        case Expect::Interface:
            // The exact pointer matters: asking for IUnknown through any interface must give the
            // controlling unknown, not just some IUnknown-compatible pointer.
            ASSERT_EQ(o.object, InterfaceOf(site, *row.iid));
            static_cast<IUnknown*>(o.object)->Release();
            break;
        case Expect::Authenticate:
            ASSERT_EQ(o.object, static_cast<IAuthenticate*>(&site));
            static_cast<IUnknown*>(o.object)->Release();
            break;
        case Expect::Null:
            EXPECT_EQ(o.object, nullptr);
            break;
        case Expect::Untouched:
            EXPECT_EQ(o.object, kUntouched);
            EXPECT_EQ(o.result.vt, VT_I4);
            EXPECT_EQ(o.result.lVal, 0x5A5A5A5A);
            EXPECT_EQ(o.command.cmdID, 41u);
            EXPECT_EQ(o.command.cmdf, 0x5A5Au);
            break;
        case Expect::ScriptErrorHandled:
            EXPECT_EQ(o.result.vt, VT_BOOL);
            EXPECT_EQ(o.result.boolVal, VARIANT_TRUE);
            // The reserved word must survive, so the site set only vt and boolVal.
            EXPECT_EQ(o.result.wReserved1, kUntouchedWord);
            EXPECT_EQ(o.object, kUntouched);
            break;
    }
}

// A dialog that changes the answers, to see that the site passes questions on.
class CAnsweringDialog : public CDHtmlDialog {
public:
    CAnsweringDialog() : CDHtmlDialog(0, 0) {}
    // Records the id and the very POINT pointer, so the test can check that the site passed the
    // engine's arguments on unchanged.
    HRESULT ShowContextMenu(DWORD id, POINT* at, IUnknown*, IDispatch*) override {
        m_menuId = id;
        m_menuAt = at;
        return S_OK;
    }
    // Counts the calls; the test expects none, because the site answers GetExternal without asking
    // the dialog.
    HRESULT GetExternal(IDispatch** ppDispatch) override {
        ++m_externalCalls;
        return CDHtmlDialog::GetExternal(ppDispatch);
    }
    DWORD m_menuId = 0;
    POINT* m_menuAt = nullptr;
    int m_externalCalls = 0;
};

// A control of any class: it keeps the site its container gives it.
class CFakeControl final : public IHostedControl {
public:
    // Registered as the factory through CoRegisterClass. Attach adopts the reference the object
    // starts with, QueryInterface adds one (count 2), and the CComPtr drops one on return, so the
    // caller ends up holding the only reference.
    static HRESULT Create(IUnknown*, REFIID riid, void** ppv) {
        CComPtr<CFakeControl> control;
        control.Attach(new CFakeControl);
        return control->QueryInterface(riid, ppv);
    }
    // Only IUnknown and IHostedControl are answered, and a refusal clears *ppv.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IHostedControl))
            return E_NOINTERFACE;
        *ppv = static_cast<IHostedControl*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_ref; }
    ULONG Release() override {
        const ULONG count = --m_ref;
        if (count == 0) delete this;
        return count;
    }
    // s_lastSite is a plain pointer that lets the test reach the site the container handed over
    // during CreateControl.
    HRESULT SetClientSite(IUnknown* site) override {
        m_site = site;
        s_lastSite = site;
        return S_OK;
    }
    // A plain child static window sized to the rectangle it was given; E_FAIL if the window cannot
    // be made.
    HRESULT CreateControlWindow(HWND parent, const RECT* rect, UINT id, HWND* window) override {
        *window = CreateWindowExW(0, WC_STATICW, u"", WS_CHILD, rect->left, rect->top,
                                  rect->right - rect->left, rect->bottom - rect->top, parent, id,
                                  nullptr, nullptr);
        return *window ? S_OK : E_FAIL;
    }
    // Drops the kept site when the container closes the control.
    HRESULT Close() override {
        m_site.Release();
        return S_OK;
    }
    static inline IUnknown* s_lastSite = nullptr;  // the site of the control made last

private:
    // Starts at 1: the reference belongs to whoever created the object.
    ULONG m_ref = 1;
    CComPtr<IUnknown> m_site;
};

}  // namespace

// The whole table runs twice, once on a site with its dialog and once on one whose dialog pointer
// was cleared, and both must answer alike; the reference count after every row must equal the
// count taken at the start of that site's pass.
TEST_F(HostTest, SiteAnswersEachQuestionAsTheEngineExpects) {
    TestSite withDialog;
    TestSite outlivingDialog;
    outlivingDialog->m_pDialog = nullptr;
    for (TestSite* site : {&withDialog, &outlivingDialog}) {
        SCOPED_TRACE(site == &withDialog ? "site of a dialog" : "site without a dialog");
        const ULONG references = site->RefCount();
        for (const Row& row : SiteRows()) {
            SCOPED_TRACE(row.what);
            Outputs outputs;
            EXPECT_EQ(row.call(**site, outputs), row.result);
            CheckOutputs(**site, row, outputs);
            EXPECT_EQ(site->RefCount(), references);
        }
    }
}

// Each successful QueryService takes one reference on the site itself, whatever interface was
// asked. Starting from N: after the first call N+1, after the second N+2; releasing the first
// returns N+1 and releasing the second returns N, so both pointers count on one object.
TEST_F(HostTest, QueryServiceAddsOneReferenceToTheSite) {
    TestSite site;
    const ULONG before = site.RefCount();
    IAuthenticate* first = nullptr;
    IAuthenticate* second = nullptr;
    ASSERT_EQ(
        site->QueryService(SID_IAuthenticate, IID_IAuthenticate, reinterpret_cast<void**>(&first)),
        S_OK);
    EXPECT_EQ(site.RefCount(), before + 1);
    ASSERT_EQ(
        site->QueryService(SID_IAuthenticate, IID_IUnknown, reinterpret_cast<void**>(&second)),
        S_OK);
    EXPECT_EQ(site.RefCount(), before + 2);
    EXPECT_EQ(first->Release(), before + 1);
    EXPECT_EQ(second->Release(), before);

    void* none = kUntouched;
    // A refused service clears the out pointer and takes no reference; a null out pointer gives
    // E_POINTER.
    EXPECT_EQ(site->QueryService(IID_IServiceProvider, IID_IServiceProvider, &none), E_FAIL);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(site.RefCount(), before);
    EXPECT_EQ(site->QueryService(SID_IAuthenticate, IID_IAuthenticate, nullptr), E_POINTER);
}

// GetHostInfo writes only dwFlags, replacing the all-ones value with the dialog's flags; cbSize,
// dwDoubleClick and both string pointers keep what the caller put there.
TEST_F(HostTest, HostInfoCarriesOnlyTheDialogsFlags) {
    TestSite site;
    site.m_dialog.m_dwHostFlags = DOCHOSTUIFLAG_NO3DBORDER;
    DOCHOSTUIINFO info{sizeof info, 0xFFFFFFFF, 0x5A5A, nullptr, reinterpret_cast<OLECHAR*>(8)};
    ASSERT_EQ(site->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, DOCHOSTUIFLAG_NO3DBORDER);
    EXPECT_EQ(info.cbSize, sizeof info);
    EXPECT_EQ(info.dwDoubleClick, 0x5A5Au);
    EXPECT_EQ(info.pchHostCss, nullptr);
    EXPECT_EQ(info.pchHostNS, reinterpret_cast<OLECHAR*>(8));
    EXPECT_EQ(site->GetHostInfo(nullptr), E_POINTER);

    // Without its dialog the site answers with the platform's own flags.
    site->m_pDialog = nullptr;
    ASSERT_EQ(site->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO);
}

// The site is made for the dialog through CreateCorvaneControlSite; Attach takes over the
// reference from GetControllingUnknown, so the CComPtr releases it at the end of the test.
TEST_F(HostTest, UiQuestionsReachTheDialogsOverridesButGetExternalDoesNot) {
    CAnsweringDialog dialog;
    COleControlContainer container(&dialog);
    COleControlSite* created = nullptr;
    ASSERT_TRUE(CreateCorvaneControlSite(&dialog, &container, &created));
    CComPtr<IUnknown> site;
    site.Attach(created->GetControllingUnknown());
    auto* handler = static_cast<CCorvaneControlSite*>(created);

    POINT at{3, 4};
    EXPECT_EQ(handler->ShowContextMenu(5, &at, nullptr, nullptr), S_OK);
    EXPECT_EQ(dialog.m_menuId, 5u);
    EXPECT_EQ(dialog.m_menuAt, &at);

    IDispatch* external = nullptr;
    ASSERT_EQ(handler->GetExternal(&external), S_OK);
    ASSERT_NE(external, nullptr);
    external->Release();
    EXPECT_EQ(dialog.m_externalCalls, 0);
}

// Each call makes a separate helper object, as the differing IUnknown identities show; a null
// output is answered with E_NOTIMPL, not E_POINTER.
TEST_F(HostTest, EachGetExternalMakesANewShellUIHelper) {
    TestSite site;
    CComPtr<IDispatch> first, second;
    ASSERT_EQ(site->GetExternal(&first), S_OK);
    ASSERT_EQ(site->GetExternal(&second), S_OK);
    ASSERT_NE(first.Get(), nullptr);
    ASSERT_NE(second.Get(), nullptr);
    CComPtr<IUnknown> firstIdentity, secondIdentity;
    ASSERT_EQ(first.QueryInterface(IID_IUnknown, &firstIdentity), S_OK);
    ASSERT_EQ(second.QueryInterface(IID_IUnknown, &secondIdentity), S_OK);
    EXPECT_NE(firstIdentity.Get(), secondIdentity.Get());
    CComPtr<IShellUIHelper> helper;
    EXPECT_EQ(first.QueryInterface(IID_IShellUIHelper, &helper), S_OK);
    EXPECT_EQ(site->GetExternal(nullptr), E_NOTIMPL);
}

TEST_F(HostTest, GetExternalKeepsTheCallersPointerWhenNoHelperCanBeMade) {
    TestSite site;
    // Removing the factory means no helper can be made. The checks are EXPECTs rather than
    // ASSERTs, so the shell classes are registered again even when one fails.
    CoRegisterClass(CLSID_ShellUIHelper, nullptr);
    auto* const kept = reinterpret_cast<IDispatch*>(kUntouched);
    IDispatch* external = kept;
    EXPECT_EQ(site->GetExternal(&external), E_NOTIMPL);
    EXPECT_EQ(external, kept);
    RegisterShellClasses();
}

// Controls of any class made in the running main window's container get its site.
TEST_F(HostTest, MainWindowGivesEveryControlASiteOfItsOwn) {
    // Class IDs and control IDs vary, GUID_NULL and ID 0 among them, to show that the site does
    // not depend on either.
    const struct {
        CLSID clsid;
        UINT id;
    } controls[] = {
        {{0x7E1A0201, 0, 0, {0x80, 0, 0, 0, 0, 0, 0, 0x01}}, 7},
        {{0x7E1A0202, 0, 0, {0x80, 0, 0, 0, 0, 0, 0, 0x02}}, 4000},
        {GUID_NULL, 0},
    };
    // Hosted controls' windows must outlive the dialog whose container holds their sites.
    CWnd windows[std::size(controls)];
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            SCOPED_TRACE(controls[i].id);
            // The fake factory is registered only for this one CreateControl; SetClientSite sets
            // s_lastSite during that call.
            CoRegisterClass(controls[i].clsid, &CFakeControl::Create);
            ASSERT_TRUE(windows[i].CreateControl(controls[i].clsid, WS_CHILD, RECT{0, 0, 10, 10},
                                                 &dlg, controls[i].id));
            CoRegisterClass(controls[i].clsid, nullptr);
            CComPtr<IDocHostUIHandler> handler;
            ASSERT_NE(CFakeControl::s_lastSite, nullptr);
            ASSERT_EQ(CFakeControl::s_lastSite->QueryInterface(IID_IDocHostUIHandler,
                                                               reinterpret_cast<void**>(&handler)),
                      S_OK);
            // The site handed to the control must belong to the dialog being run.
            EXPECT_EQ(static_cast<CCorvaneControlSite*>(handler.Get())->m_pDialog, &dlg);
        }
    });

    // Once RunDialog has returned the dialog is no longer running, and it refuses to make a site.
    COleControlContainer container(&dialog);
    EXPECT_FALSE(dialog.CreateControlSite(&container, nullptr, 1, GUID_NULL));
}
