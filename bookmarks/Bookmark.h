// One bookmark: the name shown for it and the address it leads to.
#pragma once

#include "platform/afx/app/String.h"

struct Bookmark {
    CString name;
    CString url;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};
