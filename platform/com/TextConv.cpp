#include "platform/com/TextConv.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// What DecodeUtf8 yields for a byte that starts no valid sequence.
constexpr char32_t kInvalid = 0xFFFFFFFF;
// Where a kept byte lands: U+DC80 to U+DCFF, low surrogates that valid UTF-16 never leaves alone.
constexpr char16_t kKeptByteBase = 0xDC00;

// Decodes one code point at pos and advances pos; malformed input yields kInvalid for one byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    if (pos + extra >= s.size()) {
        ++pos;
        return kInvalid;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + i]);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += extra + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The end of the run of ASCII starting at from: settings files and addresses are mostly ASCII,
// which converts unit for unit, in bulk.
template <typename Char>
std::size_t AsciiRunEnd(std::basic_string_view<Char> s, std::size_t from) {
    while (from < s.size() &&
           static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(s[from])) < 0x80)
        ++from;
    return from;
}

// Unit for unit, in place: appending the other type's iterators would build a temporary copy
// of the whole run first, which for a settings value of 10,000 bookmarks is megabytes.
template <typename To, typename From>
void AppendAscii(std::basic_string<To>& out, std::basic_string_view<From> run) {
    const std::size_t at = out.size();
    out.resize(at + run.size());
    std::copy(run.begin(), run.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// A decode's text goes to a sink: runs of ASCII in bulk, other units one by one.
struct AppendingSink {
    std::u16string& out;
    void Run(std::string_view ascii) { AppendAscii(out, ascii); }
    void Unit(char16_t unit) { out += unit; }
};

// Compares with a text instead of building one.
struct ComparingSink {
    std::u16string_view expected;
    std::size_t at = 0;
    bool same = true;
    void Run(std::string_view ascii) {
        same = same && expected.size() - at >= ascii.size() &&
               std::equal(ascii.begin(), ascii.end(), expected.begin() + at);
        at += ascii.size();
    }
    void Unit(char16_t unit) {
        same = same && at < expected.size() && expected[at] == unit;
        ++at;
    }
};

// Invalid bytes become U+FFFD, or, when keepBytes, the kept-byte surrogate of each.
template <typename Sink>
void Decode(std::string_view utf8, bool keepBytes, Sink& sink) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t ascii = AsciiRunEnd(utf8, pos);
        sink.Run(utf8.substr(pos, ascii - pos));
        pos = ascii;
        if (pos == utf8.size()) break;
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp == kInvalid) {
            sink.Unit(keepBytes ? static_cast<char16_t>(kKeptByteBase + byte)
                                : static_cast<char16_t>(kReplacement));
        } else if (cp >= 0x10000) {
            sink.Unit(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            sink.Unit(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            sink.Unit(static_cast<char16_t>(cp));
        }
    }
}

std::u16string Decode(std::string_view utf8, bool keepBytes) {
    std::u16string out;
    out.reserve(utf8.size());
    AppendingSink sink{out};
    Decode(utf8, keepBytes, sink);
    return out;
}

// Lone surrogates become U+FFFD, or, when keepBytes, a kept-byte surrogate its byte again.
std::string Encode(std::u16string_view wide, bool keepBytes) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const std::size_t ascii = AsciiRunEnd(wide, i);
        AppendAscii(out, wide.substr(i, ascii - i));
        i = ascii;
        if (i == wide.size()) break;
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (keepBytes && cp >= kKeptByteBase + 0x80 && cp <= kKeptByteBase + 0xFF) {
            out += static_cast<char>(cp - kKeptByteBase);
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace

std::u16string Utf8ToWide(std::string_view utf8) {
    return Decode(utf8, false);
}

std::string WideToUtf8(std::u16string_view wide) {
    return Encode(wide, false);
}

std::u16string Utf8ToWideKeepingBytes(std::string_view bytes) {
    return Decode(bytes, true);
}

std::string WideToUtf8KeepingBytes(std::u16string_view wide) {
    return Encode(wide, true);
}

bool ReadsBackKeepingBytes(std::string_view bytes, std::u16string_view wide) {
    ComparingSink sink{wide};
    Decode(bytes, true, sink);
    return sink.same && sink.at == wide.size();
}

std::size_t WideLength(LPCWSTR text) {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}
