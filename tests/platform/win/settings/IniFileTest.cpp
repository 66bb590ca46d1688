// CIniFile: profile strings read and written as Windows does, every other byte of the file kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/settings/IniFile.h"
#include "tests/platform/win/settings/SettingsFolder.h"

namespace {

using IniFileTest = SettingsFolder;

TEST_F(IniFileTest, RoundTripCreatesTheFile) {
    CIniFile ini(path_);
    EXPECT_EQ(ini.Read(u"Features", u"Home"), std::nullopt);
    // A missing file reads as nullopt, and the first Write creates it. The value is stored as
    // UTF-8, with the emoji's surrogate pair becoming one 4-byte sequence.
    ASSERT_TRUE(ini.Write(u"Features", u"Home", u"https://example.org/ä€😀"));
    EXPECT_EQ(ini.Read(u"Features", u"Home"), u"https://example.org/ä€😀");
    EXPECT_EQ(Get(path_),
              "[Features]\nHome=https://example.org/\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\n");
    // A newly created file gets mode 0600.
    EXPECT_EQ(Mode(path_), 0600u);
    ASSERT_TRUE(ini.Write(u"Features", u"Empty", u""));
    // An empty value is still a present key: it reads as "" rather than nullopt.
    EXPECT_EQ(ini.Read(u"Features", u"Empty"), u"");
    EXPECT_EQ(ini.Read(u"Features", u"Other"), std::nullopt);
    // A key is found only in its own section.
    EXPECT_EQ(ini.Read(u"Other", u"Home"), std::nullopt);
}

TEST_F(IniFileTest, ReadIgnoresCaseAndBlanksAndTrimsTheValue) {
    // Section and key names match ignoring case and surrounding spaces and tabs. The value is
    // trimmed of them at both ends, while inner blanks and a second '=' stay, since only the first
    // '=' splits the line.
    Put(path_, "[ Features ]\n \tHome Page \t=  \t value with  inner  = blanks \t \nlong=" +
                   std::string(100000, 'x') + "\n");
    CIniFile ini(path_);
    EXPECT_EQ(ini.Read(u"features", u"HOME PAGE"), u"value with  inner  = blanks");
    EXPECT_EQ(ini.Read(u" FEATURES\t", u" home page "), u"value with  inner  = blanks");
    EXPECT_EQ(ini.Read(u"Features", u"long"), std::u16string(100000, u'x'));
    // "Home" does not match "Home Page": the whole trimmed name must match.
    EXPECT_EQ(ini.Read(u"Features", u"Home"), std::nullopt);
    EXPECT_EQ(ini.Read(u"Features", u""), std::nullopt);
}

// A file in another encoding: its bytes survive being read and written back, and a value that
// would come back otherwise is refused.
TEST_F(IniFileTest, BytesThatAreNotUtf8AreWrittenBackAsTheyWereRead) {
    // 0xE9 and 0xFF are not valid UTF-8 here. Each such byte b reads as the lone surrogate 0xDC00
    // + b, as the next check shows, and Write turns it back into b.
    Put(path_, "[S]\nk=Caf\xE9 \xFF\n");
    CIniFile ini(path_);
    const std::optional<std::u16string> value = ini.Read(u"S", u"k");
    EXPECT_EQ(value, u"Caf\xDCE9 \xDCFF");
    ASSERT_TRUE(ini.Write(u"S", u"k", *value + u" and more"));
    EXPECT_EQ(Get(path_),
              "[S]\nk=Caf\xE9 \xFF"
              " and more\n");
    // Kept bytes that would join into a character, and a lone surrogate of no byte.
    EXPECT_FALSE(ini.Write(u"S", u"k", u"\xDCC3\xDCA9"));
    // \xDCC3\xDCA9 would write the bytes C3 A9, which read back as one character rather than these
    // two, so Write refuses with EINVAL.
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(ini.Write(u"S", u"k", u"\xD800"));
    // Both refusals leave the file exactly as the earlier write left it.
    EXPECT_EQ(Get(path_),
              "[S]\nk=Caf\xE9 \xFF"
              " and more\n");
}

TEST_F(IniFileTest, ReadsTheFileAgainAtEveryCall) {
    CIniFile ini(path_);
    ASSERT_TRUE(ini.Write(u"S", u"k", u"one"));
    // The file is changed behind ini's back, and both Read and Write see the new text, so nothing
    // is cached between calls.
    Put(path_, "[S]\nk=two\n");
    EXPECT_EQ(ini.Read(u"S", u"k"), u"two");
    // j is added after k=two, read from the file now, not after the "one" written earlier.
    ASSERT_TRUE(ini.Write(u"S", u"j", u"three"));
    EXPECT_EQ(Get(path_), "[S]\nk=two\nj=three\n");
}

// The file before, each write with the file after it: a write changes its own line or adds one,
// in the file's own line endings, and keeps every other byte.
TEST_F(IniFileTest, EachWriteLeavesTheFileAsExpected) {
    struct Step {
        std::u16string section, key, value;
        std::string after;
    };
    // A changed line keeps its indentation and its stored spelling "HomePage", though the key was
    // written as "homepage", and loses the blanks around '='. A last line without an ending gets
    // one before anything is appended.
    const struct {
        const char* what;
        std::string before;
        // The first step's key, read before it is written.
        std::optional<std::u16string> read;
        std::vector<Step> steps;
    } cases[] = {
        {"a key changed in place keeps its indentation",
         "[Features]\n  HomePage \t= old value \nNext=1\n",
         u"old value",
         {{u"features", u"homepage", u"new", "[Features]\n  HomePage=new\nNext=1\n"}}},
        {"a new section is appended, after a last line without its line ending",
         "[A]\nx=1",
         std::nullopt,
         {{u"B", u"y", u"2", "[A]\nx=1\n[B]\ny=2\n"},
          {u"A", u"z", u"3", "[A]\nx=1\nz=3\n[B]\ny=2\n"},
          {u"B", u"y", u"4", "[A]\nx=1\nz=3\n[B]\ny=4\n"}}},
        {"a key appended to a last line without its line ending, in CR LF",
         "[A]\r\nx=1",
         std::nullopt,
         {{u"A", u"y", u"2", "[A]\r\nx=1\r\ny=2\r\n"},
          {u"A", u"x", u"3", "[A]\r\nx=3\r\ny=2\r\n"}}},
        // A CR ending the file begins a line ending cut short: the line means the same before
        // and after a write completes it.
        {"a last CR on a section name cut short",
         "[b\r",
         std::nullopt,
         {{u"b", u"y", u"2", "[b\r\ny=2\n"}}},
        {"a last CR after a LF file's key",
         "[A]\nx=1\r",
         std::nullopt,
         {{u"b", u"y", u"2", "[A]\nx=1\r\n[b]\ny=2\n"}}},
        {"a last CR after a CR LF file's key",
         "[b]\r\nx=1\r",
         std::nullopt,
         {{u"b", u"y", u"2", "[b]\r\nx=1\r\ny=2\r\n"}}},
        {"a CR LF file",
         "[Features]\r\nHome = value \r\nOther=1\r\n",
         u"value",
         {{u"Features", u"Home", u"new", "[Features]\r\nHome=new\r\nOther=1\r\n"},
          {u"Features", u"Added", u"2", "[Features]\r\nHome=new\r\nOther=1\r\nAdded=2\r\n"},
          {u"More", u"k", u"3",
           "[Features]\r\nHome=new\r\nOther=1\r\nAdded=2\r\n[More]\r\nk=3\r\n"}}},
        // CR LF converted once more: the CRs before the line feed end the line, and a value
        // written there keeps that line's ending.
        {"CRs before the line feed",
         "[Features]\r\r\nHome=value\r\r\nOther=1\r\r\n",
         u"value",
         {{u"Features", u"Home", u"new", "[Features]\r\r\nHome=new\r\r\nOther=1\r\r\n"}}},
        {"a byte order mark, ignored and kept",
         "\xEF\xBB\xBF[Features]\nHome=v\n",
         u"v",
         {{u"Features", u"Home", u"w", "\xEF\xBB\xBF[Features]\nHome=w\n"}}},
        {"an empty file", "", std::nullopt, {{u"S", u"k", u"v", "[S]\nk=v\n"}}},
        {"a file without sections",
         "k=v\njust text\n=\n[\n]\n[]\n;\n",
         std::nullopt,
         {{u"S", u"k", u"w", "k=v\njust text\n=\n[\n]\n[]\n;\n[S]\nk=w\n"}}},
    };
    // For each case the first step's key is read before any write. Each step's file is then
    // compared whole, and its value is read back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(path_, c.before);
        CIniFile ini(path_);
        EXPECT_EQ(ini.Read(c.steps.front().section, c.steps.front().key), c.read);
        for (const Step& step : c.steps) {
            ASSERT_TRUE(ini.Write(step.section, step.key, step.value));
            EXPECT_EQ(Get(path_), step.after);
            EXPECT_EQ(ini.Read(step.section, step.key), step.value);
        }
    }
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLineByteForByte) {
    const std::string before =
        "loose=line before any section\n"
        "; a comment = with equals\n"
        "\n"
        "[Other]\n"
        "Home=not this one\n"
        "garbage \xFF\xFE\x80 bytes\n"
        "  spaced  =  kept  \n"
        "[Features]\r\n"
        "no equals sign here\n"
        "Home=old\n"
        "home=second of the same name\n"
        "Tail=\xC3\x28\n"
        "\n"
        "[Features]\n"
        "Home=duplicate section\n";
    Put(path_, before);
    CIniFile ini(path_);
    // Read takes the first Home in the first [Features] section, not the later "home=" line or the
    // duplicate section. The loose line before any section belongs to none.
    EXPECT_EQ(ini.Read(u"Features", u"Home"), u"old");
    EXPECT_EQ(ini.Read(u"Other", u"spaced"), u"kept");
    EXPECT_EQ(ini.Read(u"Features", u"loose"), std::nullopt);
    ASSERT_TRUE(ini.Write(u"Features", u"Home", u"new"));
    std::string expected = before;
    // Only the eight bytes of that line change. The garbage bytes, the CR LF section header and
    // the invalid "\xC3\x28" line stay as they were.
    expected.replace(expected.find("Home=old"), 8, "Home=new");
    EXPECT_EQ(Get(path_), expected);

    // A new key goes after the section's last line, before its trailing blank line.
    ASSERT_TRUE(ini.Write(u"Features", u"Added", u"v"));
    // The +1 puts the new line after Tail's line feed and before the blank line, ending in LF like
    // Tail's line.
    expected.insert(expected.find("\n\n[Features]") + 1, "Added=v\n");
    EXPECT_EQ(Get(path_), expected);
    EXPECT_EQ(ini.Read(u"Features", u"Added"), u"v");
    // Other's Home still reads its own value.
    EXPECT_EQ(ini.Read(u"Other", u"Home"), u"not this one");
}

TEST_F(IniFileTest, RefusesLineBreaksAndBadNamesLeavingTheFileUntouched) {
    const std::string before = "[Features]\nHome=old\n";
    Put(path_, before);
    const ino_t inode = Inode(path_);
    CIniFile ini(path_);
    // Refused: values with CR or LF; keys with a NUL, '=', a line break, nothing but blanks, or a
    // leading '[' or ';'; section names with ']', a line break or only blanks.
    EXPECT_FALSE(ini.Write(u"Features", u"Home", u"a\nb"));
    EXPECT_FALSE(ini.Write(u"Features", u"Home", u"a\rb"));
    EXPECT_FALSE(ini.Write(u"Features", u"Home", u"trailing\n"));
    // A five-unit string_view carries the embedded NUL into Write.
    EXPECT_FALSE(ini.Write(u"Features", std::u16string_view(u"Ho\0me", 5), u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u"Ho=me", u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u"Ho\nme", u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u"Ho\rme", u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u"", u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u" \t ", u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u"[key", u"x"));
    EXPECT_FALSE(ini.Write(u"Features", u";key", u"x"));
    EXPECT_FALSE(ini.Write(u"Feat]ures", u"Home", u"x"));
    EXPECT_FALSE(ini.Write(u"Feat\nures", u"Home", u"x"));
    EXPECT_FALSE(ini.Write(u"Feat\rures", u"Home", u"x"));
    EXPECT_FALSE(ini.Write(u"", u"Home", u"x"));
    EXPECT_FALSE(ini.Write(u"  ", u"Home", u"x"));
    // After every refusal the bytes, the inode and the folder's entries are unchanged, so no
    // temporary file was made.
    EXPECT_EQ(Get(path_), before);
    EXPECT_EQ(Inode(path_), inode);
    EXPECT_EQ(Entries(), std::set<std::string>{"settings.ini"});

    CIniFile missing(dir_ + "/new.ini");
    // A refused write to a missing file does not create it.
    EXPECT_FALSE(missing.Write(u"S", u"k", u"a\nb"));
    EXPECT_FALSE(Exists(dir_ + "/new.ini"));
}

TEST_F(IniFileTest, BinaryGarbageNeverCrashesAndIsKept) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // Twenty files of 4096 to 81920 bytes. The two Reads only have to return without crashing,
        // on garbage and on empty names.
        const std::string garbage = Garbage(4096 * seed, seed);
        Put(path_, garbage);
        CIniFile ini(path_);
        ini.Read(u"Features", u"Home");
        ini.Read(u"", u"");
        ASSERT_TRUE(ini.Write(u"VeltriskTestSection", u"Home", u"value"));
        const std::string after = Get(path_);
        // The garbage must survive as a prefix, with the new section appended after it.
        ASSERT_EQ(after.substr(0, garbage.size()), garbage);
        EXPECT_EQ(ini.Read(u"VeltriskTestSection", u"Home"), u"value");
    }
}

TEST_F(IniFileTest, VeryLargeFiles) {
    // 5 MB of keys, then the section to change.
    std::string big = "[Big]\n";
    // Keys are added until the text reaches 5,000,000 bytes, so key12345 is among them.
    for (int i = 0; big.size() < 5'000'000; ++i) big += "key" + std::to_string(i) + "=value\n";
    const std::string tail = "[Features]\nHome=old\n";
    Put(path_, big + tail);
    CIniFile ini(path_);
    EXPECT_EQ(ini.Read(u"Big", u"key12345"), u"value");
    ASSERT_TRUE(ini.Write(u"Features", u"Home", u"new"));
    // Changing the last section leaves the 5 MB before it unchanged byte for byte.
    EXPECT_EQ(Get(path_), big + "[Features]\nHome=new\n");
    ASSERT_TRUE(ini.Write(u"Big", u"key0", u"changed"));
    EXPECT_EQ(ini.Read(u"Big", u"key0"), u"changed");
    EXPECT_EQ(ini.Read(u"Big", u"key1"), u"value");

    // One 5 MB line without a line ending.
    const std::string line(5'000'000, 'z');
    // The same ini reads the replaced file afresh.
    Put(path_, line);
    EXPECT_EQ(ini.Read(u"Features", u"Home"), std::nullopt);
    ASSERT_TRUE(ini.Write(u"Features", u"Home", u"v"));
    // The line without an ending gets "\n" before the new section.
    EXPECT_EQ(Get(path_), line + "\n[Features]\nHome=v\n");
}

}  // namespace
