// The settings file's reader and writer over any file: a value written reads back as written
// (less the surrounding blanks, which reading trims), or the write is refused and the file left
// as it was; and a write changes no other entry.
//
// Input: the fields file, section, key, value (any bytes: those not UTF-8 are kept), and the
// section and key of another entry.
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFields.h"
#include "fuzz/ScratchFile.h"
#include "platform/com/AsciiCase.h"
#include "platform/com/TextConv.h"
#include "platform/win/settings/IniFile.h"

namespace {

std::u16string_view Trimmed(std::u16string_view text) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoringAsciiCase<char16_t>(Trimmed(a), Trimmed(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile file;
    const FuzzFields fields(data, size);
    const std::u16string section = fields.Text(1), key = fields.Text(2);
    // Any bytes, as a value read from a file in another encoding holds them.
    const std::u16string value = Utf8ToWideKeepingBytes(fields.Bytes(3));
    const std::u16string otherSection = fields.Text(4), otherKey = fields.Text(5);
    file.Fill(fields.Bytes(0));
    const std::string original = file.Bytes();

    CIniFile ini(file.Path());
    const std::optional<std::u16string> other = ini.Read(otherSection, otherKey);
    if (!ini.Write(section, key, value)) {
        FUZZ_CHECK(file.Bytes() == original);
        return 0;
    }
    FUZZ_CHECK(ini.Read(section, key) == Trimmed(value));
    if (!SameName(section, otherSection) || !SameName(key, otherKey))
        FUZZ_CHECK(ini.Read(otherSection, otherKey) == other);
    return 0;
}
