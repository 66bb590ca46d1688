/*
 * Writes each input's bytes over the scratch file, discarding what the previous run left, and
 * reads the whole file back as raw bytes.
 */
#include "fuzz/ScratchFile.h"

#include <fstream>
#include <sstream>

#include "fuzz/FuzzCheck.h"

void ScratchFile::Fill(std::string_view bytes) const {
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

std::string ScratchFile::Bytes() const {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
