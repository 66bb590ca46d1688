/*
 * Splits the input once into views of the caller's bytes, which must outlive the object; Bytes and
 * Text only index them.
 */
#include "fuzz/FuzzFields.h"

#include "platform/com/TextConv.h"

FuzzFields::FuzzFields(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    for (std::size_t at; (at = input.find('\xFF', from)) != std::string_view::npos; from = at + 1)
        m_fields.push_back(input.substr(from, at - from));
    // The bytes after the last 0xFF form one more field, so a 0xFF b 0xFF gives a, b and an empty
    // field.
    m_fields.push_back(input.substr(from));
}

std::string_view FuzzFields::Bytes(std::size_t index) const {
    return index < m_fields.size() ? m_fields[index] : std::string_view();
}

std::u16string FuzzFields::Text(std::size_t index) const {
    return Utf8ToWide(Bytes(index));
}
