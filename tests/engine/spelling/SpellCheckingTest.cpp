// Misspelled words in a text field are caught in the person's language, or in English where
// there is no dictionary for it, and the field's context menu offers the corrections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/spelling/SpellChecking.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using Languages = std::vector<std::string>;

struct LocaleCase {
    std::vector<const char*> localeNames;
    Languages wanted;
    // With Debian's English dictionary alone installed.
    Languages checked;
};

// WebKit's dictionaries are the process's: each row starts from the one before. The dictionaries'
// library serves a language of another country (en_GB) from its own (en_US).
const LocaleCase kLocales[] = {
    {{"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US"}, {"en_US"}},
    {{"de_AT.UTF-8@euro", "de_AT.UTF-8", "de_AT", "de", "C"}, {"de_AT"}, {"en_US"}},
    {{"de", "C"}, {"de"}, {"en_US"}},
    {{"C.UTF-8", "C"}, {}, {"en_US"}},
    {{"POSIX"}, {}, {"en_US"}},
    {{"fr_FR", "fr", "en_GB", "en", "C"}, {"fr_FR", "en_GB"}, {"en_GB"}},
    {{"en", "C"}, {"en"}, {"en"}},
};

// The suggestions of the context menu the page would show, read and then withheld.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer guesses) {
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* menuItem = static_cast<WebKitContextMenuItem*>(item->data);
        if (webkit_context_menu_item_get_stock_action(menuItem) !=
            WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
            continue;
        }
        // WebKit names a guess only through its GtkAction.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const char* label = gtk_action_get_label(webkit_context_menu_item_get_action(menuItem));
        G_GNUC_END_IGNORE_DEPRECATIONS
        static_cast<std::vector<std::string>*>(guesses)->push_back(label);
    }
    return TRUE;
}

}  // namespace

TEST(SpellingLanguagesTest, LocaleNamesGiveTheirDictionariesOrEnglish) {
    WebKitWebContext* context = webkit_web_context_new();
    for (const LocaleCase& locale : kLocales) {
        std::vector<const char*> names = locale.localeNames;
        names.push_back(nullptr);
        EXPECT_EQ(SpellingLanguagesOf(names.data()), locale.wanted) << names[0];
        EXPECT_EQ(CheckSpelling(context, names.data()), locale.checked) << names[0];
        EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(context));
    }
    g_object_unref(context);
}

class SpellingTest : public BrowserFixture {};

// A right click on a misspelled word in a text area brings the engine's corrections.
TEST_F(SpellingTest, MisspelledWordGetsSuggestionsInTheContextMenu) {
    server.Handle("/write", {200,
                             "text/html",
                             "<title>Write</title><body style='margin:0'><textarea id=text "
                             "style='font:40px monospace;width:100%;height:200px' spellcheck=true>"
                             "sentense speling misteaks</textarea>",
                             {}});
    ASSERT_TRUE(Load(server.Url("/write")));
    std::vector<std::string> guesses;
    g_signal_connect(View(), "context-menu", G_CALLBACK(OnContextMenu), &guesses);
    Evaluate("text.focus(); text.setSelectionRange(0, 0); 'focused'");
    const POINT origin = ViewOrigin();
    // The middle of "sentense": four characters of 24 pixels in.
    RunTool("xdotool mousemove " + std::to_string(origin.x + 100) + " " +
            std::to_string(origin.y + 25) + " click 3");
    ASSERT_TRUE(RunUntil([&] { return !guesses.empty(); })) << "no suggestions";
    EXPECT_NE(std::find(guesses.begin(), guesses.end(), "sentence"), guesses.end()) << guesses[0];
}
