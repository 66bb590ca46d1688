/*
 * Serializes version information into the binary VS_VERSION_INFO layout. Every node has a
 * little-endian header of length, value length and type, then a null-terminated UTF-16 key and
 * padding to 4 bytes, then its value and its children, each starting on a 4-byte boundary. Node
 * builds one node from parts that are already serialized and patches its length once the size is
 * known. AddStringTable and AddTranslation collect parts, and Build nests them under
 * StringFileInfo and VarFileInfo below a root node whose value is the fixed file info.
 */
#include "platform/win/resources/VersionBlockWriter.h"

#include <stdexcept>

#include "platform/win/resources/VersionInfo.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// These are the node wType values for binary and text data.
constexpr WORD kBinary = 0;
constexpr WORD kText = 1;

// The low byte is written first, which gives the little-endian order the format requires.
void PutWord(Bytes& out, WORD value) {
    out.push_back(LOBYTE(value));
    out.push_back(HIBYTE(value));
}

void PutDword(Bytes& out, DWORD value) {
    PutWord(out, LOWORD(value));
    PutWord(out, HIWORD(value));
}

// Each UTF-16 unit is written, followed by a 0 terminator.
void PutText(Bytes& out, std::u16string_view text) {
    for (const char16_t unit : text) PutWord(out, unit);
    PutWord(out, 0);
}

void PadTo4(Bytes& out) {
    // This rounds the size up to a multiple of 4, so 10 becomes 12 and 12 stays 12.
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
}

WORD WordLength(std::size_t size) {
    // wLength and wValueLength are 16-bit fields, so a node that is too large throws instead of
    // wrapping around.
    if (size > 0xFFFF) throw std::length_error("version resource node exceeds 64 KiB");
    return static_cast<WORD>(size);
}

// valueLength counts WCHARs for text values and bytes for binary ones, as the format does.
Bytes Node(std::u16string_view key, WORD type, WORD valueLength, const Bytes& value,
           std::span<const Bytes> children) {
    Bytes out;
    // A placeholder that is overwritten with the finished length below.
    PutWord(out, 0);  // wLength, known at the end
    PutWord(out, valueLength);
    PutWord(out, type);
    PutText(out, key);
    // The padding after the key makes the value start on a 4-byte boundary.
    PadTo4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const Bytes& child : children) {
        // Each child is aligned to 4 bytes, but nothing pads the end of the node.
        PadTo4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    // For example, TextNode(u"A", u"B") has a 6-byte header, 4 bytes of key padded to 12, and 4
    // bytes of value, so its wLength is 16.
    const WORD length = WordLength(out.size());
    out[0] = LOBYTE(length);
    out[1] = HIBYTE(length);
    return out;
}

Bytes TextNode(std::u16string_view key, std::u16string_view text) {
    Bytes value;
    PutText(value, text);
    // The value length counts WCHARs including the terminator, so "B" gives 2.
    return Node(key, kText, WordLength(text.size() + 1), value, {});
}

Bytes FixedInfo(const VersionFixedInfo& fixed) {
    const DWORD fields[] = {
        VS_FFI_SIGNATURE,
        VS_FFI_STRUCVERSION,
        MAKELONG(fixed.fileVersion[1], fixed.fileVersion[0]),
        MAKELONG(fixed.fileVersion[3], fixed.fileVersion[2]),
        MAKELONG(fixed.productVersion[1], fixed.productVersion[0]),
        MAKELONG(fixed.productVersion[3], fixed.productVersion[2]),
        fixed.flagsMask,
        fixed.flags,
        fixed.os,
        fixed.fileType,
        0,  // subtype
        0,  // date, high and low
        0,
    };
    // This ties the thirteen DWORDs to the layout of VS_FIXEDFILEINFO.
    static_assert(sizeof fields == sizeof(VS_FIXEDFILEINFO));
    Bytes out;
    for (const DWORD field : fields) PutDword(out, field);
    return out;
}

}  // namespace

void CVersionBlockWriter::AddStringTable(std::u16string_view block,
                                         std::span<const VersionString> strings) {
    std::vector<Bytes> children;
    for (const VersionString& string : strings)
        children.push_back(TextNode(string.key, string.value));
    // A string table carries no value of its own, only its child strings.
    m_stringTables.push_back(Node(block, kText, 0, {}, children));
}

void CVersionBlockWriter::AddTranslation(LANGID language, WORD codePage) {
    // The language goes in the low word, so its bytes come before the code page's.
    m_translations.push_back(MAKELONG(language, codePage));
}

std::vector<std::uint8_t> CVersionBlockWriter::Build() const {
    std::vector<Bytes> children;
    // An empty section is left out entirely, not written as a node with no children.
    if (!m_stringTables.empty())
        children.push_back(Node(u"StringFileInfo", kText, 0, {}, m_stringTables));
    if (!m_translations.empty()) {
        Bytes translations;
        for (const DWORD translation : m_translations) PutDword(translations, translation);
        const Bytes var =
            Node(u"Translation", kBinary, WordLength(translations.size()), translations, {});
        children.push_back(Node(u"VarFileInfo", kText, 0, {}, std::span(&var, 1)));
    }
    const Bytes fixed = FixedInfo(m_fixed);
    // The root node's value is the binary fixed info, and its length is counted in bytes.
    return Node(u"VS_VERSION_INFO", kBinary, WordLength(fixed.size()), fixed, children);
}
