// The application's name is the program file's name without its extension, wherever it lives.
#include <gtest/gtest.h>

#include <string>

#include "app/CorvaneApp.h"
#include "platform/com/TextConv.h"
#include "platform/win/resources/Module.h"

// Six paths are tried. They cover a file with and without an extension, folders of 240 and 260
// characters on either side of the 260-unit limit, a path over 500 characters, and a dot in a
// folder name that must not count as an extension.
TEST(ApplicationName, IsTheProgramFileNameWhateverThePathsLength) {
    struct Case {
        std::string folder;
        std::string file;
        const char* name;
    };
    const std::string deep = "/opt/" + std::string(250, 'd') + "/" + std::string(250, 'e');
    const Case cases[] = {
        {"/usr/bin", "Veltrisk", "Veltrisk"},
        {"/usr/bin", "Veltrisk.bin", "Veltrisk"},
        {"/opt/" + std::string(240, 'd'), "Veltrisk", "Veltrisk"},
        {"/opt/" + std::string(260, 'd'), "Veltrisk", "Veltrisk"},
        {deep, "Veltrisk.exe", "Veltrisk"},
        {"/opt/a.b", "Veltrisk", "Veltrisk"},
    };
    Module* program = GetProgramModule();
    const std::string programPath = program->path;
    for (const Case& c : cases) {
        // Set before the app is built, since the name is read when the application object is
        // constructed.
        program->path = c.folder + "/" + c.file;
        SCOPED_TRACE(std::to_string(program->path.size()) + " units: " + c.file);
        const CCorvaneApp app;
        EXPECT_EQ(WideToUtf8(app.m_pszAppName), c.name);
    }
    // The real path is restored so that later tests see the program where it is.
    program->path = programPath;
}
