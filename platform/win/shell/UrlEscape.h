// Escaping a file path for the path part of a URL.
#pragma once

#include <string>
#include <string_view>

// Every byte of the path's UTF-8 but the unreserved letters and "/" as %XX, so that no
// character of a file's name reads as a URL's fragment, query or escape.
std::u16string UrlEscapePath(std::u16string_view path);
