// A writer killed at random moments while it adds and removes bookmarks: the settings file
// always reads, with every other line as it was and every change the writer had reported done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/com/TextConv.h"
#include "tests/bookmarks/BookmarkStoreFixture.h"
#include "tests/bookmarks/WriterProcess.h"
#include "tests/bookmarks/helper/ChurnSchedule.h"

namespace {

using namespace std::chrono_literals;

constexpr int kKills = 1000;
// Longer than one change takes with its file synced, so that kills land in every part of it.
constexpr long kLongestLifeMicroseconds = 15000;
constexpr auto kReplyBound = 10s;
constexpr char kSettings[] =
    "; written by hand\n[Other]\nkey=kept\n\n[Features]\nBookmarks=\nAfter=kept too\n";
constexpr std::string_view kTemporaryPrefix = "AppSettings.ini.partial-";

void Apply(Pairs& bookmarks, const ChurnStep& step) {
    const auto pair = std::make_pair(step.name, step.url);
    if (step.add) {
        bookmarks.push_back(pair);
    } else {
        std::erase(bookmarks, pair);
    }
}

class KilledWriterTest : public BookmarkStoreFixture {
protected:
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::set<std::string> TemporaryFiles() const {
        std::set<std::string> names;
        for (const std::string& name : Entries())
            if (name.starts_with(kTemporaryPrefix)) names.insert(name);
        return names;
    }

    // Makes name look last changed two hours ago.
    void Age(const std::string& name) const {
        const timespec times[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
        ASSERT_EQ(
            utimensat(AT_FDCWD, (folder.Path() + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW),
            0);
    }
};

TEST_F(KilledWriterTest, EveryReportedChangeSurvivesAKillAtAnyMoment) {
    PutFileText(kSettings);
    const std::vector<std::string> others = LinesBesideTheValue(kSettings);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> life(0, kLongestLifeMicroseconds);
    WriterProcess server({"churn", SettingsFile()});
    ASSERT_TRUE(server.Started());

    const auto start = std::chrono::steady_clock::now();
    Pairs expected;
    long next = 0;  // the first step not yet known to be stored
    int unreported = 0;
    for (int killed = 0; killed < kKills; ++killed) {
        SCOPED_TRACE("kill " + std::to_string(killed));
        ASSERT_TRUE(server.Send(std::to_string(next) + " " + std::to_string(life(random))));
        for (;;) {
            const std::optional<std::string> line = server.ReadLine(kReplyBound);
            ASSERT_TRUE(line) << "the writer's server stopped answering";
            if (*line == "end killed") break;
            ASSERT_EQ(*line, "done " + std::to_string(next));
            Apply(expected, ChurnStepAt(next++));
        }
        ASSERT_EQ(app.GetProfileString(u"Other", u"key").Str(), u"kept") << FileText();
        ASSERT_EQ(LinesBesideTheValue(FileText()), others);
        // The change under way when the kill came may be stored without having been reported.
        const Pairs listed = Listed(store);
        if (listed != expected) {
            Apply(expected, ChurnStepAt(next++));
            ++unreported;
            ASSERT_EQ(listed, expected);
        }
    }
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t left = TemporaryFiles().size();
    std::cout << kKills << " kills in " << seconds << " s: " << next << " changes stored, "
              << unreported << " of them stored but not reported, " << left
              << " temporary files left\n";

    // Left behind, they go with the next change once old enough that no write can own them.
    for (const std::string& name : TemporaryFiles()) Age(name);
    ASSERT_NE(store.AddBookmark(u"after the kills", u"http://a/"), 0);
    EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

// Only our own temporary files of the settings file, old enough, are removed by a change.
TEST_F(KilledWriterTest, OnlyStaleTemporaryFilesOfTheSettingsFileAreRemoved) {
    enum class Kind { File, Folder, Link, OtherOwner };
    const struct {
        const char* name;
        Kind kind;
        bool old;
        bool removed;
    } cases[] = {
        {"AppSettings.ini.partial-Ab3dE9", Kind::File, true, true},
        {"AppSettings.ini.partial-0aZz19", Kind::File, false, false},
        {"AppSettings.ini.partial-Ab3dE", Kind::File, true, false},
        {"AppSettings.ini.partial-Ab3dE9x", Kind::File, true, false},
        {"AppSettings.ini.partial-Ab-dE9", Kind::File, true, false},
        {"AppSettings.ini.backup", Kind::File, true, false},
        {"AppSettings.ini.Ab3dE9", Kind::File, true, false},
        {"Other.ini.partial-Ab3dE9", Kind::File, true, false},
        {"AppSettings.ini.partial-Fold3r", Kind::Folder, true, false},
        {"AppSettings.ini.partial-L1nked", Kind::Link, true, false},
        {"AppSettings.ini.partial-N0tOur", Kind::OtherOwner, true, false},
    };
    std::set<std::string> kept{"AppSettings.ini", "AppSettings.ini.lock"};
    for (const auto& c : cases) {
        const std::string path = folder.Path() + "/" + c.name;
        switch (c.kind) {
            case Kind::File:
                ASSERT_TRUE(std::ofstream(path) << "x");
                break;
            case Kind::Folder:
                ASSERT_TRUE(std::filesystem::create_directory(path));
                break;
            case Kind::Link:
                ASSERT_EQ(symlink("AppSettings.ini", path.c_str()), 0);
                break;
            case Kind::OtherOwner:
                if (geteuid() != 0) continue;  // only root can give a file away
                ASSERT_TRUE(std::ofstream(path) << "x");
                ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
                break;
        }
        if (c.old) Age(c.name);
        if (!c.removed) kept.insert(c.name);
    }
    ASSERT_NE(store.AddBookmark(u"A", u"http://a/"), 0);
    EXPECT_EQ(Entries(), kept);
}

}  // namespace
