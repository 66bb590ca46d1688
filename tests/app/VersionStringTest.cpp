/*
 * Checks the lookup of version strings. Small modules are built in memory with CVersionBlockWriter
 * and passed to GetVersionString as handles. The ProgramVersion fixture installs the program's own
 * resources and reads both their strings and their fixed numbers. The string table a lookup reads
 * depends on the module's translation list and on the locale set through VersionLocaleOverride, so
 * each test sets both before it reads. Lookups that cannot be answered, whether from a missing key
 * or a broken block, are expected to give an empty string.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/VersionString.h"
#include "platform/com/TextConv.h"
#include "platform/win/resources/Module.h"
#include "platform/win/resources/VersionBlockWriter.h"
#include "platform/win/resources/VersionInfo.h"
#include "res/ProgramResources.h"
#include "tests/platform/win/VersionLocaleOverride.h"

namespace {

// Fixed part shared by every block built below; the string tests here never read it back, so it
// only has to make the block well formed.
constexpr VersionFixedInfo kFixed{{1, 0, 0, 0},     {1, 0, 0, 0}, VS_FFI_FILEFLAGSMASK, 0,
                                  VOS_NT_WINDOWS32, VFT_APP};

struct Translation {
    LANGID language;
    WORD codePage;
};

// One string table: block is its name, eight hex digits such as 040904B0, and strings holds its
// key and value pairs.
struct Table {
    std::u16string_view block;
    std::vector<VersionString> strings;
};

// A module whose only resource is a version block made of the given tables and translations.
class VersionModule {
public:
    // Builds the block first so that m_entry can point into m_block's data, then links entry,
    // table and module. Copying is deleted because of this chain of pointers, since a copy would
    // still point into this object.
    VersionModule(const std::vector<Table>& tables, const std::vector<Translation>& translations) {
        CVersionBlockWriter writer(kFixed);
        for (const Table& table : tables) writer.AddStringTable(table.block, table.strings);
        for (const Translation& t : translations) writer.AddTranslation(t.language, t.codePage);
        m_block = writer.Build();
        m_entry = {RT_VERSION, 1, m_block.data(), static_cast<DWORD>(m_block.size())};
        m_module.resources = &m_table;
    }
    VersionModule(const VersionModule&) = delete;
    VersionModule& operator=(const VersionModule&) = delete;

    // The handle is the address of the embedded module, so it is valid only while this object
    // lives.
    HMODULE Handle() { return &m_module; }

private:
    std::vector<std::uint8_t> m_block;
    ResourceEntry m_entry{};
    ResourceTable m_table{&m_entry, 1};
    Module m_module;
};

// Copies the key into a string so that GetVersionString gets a NUL-terminated pointer, which a
// string_view does not promise.
std::u16string Get(HMODULE module, std::u16string_view key) {
    const std::u16string terminated(key);
    return GetVersionString(module, terminated.c_str()).Str();
}

}  // namespace

class ProgramVersion : public testing::Test {
protected:
    // Saves the program module's resource table before installing the program's own, so TearDown
    // can put the previous one back for later tests.
    void SetUp() override {
        m_previous = GetProgramModule()->resources;
        SetProgramResources(ProgramResources());
    }
    void TearDown() override { SetProgramResources(m_previous); }

    // Finds version resource 1 of the program module (the null handle) and copies out the root
    // value, which must be exactly one VS_FIXEDFILEINFO long. A failed assertion only leaves this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
    static void ReadFixedInfo(VS_FIXEDFILEINFO* info) {
        const HRSRC resource =
            FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(RT_VERSION));
        ASSERT_NE(resource, nullptr);
        LPVOID value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(
            VerQueryValueW(LockResource(LoadResource(nullptr, resource)), u"\\", &value, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        std::memcpy(info, value, sizeof *info);
    }

private:
    const ResourceTable* m_previous = nullptr;
};

TEST_F(ProgramVersion, ReadsTheProgramsStrings) {
    const VersionLocaleOverride locale("de_DE.UTF-8");  // the one translation wins over it
    EXPECT_EQ(GetVersionString(u"InternalName").Str(), u"Veltrisk.exe");
    EXPECT_EQ(GetVersionString(u"CompanyName").Str(), u"Corvane");
    EXPECT_EQ(GetVersionString(u"Comments").Str(), u"");
}

// The program reports the version the build (and so its package) has, in its strings and in its
// numbers alike.
TEST_F(ProgramVersion, ReportsTheBuildsVersion) {
    const std::u16string version = Utf8ToWide(VELTRISK_VERSION);
    // The key is given in lower case and must still be found.
    EXPECT_EQ(GetVersionString(u"productversion").Str(), version);
    EXPECT_EQ(GetVersionString(u"FileVersion").Str(), version);

    // Parts the version does not give stay 0: for "2.5" sscanf returns 2 and parts is {2, 5, 0,
    // 0}, so high is 0x00020005 and low is 0.
    unsigned parts[4] = {};
    ASSERT_GE(
        std::sscanf(VELTRISK_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]), 2)
        << VELTRISK_VERSION;
    VS_FIXEDFILEINFO info;
    ASSERT_NO_FATAL_FAILURE(ReadFixedInfo(&info));
    const DWORD high = parts[0] << 16 | parts[1], low = parts[2] << 16 | parts[3];
    EXPECT_EQ(info.dwFileVersionMS, high);
    EXPECT_EQ(info.dwFileVersionLS, low);
    EXPECT_EQ(info.dwProductVersionMS, high);
    EXPECT_EQ(info.dwProductVersionLS, low);
}

// An application for 32-bit Windows, with no flags set.
TEST_F(ProgramVersion, FixedInfoDescribesAnApplication) {
    VS_FIXEDFILEINFO info;
    ASSERT_NO_FATAL_FAILURE(ReadFixedInfo(&info));
    EXPECT_EQ(info.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.dwFileFlags, 0u);
    EXPECT_EQ(info.dwFileOS, 0x40004u);
    EXPECT_EQ(info.dwFileType, 1u);
}

// Several translations name no single table: the user's language with 04B0 is read, and only it.
TEST(GetVersionString, SeveralTranslationsUseTheUsersLanguage) {
    // Both tables are named in the translation list and hold different keys, so each read shows
    // which table was chosen.
    VersionModule module({{u"040904B0", {{u"ProductName", u"Veltrisk"}}},
                          {u"040704B0", {{u"CompanyName", u"Corvane GmbH"}}}},
                         {{0x0409, 0x04B0}, {0x0407, 0x04B0}});
    {
        const VersionLocaleOverride locale("de_DE.UTF-8");
        EXPECT_EQ(Get(module.Handle(), u"CompanyName"), u"Corvane GmbH");
        // ProductName exists only in the 040904B0 table, and that table is not searched once the
        // locale picks 040704B0.
        EXPECT_EQ(Get(module.Handle(), u"ProductName"), u"");
    }
    {
        // A locale that matches no table reads nothing; the first translation is not used as a
        // fallback.
        const VersionLocaleOverride locale("fr_FR.UTF-8");
        EXPECT_EQ(Get(module.Handle(), u"CompanyName"), u"");
        EXPECT_EQ(Get(module.Handle(), u"ProductName"), u"");
    }
}

TEST(GetVersionString, NoTranslationTableUsesTheUsersLanguage) {
    VersionModule module({{u"040904B0", {{u"CompanyName", u"Corvane"}}}}, {});
    // With no translation list, "C" and the empty locale read the same 040904B0 table as en_US.
    for (const char* lang : {"en_US.UTF-8", "C", ""}) {
        const VersionLocaleOverride locale(lang);
        EXPECT_EQ(Get(module.Handle(), u"CompanyName"), u"Corvane") << lang;
    }
    const VersionLocaleOverride locale("de_DE.UTF-8");
    EXPECT_EQ(Get(module.Handle(), u"CompanyName"), u"");
}

TEST(GetVersionString, OneTranslationNamesTheTableInUpperCaseHex) {
    // The single translation selects 0C0A04E4 even under en_US and beside a 040904B0 table, so the
    // table name has to be formed from it in upper-case hex to match.
    VersionModule module({{u"0C0A04E4", {{u"CompanyName", u"Corvane S.A."}}},
                          {u"040904B0", {{u"CompanyName", u"Corvane"}}}},
                         {{0x0C0A, 0x04E4}});
    const VersionLocaleOverride locale("en_US.UTF-8");
    EXPECT_EQ(Get(module.Handle(), u"CompanyName"), u"Corvane S.A.");
}

// "\StringFileInfo\040904B0\" is 25 units; with the NUL, 230 more fill the 256-unit path.
TEST(GetVersionString, KeysTooLongForThePathGiveNothing) {
    const std::u16string fits(230, u'k');
    const std::u16string tooLong(231, u'k');
    VersionModule module({{u"040904B0", {{fits, u"fits"}, {tooLong, u"too long"}}}},
                         {{0x0409, 0x04B0}});
    EXPECT_EQ(Get(module.Handle(), fits), u"fits");
    // 231 units would make the path 257 units with its NUL, one past the limit.
    EXPECT_EQ(Get(module.Handle(), tooLong), u"");
}

TEST(GetVersionString, MissingOrBrokenResourcesGiveNothing) {
    Module noResources;
    // A module with no resource table at all.
    EXPECT_EQ(GetVersionString(&noResources, u"CompanyName").Str(), u"");

    const std::uint8_t garbage[] = {10, 0, 0, 0, 0, 0, 'x', 0, 'y', 0};  // key without NUL
    const ResourceEntry entry{RT_VERSION, 1, garbage, sizeof garbage};
    const ResourceTable table{&entry, 1};
    Module broken;
    broken.resources = &table;
    EXPECT_EQ(GetVersionString(&broken, u"CompanyName").Str(), u"");

    VersionModule module({{u"040904B0", {{u"CompanyName", u"Corvane"}}}}, {{0x0409, 0x04B0}});
    // A null key gives an empty string even when the block is well formed.
    EXPECT_EQ(GetVersionString(module.Handle(), nullptr).Str(), u"");
}
