#include "engine/cookies/CookieStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <string>
#include <utility>

namespace {

constexpr char kStoreName[] = "cookies.sqlite";
// Site data is the person's alone: signed-in sessions, local storage.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kStoreMode = 0600;

// The store exists, empty or not, with its mode before SQLite opens it: SQLite creates a missing
// file with the process's umask, and gives its journal the store's own mode. A store left more
// open by an earlier run is closed down too.
bool PrepareStore(const std::string& folder, const std::string& store) {
    if (g_mkdir_with_parents(folder.c_str(), kFolderMode) != 0) return false;
    if (chmod(folder.c_str(), kFolderMode) != 0) return false;
    const int fd = open(store.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kStoreMode);
    if (fd < 0) return false;
    const bool closedDown = fchmod(fd, kStoreMode) == 0;
    close(fd);
    return closedDown;
}

}  // namespace

// SQLite writes each change as it comes and keeps a journal, so a killed program loses at most
// the cookies of its last moments, never the store. Where the store cannot be prepared, cookies
// stay in memory: signed out at the next start, but never readable by others.
void KeepCookiesOnDisk() {
    static bool kept = false;
    if (std::exchange(kept, true)) return;
    WebKitWebsiteDataManager* data =
        webkit_web_context_get_website_data_manager(webkit_web_context_get_default());
    if (webkit_website_data_manager_is_ephemeral(data)) return;
    // The default context names no folder of its own; WebKit keeps its site data in the
    // program's folder of the user's data folder.
    const char* base = webkit_website_data_manager_get_base_data_directory(data);
    g_autofree char* folder =
        base ? g_strdup(base) : g_build_filename(g_get_user_data_dir(), g_get_prgname(), nullptr);
    const std::string store = std::string(folder) + "/" + kStoreName;
    if (!PrepareStore(folder, store)) return;
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), store.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}
