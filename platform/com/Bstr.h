// BSTR: UTF-16 text preceded by its length in bytes, so it may hold embedded NULs.
#pragma once

#include <string_view>

#include "platform/com/Types.h"

// Points at the text; the 4-byte byte count sits just before it, a NUL just after it.
using BSTR = OLECHAR*;

// Null in, null out.
BSTR SysAllocString(LPCOLESTR s);
// Copies len units from s, or leaves them zeroed when s is null. Null when out of memory.
BSTR SysAllocStringLen(const OLECHAR* s, UINT len);
// Null is accepted.
void SysFreeString(BSTR s);
// Length in UTF-16 units, embedded NULs included; 0 for null.
UINT SysStringLen(BSTR s);
// The whole text, embedded NULs included; empty for null.
inline std::u16string_view BstrText(BSTR s) {
    return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view();
}

constexpr HRESULT VARCMP_LT = 0;
constexpr HRESULT VARCMP_EQ = 1;
constexpr HRESULT VARCMP_GT = 2;

// Orders two texts unit by unit, case-sensitively; null counts as the empty text. The locale
// does not change equality, and no flags (case or width folding) are offered.
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags);
