// What a failed load means to a person: the reason in words, and for a certificate the parts of
// it that let them judge.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "engine/pages/ErrorPageMarkup.h"

// Null for loads that were cancelled rather than failed: another navigation took their place,
// they became a download, or the person stopped them.
std::optional<std::string> LoadFailureReason(const GError* error);
CertificateSummary SummarizeCertificate(GTlsCertificate* certificate, GTlsCertificateFlags errors);
