/*
 * Tests the UTF-8/UTF-16 conversions. Plain decoding turns each bad byte into U+FFFD, and plain
 * encoding does the same for unpaired surrogates. The keeping-bytes pair instead carries each
 * invalid byte as a U+DCxx unit (for example byte E9 as DCE9), so the original bytes come back
 * exactly. ReadsBackKeepingBytes compares bytes with text by that same decoding.
 */
#include <gtest/gtest.h>

#include "platform/com/TextConv.h"

namespace {

TEST(TextConv, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"byte never valid", "a\xFFz", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.expected);
    }
}

TEST(TextConv, TruncatedSequenceDoesNotSwallowWhatFollows) {
    // The number of U+FFFD is not fixed here. The checks are that the output starts with one,
    // keeps a trailing z, and has nothing but U+FFFD before that z.
    for (const std::string utf8 : {"\xE2\x82", "\xE2\x82z", "\xF0\x9F\x98z"}) {
        SCOPED_TRACE(utf8);
        const std::u16string wide = Utf8ToWide(utf8);
        ASSERT_FALSE(wide.empty());
        EXPECT_EQ(wide.front(), u'\uFFFD');
        const bool endsWithZ = utf8.back() == 'z';
        EXPECT_EQ(wide.back(), endsWithZ ? u'z' : u'\uFFFD');
        EXPECT_EQ(wide.find_first_not_of(u'\uFFFD'), endsWithZ ? wide.size() - 1 : wide.npos);
    }
}

TEST(TextConv, SupplementaryCharactersRoundTripAsSurrogatePairs) {
    const std::string utf8 = "a\xF0\x9F\x98\x80\xF4\x8F\xBF\xBFz";  // U+1F600, U+10FFFF
    const std::u16string wide = Utf8ToWide(utf8);
    // U+1F600 becomes D83D DE00, and U+10FFFF, the highest code point, becomes DBFF DFFF.
    EXPECT_EQ(wide, u"a\xD83D\xDE00\xDBFF\xDFFFz");
    EXPECT_EQ(WideToUtf8(wide), utf8);
}

TEST(TextConv, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(WideToUtf8(u"a\xD83Dz"), "a\xEF\xBF\xBDz");
    // A low surrogate followed by a high one is not a pair, so each becomes its own U+FFFD (EF BF
    // BD).
    EXPECT_EQ(WideToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // reversed pair
}

// Each invalid case above comes back byte for byte; only kept-byte surrogates turn into bytes.
TEST(TextConv, KeptBytesRoundTrip) {
    for (const std::string bytes : {"Caf\xE9", "a\x80z\xFF", "\xC0\xAF", "\xED\xA0\x80",
                                    "\xF4\x90\x80\x80", "\xE2\x82", "\xF0\x9F\x98z"}) {
        SCOPED_TRACE(bytes);
        const std::u16string wide = Utf8ToWideKeepingBytes(bytes);
        // No U+FFFD appears, because every invalid byte gets its own kept unit instead.
        EXPECT_EQ(wide.find(u'\uFFFD'), wide.npos);
        EXPECT_EQ(WideToUtf8KeepingBytes(wide), bytes);
    }
    EXPECT_EQ(Utf8ToWideKeepingBytes("Caf\xE9 \xC3\xA9"), u"Caf\xDCE9 \u00E9");
    // D83D is an unpaired high surrogate, and DC7F would stand for the ASCII byte 7F, which
    // decoding never keeps. So both encode as U+FFFD.
    EXPECT_EQ(WideToUtf8KeepingBytes(u"\xD83D \xDC7F"), "\xEF\xBF\xBD \xEF\xBF\xBD");
}

// A writer's check that its text reads back: equal only to exactly what decoding gives.
TEST(TextConv, ReadsBackComparesWithTheDecodedText) {
    const struct {
        std::string bytes;
        std::u16string wide;
        bool same;
    } cases[] = {
        {"Caf\xE9 \xC3\xA9", u"Caf\xDCE9 \u00E9", true},
        {"a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z", true},
        {"", u"", true},
        {"abc", u"ab", false},
        {"ab", u"abc", false},
        {"abd", u"abc", false},
        {"Caf\xE9", u"Caf\xE9", false},  // the kept byte, not the character it names
        {"\xDC\xE9", u"\xDCDC\xDCE9", true},
        {"\xC3\xA9x", u"\xDCC3\xDCA9x", false},  // bytes that join into a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ReadsBackKeepingBytes(c.bytes, c.wide), c.same);
        // Ties ReadsBackKeepingBytes to decoding the bytes and comparing the result for equality.
        EXPECT_EQ(ReadsBackKeepingBytes(c.bytes, c.wide),
                  Utf8ToWideKeepingBytes(c.bytes) == c.wide);
    }
}

TEST(TextConv, WideLengthCountsUnitsAndAcceptsNull) {
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_EQ(WideLength(u""), 0u);
    // U+1F600 takes a surrogate pair, so "a" plus the emoji is 3 units.
    EXPECT_EQ(WideLength(u"a\U0001F600"), 3u);
}

}  // namespace
