// The advisory lock on a settings file, between processes and threads alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/win/settings/FileLock.h"
#include "tests/app/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// Another holder is waited for while it holds the lock, and only for the time given when it
// never lets go.
TEST(FileLockTest, WaitsForTheHolderAtMostTheTimeGiven) {
    TempFolder folder;
    const std::string file = folder.Path() + "/AppSettings.ini";
    auto holder = std::make_unique<CFileLock>(file, 0ms);
    ASSERT_TRUE(holder->Held());
    EXPECT_FALSE(CFileLock(file, 100ms).Held());

    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        holder.reset();
    });
    EXPECT_TRUE(CFileLock(file, 10s).Held());
    release.join();

    struct stat st;
    ASSERT_EQ(stat((file + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(file));  // the locked file is not made
}

}  // namespace
