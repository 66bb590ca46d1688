/*
 * Turns a failed load's GError into the sentence the error page shows, and a TLS certificate with
 * its error flags into the CertificateSummary of the certificate page. Both scan fixed tables in
 * order. Cancellations get no text at all, and errors in no table get their own message. The
 * summary adds names, validity times and a SHA-256 fingerprint to its reasons.
 */
#include "engine/pages/LoadFailure.h"

#include <webkit2/webkit2.h>

#include <iterator>

namespace {

// The domain is a function, so each quark is looked up when an error is matched. A code of
// kAnyCode matches every code of that domain.
struct Reason {
    GQuark (*domain)();
    int code;
    const char* text;
};

GQuark ResolverDomain() {
    return G_RESOLVER_ERROR;
}
GQuark IoDomain() {
    return G_IO_ERROR;
}
GQuark NetworkDomain() {
    return WEBKIT_NETWORK_ERROR;
}
GQuark PolicyDomain() {
    return WEBKIT_POLICY_ERROR;
}

constexpr int kAnyCode = -1;

// The first match wins: a G_IO_ERROR with code G_IO_ERROR_TIMED_OUT reads "The server took too
// long to answer." G_IO_ERROR_CANCELLED counts as a failure here, with kEndedReason, not as a
// cancellation.
const Reason kReasons[] = {
    {ResolverDomain, kAnyCode, "The server's name could not be found."},
    {IoDomain, G_IO_ERROR_CONNECTION_REFUSED, "The server refused the connection."},
    {IoDomain, G_IO_ERROR_TIMED_OUT, "The server took too long to answer."},
    {IoDomain, G_IO_ERROR_CONNECTION_CLOSED, "The connection was reset."},
    {IoDomain, G_IO_ERROR_BROKEN_PIPE, "The connection was reset."},
    {IoDomain, G_IO_ERROR_CANCELLED, kEndedReason},
    {IoDomain, G_IO_ERROR_NETWORK_UNREACHABLE, "This computer is not connected to a network."},
    {IoDomain, G_IO_ERROR_HOST_UNREACHABLE, "The network cannot reach the server."},
    {NetworkDomain, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL,
     "Addresses of this kind cannot be opened."},
    {NetworkDomain, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "The file does not exist."},
    {PolicyDomain, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
     "Pages may not be loaded from this port."},
    {PolicyDomain, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI,
     "Pages may not be loaded from this address."},
};

bool Cancelled(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

struct FlagReason {
    GTlsCertificateFlags flag;
    const char* text;
};

// Each set flag adds one reason, in table order: UNKNOWN_CA together with EXPIRED gives the
// authority sentence, then "It has expired."
const FlagReason kFlagReasons[] = {
    {G_TLS_CERTIFICATE_UNKNOWN_CA,
     "It was not issued by an authority this computer trusts (it may have signed itself)."},
    {G_TLS_CERTIFICATE_BAD_IDENTITY, "It was issued for another site's name."},
    {G_TLS_CERTIFICATE_NOT_ACTIVATED, "It is not valid yet."},
    {G_TLS_CERTIFICATE_EXPIRED, "It has expired."},
    {G_TLS_CERTIFICATE_REVOKED, "Its issuer has revoked it."},
    {G_TLS_CERTIFICATE_INSECURE, "It uses insecure cryptography."},
    {G_TLS_CERTIFICATE_GENERIC_ERROR, "It could not be checked."},
};

std::string Text(const char* text) {
    return text ? text : "";
}

// Releases the time it is given. A null time reads "unknown", and a failed format gives an empty
// string.
std::string UtcTime(GDateTime* time) {
    if (!time) return "unknown";
    g_autoptr(GDateTime) utc = g_date_time_to_utc(time);
    g_autofree char* text = g_date_time_format(utc, "%Y-%m-%d %H:%M:%S UTC");
    g_date_time_unref(time);
    return Text(text);
}

// SHA-256 of the DER form, as colon-separated pairs of hex digits.
std::string Fingerprint(GTlsCertificate* certificate) {
    GByteArray* der = nullptr;
    // The property hands over a reference of our own to the DER bytes, released once the digest is
    // taken.
    g_object_get(certificate, "certificate", &der, nullptr);
    if (!der) return "unknown";
    g_autofree char* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len);
    g_byte_array_unref(der);
    std::string fingerprint;
    // The digest is 64 lowercase hex digits, so a pair never runs short: "ab3f" becomes "AB:3F",
    // 32 pairs in all.
    for (const char* c = digest; c && *c; c += 2) {
        if (!fingerprint.empty()) fingerprint += ':';
        fingerprint += static_cast<char>(g_ascii_toupper(c[0]));
        fingerprint += static_cast<char>(g_ascii_toupper(c[1]));
    }
    return fingerprint;
}

}  // namespace

bool EndedUnexplained(const GError* error) {
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

std::optional<std::string> LoadFailureReason(const GError* error) {
    if (!error) return "The page could not be loaded.";
    if (Cancelled(error)) return std::nullopt;
    for (const Reason& reason : kReasons) {
        if (error->domain == reason.domain() &&
            (reason.code == kAnyCode || error->code == reason.code))
            return reason.text;
    }
    // An error in no table shows its own message: "Boom" reads "The page could not be loaded:
    // Boom". A null message leaves the colon and space at the end.
    return "The page could not be loaded: " + Text(error->message);
}

CertificateSummary SummarizeCertificate(GTlsCertificate* certificate, GTlsCertificateFlags errors) {
    CertificateSummary summary;
    for (const FlagReason& reason : kFlagReasons)
        if (errors & reason.flag) summary.reasons.emplace_back(reason.text);
    // Flags of no listed kind, or no flags at all, still give the page one reason. Without a
    // certificate, the other fields stay empty.
    if (summary.reasons.empty()) summary.reasons.emplace_back("It could not be checked.");
    if (!certificate) return summary;
    g_autofree char* subject = g_tls_certificate_get_subject_name(certificate);
    g_autofree char* issuer = g_tls_certificate_get_issuer_name(certificate);
    summary.subject = Text(subject);
    summary.issuer = Text(issuer);
    summary.validFrom = UtcTime(g_tls_certificate_get_not_valid_before(certificate));
    summary.validUntil = UtcTime(g_tls_certificate_get_not_valid_after(certificate));
    summary.fingerprint = Fingerprint(certificate);
    return summary;
}
