// The bookmarks table's markup: each name and address shown as the text it is, whatever it
// holds, in a row whose buttons carry it back unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwnd/BookmarksTable.h"
#include "platform/com/TextConv.h"

namespace {

// Every table starts and ends with exactly these strings, so a table with no rows is just the two
// joined.
constexpr char16_t kTableStart[] = u"<table style=\"width:100%\">";
constexpr char16_t kTableEnd[] = u"</table>";

// A row as the page must get it, for a name and address already escaped.
std::u16string Row(const std::u16string& url, const std::u16string& name) {
    // Builds the exact expected row, with its tabs and &nbsp; separators. The url appears in the
    // link's href and in both buttons' url attributes; the name is the link text and both buttons'
    // name attributes. Any change in spacing fails the tests.
    return u"<tr><td>\t\t\t<a href=\"" + url + u"\" dir=\"auto\">" + name +
           u"</a>&nbsp;\t\t\t<button id=\"CCVD_Edit\"   type=\"button\" url=\"" + url +
           u"\" name=\"" + name + u"\">Edit</button>&nbsp;\t\t\t<button id=\"CCVD_Delete\" " +
           u"type=\"button\" url=\"" + url + u"\" name=\"" + name +
           u"\">Delete</button>\t\t\t</td></tr>";
}

std::u16string Markup(const std::vector<Bookmark>& bookmarks) {
    BSTR text = CBookmarksTable::Markup(bookmarks);
    // A null result becomes the text "(null)", so it shows as a mismatch instead of crashing the
    // test.
    std::u16string markup = text ? std::u16string(BstrText(text)) : u"(null)";
    SysFreeString(text);
    return markup;
}

TEST(BookmarksTableTest, ANameAndAddressBecomeARowOfText) {
    const std::u16string longName(100000, u'n');
    const struct {
        const char* what;
        std::u16string name, url;
        std::u16string shownName, shownUrl;
    } cases[] = {
        {"plain", u"Example", u"https://example.org/a?b=1", u"Example",
         u"https://example.org/a?b=1"},
        {"empty", u"", u"", u"", u""},
        {"markup", u"<b>bold</b> & <i>", u"https://a/<p>",
         u"&lt;b&gt;bold&lt;/b&gt; &amp; &lt;i&gt;", u"https://a/&lt;p&gt;"},
        {"script", u"<script>alert(1)</script>", u"https://a/",
         u"&lt;script&gt;alert(1)&lt;/script&gt;", u"https://a/"},
        {"quotes leaving the attribute", u"x\" onclick=\"alert(1)", u"https://a/\" autofocus \"",
         u"x&quot; onclick=&quot;alert(1)", u"https://a/&quot; autofocus &quot;"},
        {"single quotes, inside double-quoted attributes", u"it's", u"https://a/'b'", u"it's",
         u"https://a/'b'"},
        {"an entity already written", u"&amp;&lt;", u"https://a/?x=1&amp;y=2", u"&amp;amp;&amp;lt;",
         u"https://a/?x=1&amp;amp;y=2"},
        {"a right-to-left override, isolated by the link's own direction", u"\u202Eevil",
         u"https://a/", u"\u202Eevil", u"https://a/"},
        {"characters beyond the basic plane", u"caf\u00e9 \U0001F600", u"https://a/\u00e9",
         u"caf\u00e9 \U0001F600", u"https://a/\u00e9"},
        {"long", longName, u"https://a/" + longName, longName, u"https://a/" + longName},
    };
    // Each case is a single bookmark. <, >, & and " become entities. Single quotes stay as they
    // are, since every attribute is in double quotes. An entity already written is escaped again,
    // so &amp; becomes &amp;amp;. U+202E passes through unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are converted to UTF-8, so a failure prints readable text.
        EXPECT_EQ(WideToUtf8(Markup({{c.name.c_str(), c.url.c_str()}})),
                  WideToUtf8(kTableStart + Row(c.shownUrl, c.shownName) + kTableEnd));
    }
}

TEST(BookmarksTableTest, RowsInTheStoresOrderAndAnEmptyTableForNone) {
    // No bookmarks give the table start and end with nothing between them.
    EXPECT_EQ(Markup({}), std::u16string(kTableStart) + kTableEnd);
    // The rows follow the given order, and a repeated pair gets a row each time it appears.
    EXPECT_EQ(Markup({{u"B", u"https://b/"}, {u"A", u"https://a/"}, {u"B", u"https://b/"}}),
              kTableStart + Row(u"https://b/", u"B") + Row(u"https://a/", u"A") +
                  Row(u"https://b/", u"B") + kTableEnd);
}

}  // namespace
