// Clicks a person makes on the program's own pages, reported from the engine's script world
// with the clicked element's attributes. Pages cannot post to the channel, and clicks a page
// fakes (untrusted events) are never reported.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

inline constexpr char kClickChannel[] = "click";

// Once per view, before its first load.
void AddClickScript(WebKitUserContentManager* manager);
// The clicked element's attributes as the message names them; empty for anything else.
std::map<std::u16string, std::u16string> ClickedAttributes(JSCValue* message);
// Only the program's own pages report clicks.
bool ReportsClicks(const char* uri);
