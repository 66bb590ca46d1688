// Spelling in text fields: misspelled words underlined as the person types, with suggestions in
// the field's context menu, in the languages of the person's locale.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

// The dictionary names (en_US, de) of locale names as GLib lists them for messages, most wanted
// first (g_get_language_names: LANGUAGE, LC_ALL, LC_MESSAGES, LANG and their shorter forms).
std::vector<std::string> SpellingLanguagesOf(const char* const* localeNames);

// Turns spell checking on in context for those languages that have a dictionary here, or for
// English when none has; the languages checked.
std::vector<std::string> CheckSpelling(WebKitWebContext* context, const char* const* localeNames);

// On the default web context for the person's locale, once per process, before the first page.
void CheckSpellingInPersonsLanguages();
