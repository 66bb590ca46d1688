// GetModuleFileNameW: a path that fits, one that does not, and no path at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/TextConv.h"
#include "platform/win/resources/Module.h"
#include "platform/win/window/LastError.h"

TEST(ModuleFileName, FitsIsCutOrFails) {
    struct Case {
        const char* name;
        std::size_t pathLength;  // 0 for a module without a file
        DWORD size;
        DWORD result;
        std::size_t copied;  // units before the terminating NUL
        DWORD error;         // the last error afterwards; ERROR_SUCCESS for "untouched"
    };
    const Case cases[] = {
        {"short", 12, 260, 12, 12, ERROR_SUCCESS},
        {"one unit to spare", 259, 260, 259, 259, ERROR_SUCCESS},
        {"exactly the buffer", 260, 260, 260, 259, ERROR_INSUFFICIENT_BUFFER},
        {"far too long", 700, 260, 260, 259, ERROR_INSUFFICIENT_BUFFER},
        {"one-unit buffer", 5, 1, 1, 0, ERROR_INSUFFICIENT_BUFFER},
        {"no buffer", 5, 0, 0, 0, ERROR_SUCCESS},
        {"no file", 0, 260, 0, 0, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        if (c.pathLength) path = "/" + std::string(c.pathLength - 1, 'p');
        Module module{path, nullptr, nullptr, nullptr, 0};
        std::vector<WCHAR> buffer(c.size + 1, u'#');
        SetLastError(ERROR_SUCCESS);

        EXPECT_EQ(GetModuleFileNameW(&module, buffer.data(), c.size), c.result);
        EXPECT_EQ(GetLastError(), c.error);
        if (c.result == 0) continue;
        EXPECT_EQ(std::u16string(buffer.data()), Utf8ToWide(path.substr(0, c.copied)));
        // Nothing is written past the buffer.
        EXPECT_EQ(buffer[c.size], u'#');
    }
}

TEST(ModuleFileName, NullModuleIsTheProgram) {
    std::u16string buffer(4096, u'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), 4096);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, 4096u);
    EXPECT_EQ(WideToUtf8(buffer.substr(0, length)), GetProgramModule()->path);
    EXPECT_NE(GetProgramModule()->path.find("test_platform_win"), std::string::npos);
}
