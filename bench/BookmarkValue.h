// Stores full of bookmarks for the bookmark benchmarks: the profile value n bookmarks make,
// written directly, as adding them one by one would take minutes at 10,000.
#pragma once

#include "platform/afx/app/String.h"

// The value AddBookmark leaves after adding bookmarks 0..count-1 of BenchName/BenchUrl.
CString BookmarkValue(int count);
CString BenchName(int index);
CString BenchUrl(int index);
// Writes value as the application's bookmarks; false when the write failed.
bool WriteBookmarkValue(const CString& value);
