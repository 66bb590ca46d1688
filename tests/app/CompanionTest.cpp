#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/CorvaneApp.h"
#include "platform/win/resources/Module.h"
#include "tests/app/CompanionProbe.h"
#include "tests/app/TempFolder.h"

// The companion built beside this program records each registration call.
TEST(Companion, RegisteredOnceWithZero) {
    const std::string path = CompanionBesideProgram();
    ASSERT_TRUE(std::filesystem::exists(path)) << "the build puts the test companion at " << path;
    const std::optional<CompanionRecord> before = CompanionRecordIfLoaded(path);

    CCorvaneApp app;
    app.SetUpCompanionControl();

    const std::optional<CompanionRecord> record = CompanionRecordIfLoaded(path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->calls, (before ? before->calls : 0) + 1);
    EXPECT_EQ(record->lastArgument, 0);
}

// The program is made to live in a folder of the test's own, so that each case finds its own
// KVRDL.ocx. Each case runs in a child process: a crash fails the case instead of the whole
// program, and the exit status tells what was loaded. The program's path and the death-test
// style are put back however a case ends.
class CompanionInItsFolder : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    void TearDown() override {
        GetProgramModule()->path = m_programPath;
        GTEST_FLAG_SET(death_test_style, m_style);
    }

    static void PlaceProgram(const std::string& path) { GetProgramModule()->path = path; }

private:
    const std::string m_style = GTEST_FLAG_GET(death_test_style);
    const std::string m_programPath = GetProgramModule()->path;
};

// Exit status: 10 + calls when the module was loaded, 0 when not.
TEST_F(CompanionInItsFolder, UnusableModuleIsLeftAlone) {
    const std::string built = CompanionBesideProgram();
    const std::string nearMiss =
        (std::filesystem::path(built).parent_path() / "NoExport.ocx").string();
    ASSERT_TRUE(std::filesystem::exists(nearMiss))
        << "the build puts the test module at " << nearMiss;
    const auto copyPrefix = [&](std::size_t bytes) {
        return [&built, bytes](const std::string& target) {
            std::ifstream in(built, std::ios::binary);
            std::string head(bytes, '\0');
            in.read(head.data(), static_cast<std::streamsize>(bytes));
            std::ofstream(target, std::ios::binary) << head;
        };
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;  // puts the module file at its path
        int exitCode;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, 0},
        {"text", [](const std::string& target) { std::ofstream(target) << "not a module\n"; }, 0},
        {"empty", [](const std::string& target) { std::ofstream{target}; }, 0},
        {"cut short", copyPrefix(256), 0},
        {"without the entry",
         [&](const std::string& target) { std::filesystem::copy_file(nearMiss, target); }, 10},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const std::string module = folder.Path() + "/KVRDL.ocx";
        c.make(module);
        PlaceProgram(folder.Path() + "/Veltrisk");
        EXPECT_EXIT(
            {
                CCorvaneApp app;
                app.SetUpCompanionControl();
                const std::optional<CompanionRecord> record = CompanionRecordIfLoaded(module);
                std::exit(record ? 10 + record->calls : 0);
            },
            testing::ExitedWithCode(c.exitCode), "");
    }
}

// The program's path must fit the 260-unit buffer whole: a cut path ends inside a folder name,
// and the folder before it is not the program's.
TEST_F(CompanionInItsFolder, LoadedOnlyFromTheProgramsOwnFolder) {
    const std::string built = CompanionBesideProgram();
    ASSERT_TRUE(std::filesystem::exists(built)) << "the build puts the test companion at " << built;
    struct Case {
        const char* name;
        std::size_t programPathLength;  // the folder's name is sized to give this
        int exitCode;                   // 1: loaded from the program's folder; 2: from its parent
    };
    const Case cases[] = {
        {"short path", 100, 1},
        {"companion's path of 259 units", 258, 1},
        {"companion's path of 260 units", 259, 0},
        {"program's path of 260 units", 260, 0},
        {"cut inside the folder's name", 270, 0},
        {"far over", 340, 0},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder root;
        const std::string parent = root.Path() + "/" + std::string(60, 'p');
        const std::size_t fixed = parent.size() + std::size("/") + std::size("/Veltrisk") - 2;
        ASSERT_GT(c.programPathLength, fixed);
        const std::string folder = parent + "/" + std::string(c.programPathLength - fixed, 'f');
        std::filesystem::create_directories(folder);
        for (const std::string& at : {parent, folder})
            std::filesystem::copy_file(built, at + "/KVRDL.ocx");
        PlaceProgram(folder + "/Veltrisk");
        ASSERT_EQ(GetProgramModule()->path.size(), c.programPathLength);
        EXPECT_EXIT(
            {
                CCorvaneApp app;
                app.SetUpCompanionControl();
                const auto loaded = [](const std::string& at) {
                    const std::optional<CompanionRecord> record =
                        CompanionRecordIfLoaded(at + "/KVRDL.ocx");
                    return record && record->calls == 1;
                };
                std::exit((loaded(folder) ? 1 : 0) + (loaded(parent) ? 2 : 0));
            },
            testing::ExitedWithCode(c.exitCode), "");
    }
}
