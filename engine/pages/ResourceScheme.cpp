#include "engine/pages/ResourceScheme.h"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "platform/com/TextConv.h"
#include "platform/win/glib/GObjectPtr.h"
#include "platform/win/resources/Module.h"
#include "platform/win/resources/Resource.h"

namespace {

constexpr char kScheme[] = "res";
constexpr std::size_t kMaxIdDigits = 5;

std::string ProgramPath() {
    return WideToUtf8(ProgramFilePath());
}

std::optional<WORD> ParseId(std::string_view digits) {
    if (digits.empty() || digits.size() > kMaxIdDigits ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const unsigned long id = std::stoul(std::string(digits));
    if (id > 0xFFFF) return std::nullopt;
    return static_cast<WORD>(id);
}

// The engine keeps other documents from asking for res: addresses at all; a request that still
// comes from a view showing anything but the program's own pages gets what a missing resource
// gets, so that no page can tell them apart.
// Display isolation keeps web documents from every res: request but a synchronous
// XMLHttpRequest; that one is cross-origin and says so in its Origin header. The host's own
// loads carry none, and res pages' own requests name a res origin.
bool FromProgramPageOrHost(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    return !origin || g_str_has_prefix(origin, "res://");
}

void Refuse(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such resource");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void Serve(WebKitURISchemeRequest* request, const void* data, DWORD size) {
    GBytes* bytes = g_bytes_new(data, size);
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_content_type(response.get(), "text/html; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void HandleRequest(WebKitURISchemeRequest* request, gpointer) {
    const std::string programPath = ProgramPath();
    const std::optional<WORD> id =
        FromProgramPageOrHost(request)
            ? ResourceIdFromUri(webkit_uri_scheme_request_get_uri(request), programPath)
            : std::nullopt;
    const HRSRC resource =
        id ? FindResourceW(nullptr, MAKEINTRESOURCEW(*id), MAKEINTRESOURCEW(RT_HTML)) : nullptr;
    const void* data = resource ? LockResource(LoadResource(nullptr, resource)) : nullptr;
    if (!data) {
        Refuse(request);
        return;
    }
    Serve(request, data, SizeofResource(nullptr, resource));
}

}  // namespace

void RegisterResourceScheme() {
    static bool registered = false;
    if (std::exchange(registered, true)) return;
    // Display-isolated: only res pages may load, frame or open res addresses; the host's own
    // loads are no page's. Neither local nor secure, which break pop-ups and script errors of
    // res pages.
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, kScheme, HandleRequest, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_display_isolated(
        webkit_web_context_get_security_manager(context), kScheme);
}

std::optional<WORD> ResourceIdFromUri(const char* uri, std::string_view programPath) {
    if (!uri || programPath.empty()) return std::nullopt;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return std::nullopt;
    const char* host = g_uri_get_host(parsed);
    const bool resourceUri =
        g_ascii_strcasecmp(g_uri_get_scheme(parsed), kScheme) == 0 && (!host || !*host);
    const std::string path = g_uri_get_path(parsed);
    g_uri_unref(parsed);
    if (!resourceUri) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || std::string_view(path).substr(0, slash) != programPath) {
        return std::nullopt;
    }
    return ParseId(std::string_view(path).substr(slash + 1));
}
