/*
 * Turns a narrow form of HTML into start-tag, end-tag and text tokens, stopping with a fault at
 * the first construct outside it. Read moves the shared cursor m_at, handing each '<' to ReadTag
 * and all else to ReadText; ReadTag uses ReadName and, for start tags only, ReadAttributes. Each
 * reader passes Failed's false straight up, so the cursor stays where the fault was found.
 */
#include "fuzz/MarkupReader.h"

#include <string>

namespace {

struct Reference {
    std::u16string_view name;  // between '&' and ';'
    char16_t character;
};

constexpr Reference kReferences[] = {
    {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"nbsp", u'\u00A0'},
};

bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameCharacter(char16_t c) {
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'-';
}

// The blanks a tokenizer skips between attributes.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

}  // namespace

// Tokens are appended as they are read, so after a failure the vector still holds what came before
// the fault.
bool MarkupReader::Read(std::vector<MarkupToken>& tokens) {
    while (m_at < m_markup.size()) {
        if (m_markup[m_at] == u'<') {
            if (!ReadTag(tokens)) return false;
            continue;
        }
        std::u16string text;
        if (!ReadText(u"<", text)) return false;
        if (!tokens.empty() && tokens.back().kind == MarkupToken::Kind::Text) {
            tokens.back().text += text;
        } else {
            tokens.push_back({MarkupToken::Kind::Text, {}, {}, std::move(text)});
        }
    }
    return true;
}

bool MarkupReader::ReadTag(std::vector<MarkupToken>& tokens) {
    ++m_at;  // '<'
    MarkupToken tag{MarkupToken::Kind::StartTag, {}, {}, {}};
    // End tags take no attributes: in "</a x>" the cursor stops at the blank and the tag is
    // reported left open.
    if (m_at < m_markup.size() && m_markup[m_at] == u'/') {
        tag.kind = MarkupToken::Kind::EndTag;
        ++m_at;
    }
    // A bare '<' in text, as in "a < b", fails; text must write it as &lt;.
    if (m_at >= m_markup.size() || !IsLetter(m_markup[m_at]))
        return Failed("a '<' in text that opens no tag");
    if (!ReadName(tag.name)) return false;
    if (tag.kind == MarkupToken::Kind::StartTag && !ReadAttributes(tag)) return false;
    if (m_at >= m_markup.size() || m_markup[m_at] != u'>') return Failed("a tag left open");
    ++m_at;
    tokens.push_back(std::move(tag));
    return true;
}

bool MarkupReader::ReadAttributes(MarkupToken& tag) {
    for (;;) {
        const std::size_t start = m_at;
        while (m_at < m_markup.size() && IsSpace(m_markup[m_at])) ++m_at;
        // Input that ends inside a tag returns true here so that ReadTag reports the tag left
        // open.
        if (m_at >= m_markup.size() || m_markup[m_at] == u'>') return true;
        if (m_at == start) return Failed("an attribute not set apart by a blank");
        std::u16string name;
        if (!ReadName(name)) return false;
        // Only name="value" with nothing around '=' is accepted; a bare attribute such as disabled
        // fails here.
        if (m_markup.substr(m_at, 2) != u"=\"") return Failed("an attribute value not quoted");
        m_at += 2;
        std::u16string value;
        if (!ReadText(u"\"", value)) return false;
        if (m_at >= m_markup.size()) return Failed("an attribute value left open");
        ++m_at;  // '"'
        // ReadName lowercases names, so HREF and href count as the same attribute and the second
        // fails.
        if (!tag.attributes.emplace(std::move(name), std::move(value)).second)
            return Failed("an attribute given twice");
    }
}

bool MarkupReader::ReadName(std::u16string& name) {
    while (m_at < m_markup.size() && IsNameCharacter(m_markup[m_at]))
        name += Lower(m_markup[m_at++]);
    return !name.empty() || Failed("a name expected");
}

bool MarkupReader::ReadText(std::u16string_view stops, std::u16string& text) {
    while (m_at < m_markup.size() && stops.find(m_markup[m_at]) == std::u16string_view::npos) {
        const char16_t c = m_markup[m_at];
        if (c != u'&') {
            text += c;
            ++m_at;
            continue;
        }
        // A reference runs to the next ';' anywhere after the '&': "& x;" yields the name " x" and
        // fails, and with no ';' at all the name is empty and fails.
        const std::size_t end = m_markup.find(u';', m_at);
        const std::u16string_view name =
            end == std::u16string_view::npos ? u"" : m_markup.substr(m_at + 1, end - m_at - 1);
        const Reference* found = nullptr;
        for (const Reference& reference : kReferences)
            if (reference.name == name) found = &reference;
        if (!found) return Failed("an '&' that opens no known reference");
        text += found->character;
        m_at = end + 1;
    }
    return true;
}

bool MarkupReader::Failed(const char* fault) {
    // The position is the cursor's offset in UTF-16 units, as in "a name expected at 12".
    m_fault = std::string(fault) + " at " + std::to_string(m_at);
    return false;
}
