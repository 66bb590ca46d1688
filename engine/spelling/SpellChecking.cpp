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
std::vector<std::string> SpellingLanguagesOf(const char* const* localeNames) {
    std::vector<std::string> languages;
    for (; localeNames && *localeNames; ++localeNames) {
        std::string name = *localeNames;
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") continue;
        if (std::find(languages.begin(), languages.end(), name) == languages.end())
            languages.push_back(std::move(name));
    }
    return languages;
}

// WebKit keeps only the languages it finds a dictionary for.
std::vector<std::string> CheckSpelling(WebKitWebContext* context, const char* const* localeNames) {
    std::vector<const char*> wanted;
    const std::vector<std::string> languages = SpellingLanguagesOf(localeNames);
    for (const std::string& language : languages) wanted.push_back(language.c_str());
    wanted.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
    webkit_web_context_set_spell_checking_languages(context, wanted.data());
    if (Checked(context).empty()) {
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
