/*
 * Builds the error pages' markup as complete documents. Each page starts with a shared head whose
 * content security policy allows no script and no request, only the inline style. Every value that
 * comes from the failed load or the certificate goes through HtmlEscaped. Each button carries the
 * page's token in the token attribute, which is what lets a reported click be matched back to this
 * page. The network page has a single retry button, while the certificate page lists its reasons
 * and the certificate's fields, focuses the back button and starts "Continue" disabled.
 */
#include "engine/pages/ErrorPageMarkup.h"

namespace {

// No script, no request of any kind: only the inline style below may apply.
constexpr char kHead[] =
    "<!doctype html><meta charset=utf-8>"
    "<meta http-equiv=Content-Security-Policy content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">"
    "<style>body{font:15px sans-serif;color:#222;background:#f6f6f6;margin:0}"
    "main{max-width:42em;margin:3em auto;padding:0 1.5em}h1{font-size:1.5em}"
    ".address{word-break:break-all;font-family:monospace}"
    "table{border-collapse:collapse;margin:1em 0}th,td{text-align:left;vertical-align:top;"
    "padding:.2em .8em .2em 0}td{word-break:break-all;font-family:monospace}"
    "button{font:inherit;padding:.4em 1.2em;margin:1em .8em 0 0}</style>";

// state: the button's boolean attributes, each with its leading space.
std::string Button(const char* id, const std::string& token, const char* label, const char* state) {
    // Only the token is escaped; id, label and state go in as they are, so they must be
    // markup-safe literals.
    return std::string("<button type=button id=") + id + " " + kPageTokenAttribute + "=\"" +
           HtmlEscaped(token) + "\"" + state + ">" + label + "</button>";
}

std::string Row(const char* name, const std::string& value) {
    // The name is a fixed heading, while the value comes from the certificate and is escaped.
    return std::string("<tr><th>") + name + "</th><td>" + HtmlEscaped(value) + "</td></tr>";
}

}  // namespace

// Escapes the five characters that matter in both text and quoted attributes: "a<b & 'c'" becomes
// "a&lt;b &amp; &#39;c&#39;". Any other byte, including UTF-8, passes through unchanged.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    // Reserving only the input's size is a floor, since each escape lengthens the output.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string NetworkErrorMarkup(const std::string& address, const std::string& reason,
                               const std::string& token) {
    return std::string(kHead) +
           "<title>Problem loading page</title><main><h1>This page could not be loaded</h1>"
           "<p class=address>" +
           HtmlEscaped(address) + "</p><p>" + HtmlEscaped(reason) + "</p>" +
           Button(kRetryButton, token, "Try again", " autofocus") + "</main>";
}

std::string CertificateErrorMarkup(const std::string& host, const CertificateSummary& certificate,
                                   const std::string& token) {
    // With no reasons, the list is left empty.
    std::string reasons;
    for (const std::string& reason : certificate.reasons)
        reasons += "<li>" + HtmlEscaped(reason) + "</li>";
    // "Continue" is disabled in the markup, and only script run in the engine's world enables it.
    return std::string(kHead) +
           "<title>Security warning</title><main>"
           "<h1>This site's identity could not be verified</h1><p>The certificate of <b "
           "class=address>" +
           HtmlEscaped(host) +
           "</b> is not trusted, so Veltrisk cannot tell whether you are talking to that site or "
           "to someone in between who could read or change what you send.</p><ul>" +
           reasons + "</ul><table>" + Row("Subject", certificate.subject) +
           Row("Issuer", certificate.issuer) + Row("Valid from", certificate.validFrom) +
           Row("Valid until", certificate.validUntil) +
           Row("SHA-256 fingerprint", certificate.fingerprint) + "</table>" +
           Button(kBackButton, token, "Go back", " autofocus") +
           Button(kContinueButton, token, "Continue to this site (not recommended)", " disabled") +
           "</main>";
}
