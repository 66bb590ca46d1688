// The bookmark store: every bookmark in one value of the application's profile, read afresh by
// each operation and written back whole by each change.
#pragma once

#include <vector>

#include "bookmarks/Bookmark.h"
#include "bookmarks/BookmarkRefusal.h"
#include "platform/afx/app/Object.h"
#include "platform/afx/app/String.h"

class CWinApp;

class CCorvaneAppConfig : public CObject {
public:
    CCorvaneAppConfig();
    ~CCorvaneAppConfig() override;

    CString GetBookmarksValue();
    // Nonzero when the value was written. 0, with the settings left as they were, for a pair
    // already stored, a name or url that cannot be stored, a stored value that the change
    // would damage further, or a failed write; GetRefusal() tells which.
    int AddBookmark(CString name, CString url);
    // Nonzero when the pair was cut out and the value written; 0 as for AddBookmark, or for a
    // pair not stored.
    int RemoveBookmark(CString name, CString url);
    std::vector<Bookmark> GetBookmarks();

    // Why the last change returned 0, and what to tell the person.
    BookmarkRefusal GetRefusal() const { return m_refusal; }
    CString GetRefusalText();

    // The separator between a bookmark's name and url, and after the url.
    static constexpr WCHAR kSeparator[] = u"\\-\\";

    CWinApp* m_pApp;

private:
    // The value a change starts from, with None; or why no change may be written over it.
    BookmarkRefusal ReadForChange(CString& value);
    int Write(const CString& value);
    int Refuse(BookmarkRefusal refusal);

    BookmarkRefusal m_refusal = BookmarkRefusal::None;
    int m_nSaveError = 0;  // errno of the last failed write
};
