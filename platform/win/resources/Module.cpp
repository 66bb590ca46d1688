// Modules: the program, shared objects through dlopen, and the modules built into this layer.
#include "platform/win/resources/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "platform/com/AsciiCase.h"
#include "platform/com/TextConv.h"
#include "platform/win/shell/Shell32.h"
#include "platform/win/window/LastError.h"

namespace {

// The table is built on first use and holds one module, and LoadLibraryW's loop bound of
// BuiltinModules() + 1 relies on that count.
Module* BuiltinModules() {
    static Module modules[] = {
        {"Shell32.dll", nullptr, nullptr, kShell32Exports, std::size(kShell32Exports)},
    };
    return modules;
}

std::string ProgramPath() {
    char path[PATH_MAX];
    // readlink does not null-terminate, so the string is built from the returned length; an error
    // or an empty result gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

HMODULE GetProgramModule() {
    // The program's path is read once, on the first call.
    static Module program{ProgramPath(), nullptr, nullptr, nullptr, 0};
    return &program;
}

void SetProgramResources(const ResourceTable* resources) {
    GetProgramModule()->resources = resources;
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
    // A null or empty name loads nothing.
    if (!fileName || !*fileName) return nullptr;
    const std::string path = WideToUtf8(fileName);
    // Built-in modules are matched by name before dlopen is tried, so their names never reach the
    // file system.
    for (Module* module = BuiltinModules(); module != BuiltinModules() + 1; ++module)
        if (EqualsIgnoringAsciiCase<char>(module->path, path)) return module;
    // Modules stay loaded for the life of the process, as the callers expect.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    // dlopen returns the same handle for a library that is already open, so a repeated load finds
    // its existing Module here and never creates a second one.
    static std::vector<std::unique_ptr<Module>> loaded;
    for (const auto& module : loaded)
        if (module->handle == handle) return module.get();
    loaded.push_back(std::make_unique<Module>(Module{path, handle, nullptr, nullptr, 0}));
    return loaded.back().get();
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (!module || !procName) return nullptr;
    // A module's export table is searched first, and only a dlopen handle falls back to dlsym.
    for (std::size_t i = 0; i < module->exportCount; ++i)
        if (std::string_view(module->exports[i].name) == procName) return module->exports[i].proc;
    // The program module and the built-in modules have no handle, so a name that is missing from
    // their exports yields null.
    if (!module->handle) return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module->handle, procName));
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (!fileName || size == 0) return 0;
    // A null module means the program itself.
    const std::u16string path = Utf8ToWide((module ? module : GetProgramModule())->path);
    if (path.empty()) return 0;
    // For example, a path of 10 units with size 5 copies 4 units plus the terminator and returns
    // 5.
    const std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::copy_n(path.data(), n, fileName);
    fileName[n] = 0;
    if (n < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}

std::u16string ProgramFilePath() {
    std::u16string path(MAX_PATH, u'\0');
    DWORD length = 0;
    // The buffer starts at MAX_PATH and doubles for as long as the result equals the buffer size,
    // which means the path was cut; a failure returns 0 and leaves the path empty.
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size())
        path.resize(path.size() * 2);
    path.resize(length);
    return path;
}
