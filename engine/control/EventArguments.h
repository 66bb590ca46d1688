// The VARIANTs events carry, built as the control's sinks expect them.
#pragma once

#include <string>

#include "platform/com/Dispatch.h"
#include "platform/com/TextConv.h"
#include "platform/com/Variant.h"

inline VARIANT MakeVariant(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

// A new BSTR from UTF-8 text; null text gives an empty one.
inline VARIANT StringVariant(const char* utf8) {
    const std::u16string text = Utf8ToWide(utf8 ? utf8 : "");
    VARIANT v = MakeVariant(VT_BSTR);
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

inline VARIANT RefVariant(VARIANT* target) {
    VARIANT v = MakeVariant(VT_BYREF | VT_VARIANT);
    v.pvarVal = target;
    return v;
}

inline VARIANT BoolRefVariant(VARIANT_BOOL* target) {
    VARIANT v = MakeVariant(VT_BYREF | VT_BOOL);
    v.pboolVal = target;
    return v;
}

inline VARIANT DispatchVariant(IDispatch* dispatch) {
    VARIANT v = MakeVariant(VT_DISPATCH);
    v.pdispVal = dispatch;
    return v;
}
