// The res: scheme: the program's own HTML resources, and nothing else, to no one else.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/pages/ResourceScheme.h"
#include "platform/afx/windows/DHtmlDialog.h"
#include "platform/com/TextConv.h"
#include "platform/win/resources/Module.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

// Each case pairs an address with the id ResourceIdFromUri must return for the program path, or
// nullopt for refusal. Per the cases, the scheme matches in any case, the host must be empty, a
// query is ignored, and the path must be the program path plus one plain decimal segment within
// WORD: 65535 passes, 65536 does not.
TEST(ResourceIdFromUriTest, AcceptsOnlyTheProgramPathAndADecimalId) {
    const std::string program = "/opt/velt risk/Veltrisk";
    // nullopt marks an address that must be refused.
    const std::pair<std::string, std::optional<WORD>> cases[] = {
        {"res:///opt/velt%20risk/Veltrisk/104", 104},
        {"res:///opt/velt risk/Veltrisk/104", 104},
        {"RES:///opt/velt%20risk/Veltrisk/65535", 65535},
        {"res:///opt/velt%20risk/Veltrisk/104?x=1", 104},
        {"res:///opt/velt%20risk/Veltrisk/65536", std::nullopt},
        {"res:///opt/velt%20risk/Veltrisk/", std::nullopt},
        {"res:///opt/velt%20risk/Veltrisk/10a", std::nullopt},
        {"res:///opt/velt%20risk/Veltrisk/+104", std::nullopt},
        {"res:///opt/velt%20risk/Veltrisk/1/104", std::nullopt},
        {"res:///opt/velt%20risk/Veltrisk", std::nullopt},
        {"res:///opt/velt%20risk/Veltriskx/104", std::nullopt},
        {"res:///opt/velt%20risk/104", std::nullopt},
        {"res://host/opt/velt%20risk/Veltrisk/104", std::nullopt},
        {"http:///opt/velt%20risk/Veltrisk/104", std::nullopt},
        {"res:", std::nullopt},
        {"not a uri", std::nullopt},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(ResourceIdFromUri(uri.c_str(), program), expected) << uri;
    }
    // A null address and an empty program path are both refused, even where the rest would look
    // well formed.
    EXPECT_EQ(ResourceIdFromUri(nullptr, program), std::nullopt);
    EXPECT_EQ(ResourceIdFromUri("res:///104", ""), std::nullopt);
}

// Paths are compared decoded: an escape in the address is the character, and a folder's own
// "%41" must arrive escaped.
TEST(ResourceIdFromUriTest, ComparesThePathDecoded) {
    // The folder holds '#', '?', a space, a literal "%41" and UTF-8 bytes, so each case tests how
    // escapes are decoded before comparing.
    const std::string program = "/opt/#%41? \xC3\xA9/Veltrisk";
    // The first two cases differ only in the case of the hex digits. The third writes %41
    // unescaped, which decodes to another character. The fourth leaves '#' and '?' raw, so URI
    // syntax starts a fragment and query early. The last two show that a decoded %2F separates the
    // id and a decoded %34 completes it to 104.
    const std::pair<std::string, std::optional<WORD>> cases[] = {
        {"res:///opt/%23%2541%3F%20%C3%A9/Veltrisk/104", 104},
        {"res:///opt/%23%2541%3f%20%c3%a9/Veltrisk/104", 104},
        {"res:///opt/%23%41%3F%20%C3%A9/Veltrisk/104", std::nullopt},
        {"res:///opt/#%41? \xC3\xA9/Veltrisk/104", std::nullopt},
        {"res:///opt/%23%2541%3F%20%C3%A9/Veltrisk%2F104", 104},
        {"res:///opt/%23%2541%3F%20%C3%A9/Veltrisk/10%34", 104},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(ResourceIdFromUri(uri.c_str(), program), expected) << uri;
    }
}

// The title's bytes are UTF-8, so the expected title only matches if the resource is read as
// UTF-8.
constexpr char kPage[] = "<title>R\xC3\xA9sum\xC3\xA9</title><p>Program page</p>";
// Reads resources next to itself with synchronous requests and reports the outcome in its title.
constexpr char kProbe[] = R"(<title>probe</title><script>
function probe(u) {
  try { var x = new XMLHttpRequest(); x.open('GET', u, false); x.send();
        return x.status == 200 && x.responseText.indexOf('Program page') >= 0 ? 'ok' : 'status' + x.status; }
  catch (e) { return 'refused'; }
}
var dir = location.href.replace(/\/\d+$/, '');
document.title = ['104:' + probe(dir + '/104'), '105:' + probe(dir + '/105'),
                  '107:' + probe(dir + '/107'),
                  'other:' + probe('res:///other' + dir.slice('res://'.length) + '/104')].join(' ');
</script>)";
// This holds "Program page" so that, if it were served despite its type, the probe would report ok
// and the test would fail.
constexpr char kManifest[] = "<title>not html</title><p>Program page</p>";

// Id 105 is absent and 107 is not RT_HTML; the probe page expects both refused.
const ResourceEntry kEntries[] = {
    {RT_HTML, 104, kPage, sizeof kPage - 1},
    {RT_HTML, 106, kProbe, sizeof kProbe - 1},
    {RT_MANIFEST, 107, kManifest, sizeof kManifest - 1},
};
const ResourceTable kResources{kEntries, std::size(kEntries)};

class ResourceSchemeTest : public BrowserFixture {
protected:
    void SetUp() override {
        SetProgramResources(&kResources);
        BrowserFixture::SetUp();
    }

    static std::string ResourceUrl(int id) {
        WCHAR path[4096];
        const DWORD length = GetModuleFileNameW(nullptr, path, std::size(path));
        return "res://" + WideToUtf8({path, length}) + "/" + std::to_string(id);
    }
};

TEST_F(ResourceSchemeTest, ProgramHtmlResourceLoadsAsUtf8) {
    ASSERT_TRUE(Load(ResourceUrl(104)));
    EXPECT_EQ(DocumentTitle(), "R\xC3\xA9sum\xC3\xA9");
    EXPECT_EQ(LocationUrl(), ResourceUrl(104));
    std::vector<DISPID> events;
    for (const BrowserEvent& e : sink->Navigation()) events.push_back(e.id);
    // Exactly these three navigation events, in this order, are expected for one resource load.
    EXPECT_EQ(events, (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2,
                                           DISPID_DOCUMENTCOMPLETE}));
    SaveScreenshot("engine-resource-page");
}

// Wherever the program is installed, the dialog's first page is found: the address the
// framework builds from the program's path names exactly that path.
TEST_F(ResourceSchemeTest, ProgramInAFolderOfAnyNameShowsItsPage) {
    // The program's path as the platform reports it, put back however the test ends.
    struct PathGuard {
        // The destructor restores the real path even when an ASSERT leaves the test early.
        std::string& path = GetProgramModule()->path;
        const std::string real = path;
        ~PathGuard() { path = real; }
    } guard;
    std::string& programPath = guard.path;
    CDHtmlDialog dialog(0, 104);
    browser.CopyTo(&dialog.m_pBrowserApp);
    // Each name carries characters that URIs treat specially or must escape, plus a lone '%' and
    // UTF-8.
    const char* folders[] = {"a#b", "%41",         "why?",   "two words", "r\xC3\xA9sum\xC3\xA9",
                             "%",   "a;b=c&d+e,f", "[x]@{y}"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        programPath = std::string("/opt/") + folder + "/Veltrisk";
        // Clearing first makes the wait below see this load's DocumentComplete and not the
        // previous folder's.
        sink->events.clear();
        ASSERT_TRUE(dialog.LoadFromResource(104));
        ASSERT_TRUE(RunUntil([&] {
            for (const BrowserEvent& e : sink->events)
                if (e.id == DISPID_DOCUMENTCOMPLETE) return true;
            return false;
        }));
        EXPECT_EQ(DocumentTitle(), "R\xC3\xA9sum\xC3\xA9");
        // The location is unescaped before comparing, since the address holds the folder in
        // escaped form.
        g_autofree char* address = g_uri_unescape_string(LocationUrl().c_str(), nullptr);
        EXPECT_STREQ(address, ("res://" + programPath + "/104").c_str());
    }
}

TEST_F(ResourceSchemeTest, OnlyHtmlResourcesOfTheProgramAreServed) {
    ASSERT_TRUE(Load(ResourceUrl(106)));
    // Only the program's own HTML resource is readable; a missing id, a non-HTML type and another
    // program path are all refused.
    EXPECT_EQ(DocumentTitle(), "104:ok 105:refused 107:refused other:refused");
}

TEST_F(ResourceSchemeTest, HttpPageCannotReadResourcesSynchronously) {
    server.Handle("/steal", {200,
                             "text/html",
                             R"(<title>steal</title><script>
try { var x = new XMLHttpRequest(); x.open('GET', ')" +
                                 ResourceUrl(104) + R"(', false); x.send();
      document.title = 'read ' + x.status; }
catch (e) { document.title = 'refused'; }
</script>)",
                             {}});
    ASSERT_TRUE(Load(server.Url("/steal")));
    // A synchronous request from a web page throws rather than returning any status.
    EXPECT_EQ(DocumentTitle(), "refused");
}

}  // namespace
