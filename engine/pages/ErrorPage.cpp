#include "engine/pages/ErrorPage.h"

#include <sys/random.h>

#include <array>
#include <optional>

#include "engine/control/EngineScripts.h"
#include "engine/pages/ErrorPageMarkup.h"
#include "engine/pages/LoadFailure.h"
#include "platform/com/TextConv.h"

namespace {

// The pages' own address: the view still reports the failed one, but the document's origin is
// an opaque one of the program's scheme, which no web page can load, frame or script.
constexpr char kPageBase[] = "res:///error-page";

std::map<std::string, CErrorPage*>& ShownPages() {
    static std::map<std::string, CErrorPage*> pages;
    return pages;
}

// Unguessable, so that only the page holding it can name it.
std::string NewToken() {
    std::array<unsigned char, 16> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(g_random_int());
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xF];
    }
    return token;
}

std::string HostOf(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return {};
    const char* host = g_uri_get_host(parsed);
    std::string text = host ? host : "";
    g_uri_unref(parsed);
    return text;
}

std::u16string Attribute(const std::map<std::u16string, std::u16string>& attributes,
                         const char* name) {
    const auto found = attributes.find(Utf8ToWide(name));
    return found == attributes.end() ? std::u16string() : found->second;
}

}  // namespace

CErrorPage::~CErrorPage() {
    Detach();
}

void CErrorPage::Attach(WebKitWebView* view) {
    m_view = view;
    g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    m_continueDelay.Watch(GTK_WIDGET(view));
}

void CErrorPage::Detach() {
    m_continueDelay.Stop();
    Forget();
    if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
}

bool CErrorPage::TakeClick(const std::map<std::u16string, std::u16string>& attributes) {
    const std::string token = WideToUtf8(Attribute(attributes, kPageTokenAttribute));
    const auto found = token.empty() ? ShownPages().end() : ShownPages().find(token);
    if (found == ShownPages().end()) return false;
    found->second->Press(Attribute(attributes, "id"));
    return true;
}

// Cancelled loads are no failure; WebKit's own one-line page is never shown.
gboolean CErrorPage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error,
                                  gpointer self) {
    auto* page = static_cast<CErrorPage*>(self);
    const std::string address = uri ? uri : "";
    if (EndedUnexplained(error) && g_str_has_prefix(address.c_str(), "https:")) {
        page->Probe(address);
        return TRUE;
    }
    const std::optional<std::string> reason = LoadFailureReason(error);
    if (reason) page->ShowNetworkError(address, *reason);
    return TRUE;
}

gboolean CErrorPage::OnTlsErrors(WebKitWebView*, char* uri, GTlsCertificate* certificate,
                                 GTlsCertificateFlags errors, gpointer self) {
    static_cast<CErrorPage*>(self)->ShowCertificateError(uri ? uri : "", certificate, errors);
    return TRUE;
}

// Any other load that starts takes the page away, and with it its buttons. The certificate
// page's wait starts again once it is all there.
void CErrorPage::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<CErrorPage*>(self);
    if (event == WEBKIT_LOAD_FINISHED && page->m_certificate && !page->m_awaitingOwnLoad)
        page->m_continueDelay.Arm();
    if (event != WEBKIT_LOAD_STARTED) return;
    if (page->m_awaitingOwnLoad) {
        page->m_awaitingOwnLoad = false;
    } else {
        page->Forget();
    }
}

void CErrorPage::ShowNetworkError(const std::string& uri, const std::string& reason) {
    Begin(uri);
    Load(NetworkErrorMarkup(uri, reason, m_token));
}

void CErrorPage::ShowCertificateError(const std::string& uri, GTlsCertificate* certificate,
                                      GTlsCertificateFlags errors) {
    Begin(uri);
    m_certificate.reset(certificate ? G_TLS_CERTIFICATE(g_object_ref(certificate)) : nullptr);
    m_host = HostOf(uri.c_str());
    Load(CertificateErrorMarkup(m_host, SummarizeCertificate(certificate, errors), m_token));
    m_continueDelay.Arm();
}

// WebKit's network process now and then ends the load of a site whose certificate it refuses as
// cancelled, without the certificate, once a load of a server with a refused certificate went
// before. The server is asked for its certificate here, so the person still sees why.
void CErrorPage::Probe(const std::string& uri) {
    Forget();
    m_probe.Start(uri, [this, uri](GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                   const GError* error) {
        if (certificate) {
            ShowCertificateError(uri, certificate, errors);
        } else {
            ShowNetworkError(
                uri, error ? LoadFailureReason(error).value_or(kEndedReason) : kEndedReason);
        }
    });
}

// A new page for a failed address, with a new token for its buttons.
void CErrorPage::Begin(const std::string& uri) {
    Forget();
    m_token = NewToken();
    m_uri = uri;
    ShownPages()[m_token] = this;
}

void CErrorPage::Load(const std::string& markup) {
    m_awaitingOwnLoad = true;
    webkit_web_view_load_alternate_html(m_view, markup.c_str(), m_uri.c_str(), kPageBase);
}

void CErrorPage::Forget() {
    m_probe.Cancel();
    if (!m_token.empty()) ShownPages().erase(m_token);
    m_token.clear();
    m_uri.clear();
    m_certificate.reset();
    m_host.clear();
    m_awaitingOwnLoad = false;
}

// "Continue" trusts exactly this certificate for exactly this host, for as long as the program
// runs; reloading the failed address then loads the site.
void CErrorPage::Press(const std::u16string& button) {
    if (!m_view || g_strcmp0(webkit_web_view_get_uri(m_view), m_uri.c_str()) != 0) return;
    WebKitWebView* view = m_view;
    if (button == Utf8ToWide(kRetryButton) && !m_certificate) {
        webkit_web_view_reload(view);
    } else if (button == Utf8ToWide(kContinueButton) && m_certificate && m_continueDelay.Ready()) {
        webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view),
                                                          m_certificate.get(), m_host.c_str());
        webkit_web_view_reload(view);
    } else if (button == Utf8ToWide(kBackButton) && m_certificate) {
        if (webkit_web_view_can_go_back(view)) {
            webkit_web_view_go_back(view);
        } else {
            webkit_web_view_load_uri(view, "about:blank");
        }
    }
}

// Run in the engine's world: the page itself has no script, and no other page can reach it.
void CErrorPage::ShowContinueReady(bool ready) {
    if (!m_view || !m_certificate || m_awaitingOwnLoad) return;
    const std::string script = std::string("(b => { if (b) b.disabled = ") +
                               (ready ? "false" : "true") + "; })(document.getElementById('" +
                               kContinueButton + "'))";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, kEngineWorld, nullptr, nullptr,
                                        nullptr, nullptr);
}
