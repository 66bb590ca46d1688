// The bookmark store against a settings file of its own, and against a profile that keeps
// values exactly as written (the registry's way).
#include <gtest/gtest.h>

#include <string>

#include "bookmarks/CorvaneAppConfig.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/TextConv.h"
#include "tests/bookmarks/BookmarkStoreFixture.h"

namespace {

class BookmarkStoreTest : public BookmarkStoreFixture {
protected:
    // Writes the raw value straight through the app, bypassing the store, so a test can start from
    // any text.
    void SetValue(const std::u16string& value) {
        ASSERT_TRUE(app.WriteProfileString(u"Features", u"Bookmarks", value.c_str()));
    }
};

TEST_F(BookmarkStoreTest, WorkedExampleStepByStep) {
    // The store is bound to the fixture's app.
    EXPECT_EQ(store.m_pApp, &app);
    EXPECT_TRUE(store.GetBookmarks().empty());
    ASSERT_NE(store.AddBookmark(u"A", u"u1"), 0);
    // The file holds each entry with a blank before and after it, but the value reads back without
    // its outer blanks.
    EXPECT_EQ(FileText(), "[Features]\nBookmarks= A \\-\\ u1 \\-\\ \n");
    EXPECT_EQ(store.GetBookmarksValue().Str(), u"A \\-\\ u1 \\-\\");

    ASSERT_NE(store.AddBookmark(u"B", u"u2"), 0);
    EXPECT_EQ(store.GetBookmarksValue().Str(), u"A \\-\\ u1 \\-\\ B \\-\\ u2 \\-\\");
    EXPECT_EQ(Listed(store), (Pairs{{u"A", u"u1"}, {u"B", u"u2"}}));

    ASSERT_NE(store.RemoveBookmark(u"A", u"u1"), 0);
    EXPECT_EQ(store.GetBookmarksValue().Str(), u"B \\-\\ u2 \\-\\");
    // Adding a pair that is already stored gives 0 and leaves the value alone.
    EXPECT_EQ(store.AddBookmark(u"B", u"u2"), 0);
    EXPECT_EQ(store.GetBookmarksValue().Str(), u"B \\-\\ u2 \\-\\");
}

// Each case starts from a stored value, makes one change, and names what is then listed.
TEST_F(BookmarkStoreTest, EdgeCases) {
    // None only reads the stored value, so the case tests parsing alone.
    enum class Op { Add, Remove, None };
    const struct {
        const char* name;
        std::u16string stored;
        Op op;
        std::u16string bookmarkName, bookmarkUrl;
        bool changed;
        Pairs listed;
    } cases[] = {
        {"duplicate", u"A \\-\\ u1 \\-\\", Op::Add, u"A", u"u1", false, {{u"A", u"u1"}}},
        {"inside a longer entry", u"ab \\-\\ x \\-\\", Op::Add, u"b", u"x", false, {{u"ab", u"x"}}},
        {"longer than one stored",
         u"b \\-\\ x \\-\\",
         Op::Add,
         u"ab",
         u"x",
         true,
         {{u"b", u"x"}, {u"ab", u"x"}}},
        {"same name, other url",
         u"A \\-\\ u1 \\-\\",
         Op::Add,
         u"A",
         u"u2",
         true,
         {{u"A", u"u1"}, {u"A", u"u2"}}},
        {"letter case",
         u"A \\-\\ u1 \\-\\",
         Op::Add,
         u"a",
         u"u1",
         true,
         {{u"A", u"u1"}, {u"a", u"u1"}}},
        {"remove absent", u"A \\-\\ u1 \\-\\", Op::Remove, u"A", u"u2", false, {{u"A", u"u1"}}},
        {"remove last",
         u"A \\-\\ u1 \\-\\ B \\-\\ u2 \\-\\",
         Op::Remove,
         u"B",
         u"u2",
         true,
         {{u"A", u"u1"}}},
        {"trailing blank in a name", u"", Op::Add, u"A ", u"u1", true, {{u"A ", u"u1"}}},
        {"no separator", u"abc", Op::None, u"", u"", false, {}},
        {"name without url",
         u"A \\-\\ u1 \\-\\ B \\-\\ u2",
         Op::None,
         u"",
         u"",
         false,
         {{u"A", u"u1"}}},
        {"separators only", u"\\-\\\\-\\\\-\\", Op::None, u"", u"", false, {{u"", u"-"}}},
        {"text after the last bookmark refuses an add it would run into",
         u"A \\-\\ u1 \\-\\ junk",
         Op::Add,
         u"B",
         u"u2",
         false,
         {{u"A", u"u1"}}},
    };
    // SetValue rewrites the value for each case, so cases do not depend on one another. The value
    // is read back through the store into before, so an unchanged value is compared in the form
    // the store reads, not as the literal was written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetValue(c.stored);
        const std::u16string before = store.GetBookmarksValue().Str();
        if (c.op == Op::Add) {
            EXPECT_EQ(store.AddBookmark(c.bookmarkName, c.bookmarkUrl) != 0, c.changed);
        } else if (c.op == Op::Remove) {
            EXPECT_EQ(store.RemoveBookmark(c.bookmarkName, c.bookmarkUrl) != 0, c.changed);
        }
        if (!c.changed) {
            EXPECT_EQ(store.GetBookmarksValue().Str(), before);
        }
        EXPECT_EQ(Listed(store), c.listed);
    }
}

TEST_F(BookmarkStoreTest, MissingEntryListsNothingAndTheFirstAddCreatesIt) {
    // With no Bookmarks key the value is empty and nothing is listed.
    EXPECT_TRUE(store.GetBookmarksValue().IsEmpty());
    EXPECT_TRUE(store.GetBookmarks().empty());
    EXPECT_NE(store.AddBookmark(u"A", u"u1"), 0);
    EXPECT_EQ(Listed(store), (Pairs{{u"A", u"u1"}}));
}

// The whole value is read, however long: nothing beyond a read limit is lost by a change.
TEST_F(BookmarkStoreTest, ManyBookmarksSurviveAChange) {
    for (int i = 0; i < 400; ++i) {
        const std::u16string n = Utf8ToWide(std::to_string(i));
        ASSERT_NE(store.AddBookmark(u"name " + n, u"https://example.org/" + n), 0);
    }
    ASSERT_GT(store.GetBookmarksValue().GetLength(), 4095);
    ASSERT_NE(store.RemoveBookmark(u"name 0", u"https://example.org/0"), 0);
    const Pairs listed = Listed(store);
    ASSERT_EQ(listed.size(), 399u);
    // The first survivor and the very last entry together show that nothing was cut from either
    // end of the long value.
    EXPECT_EQ(listed.front().first, u"name 1");
    EXPECT_EQ(listed.back(), std::make_pair(std::u16string(u"name 399"),
                                            std::u16string(u"https://example.org/399")));
}

TEST_F(BookmarkStoreTest, ASecondStoreReadsWhatTheFirstWrote) {
    ASSERT_NE(store.AddBookmark(u"Docs", u"http://docs/"), 0);
    // A new store made after the add has to find the bookmark in the file.
    CCorvaneAppConfig other;
    EXPECT_EQ(Listed(other), (Pairs{{u"Docs", u"http://docs/"}}));
}

// Without a settings file the value comes back untrimmed: each name gains the written form's
// leading blank, which then matches again on removal.
TEST(BookmarkStoreRegistryForm, NamesCarryTheLeadingBlank) {
    CWinApp app(u"Veltrisk");
    // Freeing and clearing the profile name leaves the app with no settings file, which is the
    // form that keeps values exactly as written.
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = nullptr;
    CCorvaneAppConfig store;
    ASSERT_NE(store.AddBookmark(u"A", u"u1"), 0);
    ASSERT_NE(store.AddBookmark(u"B", u"u2"), 0);
    // Each add appends the written form with its blanks, so two entries meet with two blanks
    // between them.
    EXPECT_EQ(store.GetBookmarksValue().Str(), u" A \\-\\ u1 \\-\\  B \\-\\ u2 \\-\\ ");
    EXPECT_EQ(Listed(store), (Pairs{{u" A", u"u1"}, {u" B", u"u2"}}));
    // Removal matches the pair as it is listed, leading blank included.
    ASSERT_NE(store.RemoveBookmark(u" A", u"u1"), 0);
    EXPECT_EQ(Listed(store), (Pairs{{u" B", u"u2"}}));
}

}  // namespace
