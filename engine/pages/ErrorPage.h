// A view's own pages for loads that fail: network errors and untrusted certificates. They are
// shown in place of the site, under its address, with an origin no web page shares; their buttons
// answer only a person's click, which the engine's click script reports with the page's token.
// "Continue" acts only once the page has been in view for a moment, and again after its window
// regains the focus: a click or key meant for what was there before does not go through.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

#include "engine/pages/CertificateProbe.h"
#include "engine/permissions/ActivationDelay.h"
#include "platform/win/glib/GObjectPtr.h"

class CErrorPage {
public:
    CErrorPage() = default;
    ~CErrorPage();
    CErrorPage(const CErrorPage&) = delete;
    CErrorPage& operator=(const CErrorPage&) = delete;

    // Before the view's first load; Detach before the view goes.
    void Attach(WebKitWebView* view);
    void Detach();

    // A person's click on any view's page, as its attributes: true when it pressed a button of
    // an error page still shown, which then does what it says.
    static bool TakeClick(const std::map<std::u16string, std::u16string>& attributes);

private:
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* uri,
                                 GError* error, gpointer self);
    static gboolean OnTlsErrors(WebKitWebView* view, char* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, gpointer self);
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    void ShowNetworkError(const std::string& uri, const std::string& reason);
    void ShowCertificateError(const std::string& uri, GTlsCertificate* certificate,
                              GTlsCertificateFlags errors);
    void Probe(const std::string& uri);
    void Begin(const std::string& uri);
    void Load(const std::string& markup);
    void Forget();
    void Press(const std::u16string& button);
    // The page's "Continue" looks as it acts.
    void ShowContinueReady(bool ready);

    WebKitWebView* m_view = nullptr;
    // The page shown, or about to be: its token, the address that failed, and for a certificate
    // error the certificate and host a person's "Continue" would trust.
    std::string m_token;
    std::string m_uri;
    GObjectPtr<GTlsCertificate> m_certificate;
    std::string m_host;
    // The load of our own page is on its way; the next one to start is it.
    bool m_awaitingOwnLoad = false;
    CCertificateProbe m_probe;
    CActivationDelay m_continueDelay{[this](bool ready) { ShowContinueReady(ready); }};
};
