// A settings file in a folder of its own, refilled for every input and removed at exit.
#pragma once

#include <string>
#include <string_view>

#include "tests/app/TempFolder.h"

class ScratchFile {
public:
    ScratchFile() : m_path(m_folder.Path() + "/AppSettings.ini") {}

    const std::string& Path() const { return m_path; }
    // Plain writes: the input is thrown away after one run, so nothing needs syncing.
    void Fill(std::string_view bytes) const;
    std::string Bytes() const;

private:
    TempFolder m_folder;
    std::string m_path;
};
