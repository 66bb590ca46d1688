#include "engine/download/DownloadFileName.h"

#include <glib.h>

namespace {

constexpr char kFallbackName[] = "download";
// NAME_MAX of the common Linux file systems, in bytes.
constexpr std::size_t kMaxNameBytes = 255;
// Longer "extensions" are just the end of a long name, and are cut like the rest.
constexpr std::size_t kMaxExtensionBytes = 16;

// Control characters could hide in a dialog or a terminal; formatting ones (such as a
// right-to-left override) can show "exe.txt" for "txt.exe".
bool Invisible(gunichar c) {
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT;
}

std::string VisibleText(std::string_view text) {
    // make_valid would turn a NUL into a visible replacement character.
    std::string withoutNul(text);
    std::erase(withoutNul, '\0');
    gchar* valid = g_utf8_make_valid(withoutNul.data(), static_cast<gssize>(withoutNul.size()));
    std::string visible;
    for (const gchar* p = valid; *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (!Invisible(c)) visible.append(p, g_utf8_next_char(p) - p);
    }
    g_free(valid);
    return visible;
}

std::string_view LastComponent(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Leading dots would hide the file (or name "." and ".."); spaces at either end are easy to miss.
std::string_view Trimmed(std::string_view name) {
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string_view::npos) return {};
    const std::size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

// The longest start of text that is whole UTF-8 characters and at most bytes long.
std::string_view Prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string Shortened(std::string_view name) {
    if (name.size() <= kMaxNameBytes) return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::string_view extension =
        dot != std::string_view::npos && name.size() - dot <= kMaxExtensionBytes
            ? name.substr(dot)
            : std::string_view();
    return std::string(Prefix(name, kMaxNameBytes - extension.size())) + std::string(extension);
}

}  // namespace

std::string DownloadFileName(std::string_view suggested) {
    const std::string visible = VisibleText(suggested);
    const std::string name = Shortened(Trimmed(LastComponent(visible)));
    return name.empty() ? kFallbackName : name;
}
