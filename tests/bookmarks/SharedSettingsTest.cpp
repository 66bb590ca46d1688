// Instances of the program that share one settings file: neither writes over a change of the
// other, and a lock that cannot be had costs neither a change nor a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "platform/com/TextConv.h"
#include "platform/win/settings/RegistryHive.h"
#include "tests/bookmarks/BookmarkStoreFixture.h"
#include "tests/bookmarks/WriterProcess.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEach = 500;
constexpr auto kWriterBound = 50s;

using SharedSettingsTest = BookmarkStoreFixture;

// What the writer adds for prefix, in its order.
Pairs Added(const std::u16string& prefix) {
    Pairs pairs;
    for (int i = 0; i < kEach; ++i) {
        const std::u16string n = Utf8ToWide(std::to_string(i));
        pairs.emplace_back(prefix + u" " + n, u"https://example.org/" + prefix + u"/" + n);
    }
    return pairs;
}

// The listed bookmarks of one writer, in the order listed.
Pairs ListedOf(const Pairs& listed, const std::u16string& prefix) {
    Pairs pairs;
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(pairs),
                 [&](const auto& pair) { return pair.first.starts_with(prefix + u" "); });
    return pairs;
}

TEST_F(SharedSettingsTest, TwoInstancesAddingAtOnceLoseNothing) {
    WriterProcess one({"add", SettingsFile(), "one", std::to_string(kEach)});
    WriterProcess two({"add", SettingsFile(), "two", std::to_string(kEach)});
    ASSERT_TRUE(one.Started() && two.Started());
    EXPECT_EQ(one.Wait(kWriterBound), 0);
    EXPECT_EQ(two.Wait(kWriterBound), 0);
    const Pairs listed = Listed(store);
    std::cout << "two instances: " << listed.size() << " of " << 2 * kEach << " listed\n";
    EXPECT_EQ(listed.size(), 2u * kEach);
    EXPECT_TRUE(ListedOf(listed, u"one") == Added(u"one"));
    EXPECT_TRUE(ListedOf(listed, u"two") == Added(u"two"));
}

// Whatever stands where the lock file goes is left as it is, and the change is stored at once.
TEST_F(SharedSettingsTest, AChangeIsStoredWhenTheLockFileCannotBeOpened) {
    const std::string lock = SettingsFile() + ".lock";
    const std::string missing = folder.Path() + "/missing";
    const struct {
        const char* name;
        std::function<int()> make;
        mode_t type;
    } blockers[] = {
        {"link to a missing file", [&] { return symlink(missing.c_str(), lock.c_str()); }, S_IFLNK},
        {"folder", [&] { return mkdir(lock.c_str(), 0700); }, S_IFDIR},
        {"pipe", [&] { return mkfifo(lock.c_str(), 0600); }, S_IFIFO},
    };
    Pairs expected;
    for (const auto& blocker : blockers) {
        SCOPED_TRACE(blocker.name);
        ASSERT_EQ(blocker.make(), 0);
        const std::u16string name = Utf8ToWide(blocker.name);
        ASSERT_NE(store.AddBookmark(name, u"http://a/"), 0);
        expected.emplace_back(name, u"http://a/");
        EXPECT_EQ(Listed(store), expected);
        struct stat st;
        ASSERT_EQ(lstat(lock.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, blocker.type);
        EXPECT_FALSE(std::filesystem::exists(missing));
        std::filesystem::remove(lock);
    }
}

// The store locks whichever file holds the profile: the settings file, the registry stand-in,
// or none when the profile is kept in memory.
TEST_F(SharedSettingsTest, TheLockedFileIsTheOneHoldingTheProfile) {
    EXPECT_EQ(app.GetProfileFilePath(), SettingsFile());
    app.SetRegistryKey(u"Local AppWizard-Generated Applications");
    EXPECT_EQ(app.GetProfileFilePath(), CRegistryHive::DefaultHivePath());
    app.SetRegistryKey(nullptr);
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = nullptr;
    EXPECT_EQ(app.GetProfileFilePath(), "");
}

}  // namespace
