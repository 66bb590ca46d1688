#include "bench/BookmarkValue.h"

#include <string>

#include "bookmarks/CorvaneAppConfig.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/TextConv.h"

namespace {

constexpr WCHAR kSection[] = u"Features";
constexpr WCHAR kEntry[] = u"Bookmarks";

std::u16string Number(int index) {
    return Utf8ToWide(std::to_string(index));
}

}  // namespace

CString BenchName(int index) {
    return CString(u"Bookmark " + Number(index));
}

CString BenchUrl(int index) {
    return CString(u"https://example.org/pages/" + Number(index) + u".html");
}

// The settings file gives the value back without the blanks at its ends, and each addition
// appends to the value as read: the entry texts end up joined by one blank.
CString BookmarkValue(int count) {
    const std::u16string separator = u" " + std::u16string(CCorvaneAppConfig::kSeparator);
    std::u16string value;
    for (int i = 0; i < count; ++i) {
        if (i > 0) value += u" ";
        value += BenchName(i).Str() + separator + u" " + BenchUrl(i).Str() + separator;
    }
    return CString(value);
}

bool WriteBookmarkValue(const CString& value) {
    return AfxGetApp()->WriteProfileString(kSection, kEntry, value) != 0;
}
