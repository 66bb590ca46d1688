// What a failed load means to a person: the reason in words, and for a certificate the parts of
// it that let them judge.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "engine/pages/ErrorPageMarkup.h"

inline constexpr char kEndedReason[] = "The connection was ended before the page arrived.";

// The network layer ended the load itself, without a reason: a person's stop, another
// navigation or a download never end a load so.
bool EndedUnexplained(const GError* error);

// Null for loads that were cancelled rather than failed: another navigation took their place,
// they became a download, or the person stopped them.
std::optional<std::string> LoadFailureReason(const GError* error);
CertificateSummary SummarizeCertificate(GTlsCertificate* certificate, GTlsCertificateFlags errors);
