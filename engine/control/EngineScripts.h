// What the engine puts into every page of a view: its scripts, their channels back to the
// engine, and the style sheet that takes the scroll bars away.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>

// Scripts of the engine run apart from the page's, which can neither redefine what they read
// nor post to their channels.
inline constexpr char kEngineWorld[] = "veltrisk-engine";
// Engine-world channels: a frame's document started or completed, a page script failed.
inline constexpr char kFrameChannel[] = "frame";
inline constexpr char kScriptErrorChannel[] = "scriptError";
// The prompt text that carries a window.external call; any other prompt is the page's own.
inline constexpr char kExternalPrompt[] = "veltrisk:window.external:6d1f0c83";
// The most a window.external call may take, written as its request in UTF-16 units, and the
// most arguments it may pass: a page cannot hold up the window or fill its memory with one call.
inline constexpr std::size_t kMaxExternalCall = 1 << 20;
inline constexpr std::size_t kMaxExternalArguments = 1024;
inline constexpr char kExternalCallTooLarge[] = "window.external call is too large";

// Once per view, before its first load.
void AddEngineScripts(WebKitUserContentManager* manager);
// Applies to the top-level document, the one in place and those loaded after.
void ShowScrollBars(WebKitUserContentManager* manager, bool show);
