#include "bookmarks/CorvaneAppConfig.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/afx/app/WinApp.h"
#include "platform/win/settings/FileLock.h"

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

// Where one bookmark's name and url lie in the value.
struct Span {
    int nameAt, nameLength, urlAt, urlLength;
};

struct Listing {
    std::vector<Span> spans;
    // Nothing but blanks after the last whole bookmark: text there (a name whose url is
    // missing, or words that are no bookmark) would run into a bookmark appended after it.
    bool whole = true;
};

// Each text ends one character before its separator (the blank of the written form) and the
// next starts one character after it. A name whose url separator is missing (a value cut short
// or written by hand) ends the list: what came before it is still listed. Only places are
// kept: a change lists the whole value to check it, and copies of every name and url would
// cost more than the change itself.
Listing List(const CString& value) {
    const int length = CString(CCorvaneAppConfig::kSeparator).GetLength();
    Listing listing;
    int from = 0;
    int rest = 0;  // where the text after the last whole bookmark starts
    int separator = FindSeparator(value, from);
    while (separator >= 0) {
        Span span{from, std::max(separator - from - 1, 0), 0, 0};
        from = separator + length + 1;
        separator = FindSeparator(value, from);
        if (separator < 0) break;
        span.urlAt = from;
        span.urlLength = std::max(separator - from - 1, 0);
        rest = separator + length;
        from = rest + 1;
        separator = FindSeparator(value, from);
        listing.spans.push_back(span);
    }
    listing.whole = Blank(value.Mid(rest, value.GetLength()));
    return listing;
}

std::u16string_view Text(const CString& value, int at, int length) {
    return std::u16string_view(value.Str())
        .substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
}

std::u16string_view Name(const CString& value, const Span& span) {
    return Text(value, span.nameAt, span.nameLength);
}

std::u16string_view Url(const CString& value, const Span& span) {
    return Text(value, span.urlAt, span.urlLength);
}

bool SameBookmark(const CString& a, const Span& x, const CString& b, const Span& y) {
    return Name(a, x) == Name(b, y) && Url(a, x) == Url(b, y);
}

// Whether after lists what before lists less one bookmark equal to removed (any one of equal
// twins).
bool LessOne(const CString& before, const CString& after, const Bookmark& removed) {
    const std::vector<Span> was = List(before).spans;
    const std::vector<Span> is = List(after).spans;
    if (is.size() + 1 != was.size()) return false;
    std::size_t k = 0;
    while (k < is.size() && SameBookmark(after, is[k], before, was[k])) ++k;
    if (Name(before, was[k]) != removed.name.Str() || Url(before, was[k]) != removed.url.Str())
        return false;
    for (std::size_t i = k; i < is.size(); ++i)
        if (!SameBookmark(after, is[i], before, was[i + 1])) return false;
    return true;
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
    const CString before = value;
    // The entry text and the blank joining it to the next one.
    value.Delete(at, written.GetLength() - 1);
    // A match that is not the bookmark's own entry (one spanning two, in a value written by
    // hand) would cut pieces of others.
    if (!LessOne(before, value, {name, url})) return Refuse(BookmarkRefusal::ValueMalformed);
    return Write(value);
}

std::vector<Bookmark> CCorvaneAppConfig::GetBookmarks() {
    const CString value = GetBookmarksValue();
    std::vector<Bookmark> bookmarks;
    for (const Span& span : List(value).spans)
        bookmarks.push_back({CString(std::u16string(Name(value, span))),
                             CString(std::u16string(Url(value, span)))});
    return bookmarks;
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
