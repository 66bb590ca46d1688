#include "engine/cookies/CookieStore.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr char kStoreName[] = "cookies.sqlite";
// Site data is the person's alone: signed-in sessions, local storage.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kStoreMode = 0600;
constexpr char kNoticeTitle[] = "Cookies are not kept";

// The store exists, empty or not, with its mode before SQLite opens it: SQLite creates a missing
// file with the process's umask, and gives its journal the store's own mode. A store left more
// open by an earlier run is closed down too. errno says why it failed.
bool PrepareStore(const std::string& folder, const std::string& store) {
    if (g_mkdir_with_parents(folder.c_str(), kFolderMode) != 0) return false;
    if (chmod(folder.c_str(), kFolderMode) != 0) return false;
    const int fd = open(store.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kStoreMode);
    if (fd < 0) return false;
    const bool closedDown = fchmod(fd, kStoreMode) == 0;
    const int why = errno;
    close(fd);
    errno = why;
    return closedDown;
}

// Not modal: the person reads it and goes on browsing.
void ShowNotice(GtkWidget* view, const std::string* text) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    GtkWidget* notice = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                               GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_CLOSE, "%s", text->c_str());
    gtk_window_set_title(GTK_WINDOW(notice), kNoticeTitle);
    g_signal_connect_swapped(notice, "response", G_CALLBACK(gtk_widget_destroy), notice);
    gtk_widget_show(notice);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(ShowNotice),
                                         const_cast<std::string*>(text));
}

}  // namespace

// SQLite writes each change as it comes and keeps a journal, so a killed program loses at most
// the cookies of its last moments, never the store. Where the store cannot be prepared, cookies
// stay in memory: signed out at the next start, but never readable by others.
std::optional<std::string> KeepCookiesIn(WebKitWebsiteDataManager* data,
                                         const std::string& folder) {
    const std::string store = folder + "/" + kStoreName;
    if (!PrepareStore(folder, store)) {
        return "Veltrisk cannot open its cookie store " + store + ": " + strerror(errno) +
               ".\n\nSites will not keep you signed in after Veltrisk exits until that file can "
               "be written.";
    }
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), store.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return std::nullopt;
}

void KeepCookiesOnDisk(GtkWidget* view) {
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
    static const std::optional<std::string> failure = KeepCookiesIn(data, folder);
    if (failure)
        g_signal_connect_after(view, "map", G_CALLBACK(ShowNotice),
                               const_cast<std::string*>(&*failure));
}
