#include "mainwnd/BookmarksTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr WCHAR kTableStart[] = u"<table style=\"width:100%\">";
constexpr WCHAR kTableEnd[] = u"</table>";
// Filled with url, name, url, name, url, name. The name's direction is its own (dir="auto"
// isolates it): a title holding a right-to-left override cannot reorder the buttons after it.
constexpr WCHAR kRowFormat[] =
    u"<tr><td>\t\t\t<a href=\"%s\" dir=\"auto\">%s</a>&nbsp;\t\t\t"
    u"<button id=\"CCVD_Edit\"   type=\"button\" url=\"%s\" name=\"%s\">Edit</button>&nbsp;"
    u"\t\t\t<button id=\"CCVD_Delete\" type=\"button\" url=\"%s\" name=\"%s\">Delete</button>"
    u"\t\t\t</td></tr>";

// Names and urls are shown as text: a page title full of markup must not become markup of the
// program's own page. The engine hands attribute values back unescaped.
std::u16string_view Entity(char16_t c) {
    switch (c) {
        case u'&':
            return u"&amp;";
        case u'<':
            return u"&lt;";
        case u'>':
            return u"&gt;";
        case u'"':
            return u"&quot;";
        default:
            return {};
    }
}

// The table's text goes to a sink twice: once measured, once written into the string the page
// gets, so that megabytes of rows are never copied from one buffer to another.
struct Measure {
    std::size_t size = 0;
    void Put(std::u16string_view text) { size += text.size(); }
};

struct Fill {
    char16_t* at;
    void Put(std::u16string_view text) { at = std::copy(text.begin(), text.end(), at); }
};

// The text itself where it holds nothing to escape, as nearly every name and url does.
std::u16string_view Escaped(std::u16string_view text, std::u16string& escaped) {
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return Entity(c).empty(); }))
        return text;
    for (const char16_t c : text) {
        const std::u16string_view entity = Entity(c);
        if (entity.empty()) {
            escaped.push_back(c);
        } else {
            escaped.append(entity);
        }
    }
    return escaped;
}

constexpr std::size_t kRowFields = 6;

// The row format's text around its fields, split once.
const std::array<std::u16string_view, kRowFields + 1>& RowPieces() {
    static const auto pieces = [] {
        std::array<std::u16string_view, kRowFields + 1> split;
        std::u16string_view rest(kRowFormat);
        for (std::size_t i = 0; i < kRowFields; ++i) {
            const std::size_t at = rest.find(u"%s");
            split[i] = rest.substr(0, at);
            rest.remove_prefix(at + 2);
        }
        split[kRowFields] = rest;
        return split;
    }();
    return pieces;
}

template <typename Sink>
void PutRow(Sink& sink, const Bookmark& bookmark) {
    std::u16string urlText, nameText;
    const std::u16string_view url = Escaped(bookmark.url.Str(), urlText);
    const std::u16string_view name = Escaped(bookmark.name.Str(), nameText);
    const auto& pieces = RowPieces();
    for (std::size_t i = 0; i < kRowFields; ++i) {
        sink.Put(pieces[i]);
        sink.Put(i % 2 == 0 ? url : name);
    }
    sink.Put(pieces[kRowFields]);
}

template <typename Sink>
void PutTable(Sink& sink, const std::vector<Bookmark>& bookmarks) {
    sink.Put(kTableStart);
    for (const Bookmark& bookmark : bookmarks) PutRow(sink, bookmark);
    sink.Put(kTableEnd);
}

}  // namespace

BSTR CBookmarksTable::Markup(const std::vector<Bookmark>& bookmarks) {
    Measure measure;
    PutTable(measure, bookmarks);
    if (measure.size > std::numeric_limits<UINT>::max()) return nullptr;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(measure.size));
    if (!text) return nullptr;
    Fill fill{text};
    PutTable(fill, bookmarks);
    return text;
}
