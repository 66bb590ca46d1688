// The bookmark store: every bookmark in one value of the application's profile, read afresh by
// each operation and written back whole by each change.
#pragma once

#include <vector>

#include "bookmarks/Bookmark.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CWinApp;

class CCorvaneAppConfig : public CObject {
public:
    CCorvaneAppConfig();
    ~CCorvaneAppConfig() override;

    CString GetBookmarksValue();
    // Nonzero when the value was written; 0 for a pair already stored, a name or url holding
    // the separator or NUL, or a failed write.
    int AddBookmark(CString name, CString url);
    // Nonzero when the pair was cut out and the value written; 0 for a pair not stored, a name
    // or url holding the separator or NUL, or a failed write.
    int RemoveBookmark(CString name, CString url);
    std::vector<Bookmark> GetBookmarks();

    // The separator between a bookmark's name and url, and after the url.
    static constexpr WCHAR kSeparator[] = u"\\-\\";

    CWinApp* m_pApp;
};
