// Settings files damaged by hand, by other tools or by a full disk, changed through the store:
// afterwards every bookmark listed before is listed with the change, or the change is refused
// with the file left byte for byte as it was and a reason to show.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/com/TextConv.h"
#include "tests/bookmarks/BookmarkStoreFixture.h"

namespace {

using namespace std::string_literals;

enum class Op { Add, Remove };

// Gives the listing a successful change should produce: an add appends the pair at the end, and a
// removal drops every equal pair. It takes the listing by value so the caller's copy stays as it
// was.
Pairs Changed(Pairs listed, Op op, const std::u16string& name, const std::u16string& url) {
    const auto pair = std::make_pair(name, url);
    if (op == Op::Add) {
        listed.push_back(pair);
    } else {
        std::erase(listed, pair);
    }
    return listed;
}

class DamagedSettingsTest : public BookmarkStoreFixture {
protected:
    // Returns the store's result, which is nonzero when the change was made.
    int Change(Op op, const std::u16string& name, const std::u16string& url) {
        return op == Op::Add ? store.AddBookmark(name, url) : store.RemoveBookmark(name, url);
    }
};

TEST_F(DamagedSettingsTest, EveryChangeKeepsTheListOrIsRefusedWithTheFileAsItWas) {
    // The s suffix keeps the embedded NUL and everything after it in the string; a plain literal
    // would stop at X.
    const std::string nulValue =
        "Bookmarks=A \\-\\ http://a/ \\-\\ X\0Y \\-\\ http://xy/ \\-\\ B \\-\\ http://b/ \\-\\ "
        "C \\-\\ http://c/ \\-\\\n"s;
    const std::string nameWithoutUrl = "Bookmarks=A \\-\\ http://a/ \\-\\ B \\-\\\n";
    const std::string crCrLf = "Bookmarks=A \\-\\ http://a/ \\-\\\r\r\nAfter=1\r\r\n";
    const std::string crInside = "Bookmarks=A \\-\\ http://a/ \\-\\ B\rC \\-\\ http://b/ \\-\\\n";
    // Byte E9 on its own is not valid UTF-8, yet changes to this file are expected to be accepted.
    const std::string latin1 = "Bookmarks=Caf\xE9 \\-\\ http://cafe/ \\-\\\n";
    const struct {
        const char* label;
        std::string value;  // the file's lines after "[Features]\n"
        Op op;
        std::u16string name, url;
        BookmarkRefusal refusal;
        const char* told;  // part of the reason shown, for a refusal
    } cases[] = {
        {"a NUL inside the value", nulValue, Op::Add, u"N", u"http://n/",
         BookmarkRefusal::ValueCutShort, "NUL"},
        {"a NUL inside the value, a removal", nulValue, Op::Remove, u"A", u"http://a/",
         BookmarkRefusal::ValueCutShort, "NUL"},
        {"a name without its url", nameWithoutUrl, Op::Add, u"N", u"http://n/",
         BookmarkRefusal::ValueMalformed, "name without its url"},
        {"a name without its url, a removal", nameWithoutUrl, Op::Remove, u"A", u"http://a/",
         BookmarkRefusal::ValueMalformed, "name without its url"},
        {"text that is no bookmark", "Bookmarks=A \\-\\ u1 \\-\\ junk\n", Op::Add, u"B", u"u2",
         BookmarkRefusal::ValueMalformed, "no bookmark"},
        {"no separator at all", "Bookmarks=abc\n", Op::Add, u"B", u"u2",
         BookmarkRefusal::ValueMalformed, "no bookmark"},
        {"a CR before the line's CR LF", crCrLf, Op::Add, u"N", u"http://n/", BookmarkRefusal::None,
         ""},
        {"a CR before the line's CR LF, a removal", crCrLf, Op::Remove, u"A", u"http://a/",
         BookmarkRefusal::None, ""},
        {"a CR inside a name", crInside, Op::Add, u"N", u"http://n/",
         BookmarkRefusal::ValueHasLineBreak, "line break"},
        {"a CR inside a name, a removal", crInside, Op::Remove, u"A", u"http://a/",
         BookmarkRefusal::ValueHasLineBreak, "line break"},
        {"Latin-1 bytes", latin1, Op::Add, u"N", u"http://n/", BookmarkRefusal::None, ""},
        {"Latin-1 bytes, their own removal", latin1, Op::Remove, u"Caf\xDCE9", u"http://cafe/",
         BookmarkRefusal::None, ""},
        {"a pair already stored", "Bookmarks=A \\-\\ u1 \\-\\\n", Op::Add, u"A", u"u1",
         BookmarkRefusal::Exists, "Bookmark already exist"},
        {"a name holding the separator", "Bookmarks=A \\-\\ u1 \\-\\\n", Op::Add, u"x \\-\\ y",
         u"u2", BookmarkRefusal::NotStorable, "cannot hold"},
        {"a pair no longer stored", "Bookmarks=A \\-\\ u1 \\-\\\n", Op::Remove, u"B", u"u2",
         BookmarkRefusal::Missing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each file has a comment line before the section and another section after it, so the
        // checks below also cover text the change must not touch.
        const std::string file = "; kept\n[Features]\n" + c.value + "[Other]\nk=v\n";
        PutFileText(file);
        // Read before the change, so the expected listing comes from the file as damaged.
        const Pairs before = Listed(store);
        const int changed = Change(c.op, c.name, c.url);
        EXPECT_EQ(store.GetRefusal(), c.refusal);
        // A change is made exactly when no refusal is reported.
        EXPECT_EQ(changed != 0, c.refusal == BookmarkRefusal::None);
        if (changed) {
            EXPECT_TRUE(Listed(store) == Changed(before, c.op, c.name, c.url));
            // On success, only the bookmarks line may differ from what was written.
            EXPECT_EQ(LinesBesideTheValue(FileText()), LinesBesideTheValue(file));
        } else {
            EXPECT_TRUE(FileText() == file);
            EXPECT_TRUE(Listed(store) == before);
            // For the missing pair told is empty, and finding an empty string always succeeds, so
            // any reason text passes.
            EXPECT_NE(WideToUtf8(store.GetRefusalText().Str()).find(c.told), std::string::npos)
                << WideToUtf8(store.GetRefusalText().Str());
        }
    }
}

// The bytes of a file in another encoding stay as they were through changes that leave their
// bookmark alone.
TEST_F(DamagedSettingsTest, BytesThatAreNotUtf8SurviveOtherChanges) {
    // The value's only bookmark holds the lone E9 byte.
    PutFileText("[Features]\nBookmarks=Caf\xE9 \\-\\ http://cafe/ \\-\\\n");
    ASSERT_NE(store.AddBookmark(u"N", u"http://n/"), 0);
    ASSERT_NE(store.RemoveBookmark(u"N", u"http://n/"), 0);
    // The byte comes back unchanged, and the line now ends with the blank the store writes after
    // each entry.
    EXPECT_EQ(FileText(), "[Features]\nBookmarks=Caf\xE9 \\-\\ http://cafe/ \\-\\ \n");
}

// A file that cannot be written: the change is refused, saying why, and nothing is lost.
TEST_F(DamagedSettingsTest, AFailedSaveIsRefusedWithTheSystemsReason) {
    const std::string file = "[Features]\nBookmarks=A \\-\\ u1 \\-\\\n";
    const struct {
        const char* label;
        Op op;
        std::u16string name, url;
        const char* told;
    } fullDisk[] = {
        {"an add", Op::Add, u"B", u"u2", "could not be saved: File too large"},
        {"a removal", Op::Remove, u"A", u"u1", "could not be saved: File too large"},
    };
    for (const auto& c : fullDisk) {
        SCOPED_TRACE(c.label);
        PutFileText(file);
        // A file size limit stands in for a full disk, which root's reserve keeps from tests.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limit = old;
        // With a one-byte limit, any rewrite of the settings file fails.
        limit.rlim_cur = 1;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const int changed = Change(c.op, c.name, c.url);
        // The limit and handler are restored right after the change, before any check that could
        // end the test early.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(store.GetRefusal(), BookmarkRefusal::NotSaved);
        EXPECT_NE(WideToUtf8(store.GetRefusalText().Str()).find(c.told), std::string::npos)
            << WideToUtf8(store.GetRefusalText().Str());
        EXPECT_EQ(FileText(), file);
        // With room again the same change goes through.
        EXPECT_NE(Change(c.op, c.name, c.url), 0);
    }

    // A directory with the settings file's name leaves no file to write to, so the add is refused
    // with that reason.
    std::filesystem::remove(SettingsFile());
    ASSERT_EQ(mkdir(SettingsFile().c_str(), 0700), 0);
    EXPECT_EQ(store.AddBookmark(u"B", u"u2"), 0);
    EXPECT_EQ(store.GetRefusal(), BookmarkRefusal::NotSaved);
    EXPECT_NE(WideToUtf8(store.GetRefusalText().Str()).find("could not be saved: Is a directory"),
              std::string::npos);
}

}  // namespace
