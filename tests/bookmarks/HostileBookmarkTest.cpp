// Titles and addresses that a page can choose, proposed as a bookmark and accepted: each is
// stored and listed back as given, or refused with the file untouched; either way every other
// bookmark, and every other line of the settings file, stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/TextConv.h"
#include "tests/bookmarks/BookmarkStoreFixture.h"

namespace {

constexpr char kSettings[] =
    "; written by hand\n[Other]\nkey=kept\n[Features]\nBookmarks= Docs \\-\\ http://docs/ \\-\\ "
    "\nAfter=kept too\n";

// unit repeated to length code units.
std::u16string Repeated(std::u16string_view unit, std::size_t length) {
    // Builds the text by appending whole units and then cutting to length. For example,
    // Repeated(u"ab", 5) grows "ab", "abab", "ababab", then trims to "ababa".
    std::u16string text;
    // The last append can overshoot length by up to one unit, so the reserve makes room for that
    // before resize cuts it off.
    text.reserve(length + unit.size());
    while (text.size() < length) text += unit;
    text.resize(length);
    return text;
}

using HostileBookmarkTest = BookmarkStoreFixture;

// Each case adds one hostile bookmark to a fresh copy of kSettings. It then checks the list, the
// neighbouring keys and the untouched lines, both after that add and after a plain add that
// follows it.
TEST_F(HostileBookmarkTest, EachIsStoredAsGivenOrRefusedWithEverythingElseKept) {
    const struct {
        const char* label;
        std::u16string name;
        std::u16string url;
        // Whether AddBookmark must report success, that is, a nonzero result.
        bool stored;
    } cases[] = {
        {"a title of 1 MB", Repeated(u"Title <b>x</b> ", 1 << 20), u"http://big/", true},
        {"an address of 1 MB", u"Big address", u"http://big/?" + Repeated(u"q=1&", 1 << 20), true},
        {"a line feed", u"two\nlines", u"http://a/", false},
        {"a carriage return in the address", u"cr", u"http://a/\r", false},
        {"a line break that starts a section", u"x\r\n[Features]\r\nBookmarks=", u"http://a/",
         false},
        {"NUL", std::u16string(u"nul\0here", 8), u"http://a/", false},
        {"control characters", u"\x01\x02\x07\x08\t\x0b\x0c\x1b\x1f\x7f\x85\u2028\u2029 ctl",
         u"http://a/\t\x1b", true},
        {"a section header", u"[Features]", u"[Other]", true},
        {"key syntax", u"Bookmarks=evil", u"a=b;c", true},
        {"a comment", u"; not a comment", u"#x", true},
        {"the separator in the name", u"a \\-\\ b", u"http://a/", false},
        {"the separator in the address", u"sep", u"http://a/\\-\\", false},
        {"the separator alone", u"\\-\\", u"\\-\\", false},
        {"halves of the separator", u"ends with \\-", u"\\ starts and ends with \\", true},
        {"markup", u"<script>alert('x')</script><a href=\"#\">&amp;</a>",
         u"javascript:alert(1)//\"><img src=x>", true},
        {"a lone high surrogate", u"high \xD800 alone", u"http://a/", false},
        {"a lone low surrogate in the address", u"low", u"http://a/\xDC00", false},
        {"a pair in the wrong order", u"\xDC00\xD800", u"http://a/", false},
        {"a proper pair", u"smile \xD83D\xDE00", u"http://a/\xD83D\xDE00", true},
        {"blanks and tabs around", u" \t padded \t ", u" http://a/ ", true},
        {"blanks only", u"   ", u"http://blank/", true},
        {"a byte-order mark",
         u"\xFEFF"
         u"bom",
         u"http://a/", true},
        // Three UTF-8 bytes each: the file would outgrow what can be read back.
        {"more than the file can hold", Repeated(u"\u4E00", 23'000'000), u"http://huge/", false},
    };
    // Taken once from the original text, so every case is compared against the same lines outside
    // the Bookmarks value.
    const std::vector<std::string> others = LinesBesideTheValue(kSettings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts from the same file, so what one case stored cannot leak into the next.
        PutFileText(kSettings);
        // The one bookmark that kSettings already holds.
        Pairs expected{{u"Docs", u"http://docs/"}};
        const std::string before = FileText();
        EXPECT_EQ(store.AddBookmark(c.name, c.url) != 0, c.stored);
        if (c.stored) {
            expected.emplace_back(c.name, c.url);
        } else {
            // A refusal must leave the file byte for byte as it was.
            EXPECT_TRUE(FileText() == before);
        }
        // A bookmark added after it is listed as given too.
        const std::u16string after = u"after " + Utf8ToWide(c.label);
        // Listing this second add checks that a stored hostile value did not break how the value
        // is split into pairs.
        ASSERT_NE(store.AddBookmark(after, u"http://after/"), 0);
        expected.emplace_back(after, u"http://after/");
        // The expected order is the existing bookmark, then the case's own bookmark if it was
        // stored, then the one added after it.
        EXPECT_TRUE(Listed(store) == expected);
        EXPECT_EQ(app.GetProfileString(u"Other", u"key").Str(), u"kept");
        EXPECT_EQ(app.GetProfileString(u"Features", u"After").Str(), u"kept too");
        EXPECT_EQ(LinesBesideTheValue(FileText()), others);
        if (c.stored) {
            // Removal matches the exact name and address that were added. std::erase then drops
            // every equal pair from expected.
            EXPECT_NE(store.RemoveBookmark(c.name, c.url), 0);
            std::erase(expected, std::make_pair(c.name, c.url));
            EXPECT_TRUE(Listed(store) == expected);
        }
    }
}

}  // namespace
