/*
 * Connects to a server over TLS only to capture the certificate it presents and how validation
 * judged it. Start allocates an Attempt that carries the callback and a cancellable, and passes
 * it, not the probe, to every callback. The client's event signal hooks accept-certificate on the
 * TLS stream during the handshake; that handler records the certificate and refuses it.
 * OnConnected reports through done unless Cancel has cleared the attempt's probe pointer, and then
 * frees the attempt.
 */
#include "engine/pages/CertificateProbe.h"

#include <utility>

namespace {

// Used when the address names no port of its own.
constexpr guint16 kHttpsPort = 443;
constexpr guint kTimeoutSeconds = 15;

}  // namespace

// Outlives a cancelled probe until its connection attempt has called back.
struct CCertificateProbe::Attempt {
    CCertificateProbe* probe = nullptr;
    Done done;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    GObjectPtr<GTlsCertificate> certificate;
    GTlsCertificateFlags errors = static_cast<GTlsCertificateFlags>(0);
};

CCertificateProbe::~CCertificateProbe() {
    Cancel();
}

void CCertificateProbe::Start(const std::string& uri, Done done) {
    // An earlier attempt is detached first, so its done never runs once it has been replaced.
    Cancel();
    m_attempt = new Attempt;
    m_attempt->probe = this;
    m_attempt->done = std::move(done);
    GObjectPtr<GSocketClient> client(g_socket_client_new());
    g_socket_client_set_tls(client.get(), TRUE);
    g_socket_client_set_timeout(client.get(), kTimeoutSeconds);
    // The attempt is the user data because these callbacks can run after the probe itself is gone.
    g_signal_connect(client.get(), "event", G_CALLBACK(OnEvent), m_attempt);
    g_socket_client_connect_to_uri_async(client.get(), uri.c_str(), kHttpsPort,
                                         m_attempt->cancellable.get(), OnConnected, m_attempt);
}

void CCertificateProbe::Cancel() {
    if (!m_attempt) return;
    // Clearing probe is what keeps OnConnected from calling done or touching the probe; the
    // attempt is freed only in OnConnected.
    m_attempt->probe = nullptr;
    g_cancellable_cancel(m_attempt->cancellable.get());
    m_attempt = nullptr;
}

void CCertificateProbe::OnEvent(GSocketClient*, GSocketClientEvent event, GSocketConnectable*,
                                GIOStream* connection, gpointer attempt) {
    // The stream is a TLS connection only once the handshake begins; every other event is ignored.
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CONNECTION(connection)) return;
    g_signal_connect(connection, "accept-certificate", G_CALLBACK(OnAcceptCertificate), attempt);
}

// Noted and refused: a probe never talks to a server whose certificate fails.
gboolean CCertificateProbe::OnAcceptCertificate(GTlsConnection*, GTlsCertificate* certificate,
                                                GTlsCertificateFlags errors, gpointer attempt) {
    auto* probing = static_cast<Attempt*>(attempt);
    probing->certificate.reset(G_TLS_CERTIFICATE(g_object_ref(certificate)));
    probing->errors = errors;
    // FALSE makes the handshake fail, so nothing is ever sent to that server.
    return FALSE;
}

void CCertificateProbe::OnConnected(GObject* client, GAsyncResult* result, gpointer attempt) {
    auto* probing = static_cast<Attempt*>(attempt);
    GError* error = nullptr;
    GObjectPtr<GSocketConnection> connection(
        g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(client), result, &error));
    // A connection exists only when validation raised nothing; it is closed at once, since only
    // the certificate mattered.
    if (connection) g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
    if (probing->probe) {
        // Cleared before done, so a Start made from inside done does not detach this finishing
        // attempt.
        probing->probe->m_attempt = nullptr;
        // A refused certificate gives a certificate and an error, so the error is dropped; a
        // failed DNS lookup gives neither certificate nor connection, so its error is passed on; a
        // valid certificate gives only a connection, and nothing is reported.
        const GError* reason = probing->certificate || connection ? nullptr : error;
        probing->done(probing->certificate.get(), probing->errors, reason);
    }
    if (error) g_error_free(error);
    delete probing;
}
