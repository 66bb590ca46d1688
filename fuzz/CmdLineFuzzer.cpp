// The command line as the framework hands it to the program's parser: any arguments leave a
// start address that is one of them, given after a URL flag, and a file name that is one of
// them too.
//
// Input: the arguments after the program name, separated by NUL bytes as the process receives
// them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/CmdLineParams.h"
#include "fuzz/FuzzCheck.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/AsciiCase.h"

namespace {

std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments{"Veltrisk"};
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    for (std::size_t at; (at = input.find('\0', from)) != std::string_view::npos; from = at + 1)
        arguments.emplace_back(input.substr(from, at - from));
    arguments.emplace_back(input.substr(from));
    return arguments;
}

bool IsUrlFlag(std::u16string_view argument) {
    return argument.size() == 4 && (argument[0] == u'-' || argument[0] == u'/') &&
           EqualsIgnoringAsciiCase<char16_t>(argument.substr(1), u"url");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CWinApp app(u"Veltrisk");
    std::vector<std::string> arguments = Arguments(data, size);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    AfxSetCommandLine(static_cast<int>(argv.size()), argv.data());

    CCmdLineParams params;
    app.ParseCommandLine(params);

    LPWSTR* const begin = AfxArgv() + 1;
    LPWSTR* const end = AfxArgv() + AfxArgc();
    if (params.m_pszUrl) {
        LPWSTR* const url = std::find(begin, end, params.m_pszUrl);
        FUZZ_CHECK(url != end);
        FUZZ_CHECK(std::any_of(begin, url, [](LPCWSTR a) { return IsUrlFlag(a); }));
    }
    if (!params.m_strFileName.IsEmpty()) {
        FUZZ_CHECK(
            std::any_of(begin, end, [&](LPCWSTR a) { return params.m_strFileName.Str() == a; }));
    }
    return 0;
}
