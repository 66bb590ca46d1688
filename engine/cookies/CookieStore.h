// Keeps the person signed in: cookies that a site gives a lifetime outlive the program, in a store
// beside the rest of the program's site data that only the person can read. Session cookies stay
// in memory and end with the program.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

// Keeps data's cookies in the store in folder. Where the store cannot be prepared they stay in
// memory, and the text returned tells the person so, naming the file and why.
std::optional<std::string> KeepCookiesIn(WebKitWebsiteDataManager* data, const std::string& folder);

// On the default web context, once per process, before its first page loads. A store that cannot
// be opened is told to the person once, over view's window when it first shows.
void KeepCookiesOnDisk(GtkWidget* view);
