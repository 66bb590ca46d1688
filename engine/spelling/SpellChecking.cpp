#include "engine/spelling/SpellChecking.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char kFallback[] = "en_US";

std::vector<std::string> Checked(WebKitWebContext* context) {
    std::vector<std::string> languages;
    const gchar* const* set = webkit_web_context_get_spell_checking_languages(context);
    for (; set && *set; ++set) languages.emplace_back(*set);
    return languages;
}

}  // namespace

// "C" and "POSIX" name no language; an encoding (.UTF-8) or a modifier (@euro) no dictionary.
// GLib follows de_AT with de, which would check every word twice in the same language.
std::vector<std::string> SpellingLanguagesOf(const char* const* localeNames) {
    std::vector<std::string> languages;
    const auto known = [&](const std::string& name) {
        return std::any_of(languages.begin(), languages.end(), [&](const std::string& language) {
            return language == name || language.rfind(name + "_", 0) == 0;
        });
    };
    for (; localeNames && *localeNames; ++localeNames) {
        std::string name = *localeNames;
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX" || known(name)) continue;
        languages.push_back(std::move(name));
    }
    return languages;
}

// WebKit keeps only the languages it finds a dictionary for; an empty list would leave the choice
// to the dictionaries' library.
std::vector<std::string> CheckSpelling(WebKitWebContext* context, const char* const* localeNames) {
    std::vector<const char*> wanted;
    const std::vector<std::string> languages = SpellingLanguagesOf(localeNames);
    for (const std::string& language : languages) wanted.push_back(language.c_str());
    wanted.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    if (!languages.empty()) webkit_web_context_set_spell_checking_languages(context, wanted.data());
    if (Checked(context).empty() || languages.empty()) {
        const char* fallback[] = {kFallback, nullptr};
        webkit_web_context_set_spell_checking_languages(context, fallback);
    }
    return Checked(context);
}

void CheckSpellingInPersonsLanguages() {
    static bool checked = false;
    if (std::exchange(checked, true)) return;
    CheckSpelling(webkit_web_context_get_default(), g_get_language_names());
}
