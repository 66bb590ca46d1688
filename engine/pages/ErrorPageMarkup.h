// The program's own pages for a load that failed: what went wrong, in words, and the person's
// ways on. Every text the site or the address supplied is escaped.
#pragma once

#include <string>
#include <vector>

// What the certificate page shows of a certificate.
struct CertificateSummary {
    std::vector<std::string> reasons;
    std::string subject;
    std::string issuer;
    std::string validFrom;
    std::string validUntil;
    std::string fingerprint;
};

// Element ids of the pages' buttons; each button also carries the page's token as its
// data-page attribute. "Continue" comes disabled, until the engine enables it.
inline constexpr char kBackButton[] = "veltrisk-go-back";
inline constexpr char kContinueButton[] = "veltrisk-continue";
inline constexpr char kRetryButton[] = "veltrisk-try-again";
inline constexpr char kPageTokenAttribute[] = "data-page";

std::string HtmlEscaped(const std::string& text);
std::string NetworkErrorMarkup(const std::string& address, const std::string& reason,
                               const std::string& token);
std::string CertificateErrorMarkup(const std::string& host, const CertificateSummary& certificate,
                                   const std::string& token);
