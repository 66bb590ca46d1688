// IDispatch for objects reached through their vtables only: no type information, no names, no
// late-bound members.
#pragma once

#include "platform/com/Dispatch.h"

// Interface must derive from IDispatch. The template fills IDispatch's four slots so that a class
// can implement only Interface's own members and still be instantiable.
template <class Interface>
class CVtableDispatch : public Interface {
public:
    HRESULT GetTypeInfoCount(UINT* pctinfo) override {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                          DISPID* rgDispId) override {
        if (!rgszNames || !rgDispId) return E_POINTER;
        // Every requested name gets DISPID_UNKNOWN, so a caller that ignores the HRESULT finds no
        // usable id.
        for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* pVarResult, EXCEPINFO*,
                   UINT*) override {
        // The result is initialised so that a caller's VariantClear on it is harmless.
        if (pVarResult) VariantInit(pVarResult);
        return DISP_E_MEMBERNOTFOUND;
    }

protected:
    // The destructor is protected, so the object cannot be deleted through a CVtableDispatch
    // pointer. Deriving classes manage their own lifetime.
    ~CVtableDispatch() = default;
};
