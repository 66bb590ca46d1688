// Whole-file reads and atomic replacement, as the INI file writes through them: old file or new,
// never a mix, and nothing but a regular file the program may write is replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "platform/win/settings/AtomicFile.h"
#include "platform/win/settings/IniFile.h"
#include "tests/platform/win/settings/SettingsFolder.h"

namespace {

using AtomicFileTest = SettingsFolder;

TEST_F(AtomicFileTest, WriteReplacesTheFileAtomically) {
    Put(path_, "[S]\nk=old\n");
    // 0640 differs from the 0600 that IniFileTest sees on a newly created file, so the mode check
    // below shows the mode is carried over from the old file.
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    const ino_t inode = Inode(path_);
    CIniFile ini(path_);
    ASSERT_TRUE(ini.Write(u"S", u"k", u"new"));
    EXPECT_NE(Inode(path_), inode);  // a new file was renamed over the old one
    EXPECT_EQ(Mode(path_), 0640u);   // with its permissions
    EXPECT_EQ(Get(path_), "[S]\nk=new\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"settings.ini"});  // no temporary file left

    // Writing the value it already has changes nothing.
    const ino_t current = Inode(path_);
    ASSERT_TRUE(ini.Write(u"S", u"k", u"new"));
    EXPECT_EQ(Inode(path_), current);
}

TEST_F(AtomicFileTest, MissingFolderFails) {
    // Write does not create missing folders, and nothing appears under dir_.
    CIniFile ini(dir_ + "/no/such/folder/settings.ini");
    EXPECT_FALSE(ini.Write(u"S", u"k", u"v"));
    EXPECT_EQ(ini.Read(u"S", u"k"), std::nullopt);
    EXPECT_FALSE(Exists(dir_ + "/no"));
}

TEST_F(AtomicFileTest, FolderInPlaceOfTheFileIsNeverReplaced) {
    ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    CIniFile ini(path_);
    EXPECT_EQ(ini.Read(u"S", u"k"), std::nullopt);
    EXPECT_FALSE(ini.Write(u"S", u"k", u"v"));
    // errno tells why Write returned false: a folder stands where the file should be, and it is
    // left in place.
    EXPECT_EQ(errno, EISDIR);
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(Entries(), std::set<std::string>{"settings.ini"});
}

TEST_F(AtomicFileTest, ReadOnlyFolderMakesWriteFailWithTheOldFileIntact) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    Put(path_, "[S]\nk=old\n");
    // Without write permission on the folder no temporary file can be made, yet the old file stays
    // readable, as Read shows.
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    CIniFile ini(path_);
    EXPECT_FALSE(ini.Write(u"S", u"k", u"new"));
    EXPECT_EQ(ini.Read(u"S", u"k"), u"old");
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
    EXPECT_EQ(Get(path_), "[S]\nk=old\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"settings.ini"});
}

TEST_F(AtomicFileTest, UnreadableFileIsNeverOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
    Put(path_, "[S]\nk=old\nother=keep me\n");
    // Write-only: Read fails, and Write must fail too, because a rewrite built from what it could
    // not read would drop "other=keep me".
    ASSERT_EQ(chmod(path_.c_str(), 0200), 0);
    CIniFile ini(path_);
    EXPECT_EQ(ini.Read(u"S", u"k"), std::nullopt);
    EXPECT_FALSE(ini.Write(u"S", u"k", u"new"));
    ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(Get(path_), "[S]\nk=old\nother=keep me\n");
}

TEST_F(AtomicFileTest, ReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    Put(path_, "[S]\nk=old\n");
    // The folder is writable, so a rename could succeed, but the file's own missing write
    // permission still makes Write fail with EACCES.
    ASSERT_EQ(chmod(path_.c_str(), 0400), 0);
    CIniFile ini(path_);
    EXPECT_FALSE(ini.Write(u"S", u"k", u"new"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(Get(path_), "[S]\nk=old\n");
    EXPECT_EQ(Entries(), std::set<std::string>{"settings.ini"});
}

TEST_F(AtomicFileTest, SymbolicLinkIsFollowed) {
    const std::string real = dir_ + "/real.ini";
    Put(real, "[S]\nk=old\n");
    ASSERT_EQ(symlink("real.ini", path_.c_str()), 0);
    CIniFile ini(path_);
    ASSERT_TRUE(ini.Write(u"S", u"k", u"new"));
    struct stat st;
    // lstat shows settings.ini is still the link, and the new text went into real.ini, the link's
    // target.
    ASSERT_EQ(lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Get(real), "[S]\nk=new\n");
    EXPECT_EQ(Entries(), (std::set<std::string>{"real.ini", "settings.ini"}));
}

TEST_F(AtomicFileTest, ReadWholeFileTellsMissingFromUnreadable) {
    std::string bytes = "stale";
    bool missing = false;
    // On a missing file ReadWholeFile sets missing and empties bytes, which held "stale" before
    // the call.
    EXPECT_FALSE(ReadWholeFile(dir_ + "/none", bytes, missing));
    EXPECT_TRUE(missing);
    EXPECT_TRUE(bytes.empty());
    // A folder, an empty path and a FIFO each fail without setting missing. The FIFO has no
    // writer, which a blocking open would wait for.
    EXPECT_FALSE(ReadWholeFile(dir_, bytes, missing));  // a folder
    EXPECT_FALSE(missing);
    EXPECT_FALSE(ReadWholeFile("", bytes, missing));
    EXPECT_FALSE(missing);
    ASSERT_EQ(mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(dir_ + "/pipe", bytes, missing));  // does not block
    EXPECT_FALSE(missing);

    // 300000 bytes made with seed 7 must come back exactly through the two calls.
    const std::string garbage = Garbage(300000, 7);
    ASSERT_TRUE(WriteFileAtomically(path_, garbage));
    EXPECT_TRUE(ReadWholeFile(path_, bytes, missing));
    EXPECT_EQ(bytes, garbage);
    // An empty path, a path ending in a slash and a FIFO are each refused.
    EXPECT_FALSE(WriteFileAtomically("", "x"));
    EXPECT_FALSE(WriteFileAtomically(dir_ + "/", "x"));
    EXPECT_FALSE(WriteFileAtomically(dir_ + "/pipe", "x"));
}

}  // namespace
