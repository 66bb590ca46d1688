// The cookie store is prepared only the person can read, or the person hears why it cannot be,
// with the file named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <string>

#include "engine/cookies/CookieStore.h"
#include "tests/app/TempFolder.h"

namespace {

mode_t Mode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

TEST(CookieStoreTest, StoreIsPreparedOrTheReasonNamesTheFile) {
    TempFolder home;
    const std::string blocked = home.Path() + "/blocked";
    std::ofstream(blocked) << "a file where the folder belongs";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(nullptr, nullptr);

    const std::optional<std::string> refused = KeepCookiesIn(data, blocked + "/Veltrisk");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(blocked + "/Veltrisk/cookies.sqlite: Not a directory"),
              std::string::npos)
        << *refused;

    const std::string folder = home.Path() + "/data/Veltrisk";
    EXPECT_EQ(KeepCookiesIn(data, folder), std::nullopt);
    EXPECT_EQ(Mode(folder + "/cookies.sqlite"), 0600u);
    EXPECT_EQ(Mode(folder), 0700u);
    g_object_unref(data);
}
