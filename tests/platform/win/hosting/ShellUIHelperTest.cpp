// The shell's ShellUIHelper, the object a page reaches as window.external.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/win/hosting/ShellUIHelper.h"

namespace {

// A page calling window.external gets a script exception, never a crash or a fake success.
TEST(ShellUIHelperTest, NamesItsMembersAndRefusesEveryCall) {
    // Registers the shell classes so that CoCreateInstance can find CLSID_ShellUIHelper.
    RegisterShellClasses();
    CComPtr<IDispatch> external;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellUIHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&external)),
              S_OK);
    // The names are in mixed case and each must resolve with S_OK, so name lookup ignores case.
    const char16_t* members[] = {
        u"ResetFirstBootMode",   u"RESETSAFEMODE",   u"refreshofflinedesktop",
        u"AddFavorite",          u"addChannel",      u"AddDesktopComponent",
        u"IsSubscribed",         u"NavigateAndFind", u"ImportExportFavorites",
        u"AutoCompleteSaveForm", u"AutoScan",        u"AutoCompleteAttach",
        u"ShowBrowserUI"};
    std::vector<DISPID> seen;
    for (const char16_t* member : members) {
        SCOPED_TRACE(std::string(member, member + std::char_traits<char16_t>::length(member)));
        LPOLESTR name = const_cast<LPOLESTR>(member);
        DISPID id = 0;
        ASSERT_EQ(external->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        // Each member must get its own DISPID.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0);
        seen.push_back(id);
        VARIANT result{};
        // result starts as VT_I4 so the test can see that a failed Invoke resets it to VT_EMPTY.
        result.vt = VT_I4;
        EXCEPINFO exception{};
        // With an EXCEPINFO supplied, the refusal comes back as DISP_E_EXCEPTION with scode
        // E_NOTIMPL and a non-empty description, which a script sees as an exception.
        EXPECT_EQ(external->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr,
                                   &result, &exception, nullptr),
                  DISP_E_EXCEPTION);
        EXPECT_EQ(result.vt, VT_EMPTY);
        EXPECT_EQ(exception.scode, E_NOTIMPL);
        ASSERT_NE(exception.bstrDescription, nullptr);
        EXPECT_NE(std::u16string(exception.bstrDescription).size(), 0u);
        // The caller owns the BSTRs in EXCEPINFO; SysFreeString does nothing for a null string.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
    }

    WCHAR unknown[] = u"NoSuchMember";
    WCHAR parameter[] = u"URL";
    WCHAR addFavorite[] = u"AddFavorite";
    struct {
        std::vector<LPOLESTR> names;
        HRESULT result;
        bool firstKnown;
    } lookups[] = {
        {{unknown}, DISP_E_UNKNOWNNAME, false},
        {{nullptr}, DISP_E_UNKNOWNNAME, false},
        {{addFavorite, parameter}, DISP_E_UNKNOWNNAME, true},
    };
    for (auto& lookup : lookups) {
        // Every slot starts at 12345, so the checks below show which slots the lookup wrote.
        std::vector<DISPID> ids(lookup.names.size(), 12345);
        EXPECT_EQ(external->GetIDsOfNames(GUID_NULL, lookup.names.data(),
                                          static_cast<UINT>(lookup.names.size()),
                                          LOCALE_USER_DEFAULT, ids.data()),
                  lookup.result);
        EXPECT_EQ(ids[0] != DISPID_UNKNOWN, lookup.firstKnown);
        for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], DISPID_UNKNOWN);
    }

    EXCEPINFO exception{};
    // 9999 is not an id that any lookup above returned, so Invoke reports DISP_E_MEMBERNOTFOUND
    // both as its result and in scode.
    EXPECT_EQ(external->Invoke(9999, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr,
                               nullptr, &exception, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(exception.scode, DISP_E_MEMBERNOTFOUND);
    EXPECT_NE(exception.bstrDescription, nullptr);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    // With no EXCEPINFO to fill, a known member's refusal comes back as E_NOTIMPL itself.
    EXPECT_EQ(external->Invoke(seen.front(), GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                               nullptr, nullptr, nullptr, nullptr),
              E_NOTIMPL);
}

}  // namespace
