/*
 * Runs openssl through the shell to write a throw-away EC key and a self-signed certificate into a
 * temporary folder. It loads them as a GTlsCertificate, takes the SHA-256 fingerprint from
 * openssl's printout, then deletes the folder.
 */
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

}  // namespace

TestCertificate MakeSelfSignedCertificate(const std::string& commonName) {
    TestCertificate made;
    g_autofree char* folder = g_dir_make_tmp("veltrisk-cert-XXXXXX", nullptr);
    if (!folder) {
        ADD_FAILURE() << "no folder for the certificate";
        return made;
    }
    const std::string key = std::string(folder) + "/key.pem";
    const std::string cert = std::string(folder) + "/cert.pem";
    // openssl's subject syntax separates fields with "/".
    std::string subject;
    // Each "/" becomes "\/", so "a/b" is passed as "a\/b" and stays within the CN field.
    for (const char c : commonName) subject += c == '/' ? std::string("\\/") : std::string(1, c);
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj '/CN=" +
        subject + "' -keyout '" + key + "' -out '" + cert + "' >/dev/null 2>&1";
    GError* error = nullptr;
    if (std::system(command.c_str()) == 0) {
        made.certificate.reset(g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error));
        // "sha256 Fingerprint=AB:..."
        const std::string printed =
            Output("openssl x509 -noout -fingerprint -sha256 -in '" + cert + "'");
        const auto equals = printed.find('=');
        if (equals != std::string::npos)
            made.fingerprint = printed.substr(equals + 1, printed.find_last_not_of("\n") - equals);
    }
    std::error_code ignored;
    // The key and certificate have already been read into memory, so their files are no longer
    // needed.
    std::filesystem::remove_all(folder, ignored);
    if (!made.certificate) {
        ADD_FAILURE() << "cannot make a certificate: " << (error ? error->message : command);
        if (error) g_error_free(error);
    }
    return made;
}
