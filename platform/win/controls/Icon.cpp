// Icons from icon-group resources: every image of the group, decoded once and kept for the
// life of the program, as shared icons are on Windows.
#include <map>
#include <utility>
#include <vector>

#include "platform/win/resources/IconGroup.h"
#include "platform/win/window/WindowRecord.h"

// The record behind an HICON; each pixbuf in images holds the one reference DecodePng returned,
// and nothing here releases them.
struct Icon {
    GList* images = nullptr;  // GdkPixbuf*, largest last
};

namespace {

// Returns a new reference, or null when the PNG fails to load; the loader is closed on every path
// before it is released.
GdkPixbuf* DecodePng(const IconImage& image) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, image.png, image.pngSize, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr))
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf)
        g_object_ref(pixbuf);
    else
        gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return pixbuf;
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    // Never destroyed, so the cache and the icons it holds stay valid until the program exits.
    static auto& loaded = *new std::map<std::pair<HINSTANCE, LPCWSTR>, Icon*>;
    // Keyed by the name pointer itself, so one string resource asked for through two different
    // pointers is decoded twice.
    if (auto it = loaded.find({instance, name}); it != loaded.end()) return it->second;
    HRSRC resource = FindResourceW(instance, name, MAKEINTRESOURCEW(RT_GROUP_ICON));
    const auto* group =
        static_cast<const IconGroup*>(LockResource(LoadResource(instance, resource)));
    // A group that is missing or fails to load is not cached, so each later call looks it up
    // again.
    if (!group) return nullptr;
    auto* icon = new Icon;
    for (std::size_t i = 0; i < group->imageCount; ++i)
        if (GdkPixbuf* pixbuf = DecodePng(group->images[i]))
            icon->images = g_list_append(icon->images, pixbuf);
    // A group none of whose images decode yields null and is not cached either.
    if (!icon->images) {
        delete icon;
        return nullptr;
    }
    loaded[{instance, name}] = icon;
    return icon;
}

// Hands out the cached list itself; callers must not free it or its pixbufs.
GList* IconImages(HICON icon) {
    return icon ? icon->images : nullptr;
}
