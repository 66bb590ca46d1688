// SHGetFolderPathW's application-data folder and CreateDirectoryW.
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "platform/com/TextConv.h"
#include "platform/win/shell/ShellFolder.h"
#include "platform/win/window/LastError.h"

namespace {

// Same depth-first removal callback as in the registry tests: it ignores failures so the walk
// continues.
int RemoveEntry(const char* path, const struct stat*, int, FTW*) {
    remove(path);
    return 0;
}

// Saves an environment variable and puts it back.
class SavedVariable {
public:
    // Captures the variable's value at construction; the destructor sets it back, or unsets it if
    // it was absent. Fixture members are destroyed after TearDown, so a test may change
    // XDG_CONFIG_HOME and HOME freely.
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_) {
            setenv(name_, value_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Empty means the variable was unset, which is not the same as being set to an empty string.
    std::optional<std::string> value_;
};

class ShellFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/veltrisk-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { nftw(dir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

    // Calls SHGetFolderPathW on a buffer filled with junk; returns the text it left.
    static std::string AppData(HRESULT& hr, int csidl = CSIDL_APPDATA) {
        WCHAR path[MAX_PATH];
        // The junk fill makes stale buffer contents visible. Failing cases expect empty text, so
        // the call must write a terminator even when it fails.
        std::fill(std::begin(path), std::end(path), u'#');
        hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
        return WideToUtf8(std::u16string_view(path, WideLength(path)));
    }
    // Private means a folder whose permissions are exactly 0700.
    static bool IsPrivateFolder(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    SavedVariable xdg_{"XDG_CONFIG_HOME"};
    SavedVariable home_{"HOME"};
    std::string dir_;
};

// The environment in, the folder out: XDG_CONFIG_HOME when it is absolute, else $HOME/.config,
// made private where it is missing; nothing without either, or for a path that does not fit or
// is not UTF-8. Asked twice, the same answer.
TEST_F(ShellFolderTest, EnvironmentInFolderOut) {
    const std::optional<std::string> unset;
    // Appends 11-character segments until the length reaches MAX_PATH, so the path cannot fit in
    // the buffer.
    std::string tooLong = dir_ + "/long";
    while (tooLong.size() < MAX_PATH) tooLong += "/abcdefghij";
    // 259 units plus the terminator fit exactly.
    std::string fits = dir_ + "/fits/";
    fits += std::string(MAX_PATH - 1 - fits.size(), 'x');
    // Trailing slashes on XDG_CONFIG_HOME are dropped. A relative or empty XDG_CONFIG_HOME falls
    // back to the home, and nothing named "relative" may be created. In the last cases a regular
    // file blocks creation, yet the path is still returned with S_OK.
    const struct {
        const char* what;
        std::optional<std::string> xdg, home;
        // Made before asking: a folder (0755), and a regular file.
        std::string folderMade, fileMade;
        std::string folder;
        HRESULT hr;
        // A private folder afterwards, and a path that must not exist.
        std::string created, absent;
    } cases[] = {
        {"absolute XDG_CONFIG_HOME", dir_ + "/config/nested//", dir_ + "/home1", "", "",
         dir_ + "/config/nested", S_OK, dir_ + "/config/nested", dir_ + "/home1"},
        {"relative XDG_CONFIG_HOME", "relative/config", dir_ + "/home2/", "", "",
         dir_ + "/home2/.config", S_OK, dir_ + "/home2/.config", "relative"},
        {"empty XDG_CONFIG_HOME", "", dir_ + "/home3/", "", "", dir_ + "/home3/.config", S_OK,
         dir_ + "/home3/.config", ""},
        {"XDG_CONFIG_HOME relative to the current folder", "./config", dir_ + "/home4/", "", "",
         dir_ + "/home4/.config", S_OK, dir_ + "/home4/.config", ""},
        {"unset XDG_CONFIG_HOME, an existing home", unset, dir_ + "/home5", dir_ + "/home5", "",
         dir_ + "/home5/.config", S_OK, dir_ + "/home5/.config", ""},
        {"neither variable", unset, unset, "", "", "", E_FAIL, "", ""},
        {"an empty home", unset, "", "", "", "", E_FAIL, "", ""},
        {"both relative", "relative", "relative-home", "", "", "", E_FAIL, "", "relative-home"},
        {"a path that does not fit", tooLong, unset, "", "", "", E_FAIL, "", dir_ + "/long"},
        {"a path that just fits", fits, unset, "", "", fits, S_OK, "", ""},
        {"a path that cannot be created", dir_ + "/file/config", unset, "", dir_ + "/file",
         dir_ + "/file/config", S_OK, "", dir_ + "/file/config"},
        {"a path that is not UTF-8", dir_ + "/bad\xFF", unset, "", "", "", E_FAIL, "",
         dir_ + "/bad\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, value] :
             {std::pair{"XDG_CONFIG_HOME", c.xdg}, std::pair{"HOME", c.home}}) {
            // Applies both variables for the case, unsetting the ones the table leaves as nullopt.
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        if (!c.folderMade.empty()) {
            ASSERT_EQ(mkdir(c.folderMade.c_str(), 0755), 0);
        }
        if (!c.fileMade.empty()) {
            // close(-1) fails too, so this one assertion also confirms that creat succeeded.
            ASSERT_EQ(close(creat(c.fileMade.c_str(), 0600)), 0);
        }
        // The second call finds the folder the first one made and must give the same answer.
        for (int ask = 0; ask < 2; ++ask) {
            HRESULT hr;
            EXPECT_EQ(AppData(hr), c.folder);
            EXPECT_EQ(hr, c.hr);
        }
        if (!c.created.empty()) {
            EXPECT_TRUE(IsPrivateFolder(c.created));
        }
        // Relative names are checked against the current folder, where a wrongly created folder
        // would appear.
        if (!c.absent.empty()) {
            EXPECT_FALSE(Exists(c.absent));
        }
    }
}

// Only CSIDL_APPDATA is supported: other folder kinds and a null buffer give E_INVALIDARG, and no
// folder is created even though XDG_CONFIG_HOME is set.
TEST_F(ShellFolderTest, OtherFoldersAreUnknown) {
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    HRESULT hr;
    EXPECT_EQ(AppData(hr, 0x05 /* CSIDL_PERSONAL */), "");
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_EQ(AppData(hr, 0x1C /* CSIDL_LOCAL_APPDATA */), "");
    EXPECT_EQ(hr, E_INVALIDARG);
    EXPECT_FALSE(Exists(dir_ + "/config"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, nullptr),
              E_INVALIDARG);
}

// The UTF-16 name is turned into UTF-8 on disk, so ä appears as the bytes C3 A4, and the new
// folder is private.
TEST_F(ShellFolderTest, CreateDirectory) {
    const std::u16string folder = Utf8ToWide(dir_ + "/new folder ä");
    SetLastError(12345);
    EXPECT_EQ(CreateDirectoryW(folder.c_str(), nullptr), TRUE);
    EXPECT_TRUE(IsPrivateFolder(dir_ + "/new folder \xC3\xA4"));

    EXPECT_EQ(CreateDirectoryW(folder.c_str(), nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The constant must also have the numeric value 183.
    EXPECT_EQ(GetLastError(), 183u);

    // A missing parent gives ERROR_PATH_NOT_FOUND and is not created along the way.
    const std::u16string orphan = Utf8ToWide(dir_ + "/missing/child");
    EXPECT_EQ(CreateDirectoryW(orphan.c_str(), nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(Exists(dir_ + "/missing"));

    // Empty and null names both fail with some error, but the exact code is not checked.
    EXPECT_EQ(CreateDirectoryW(u"", nullptr), FALSE);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(CreateDirectoryW(nullptr, nullptr), FALSE);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}

TEST_F(ShellFolderTest, CreateDirectoryInReadOnlyFolderIsAccessDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    const std::u16string folder = Utf8ToWide(dir_ + "/child");
    EXPECT_EQ(CreateDirectoryW(folder.c_str(), nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Write permission is given back so that TearDown can delete the folder.
    ASSERT_EQ(chmod(dir_.c_str(), 0700), 0);
}

}  // namespace
