#include "bookmarks/CorvaneAppConfig.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/afx/WinApp.h"
#include "platform/win/FileLock.h"

namespace {

constexpr WCHAR kSection[] = u"Features";
constexpr WCHAR kEntry[] = u"Bookmarks";
// How long a change waits for another instance's change to the settings file: far longer than
// any write takes, yet an instance stopped while holding the lock costs a pause, not a hang.
constexpr std::chrono::seconds kLockWait{10};

bool HoldsLineBreakOrNul(const CString& text) {
    using namespace std::string_view_literals;
    return text.Str().find_first_of(u"\r\n\0"sv) != std::u16string::npos;
}

// A name or url holding the separator would list as other bookmarks, shifting every later one;
// a line break or NUL cannot be kept in the settings file.
bool Storable(const CString& text) {
    return text.Find(CString(CCorvaneAppConfig::kSeparator)) < 0 && !HoldsLineBreakOrNul(text);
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

bool Blank(const CString& text) {
    return std::all_of(text.Str().begin(), text.Str().end(),
                       [](char16_t c) { return c == u' ' || c == u'\t'; });
}

struct Listing {
    std::vector<Bookmark> bookmarks;
    // Nothing but blanks after the last whole bookmark: text there (a name whose url is
    // missing, or words that are no bookmark) would run into a bookmark appended after it.
    bool whole = true;
};

// Each text ends one character before its separator (the blank of the written form) and the
// next starts one character after it. A name whose url separator is missing (a value cut short
// or written by hand) ends the list: what came before it is still listed.
Listing List(const CString& value) {
    const int length = CString(CCorvaneAppConfig::kSeparator).GetLength();
    Listing listing;
    int from = 0;
    int rest = 0;  // where the text after the last whole bookmark starts
    int separator = FindSeparator(value, from);
    while (separator >= 0) {
        const CString name = value.Mid(from, separator - from - 1);
        from = separator + length + 1;
        separator = FindSeparator(value, from);
        if (separator < 0) break;
        const CString url = value.Mid(from, separator - from - 1);
        rest = separator + length;
        from = rest + 1;
        separator = FindSeparator(value, from);
        listing.bookmarks.push_back({name, url});
    }
    listing.whole = Blank(value.Mid(rest, value.GetLength()));
    return listing;
}

// Whether after is before less one bookmark equal to removed (any one of equal twins).
bool LessOne(const std::vector<Bookmark>& before, const std::vector<Bookmark>& after,
             const Bookmark& removed) {
    if (after.size() + 1 != before.size()) return false;
    std::size_t k = 0;
    while (k < after.size() && after[k] == before[k]) ++k;
    return before[k] == removed &&
           std::equal(after.begin() + k, after.end(), before.begin() + k + 1);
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
    const CFileLock lock(m_pApp->GetProfileFilePath(), kLockWait);
    CString value;
    if (const BookmarkRefusal damage = ReadForChange(value); damage != BookmarkRefusal::None)
        return Refuse(damage);
    if (!Storable(name) || !Storable(url)) return Refuse(BookmarkRefusal::NotStorable);
    const CString written = WrittenForm(name, url);
    if (value.Find(EntryText(written)) >= 0) return Refuse(BookmarkRefusal::Exists);
    value += written;
    return Write(value);
}

int CCorvaneAppConfig::RemoveBookmark(CString name, CString url) {
    const CFileLock lock(m_pApp->GetProfileFilePath(), kLockWait);
    CString value;
    if (const BookmarkRefusal damage = ReadForChange(value); damage != BookmarkRefusal::None)
        return Refuse(damage);
    if (!Storable(name) || !Storable(url)) return Refuse(BookmarkRefusal::NotStorable);
    const CString written = WrittenForm(name, url);
    const int at = value.Find(EntryText(written));
    if (at < 0) return Refuse(BookmarkRefusal::Missing);
    const std::vector<Bookmark> before = List(value).bookmarks;
    // The entry text and the blank joining it to the next one.
    value.Delete(at, written.GetLength() - 1);
    // A match that is not the bookmark's own entry (one spanning two, in a value written by
    // hand) would cut pieces of others.
    if (!LessOne(before, List(value).bookmarks, {name, url}))
        return Refuse(BookmarkRefusal::ValueMalformed);
    return Write(value);
}

std::vector<Bookmark> CCorvaneAppConfig::GetBookmarks() {
    return List(GetBookmarksValue()).bookmarks;
}

CString CCorvaneAppConfig::GetRefusalText() {
    return BookmarkRefusalText(m_refusal, m_pApp->GetProfileFilePath(), m_nSaveError);
}

BookmarkRefusal CCorvaneAppConfig::ReadForChange(CString& value) {
    bool cutShort = false;
    value = m_pApp->GetProfileString(kSection, kEntry, u"", cutShort);
    if (cutShort) return BookmarkRefusal::ValueCutShort;
    if (HoldsLineBreakOrNul(value)) return BookmarkRefusal::ValueHasLineBreak;
    if (!List(value).whole) return BookmarkRefusal::ValueMalformed;
    return BookmarkRefusal::None;
}

int CCorvaneAppConfig::Write(const CString& value) {
    if (!m_pApp->WriteProfileString(kSection, kEntry, value)) {
        m_nSaveError = errno;
        return Refuse(BookmarkRefusal::NotSaved);
    }
    m_refusal = BookmarkRefusal::None;
    return TRUE;
}

int CCorvaneAppConfig::Refuse(BookmarkRefusal refusal) {
    m_refusal = refusal;
    return 0;
}
