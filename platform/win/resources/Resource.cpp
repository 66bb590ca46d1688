/*
 * Looks resources up in a module's compiled-in table by integer type and id, and hands out
 * pointers to their data in place. A null module means the program's module. FindResourceW
 * searches the table in order and returns the first matching entry. LoadResource and LockResource
 * pass the data through unchanged. LoadStringW treats each string id as its own RT_STRING entry
 * whose data is WCHAR text, and its size in bytes gives the length.
 */
#include "platform/win/resources/Resource.h"

#include <algorithm>

#include "platform/win/resources/Module.h"

namespace {

// Pointer values above 0xFFFF are string names, which no resource here has.
bool IsIntResource(LPCWSTR name) {
    // MAKEINTRESOURCEW keeps the id in the low 16 bits, which is why an integer name never exceeds
    // 0xFFFF.
    return reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF;
}

const ResourceTable* TableOf(HMODULE module) {
    if (!module) module = GetProgramModule();
    return module ? module->resources : nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    const ResourceTable* table = TableOf(module);
    if (!table || !table->entries || !IsIntResource(name) || !IsIntResource(type)) return nullptr;
    const WORD id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    const WORD typeId = LOWORD(reinterpret_cast<ULONG_PTR>(type));
    const ResourceEntry* end = table->entries + table->count;
    const ResourceEntry* found = std::find_if(table->entries, end, [&](const ResourceEntry& e) {
        return e.type == typeId && e.id == id;
    });
    // When ids are duplicated, the first entry in the table wins.
    return found == end ? nullptr : found;
}

// Resources are part of the program image: loading and locking hand out the data in place.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return resource ? resource->data : nullptr;
}

LPVOID LockResource(HGLOBAL data) {
    return const_cast<void*>(data);
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? resource->size : 0;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    // A negative bufferMax returns 0 without writing anything.
    if (!buffer || bufferMax < 0) return 0;
    // An id above 0xFFFF cannot be written as an integer resource, so it counts as missing.
    const HRSRC resource =
        id <= 0xFFFF ? FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_STRING))
                     : nullptr;
    const auto* text = resource ? static_cast<const WCHAR*>(resource->data) : nullptr;
    const int length = text ? static_cast<int>(resource->size / sizeof(WCHAR)) : 0;
    // With bufferMax 0, a pointer is stored in the buffer's own memory, so the buffer must have
    // room for one; a missing string stores null and returns 0.
    if (bufferMax == 0) {
        *reinterpret_cast<const WCHAR**>(buffer) = text;
        return length;
    }
    // For example, a length of 12 with bufferMax 5 copies 4 units, terminates them and returns 4.
    // A missing string copies nothing and leaves only the terminator.
    const int copied = std::min(length, bufferMax - 1);
    std::copy_n(text, copied, buffer);
    buffer[copied] = 0;
    return copied;
}
