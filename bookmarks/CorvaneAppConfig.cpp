#include "bookmarks/CorvaneAppConfig.h"

#include <chrono>

#include "platform/afx/WinApp.h"
#include "platform/win/FileLock.h"

namespace {

constexpr WCHAR kSection[] = u"Features";
constexpr WCHAR kEntry[] = u"Bookmarks";
// How long a change waits for another instance's change to the settings file: far longer than
// any write takes, yet an instance stopped while holding the lock costs a pause, not a hang.
constexpr std::chrono::seconds kLockWait{10};

// A name or url holding the separator would list as other bookmarks, shifting every later one,
// and one holding NUL would cut the written value short.
bool Storable(const CString& text) {
    return text.Find(CString(CCorvaneAppConfig::kSeparator)) < 0 &&
           text.Str().find(u'\0') == std::u16string::npos;
}

// " name \-\ url \-\ ": how one bookmark is appended to the value.
CString WrittenForm(const CString& name, const CString& url) {
    const CString blank(u" ");
    const CString separator(CCorvaneAppConfig::kSeparator);
    return blank + name + blank + separator + blank + url + blank + separator + blank;
}

// The written form without its outer blanks: what searches look for.
CString EntryText(const CString& written) {
    return written.Mid(1, written.GetLength() - 2);
}

// The first separator at or after from, or -1.
int FindSeparator(const CString& value, int from) {
    return value.Find(CString(CCorvaneAppConfig::kSeparator), from);
}

}  // namespace

CCorvaneAppConfig::CCorvaneAppConfig() : m_pApp(AfxGetApp()) {}

CCorvaneAppConfig::~CCorvaneAppConfig() = default;

CString CCorvaneAppConfig::GetBookmarksValue() {
    return m_pApp->GetProfileString(kSection, kEntry, u"");
}

// Each change holds the profile's lock from its read to its write, so that another instance's
// change cannot come in between and be written over.
int CCorvaneAppConfig::AddBookmark(CString name, CString url) {
    if (!Storable(name) || !Storable(url)) return 0;
    const CFileLock lock(m_pApp->GetProfileFilePath(), kLockWait);
    CString value = GetBookmarksValue();
    const CString written = WrittenForm(name, url);
    if (value.Find(EntryText(written)) >= 0) return 0;
    value += written;
    return m_pApp->WriteProfileString(kSection, kEntry, value);
}

int CCorvaneAppConfig::RemoveBookmark(CString name, CString url) {
    if (!Storable(name) || !Storable(url)) return 0;
    const CFileLock lock(m_pApp->GetProfileFilePath(), kLockWait);
    CString value = GetBookmarksValue();
    const CString written = WrittenForm(name, url);
    const int at = value.Find(EntryText(written));
    if (at < 0) return 0;
    // The entry text and the blank joining it to the next one.
    value.Delete(at, written.GetLength() - 1);
    return m_pApp->WriteProfileString(kSection, kEntry, value);
}

// Each text ends one character before its separator (the blank of the written form) and the
// next starts one character after it. A name whose url separator is missing (a value cut short
// or written by hand) ends the list: what came before it is still listed.
std::vector<Bookmark> CCorvaneAppConfig::GetBookmarks() {
    const CString value = GetBookmarksValue();
    const int skip = CString(kSeparator).GetLength() + 1;
    std::vector<Bookmark> bookmarks;
    int from = 0;
    int separator = FindSeparator(value, from);
    while (separator >= 0) {
        const CString name = value.Mid(from, separator - from - 1);
        from = separator + skip;
        separator = FindSeparator(value, from);
        if (separator < 0) break;
        const CString url = value.Mid(from, separator - from - 1);
        from = separator + skip;
        separator = FindSeparator(value, from);
        bookmarks.push_back({name, url});
    }
    return bookmarks;
}
