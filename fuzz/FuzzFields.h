// A fuzzer's input read as fields separated by the byte 0xFF, which UTF-8 never uses, so each
// field can hold any text; a field past the end of the input is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FuzzFields {
public:
    FuzzFields(const std::uint8_t* data, std::size_t size);

    std::string_view Bytes(std::size_t index) const;
    // The field's bytes as UTF-8, the way every text enters the program.
    std::u16string Text(std::size_t index) const;

private:
    std::vector<std::string_view> m_fields;
};
