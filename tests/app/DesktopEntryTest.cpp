// A link opened from the desktop: the desktop entry's command line, expanded as a launcher
// does, gives the program its start address.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CmdLineParams.h"
#include "app/CorvaneApp.h"
#include "platform/com/TextConv.h"

namespace {

// Found relative to this source file, so the test checks the entry in the source tree and not an
// installed copy.
const std::string kDesktopFile =
    (std::filesystem::path(__FILE__).parent_path() / "../../res/veltrisk.desktop").string();

std::string ExecLine() {
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    std::string exec;
    // A failure in either the load or the read is reported once through error. The empty string
    // returned then stops the test at its first assertion.
    if (g_key_file_load_from_file(file, kDesktopFile.c_str(), G_KEY_FILE_NONE, &error)) {
        gchar* value = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                             G_KEY_FILE_DESKTOP_KEY_EXEC, &error);
        exec = value ? value : "";
        g_free(value);
    }
    if (error) ADD_FAILURE() << kDesktopFile << ": " << error->message;
    g_clear_error(&error);
    g_key_file_free(file);
    return exec;
}

// The launcher's expansion: the line split by the entry's quoting rules, %u replaced by the one
// address as a whole argument, or removed when there is none.
std::vector<std::string> Expand(const std::string& exec, const std::optional<std::string>& url) {
    gchar** words = nullptr;
    GError* error = nullptr;
    std::vector<std::string> argv;
    // The line is split with shell quoting rules, as a launcher does.
    if (!g_shell_parse_argv(exec.c_str(), nullptr, &words, &error)) {
        ADD_FAILURE() << "Exec=" << exec << ": " << error->message;
        g_clear_error(&error);
        return argv;
    }
    for (gchar** word = words; *word; ++word) {
        const std::string text = *word;
        // Only a whole-word %u is replaced; one joined to other text falls through to the
        // field-code check.
        if (text == "%u") {
            if (url) argv.push_back(*url);
            continue;
        }
        EXPECT_EQ(text.find('%'), std::string::npos) << "a field code other than %u: " << text;
        argv.push_back(text);
    }
    g_strfreev(words);
    return argv;
}

}  // namespace

TEST(DesktopEntry, TheOpenedAddressIsTheStartAddress) {
    const std::string exec = ExecLine();
    ASSERT_FALSE(exec.empty());
    // The cases include a space, an escaped %20 and an upper-case scheme; each must arrive as one
    // argument, unchanged. The last case opens the program with no address.
    const std::optional<std::string> cases[] = {
        "https://x/y",
        "http://example.org/",
        "file:///a/b",
        "/home/u/page.html",
        "https://example.org/a b?q=%20&r=/s",
        "HTTPS://EXAMPLE.ORG/URL",
        std::nullopt,
    };
    CCorvaneApp app;
    for (const std::optional<std::string>& url : cases) {
        SCOPED_TRACE(url.value_or("(no address)"));
        std::vector<std::string> argv = Expand(exec, url);
        ASSERT_FALSE(argv.empty());
        // The command's first word must be the program's bare name.
        EXPECT_EQ(argv.front(), "Veltrisk");
        std::vector<char*> pointers;
        // The pointers point into argv's strings, which live until the end of this iteration, past
        // the parse.
        for (std::string& argument : argv) pointers.push_back(argument.data());
        AfxSetCommandLine(static_cast<int>(pointers.size()), pointers.data());
        CCmdLineParams params;
        // The one app parses every case; a fresh CCmdLineParams keeps results from leaking between
        // cases.
        app.ParseCommandLine(params);
        if (!url) {
            EXPECT_EQ(params.m_pszUrl, nullptr);
            continue;
        }
        ASSERT_NE(params.m_pszUrl, nullptr);
        EXPECT_EQ(WideToUtf8(params.m_pszUrl), *url);
    }
}
