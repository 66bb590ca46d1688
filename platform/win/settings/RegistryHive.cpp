/*
 * Keeps profile strings in a hive file of "[key path]" sections and "name=value" lines, reading
 * the whole file on every call. Read and Write both split the text into lines and use Find to
 * locate the section whose decoded path equals the prefix plus the section, ignoring ASCII case,
 * and the value line under it. Write then rebuilds the text: it replaces the value in place,
 * inserts a line into the existing section, or appends a new section, and it writes atomically
 * only when the bytes changed or the file was missing. Every line it does not edit keeps its
 * bytes.
 */
#include "platform/win/settings/RegistryHive.h"

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/com/AsciiCase.h"
#include "platform/com/TextConv.h"
#include "platform/win/settings/AtomicFile.h"
#include "platform/win/settings/TextLines.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Written only at the top of a file that is missing or empty.
constexpr std::string_view kHeader =
    "; Veltrisk settings (registry stand-in). Escapes: %XX bytes, %uXXXX lone UTF-16 units.\n";
constexpr char kHex[] = "0123456789ABCDEF";

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}
bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// ASCII that would read as syntax or control text becomes %XX, a valid surrogate pair becomes the
// UTF-8 of its code point, and a lone surrogate becomes %uXXXX because UTF-8 cannot carry it. For
// example, u" a=b" becomes "%20a%3Db".
std::string Encode(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            // Inner spaces stay literal; only a first or last space is escaped, so u" x " becomes
            // "%20x%20".
            const bool edgeSpace = c == ' ' && (i == 0 || i + 1 == s.size());
            if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == ';' ||
                edgeSpace) {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        } else if (IsHigh(c) && i + 1 < s.size() && IsLow(s[i + 1])) {
            // Both units go to the converter together, so it sees one valid code point.
            out += WideToUtf8(s.substr(i, 2));
            ++i;
        } else if (IsSurrogate(c)) {
            out += "%u";
            // Four hexadecimal digits from the high nibble down, so a lone 0xD83D is written
            // "%uD83D".
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
        } else {
            out += WideToUtf8(s.substr(i, 1));
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Hexadecimal digits at s[pos, pos + count), or -1.
int HexAt(std::string_view s, std::size_t pos, std::size_t count) {
    if (pos + count > s.size()) return -1;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = HexValue(s[pos + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Literal bytes and %XX bytes collect in bytes, so the escaped parts of a multibyte character are
// joined before conversion; "%C3%A9" gives U+00E9. A '%' that starts no valid escape stays
// literal.
std::u16string Decode(std::string_view s) {
    std::u16string out;
    std::string bytes;  // UTF-8 not yet decoded
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // HexAt returns -1 when fewer than four characters follow, so a short "%u" at the end
            // is never read past.
            if (const int unit = HexAt(s, i + 2, 4);
                i + 1 < s.size() && s[i + 1] == 'u' && unit >= 0) {
                // Flushed first so the unit lands after the text before it.
                out += Utf8ToWide(bytes);
                bytes.clear();
                out += static_cast<char16_t>(unit);
                // Together with the loop's ++i, this skips all six characters of "%uXXXX".
                i += 5;
                continue;
            }
            if (const int byte = HexAt(s, i + 1, 2); byte >= 0) {
                bytes += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        bytes += s[i];
    }
    out += Utf8ToWide(bytes);
    return out;
}

enum class Kind { Blank, Key, Value, Other };

// Encoding escapes ';', '[', ']' and '=' in names and values, so these first characters and the
// first '=' are always syntax.
Kind KindOf(std::string_view text) {
    if (text.empty()) return Kind::Blank;
    if (text.front() == ';') return Kind::Other;
    if (text.front() == '[' && text.back() == ']' && text.size() >= 2) return Kind::Key;
    return text.find('=') != npos ? Kind::Value : Kind::Other;
}

struct Location {
    std::size_t key = npos;          // the first "[key path]" line of that path
    std::size_t value = npos;        // the first value of that name below it
    std::size_t lastContent = npos;  // the last line of that key that is not blank
};

// Only the first section with a matching path is searched, and the scan stops at the next section
// header. lastContent starts at the header itself, so a value added to an empty section goes right
// below its header.
Location Find(std::string_view data, const std::vector<TextLine>& lines,
              std::u16string_view keyPath, std::u16string_view name) {
    Location location;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text =
            data.substr(lines[i].textBegin, lines[i].textEnd - lines[i].textBegin);
        const Kind kind = KindOf(text);
        if (location.key == npos) {
            if (kind == Kind::Key && EqualsIgnoringAsciiCase<char16_t>(
                                         Decode(text.substr(1, text.size() - 2)), keyPath)) {
                location.key = location.lastContent = i;
            }
            continue;
        }
        if (kind == Kind::Key) break;
        if (kind != Kind::Blank) location.lastContent = i;
        if (kind == Kind::Value && location.value == npos &&
            EqualsIgnoringAsciiCase<char16_t>(Decode(text.substr(0, text.find('='))), name)) {
            location.value = i;
        }
    }
    return location;
}

}  // namespace

std::string CRegistryHive::DefaultHivePath() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf cannot give a size, 16384 bytes are tried first; on ERANGE the buffer doubles
    // while it is below 1 << 20 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry;
    passwd* result = nullptr;
    int error;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result)) ==
               ERANGE &&
           buffer.size() < (std::size_t{1} << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    // An unknown user or a relative home gives "", which makes the store refuse every read and
    // write.
    if (error != 0 || !result || !result->pw_dir || result->pw_dir[0] != '/') return {};
    std::string home = result->pw_dir;
    while (!home.empty() && home.back() == '/') home.pop_back();
    return home + "/.veltrisk-registry";
}

std::u16string CRegistryHive::KeyPath(std::u16string_view section) const {
    // Joined with exactly one backslash: prefix u"software\\App" and section u"Main" give
    // u"software\\App\\Main", and a prefix already ending in a backslash gets none added.
    std::u16string path = prefix_;
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += section;
    return path;
}

std::optional<std::u16string> CRegistryHive::Read(std::u16string_view section,
                                                  std::u16string_view key) {
    std::string data;
    bool missing = false;
    // A missing or unreadable file reads as no value.
    if (path_.empty() || !ReadWholeFile(path_, data, missing)) return std::nullopt;
    const std::vector<TextLine> lines = SplitLines(data);
    const Location location = Find(data, lines, KeyPath(section), key);
    if (location.value == npos) return std::nullopt;
    const TextLine& line = lines[location.value];
    const std::string_view text =
        std::string_view(data).substr(line.textBegin, line.textEnd - line.textBegin);
    // The value is everything after the first '='; an escaped '=' in the name cannot end it early.
    return Decode(text.substr(text.find('=') + 1));
}

bool CRegistryHive::Write(std::u16string_view section, std::u16string_view key,
                          std::u16string_view value) {
    if (path_.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string data;
    bool missing = false;
    // A missing file is treated as empty and will be created; any other read failure stores
    // nothing.
    if (!ReadWholeFile(path_, data, missing) && !missing) return false;
    const std::string_view file = data;
    const std::u16string keyPath = KeyPath(section);
    const std::vector<TextLine> lines = SplitLines(file);
    const Location location = Find(file, lines, keyPath, key);

    std::string out;
    if (location.value != npos) {
        // Keep the name as first written; replace the value.
        const TextLine& line = lines[location.value];
        const std::size_t eq = file.find('=', line.textBegin);
        // Keeps the name's original bytes and case, and the rest of the file, including this
        // line's own line ending.
        out.append(file.substr(0, eq + 1));
        out += Encode(value);
        out.append(file.substr(line.textEnd));
    } else if (location.key != npos) {
        // Inserting after the last non-blank line keeps blank lines that trail the section below
        // the new value.
        const TextLine& after = lines[location.lastContent];
        out.append(file.substr(0, after.end));
        // When that line ends the file without a line feed, one is added first; after a trailing
        // CR, only the LF is added.
        if (after.end == file.size()) out += MissingLineEnd(file, "\n");
        out += Encode(key) + '=' + Encode(value) + '\n';
        out.append(file.substr(after.end));
    } else {
        out = data.empty() ? std::string(kHeader) : data;
        out += MissingLineEnd(out, "\n");
        out += '[' + Encode(keyPath) + "]\n";
        out += Encode(key) + '=' + Encode(value) + '\n';
    }
    // Rewriting identical bytes is skipped, except that a missing file is always created.
    if (!missing && out == data) return true;
    return WriteFileAtomically(path_, out);
}
