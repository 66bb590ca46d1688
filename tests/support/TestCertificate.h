// Self-signed certificates made for the run, for HTTPS test servers.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

using CertificatePtr = std::unique_ptr<GTlsCertificate, decltype(&g_object_unref)>;

struct TestCertificate {
    CertificatePtr certificate{nullptr, g_object_unref};
    // Its SHA-256 fingerprint as openssl prints it ("AB:01:...").
    std::string fingerprint;
};

// A new key and a certificate for commonName that signs itself, made with openssl; a null
// certificate (with a test failure) when that failed.
TestCertificate MakeSelfSignedCertificate(const std::string& commonName);
