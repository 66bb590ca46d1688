#include <gtest/gtest.h>

#include <string>

#include "engine/download/DownloadFileName.h"

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

TEST(DownloadFileNameTest, KeepsOnlyAPlainVisibleNameInsideTheFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"report.pdf", "report.pdf"},
        // Folders, of either kind of slash, go: the file lands where the person chose.
        {"../../x", "x"},
        {"../../KVRDL.ocx", "KVRDL.ocx"},
        {"/etc/passwd", "passwd"},
        {"a/b\\c", "c"},
        {"C:\\Windows\\System32\\evil.dll", "evil.dll"},
        {"folder/", "download"},
        // No hidden files, no "." or "..", no names that are only dots or spaces.
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {" . . ", "download"},
        {".bashrc", "bashrc"},
        {"...profile", "profile"},
        {"  spaced name.txt  ", "spaced name.txt"},
        {"archive.tar.gz", "archive.tar.gz"},
        // Control characters and invisible formatting characters are dropped.
        {"tab\there\n.txt", "tabhere.txt"},
        {std::string("nul\0byte.txt", 12), "nulbyte.txt"},
        {"bell\a\x1b[31m.txt", "bell[31m.txt"},
        {"del\x7f.txt", "del.txt"},
        {"next\xc2\x85line.txt", "nextline.txt"},
        {"invoice\xe2\x80\xaetxt.exe", "invoicetxt.exe"},
        {"zero\xe2\x80\x8bwidth.txt", "zerowidth.txt"},
        // UTF-8 is kept; what is not UTF-8 is replaced.
        {"\xc3\x9c"
         "bersicht \xe2\x80\x93 M\xc3\xa4rz.pdf",
         "\xc3\x9c"
         "bersicht \xe2\x80\x93 M\xc3\xa4rz.pdf"},
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", "\xe6\x97\xa5\xe6\x9c\xac.txt"},
        {"bad\xffname.txt", "bad\xef\xbf\xbdname.txt"},
        // At most 255 bytes, cut between characters, the extension kept when it is short.
        {Repeat("a", 300) + ".txt", Repeat("a", 251) + ".txt"},
        {Repeat("\xc3\xa9", 200) + ".txt", Repeat("\xc3\xa9", 125) + ".txt"},
        {Repeat("b", 300), Repeat("b", 255)},
        {"a." + Repeat("c", 300), "a." + Repeat("c", 253)},
    };
    for (const auto& [suggested, expected] : cases) {
        EXPECT_EQ(DownloadFileName(suggested), expected) << suggested;
    }
}

}  // namespace
