// The bookmark store over any stored value: listing never fails and never yields a text that
// holds the separator; adding a bookmark the dialog accepts lists every bookmark listed before
// and the new one, or is refused with the value as it was and a reason; and removing it again,
// where it is listed as given, leaves the list as it was.
//
// Input: a form byte, then the fields value, name and url. An even form byte puts the value in
// a settings file, as the program keeps it; an odd one keeps it exactly as written, as the
// registry does.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bookmarks/CorvaneAppConfig.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFields.h"
#include "fuzz/ScratchFile.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/TextConv.h"

namespace {

using Listing = std::vector<std::pair<std::u16string, std::u16string>>;

const std::u16string_view kSeparator(CCorvaneAppConfig::kSeparator);

Listing Listed(CCorvaneAppConfig& store) {
    Listing listing;
    for (const Bookmark& b : store.GetBookmarks()) listing.emplace_back(b.name.Str(), b.url.Str());
    return listing;
}

bool StartsWith(const Listing& whole, const Listing& part) {
    return whole.size() >= part.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// What the bookmark dialog lets through, from an entry field (which holds no NUL).
bool Storable(const std::u16string& text) {
    using namespace std::string_view_literals;
    return !text.empty() && text.find(kSeparator) == std::u16string::npos &&
           text.find_first_of(u"\r\n\0"sv) == std::u16string::npos;
}

// Where the stored value lives for this input.
void Store(CWinApp& app, const ScratchFile& file, bool inFile, std::string_view value) {
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = inFile ? _wcsdup(Utf8ToWide(file.Path()).c_str()) : nullptr;
    if (inFile) {
        file.Fill(std::string("[Features]\nBookmarks=").append(value));
    } else {
        FUZZ_CHECK(app.WriteProfileString(u"Features", u"Bookmarks", Utf8ToWide(value).c_str()));
    }
}

std::u16string_view WithoutLeadingBlanks(std::u16string_view text) {
    return text.substr(std::min(text.find_first_not_of(u" \t"), text.size()));
}

void CheckAddThenRemove(CCorvaneAppConfig& store, const Listing& before, const std::u16string& name,
                        const std::u16string& url) {
    const CString value = store.GetBookmarksValue();
    if (!store.AddBookmark(name, url)) {
        FUZZ_CHECK(store.GetRefusal() != BookmarkRefusal::None);
        FUZZ_CHECK(!store.GetRefusalText().IsEmpty());
        FUZZ_CHECK(store.GetBookmarksValue() == value);
        return;
    }
    // Exactly one bookmark more: the one given. Its name may gain or lose leading blanks (the
    // registry's form adds the written form's blank; the file's reader trims the value's).
    const Listing added = Listed(store);
    FUZZ_CHECK(added.size() == before.size() + 1 && StartsWith(added, before));
    FUZZ_CHECK(added.back().second == url);
    FUZZ_CHECK(WithoutLeadingBlanks(added.back().first) == WithoutLeadingBlanks(name));
    if (added.back() != std::make_pair(name, url)) return;
    FUZZ_CHECK(store.RemoveBookmark(name, url));
    FUZZ_CHECK(Listed(store) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CWinApp app(u"Veltrisk");
    static const ScratchFile file;
    if (size == 0) return 0;
    const FuzzFields fields(data + 1, size - 1);
    Store(app, file, data[0] % 2 == 0, fields.Bytes(0));

    CCorvaneAppConfig store;
    const Listing listing = Listed(store);
    for (const auto& [name, url] : listing) {
        FUZZ_CHECK(name.find(kSeparator) == std::u16string::npos);
        FUZZ_CHECK(url.find(kSeparator) == std::u16string::npos);
    }
    const std::u16string name = fields.Text(1);
    const std::u16string url = fields.Text(2);
    if (Storable(name) && Storable(url)) CheckAddThenRemove(store, listing, name, url);
    return 0;
}
