// The bookmarks page's table: a row a bookmark, its name a link to its address beside the Edit
// and Delete buttons the main window's event map answers. Names and addresses are shown as text.
#pragma once

#include <vector>

#include "bookmarks/Bookmark.h"
#include "platform/com/Bstr.h"

class CBookmarksTable {
public:
    // The table's markup as one string, for the page's body; null when it does not fit one
    // string or there is no memory for it. The caller frees it.
    static BSTR Markup(const std::vector<Bookmark>& bookmarks);
};
