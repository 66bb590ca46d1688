/*
 * Converts to UTF-8, lets GLib escape it with '/' left as is, then widens the result back.
 */
#include "platform/win/shell/UrlEscape.h"

#include <glib.h>

#include "platform/com/TextConv.h"

std::u16string UrlEscapePath(std::u16string_view path) {
    g_autofree char* escaped = g_uri_escape_string(WideToUtf8(path).c_str(), "/", FALSE);
    return Utf8ToWide(escaped);
}
