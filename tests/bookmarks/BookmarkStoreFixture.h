// A bookmark store over a settings file of its own, in a folder made for the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bookmarks/CorvaneAppConfig.h"
#include "platform/afx/app/WinApp.h"
#include "tests/app/TempFolder.h"

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// What the store lists, as (name, url) pairs.
Pairs Listed(CCorvaneAppConfig& store);

// The lines of a settings file, the bookmarks value's line reduced to "Bookmarks=": what no
// bookmark change may alter.
std::vector<std::string> LinesBesideTheValue(const std::string& text);

class BookmarkStoreFixture : public testing::Test {
protected:
    BookmarkStoreFixture();

    std::string SettingsFile() const { return folder.Path() + "/AppSettings.ini"; }
    std::string FileText() const;
    void PutFileText(const std::string& text) const;

    TempFolder folder;
    CWinApp app{u"Veltrisk"};
    CCorvaneAppConfig store;
};
