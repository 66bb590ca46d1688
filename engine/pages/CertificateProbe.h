// Asks a server for its certificate and checks it as the engine does, for a load of a secure site
// that the engine ended without saying why.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/win/glib/GObjectPtr.h"

class CCertificateProbe {
public:
    // The server's certificate and what is wrong with it; no certificate when it could not be
    // had (error says why) or when nothing is wrong with it (neither is given).
    using Done = std::function<void(GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                    const GError* error)>;

    CCertificateProbe() = default;
    ~CCertificateProbe();
    CCertificateProbe(const CCertificateProbe&) = delete;
    CCertificateProbe& operator=(const CCertificateProbe&) = delete;

    // Replaces any probe on its way; done is called from the main loop, never after Cancel.
    void Start(const std::string& uri, Done done);
    void Cancel();

private:
    struct Attempt;

    static void OnEvent(GSocketClient* client, GSocketClientEvent event,
                        GSocketConnectable* connectable, GIOStream* connection, gpointer attempt);
    static gboolean OnAcceptCertificate(GTlsConnection* connection, GTlsCertificate* certificate,
                                        GTlsCertificateFlags errors, gpointer attempt);
    static void OnConnected(GObject* client, GAsyncResult* result, gpointer attempt);

    Attempt* m_attempt = nullptr;
};
