// Profile strings in an INI file, read and written the way Windows' private profile functions
// do: section and key names compared ignoring ASCII case and surrounding blanks, values trimmed
// of blanks on read. The file is read again at every call (no cache), and replaced atomically
// on write with every other line kept byte for byte. A value's bytes that are not UTF-8 (a file
// written in another encoding) read as kept bytes (TextConv.h), and so are written back as
// they were.
#pragma once

#include <string>

#include "platform/win/settings/ProfileStore.h"

class CIniFile : public ProfileStore {
public:
    explicit CIniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    std::optional<std::u16string> Read(std::u16string_view section,
                                       std::u16string_view key) override;
    // Refuses (false, file untouched, errno EINVAL) a value with CR, LF, NUL, or one that
    // would not read back as written (an unpaired UTF-16 surrogate that is not a kept byte); a key
    // that is blank, holds '=', CR, LF or NUL, or starts with '[' or ';' (it would read back as a
    // section or a comment); a section that is blank or holds ']', CR, LF or NUL. Also false when
    // the file exists but cannot be read, its folder does not exist, or the file would grow too
    // large to read back; errno then says why.
    bool Write(std::u16string_view section, std::u16string_view key,
               std::u16string_view value) override;

private:
    std::string path_;  // UTF-8
};
