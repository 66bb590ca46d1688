// A companion control that reports what the program had done when it was registered: one line
// per call in the file named by VELTRISK_PROBE_REPORT, with the argument, the number of
// top-level windows and whether the folder VELTRISK_PROBE_SETTINGS existed.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The program's own GTK, looked up rather than linked: the probe must not open a display.
int TopLevelWindows() {
    using ListProc = void* (*)();
    using LengthProc = unsigned (*)(void*);
    using FreeProc = void (*)(void*);
    auto list = reinterpret_cast<ListProc>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    auto length = reinterpret_cast<LengthProc>(dlsym(RTLD_DEFAULT, "g_list_length"));
    auto free = reinterpret_cast<FreeProc>(dlsym(RTLD_DEFAULT, "g_list_free"));
    if (!list || !length || !free) return -1;
    void* windows = list();
    const int count = static_cast<int>(length(windows));
    free(windows);
    return count;
}

bool IsFolder(const char* path) {
    struct stat info {};
    return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

extern "C" int DllLocalRegister(int argument) {
    const char* report = std::getenv("VELTRISK_PROBE_REPORT");
    if (!report) return 0;
    if (FILE* file = std::fopen(report, "a")) {
        std::fprintf(file, "argument=%d windows=%d settings=%d\n", argument, TopLevelWindows(),
                     IsFolder(std::getenv("VELTRISK_PROBE_SETTINGS")) ? 1 : 0);
        std::fclose(file);
    }
    return 0;
}
