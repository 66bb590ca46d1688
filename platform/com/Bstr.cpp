/*
 * Allocates each BSTR as a single CoTaskMemAlloc block holding a 4-byte byte count, the text, and
 * one extra NUL. The pointer handed out points at the text. Prefix steps back from it to reach
 * both the count and the block's start, so freeing and measuring only work on pointers that came
 * from SysAllocStringLen. Lengths are read from the count, never found by scanning for a NUL.
 */
#include "platform/com/Bstr.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "platform/com/TaskMem.h"
#include "platform/com/TextConv.h"

namespace {

constexpr SIZE_T kPrefixSize = sizeof(DWORD);

// The byte count must fit its 32-bit prefix.
constexpr UINT kMaxLength = std::numeric_limits<DWORD>::max() / sizeof(OLECHAR) - 1;

DWORD* Prefix(BSTR s) {
    return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(s) - kPrefixSize);
}

}  // namespace

BSTR SysAllocString(LPCOLESTR s) {
    if (!s) return nullptr;
    return SysAllocStringLen(s, static_cast<UINT>(WideLength(s)));
}

BSTR SysAllocStringLen(const OLECHAR* s, UINT len) {
    // Worked number: kMaxLength is 4294967295 / 2 - 1 = 2147483646 units. That gives 4294967292
    // text bytes, which still fits the DWORD prefix.
    if (len > kMaxLength) return nullptr;
    const SIZE_T textBytes = SIZE_T{len} * sizeof(OLECHAR);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(kPrefixSize + textBytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    // For example, len 3 stores 6. The trailing NUL is not counted.
    const auto byteCount = static_cast<DWORD>(textBytes);
    std::memcpy(block, &byteCount, kPrefixSize);
    auto* text = reinterpret_cast<BSTR>(block + kPrefixSize);
    if (s) {
        std::memcpy(text, s, textBytes);
    } else {
        std::memset(text, 0, textBytes);
    }
    text[len] = 0;
    return text;
}

void SysFreeString(BSTR s) {
    if (s) CoTaskMemFree(Prefix(s));
}

UINT SysStringLen(BSTR s) {
    // The stored count is in bytes, so halving it gives UTF-16 units.
    return s ? *Prefix(s) / sizeof(OLECHAR) : 0;
}

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID, ULONG) {
    const int order = BstrText(left).compare(BstrText(right));
    return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}
