// window.external for the documents of one control, both ends of its wire. The page's object
// sends each call as JSON text, {"name": ..., "args": [...]}, in a prompt marked as the engine's;
// the call reaches the host's object by name through IDispatch and is answered as JSON text,
// {"value": ...} or {"error": "..."}, which the page's object returns or throws.
#pragma once

#include <cstddef>
#include <string>

#include "engine/host/HostSite.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"

// The prompt text that carries a window.external call; any other prompt is the page's own.
inline constexpr char kExternalPrompt[] = "veltrisk:window.external:6d1f0c83";
// The most a window.external call may take, written as its request in UTF-16 units, and the
// most arguments it may pass: a page cannot hold up the window or fill its memory with one call.
inline constexpr std::size_t kMaxExternalCall = 1 << 20;
inline constexpr std::size_t kMaxExternalArguments = 1024;
inline constexpr char kExternalCallTooLarge[] = "window.external call is too large";

class CExternalBridge {
public:
    // The page's end: a script for the page's own world, run at document start in every frame,
    // that defines window.external.
    static std::string PageScript();
    // Any text a page sends is answered; nothing it sends fails other than as an error answer.
    // request is NUL-terminated text of any length.
    std::string Call(const char* request, const CHostSite& site);
    // A new document gets the host's object afresh, when it first uses it.
    void Reset();

private:
    CComPtr<IDispatch> External(const CHostSite& site);

    bool m_asked = false;
    CComPtr<IDispatch> m_external;
};
