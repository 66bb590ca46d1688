/*
 * Implements ShellUIHelper as a late-bound object that refuses every member it declares. Script
 * calls arrive through IDispatch: GetIDsOfNames turns a name into its id from kMembers, matching
 * without regard to ASCII case. Invoke turns the id back into a member and reports a refusal,
 * which becomes a script exception with a message when the caller passes an EXCEPINFO. Calls made
 * through the vtable return E_NOTIMPL directly. Objects are reference-counted starting at one, and
 * RegisterShellClasses exposes CreateShellUIHelper under CLSID_ShellUIHelper.
 */
#include "platform/win/hosting/ShellUIHelper.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "platform/com/ClassRegistry.h"

namespace {

// An entry pairs a script-visible name with the DISPID that Invoke receives for it.
struct Member {
    LPCWSTR name;
    DISPID id;
};

// The interface's members with their dispatch ids, in its order.
constexpr Member kMembers[] = {
    {u"ResetFirstBootMode", 1},    {u"ResetSafeMode", 2},   {u"RefreshOfflineDesktop", 3},
    {u"AddFavorite", 4},           {u"AddChannel", 5},      {u"AddDesktopComponent", 6},
    {u"IsSubscribed", 7},          {u"NavigateAndFind", 8}, {u"ImportExportFavorites", 9},
    {u"AutoCompleteSaveForm", 10}, {u"AutoScan", 11},       {u"AutoCompleteAttach", 12},
    {u"ShowBrowserUI", 13},
};

// Script names are matched without regard to case, as a late-bound caller expects.
bool SameName(std::u16string_view a, std::u16string_view b) {
    // Only A to Z are folded to lower case, so "addfavorite" matches "AddFavorite", while any
    // other characters must match exactly.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
    // The sizes are compared first, because std::equal reads as many units from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

const Member* FindByName(LPCOLESTR name) {
    // A null name matches no member.
    if (!name) return nullptr;
    const auto it = std::find_if(std::begin(kMembers), std::end(kMembers),
                                 [&](const Member& m) { return SameName(m.name, name); });
    // The result points into the static table, so it stays valid for the life of the program.
    return it == std::end(kMembers) ? nullptr : &*it;
}

const Member* FindById(DISPID id) {
    const auto it = std::find_if(std::begin(kMembers), std::end(kMembers),
                                 [&](const Member& m) { return m.id == id; });
    return it == std::end(kMembers) ? nullptr : &*it;
}

// What a page's script shows as the exception's message.
void FillException(EXCEPINFO* info, HRESULT hr, const Member* member) {
    *info = EXCEPINFO{};
    // The EXCEPINFO is cleared first and then filled; by IDispatch convention its BSTRs belong to
    // the caller, which frees them.
    info->scode = hr;
    info->bstrSource = SysAllocString(u"ShellUIHelper");
    const std::u16string description =
        member ? std::u16string(member->name) + u" is not available in this browser"
               : std::u16string(u"ShellUIHelper has no member with this id");
    info->bstrDescription = SysAllocString(description.c_str());
}

// This browser has none of the shell's favorites, channels, desktop components, subscriptions
// or form autocomplete: every member says so rather than pretend, and a page that calls one
// gets a script exception.
class CShellUIHelper final : public IShellUIHelper {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        // A null out-pointer is rejected before anything is written.
        if (!ppvObject) return E_POINTER;
        *ppvObject = nullptr;
        // All three IIDs resolve to the same pointer, since IShellUIHelper derives from IDispatch
        // and IDispatch derives from IUnknown.
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IDispatch) &&
            !IsEqualGUID(riid, IID_IShellUIHelper))
            return E_NOINTERFACE;
        *ppvObject = static_cast<IShellUIHelper*>(this);
        // A successful QueryInterface adds the reference that the caller must later release.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_cRef; }
    ULONG Release() override {
        // The count is copied before any delete, so nothing reads a member of an object that has
        // already been freed.
        const ULONG count = --m_cRef;
        if (count == 0) delete this;
        return count;
    }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    // Names after the first would be parameter names, which no member here has.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                          DISPID* rgDispId) override {
        if (!rgszNames || !rgDispId) return E_POINTER;
        // Every slot starts as DISPID_UNKNOWN, so any name that is not resolved is marked. For
        // example, {"AddFavorite", "Title"} yields {4, DISPID_UNKNOWN} and DISP_E_UNKNOWNNAME.
        std::fill_n(rgDispId, cNames, DISPID_UNKNOWN);
        // When cNames is 0, fill_n writes nothing and the call fails with E_INVALIDARG.
        if (cNames == 0) return E_INVALIDARG;
        const Member* member = FindByName(rgszNames[0]);
        if (!member) return DISP_E_UNKNOWNNAME;
        rgDispId[0] = member->id;
        return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT*) override {
        // The result is cleared so the caller sees an empty VARIANT whatever happens next.
        if (pVarResult) VariantInit(pVarResult);
        const Member* member = FindById(dispIdMember);
        // A known id gets E_NOTIMPL, and an id outside kMembers gets DISP_E_MEMBERNOTFOUND.
        const HRESULT hr = member ? E_NOTIMPL : DISP_E_MEMBERNOTFOUND;
        // Without an EXCEPINFO to fill, the caller receives the bare code.
        if (!pExcepInfo) return hr;
        FillException(pExcepInfo, hr, member);
        // A member's refusal reaches the calling script as an exception with its message.
        return member ? DISP_E_EXCEPTION : hr;
    }

    HRESULT ResetFirstBootMode() override { return E_NOTIMPL; }
    HRESULT ResetSafeMode() override { return E_NOTIMPL; }
    HRESULT RefreshOfflineDesktop() override { return E_NOTIMPL; }
    HRESULT AddFavorite(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT AddChannel(BSTR) override { return E_NOTIMPL; }
    HRESULT AddDesktopComponent(BSTR, BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT IsSubscribed(BSTR, VARIANT_BOOL* pBool) override {
        // The out-value is set to false so a caller that reads it despite the failure sees a
        // defined value.
        if (pBool) *pBool = VARIANT_FALSE;
        return E_NOTIMPL;
    }
    HRESULT NavigateAndFind(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT ImportExportFavorites(VARIANT_BOOL, BSTR) override { return E_NOTIMPL; }
    HRESULT AutoCompleteSaveForm(VARIANT*) override { return E_NOTIMPL; }
    HRESULT AutoScan(BSTR, BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT AutoCompleteAttach(VARIANT*) override { return E_NOTIMPL; }
    HRESULT ShowBrowserUI(BSTR, VARIANT*, VARIANT* pvarOut) override {
        // The output is cleared so the caller never reads an uninitialized VARIANT.
        if (pvarOut) VariantInit(pvarOut);
        return E_NOTIMPL;
    }

private:
    // The destructor is private, so only Release can delete the object.
    ~CShellUIHelper() = default;

    // The count starts at 1, which is the reference held by whoever created the object.
    ULONG m_cRef = 1;
};

HRESULT CreateShellUIHelper(IUnknown* outer, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // This class refuses to be aggregated, so a non-null outer object fails before any allocation.
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* helper = new (std::nothrow) CShellUIHelper;
    if (!helper) return E_OUTOFMEMORY;
    // The caller's reference comes from QueryInterface, and Release then drops the reference from
    // creation. If QueryInterface failed, the count falls to 0, the object is deleted, and *ppv
    // stays null.
    const HRESULT hr = helper->QueryInterface(riid, ppv);
    helper->Release();
    return hr;
}

}  // namespace

void RegisterShellClasses() {
    // This makes CreateShellUIHelper the factory that CoCreateInstance uses for
    // CLSID_ShellUIHelper.
    CoRegisterClass(CLSID_ShellUIHelper, &CreateShellUIHelper);
}
