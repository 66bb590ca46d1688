// Why the bookmark store refused a change, and how a person is told.
#pragma once

#include <string>

#include "platform/afx/app/String.h"

enum class BookmarkRefusal {
    None,
    Exists,         // an add: the pair is stored already
    Missing,        // a removal: the pair is not stored
    NotStorable,    // the name or url holds the separator, a line break or NUL
    ValueCutShort,  // the stored value holds a NUL; what follows it would be lost
    ValueHasLineBreak,
    ValueMalformed,  // a name without its url, or text that is no bookmark
    NotSaved,        // the settings could not be written
};

// The message for a refusal; file is where the bookmarks are kept, error the errno of a failed
// save.
CString BookmarkRefusalText(BookmarkRefusal refusal, const std::string& file, int error);
