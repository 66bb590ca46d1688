/*
 * Turns a BookmarkRefusal into the message a person sees. Exists and NotStorable have fixed texts.
 * The three damaged-value refusals join a shared prefix, the settings file's path, the cause and
 * the advice to mend the line. NotSaved names the file and appends strerror of the saved errno.
 * None and Missing give an empty string.
 */
#include "bookmarks/BookmarkRefusal.h"

#include <cstring>

#include "platform/com/TextConv.h"

namespace {

constexpr WCHAR kExists[] = u"Bookmark already exist";
constexpr WCHAR kNotStorable[] =
    u"Bookmark not saved: a name or url cannot hold \\-\\, a line break or a NUL character.";
// The damaged value is left as it is: a change would lose the bookmarks it cannot read.
constexpr WCHAR kDamaged[] = u"Bookmarks not changed: the Bookmarks line of the settings file ";
constexpr WCHAR kCutShort[] = u" holds a NUL character, and the bookmarks after it would be lost.";
constexpr WCHAR kLineBreak[] = u" holds a line break in the middle of a bookmark.";
constexpr WCHAR kMalformed[] =
    u" holds a name without its url, or text that is no bookmark, which a change would run "
    u"into the next bookmark.";
constexpr WCHAR kMend[] = u"\n\nMend or remove that line, then try again.";
constexpr WCHAR kNotSaved[] = u"Bookmarks not changed: the settings file ";
constexpr WCHAR kCouldNotBeSaved[] = u" could not be saved: ";

}  // namespace

CString BookmarkRefusalText(BookmarkRefusal refusal, const std::string& file, int error) {
    // The path arrives as UTF-8 and is widened once for every case that names the file.
    const CString where = Utf8ToWide(file);
    switch (refusal) {
        case BookmarkRefusal::Exists:
            return kExists;
        case BookmarkRefusal::NotStorable:
            return kNotStorable;
        case BookmarkRefusal::ValueCutShort:
            // For a file settings.ini this reads "Bookmarks not changed: the Bookmarks line of the
            // settings file settings.ini holds a NUL character, and the bookmarks after it would
            // be lost." followed by two line breaks and the mend advice.
            return CString(kDamaged) + where + kCutShort + kMend;
        case BookmarkRefusal::ValueHasLineBreak:
            return CString(kDamaged) + where + kLineBreak + kMend;
        case BookmarkRefusal::ValueMalformed:
            return CString(kDamaged) + where + kMalformed + kMend;
        case BookmarkRefusal::NotSaved:
            // The errno becomes its C library text; on glibc, EACCES gives "...could not be saved:
            // Permission denied.".
            return CString(kNotSaved) + where + kCouldNotBeSaved +
                   CString(Utf8ToWide(std::strerror(error))) + u".";
        // These refusals have no text, so they fall out of the switch to the empty CString.
        case BookmarkRefusal::None:
        case BookmarkRefusal::Missing:
            break;
    }
    return {};
}
