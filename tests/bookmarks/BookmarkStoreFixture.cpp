/*
 * Helpers for the bookmark tests: they read the store back as pairs, mask the bookmarks line of a
 * settings file, and point the fixture's app at a settings file in its temporary folder, which is
 * read and written as raw bytes.
 */
#include "tests/bookmarks/BookmarkStoreFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/com/TextConv.h"

Pairs Listed(CCorvaneAppConfig& store) {
    Pairs pairs;
    for (const Bookmark& b : store.GetBookmarks()) pairs.emplace_back(b.name.Str(), b.url.Str());
    return pairs;
}

std::vector<std::string> LinesBesideTheValue(const std::string& text) {
    constexpr std::string_view kValueLine = "Bookmarks=";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.starts_with(kValueLine) ? std::string(kValueLine) : line);
    return lines;
}

BookmarkStoreFixture::BookmarkStoreFixture() {
    // The old name is freed before a heap copy of the temporary file's path replaces it.
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _wcsdup(Utf8ToWide(SettingsFile()).c_str());
}

std::string BookmarkStoreFixture::FileText() const {
    // Binary mode keeps CR bytes exactly as they are in the file.
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BookmarkStoreFixture::PutFileText(const std::string& text) const {
    std::ofstream out(SettingsFile(), std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good());
}
