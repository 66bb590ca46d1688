// UTF-16 inside, UTF-8 at the edges: the two conversions every edge uses.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Types.h"

// Invalid input sequences become U+FFFD; nothing is dropped silently.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

// For text that must come back byte for byte, such as a settings file in another encoding:
// each byte that is not valid UTF-8 becomes a lone surrogate U+DC80..U+DCFF, which turns back
// into that byte. Text that came from elsewhere may not round-trip; compare to be sure.
std::u16string Utf8ToWideKeepingBytes(std::string_view bytes);
std::string WideToUtf8KeepingBytes(std::u16string_view wide);
// Whether bytes come back as exactly wide, without building the text in between.
bool ReadsBackKeepingBytes(std::string_view bytes, std::u16string_view wide);

// Length of a NUL-terminated wide text; 0 for null.
std::size_t WideLength(LPCWSTR text);
