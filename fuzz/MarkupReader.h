// Reads markup the way a browser's tokenizer does, for the part of HTML that the program's own
// tables are written in: start tags whose attribute values are double-quoted, end tags, and
// text, with the character references &amp; &lt; &gt; &quot; and &nbsp;. Whatever lies outside
// that (a '<' opening no tag, an '&' opening no known reference) is a fault, not a guess.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct MarkupToken {
    enum class Kind { StartTag, EndTag, Text };
    Kind kind;
    std::u16string name;  // a tag's name in lower case; empty for text
    std::map<std::u16string, std::u16string> attributes;
    std::u16string text;  // decoded
};

class MarkupReader {
public:
    explicit MarkupReader(std::u16string_view markup) : m_markup(markup) {}

    // The tokens in order, adjacent text joined; false with Fault() set when the markup leaves
    // the part described above.
    bool Read(std::vector<MarkupToken>& tokens);
    const std::string& Fault() const { return m_fault; }

private:
    bool ReadTag(std::vector<MarkupToken>& tokens);
    bool ReadAttributes(MarkupToken& tag);
    bool ReadName(std::u16string& name);
    // Decodes from the current position up to (not including) the first of the stop characters.
    bool ReadText(std::u16string_view stops, std::u16string& text);
    bool Failed(const char* fault);

    std::u16string_view m_markup;
    std::size_t m_at = 0;
    std::string m_fault;
};
