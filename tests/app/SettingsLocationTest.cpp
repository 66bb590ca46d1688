/*
 * Tests where CCorvaneApp::SettleSettingsLocation puts the settings. With XDG_CONFIG_HOME, or else
 * HOME's .config, an AppSettings.ini goes in company and program folders named from the version
 * resource and made owner-only. When neither variable is set to an absolute folder, a registry key
 * is used and no file is made. When a folder cannot be made, settings stay in memory. The fixture
 * gives each test its own temporary folders and environment, and the program's real resources, and
 * restores them afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CorvaneApp.h"
#include "platform/com/TextConv.h"
#include "platform/win/resources/VersionBlockWriter.h"
#include "platform/win/resources/VersionInfo.h"
#include "res/ProgramResources.h"
#include "tests/app/EnvironmentOverride.h"
#include "tests/app/TempFolder.h"

namespace {

// The key the app falls back to when no config folder is found.
constexpr char16_t kRegistryKey[] = u"Local AppWizard-Generated Applications";

// A version resource with one string table in US English, the one translation it names.
class TestVersionResource {
public:
    TestVersionResource(std::u16string_view company, std::u16string_view internalName) {
        const VersionFixedInfo fixed{{1, 0, 0, 0},     {1, 0, 0, 0}, VS_FFI_FILEFLAGSMASK, 0,
                                     VOS_NT_WINDOWS32, VFT_APP};
        CVersionBlockWriter writer(fixed);
        const VersionString strings[] = {{u"CompanyName", company},
                                         {u"InternalName", internalName}};
        writer.AddStringTable(u"040904B0", strings);
        writer.AddTranslation(0x0409, 0x04B0);
        m_block = writer.Build();
        // The entry points into m_block, so copying is deleted below: a copy's entry would point
        // at the original's bytes.
        m_entry = {RT_VERSION, 1, m_block.data(), static_cast<DWORD>(m_block.size())};
    }
    TestVersionResource(const TestVersionResource&) = delete;
    TestVersionResource& operator=(const TestVersionResource&) = delete;

    const ResourceTable* Table() const { return &m_table; }

private:
    std::vector<std::uint8_t> m_block;
    ResourceEntry m_entry{};
    // Declared after m_entry, so the table is built with that member's address.
    ResourceTable m_table{&m_entry, 1};
};

std::optional<std::string> ProfileName(const CWinApp& app) {
    // nullopt tells a missing profile apart from an empty name.
    if (!app.m_pszProfileName) return std::nullopt;
    return WideToUtf8(app.m_pszProfileName);
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    // The 0777 mask compares only the permission bits, so 0700 means the owner alone may read,
    // write or enter.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700;
}

std::set<std::string> EntriesUnder(const std::string& folder) {
    std::set<std::string> entries;
    // Lists every file and folder below, at any depth, to show that nothing was written.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries.insert(entry.path().string());
    return entries;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

}  // namespace

// Each test gets a config folder of its own under /tmp (HOME too, so the real home is never
// touched) and the program's real resources.
class SettingsLocation : public testing::Test {
protected:
    void SetUp() override {
        // The previous resources are saved so that TearDown can restore them, even after a test
        // swaps in others.
        m_previousResources = GetProgramModule()->resources;
        SetProgramResources(ProgramResources());
    }
    void TearDown() override { SetProgramResources(m_previousResources); }

    // A new application object as AfxWinMain leaves it: with the framework's default profile.
    static void GiveDefaultProfile(CWinApp& app) {
        app.m_pszProfileName = _wcsdup(u"Veltrisk.INI");
    }

    // Member order matters: the folder exists before m_base uses its path, the environment is set
    // before m_app is built, and destruction runs the reverse way.
    TempFolder m_folder;
    const std::string m_base = m_folder.Path() + "/config";
    EnvironmentOverride m_xdg{"XDG_CONFIG_HOME", m_base.c_str()};
    EnvironmentOverride m_home{"HOME", (m_folder.Path() + "/home").c_str()};
    CCorvaneApp m_app;

private:
    const ResourceTable* m_previousResources = nullptr;
};

TEST_F(SettingsLocation, CompanyAndProgramFoldersHoldTheFile) {
    GiveDefaultProfile(m_app);
    m_app.SettleSettingsLocation();
    const std::string expected = m_base + "/Corvane/Veltrisk/AppSettings.ini";
    EXPECT_EQ(ProfileName(m_app), expected);
    // A settings file is chosen, so no registry key is set.
    EXPECT_EQ(m_app.m_pszRegistryKey, nullptr);
    EXPECT_TRUE(IsPrivateFolder(m_base + "/Corvane"));
    EXPECT_TRUE(IsPrivateFolder(m_base + "/Corvane/Veltrisk"));

    // The next run finds the folders made and settles on the same file.
    CCorvaneApp next;
    GiveDefaultProfile(next);
    next.SettleSettingsLocation();
    EXPECT_EQ(ProfileName(next), expected);
    EXPECT_EQ(next.m_pszRegistryKey, nullptr);
}

TEST_F(SettingsLocation, WithoutXdgConfigHomeTheHomeConfigFolderServes) {
    // This local override unsets the fixture's XDG_CONFIG_HOME until the test ends. No default
    // profile is given, and a file is still settled on.
    const EnvironmentOverride xdg("XDG_CONFIG_HOME", nullptr);
    m_app.SettleSettingsLocation();
    EXPECT_EQ(ProfileName(m_app),
              m_folder.Path() + "/home/.config/Corvane/Veltrisk/AppSettings.ini");
    EXPECT_TRUE(IsPrivateFolder(m_folder.Path() + "/home/.config/Corvane/Veltrisk"));
}

// The program folder is the internal name less its last four characters, whatever they are.
TEST_F(SettingsLocation, FolderNamesComeFromTheVersionResource) {
    struct Case {
        std::u16string_view company;
        std::u16string_view internalName;
        std::string file;  // below the config folder
    };
    // An empty company leaves an empty folder name, hence the "//". "Veltrisk" loses its last four
    // characters to give "Velt". Names of four characters or fewer, such as "abc", give an empty
    // program folder.
    const Case cases[] = {
        {u"", u"Veltrisk.exe", "//Veltrisk/AppSettings.ini"},
        {u"Corvane", u"Tool.bin", "/Corvane/Tool/AppSettings.ini"},
        {u"Corvane", u"Veltrisk", "/Corvane/Velt/AppSettings.ini"},
        {u"Corvane", u"V.exe", "/Corvane/V/AppSettings.ini"},
        {u"Corvane", u".exe", "/Corvane//AppSettings.ini"},
        {u"Corvane", u"abc", "/Corvane//AppSettings.ini"},
        {u"Corvane", u"", "/Corvane//AppSettings.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.company) + " / " + WideToUtf8(c.internalName));
        const TestVersionResource version(c.company, c.internalName);
        // TearDown restores the fixture's saved resources afterwards, so the test's own version
        // resource goes no further.
        SetProgramResources(version.Table());
        CCorvaneApp app;
        app.SettleSettingsLocation();
        EXPECT_EQ(ProfileName(app), m_base + c.file);
        // The folder holding the file must be owner-only in every case.
        EXPECT_TRUE(IsPrivateFolder(std::filesystem::path(m_base + c.file).parent_path()));
    }
}

TEST_F(SettingsLocation, NoConfigFolderMeansTheRegistry) {
    struct Case {
        const char* xdg;
        const char* home;
    };
    // The three cases are both variables unset, a relative XDG_CONFIG_HOME with HOME unset, and a
    // relative HOME with XDG_CONFIG_HOME unset.
    const Case cases[] = {{nullptr, nullptr}, {"config", nullptr}, {nullptr, "home"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + ", " + (c.home ? c.home : "(unset)"));
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", c.xdg);
        const EnvironmentOverride home("HOME", c.home);
        CCorvaneApp app;
        GiveDefaultProfile(app);
        app.SettleSettingsLocation();
        EXPECT_EQ(app.m_pszProfileName, nullptr);
        ASSERT_NE(app.m_pszRegistryKey, nullptr);
        EXPECT_EQ(std::u16string(app.m_pszRegistryKey), kRegistryKey);
    }
    // The registry fallback must leave nothing under the test's folder.
    EXPECT_TRUE(EntriesUnder(m_folder.Path()).empty());
}

// A folder that cannot be made leaves no file and no registry: the settings live in memory.
TEST_F(SettingsLocation, FolderThatCannotBeMadeKeepsSettingsInMemory) {
    struct Case {
        const char* name;
        std::string blocker;  // a regular file standing where a folder is needed
        std::string base;
    };
    const std::string& root = m_folder.Path();
    // Each case puts a regular file where one of the config, company or program folders must go.
    const Case cases[] = {
        {"config folder under a file", root + "/a", root + "/a/config"},
        {"company name taken by a file", root + "/b/Corvane", root + "/b"},
        {"program name taken by a file", root + "/c/Corvane/Veltrisk", root + "/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(std::filesystem::path(c.blocker).parent_path());
        WriteFile(c.blocker, "");
        const EnvironmentOverride xdg("XDG_CONFIG_HOME", c.base.c_str());
        // A snapshot of everything under the root, compared after the writes.
        const std::set<std::string> before = EntriesUnder(root);

        CCorvaneApp app;
        GiveDefaultProfile(app);
        app.SettleSettingsLocation();
        EXPECT_EQ(app.m_pszProfileName, nullptr);
        // A registry key would send the write below to the hive in the real home.
        ASSERT_EQ(app.m_pszRegistryKey, nullptr);

        // The write succeeds and reads back, though nothing is stored on disk or in a registry.
        EXPECT_TRUE(app.WriteProfileString(u"Bookmarks", u"1", u"http://example.org/"));
        EXPECT_EQ(app.GetProfileString(u"Bookmarks", u"1").Str(), u"http://example.org/");
        EXPECT_EQ(EntriesUnder(root), before);
    }
}

TEST_F(SettingsLocation, ProfileStringsLiveInTheSettingsFile) {
    m_app.SettleSettingsLocation();
    ASSERT_TRUE(ProfileName(m_app));
    const std::string file = *ProfileName(m_app);
    // An existing file with another section and an older entry; the write below must keep both.
    WriteFile(file, "[Other]\nkeep=1\n[Bookmarks]\nold=2\n");

    EXPECT_TRUE(m_app.WriteProfileString(u"Bookmarks", u"url", u"  http://example.org/  "));
    EXPECT_EQ(m_app.GetProfileString(u"Bookmarks", u"url").Str(), u"http://example.org/");
    EXPECT_EQ(m_app.GetProfileString(u"Bookmarks", u"old").Str(), u"2");
    EXPECT_EQ(m_app.GetProfileString(u"Other", u"keep").Str(), u"1");
    // A missing key returns the caller's default.
    EXPECT_EQ(m_app.GetProfileString(u"Bookmarks", u"none", u"default").Str(), u"default");
    EXPECT_NE(ReadFile(file).find("http://example.org/"), std::string::npos);

    CCorvaneApp next;
    next.SettleSettingsLocation();
    // A new application finds the value, so it reached the file and not only memory.
    EXPECT_EQ(next.GetProfileString(u"Bookmarks", u"url").Str(), u"http://example.org/");
}
