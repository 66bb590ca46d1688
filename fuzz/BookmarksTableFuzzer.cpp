// The bookmarks page's table over any stored value: read back as a browser reads markup, each
// row holds exactly the row's elements, and every name and url comes back unchanged as the
// link's text, its address and both buttons' attributes.
//
// Input: the stored value, kept exactly as written (the registry's way, which holds line
// breaks too).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bookmarks/CorvaneAppConfig.h"
#include "engine/document/HtmlElementDefaults.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/MarkupReader.h"
#include "mainwnd/CorvaneDlg.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/Bstr.h"
#include "platform/com/TextConv.h"

namespace {

// The page's body: keeps the markup put at its start.
class RecordingBody final : public CHtmlElementDefaults {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT insertAdjacentHTML(BSTR, BSTR html) override {
        m_markup = BstrText(html);
        return S_OK;
    }

    std::u16string m_markup;
};

using Tokens = std::vector<MarkupToken>;

bool HasAttribute(const MarkupToken& tag, const std::u16string& name, const CString& value) {
    const auto found = tag.attributes.find(name);
    return found != tag.attributes.end() && found->second == value.Str();
}

// The link at `at`: its address and its own direction, then its text (absent for an empty
// name) and its end tag.
bool IsLink(const Tokens& tokens, std::size_t at, const Bookmark& bookmark) {
    if (tokens[at].attributes.size() != 2 || !HasAttribute(tokens[at], u"href", bookmark.url) ||
        !HasAttribute(tokens[at], u"dir", u"auto"))
        return false;
    std::size_t end = at + 1;
    std::u16string text;
    if (end < tokens.size() && tokens[end].kind == MarkupToken::Kind::Text)
        text = tokens[end++].text;
    return text == bookmark.name.Str() && end < tokens.size() &&
           tokens[end].kind == MarkupToken::Kind::EndTag && tokens[end].name == u"a";
}

void CheckRow(const Tokens& tokens, std::size_t& at, const Bookmark& bookmark) {
    const std::vector<std::u16string> elements{u"tr", u"td", u"a", u"button", u"button"};
    std::size_t opened = 0;
    for (; at < tokens.size(); ++at) {
        const MarkupToken& token = tokens[at];
        if (token.kind == MarkupToken::Kind::EndTag && token.name == u"tr") break;
        if (token.kind != MarkupToken::Kind::StartTag) continue;
        FUZZ_CHECK(opened < elements.size() && token.name == elements[opened]);
        ++opened;
        if (token.name == u"a") FUZZ_CHECK(IsLink(tokens, at, bookmark));
        if (token.name == u"button") {
            FUZZ_CHECK(HasAttribute(token, u"url", bookmark.url));
            FUZZ_CHECK(HasAttribute(token, u"name", bookmark.name));
        }
    }
    FUZZ_CHECK(opened == elements.size() && at < tokens.size());
    ++at;  // </tr>
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CWinApp app(u"Veltrisk");  // no settings file: values kept exactly as written
    static CCorvaneDlg dialog;
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(app.WriteProfileString(u"Features", u"Bookmarks", Utf8ToWide(value).c_str()));

    RecordingBody body;
    dialog.BuildBookmarksTable(&body);
    std::vector<MarkupToken> tokens;
    MarkupReader reader(body.m_markup);
    const bool read = reader.Read(tokens);
    if (!read) std::fprintf(stderr, "table markup: %s\n", reader.Fault().c_str());
    FUZZ_CHECK(read);

    FUZZ_CHECK(!tokens.empty() && tokens.front().kind == MarkupToken::Kind::StartTag &&
               tokens.front().name == u"table");
    std::size_t at = 1;
    for (const Bookmark& bookmark : dialog.m_pConfig->GetBookmarks())
        CheckRow(tokens, at, bookmark);
    FUZZ_CHECK(at + 1 == tokens.size() && tokens[at].kind == MarkupToken::Kind::EndTag &&
               tokens[at].name == u"table");
    return 0;
}
