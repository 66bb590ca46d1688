/*
 * Wraps a libsoup server whose handler, Serve, records every request, lets Admit apply Basic
 * authentication for protected paths, and pauses held paths for ReleaseHeld. Answer then writes
 * the response that Handle stored, or a 404. All state lives on the object and is touched from
 * callbacks on the default main context.
 */
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

TestServer::TestServer() : TestServer(nullptr) {}

TestServer::TestServer(GTlsCertificate* certificate)
    : m_server(soup_server_new("tls-certificate", certificate, nullptr), g_object_unref),
      m_https(certificate != nullptr) {
    soup_server_add_handler(m_server.get(), nullptr, Serve, this, nullptr);
    GError* error = nullptr;
    const auto options = static_cast<SoupServerListenOptions>(
        SOUP_SERVER_LISTEN_IPV4_ONLY | (m_https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    // Port 0 lets the system choose; on failure m_port stays 0.
    if (!soup_server_listen_local(m_server.get(), 0, options, &error)) {
        ADD_FAILURE() << "test server cannot listen: " << error->message;
        g_error_free(error);
        return;
    }
    GSList* uris = soup_server_get_uris(m_server.get());
    // The chosen port is read back from the first listening URI so that Url and Reopen can use it.
    if (uris) m_port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestServer::~TestServer() {
    // Held messages are answered and unpaused before the server disconnects, which drops the
    // references Serve took on them.
    ReleaseHeld();
    soup_server_disconnect(m_server.get());
}

void TestServer::Close() {
    soup_server_disconnect(m_server.get());
}

void TestServer::Reopen() {
    GError* error = nullptr;
    const auto options = static_cast<SoupServerListenOptions>(
        SOUP_SERVER_LISTEN_IPV4_ONLY | (m_https ? SOUP_SERVER_LISTEN_HTTPS : 0));
    // Listens again on the port kept from the constructor, so URLs handed out earlier stay valid.
    if (!soup_server_listen_local(m_server.get(), m_port, options, &error)) {
        ADD_FAILURE() << "test server cannot listen again: " << error->message;
        g_error_free(error);
    }
}

void TestServer::Handle(const std::string& path, TestResponse response) {
    m_responses[path] = std::move(response);
}

void TestServer::Hold(const std::string& path) {
    m_heldPaths.insert(path);
}

void TestServer::ReleaseHeld() {
    // Clearing the paths first sends new requests straight to Answer; std::exchange empties m_held
    // before any message is answered.
    m_heldPaths.clear();
    for (auto& [message, path] : std::exchange(m_held, {})) {
        Answer(message, path.c_str());
        soup_server_message_unpause(message);
        g_object_unref(message);
    }
}

void TestServer::RequireBasicAuth(const std::string& path, std::string user, std::string password,
                                  std::string refusedBody) {
    // One domain serves every protected path, and its callback looks up the credentials for each
    // path in m_protected.
    if (!m_auth) {
        m_auth.reset(soup_auth_domain_basic_new("realm", kBasicRealm, nullptr));
        soup_auth_domain_basic_set_auth_callback(m_auth.get(), CheckLogin, this, nullptr);
    }
    m_protected[path] = {std::move(user), std::move(password), std::move(refusedBody)};
}

gboolean TestServer::CheckLogin(SoupAuthDomain*, SoupServerMessage* message, const char* user,
                                const char* password, gpointer self) {
    auto* server = static_cast<TestServer*>(self);
    // Every attempt is logged, wrong ones included, before the credentials for the request's path
    // are compared.
    server->m_logins.emplace_back(user, password);
    const auto found = server->m_protected.find(
        std::string_view(g_uri_get_path(soup_server_message_get_uri(message))));
    return found != server->m_protected.end() && found->second.user == user &&
           found->second.password == password;
}

// The domain is asked here rather than added to the server, which would answer 401 with no page.
bool TestServer::Admit(SoupServerMessage* message, const char* path) {
    const auto found = m_protected.find(std::string_view(path));
    if (found == m_protected.end()) return true;
    // Through CheckLogin, this yields the user name when the credentials match and null otherwise.
    g_autofree char* user = soup_auth_domain_accepts(m_auth.get(), message);
    if (user) return true;
    // The challenge sets 401 and the WWW-Authenticate header, and the refused page becomes its
    // body.
    soup_auth_domain_challenge(m_auth.get(), message);
    const std::string& body = found->second.refusedBody;
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                     body.data(), body.size());
    return false;
}

std::string TestServer::Url(std::string_view path) const {
    return (m_https ? "https://" : "http://") + HostAndPort() + std::string(path);
}

std::string TestServer::HostAndPort() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::size_t TestServer::CountRequests(std::string_view path) const {
    // Counts exact path matches among all recorded requests.
    return static_cast<std::size_t>(
        std::count_if(m_requests.begin(), m_requests.end(),
                      [&](const TestRequest& r) { return r.path == path; }));
}

void TestServer::Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer self) {
    auto* server = static_cast<TestServer*>(self);
    GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
    const char* cookie =
        soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
    // Recorded before Admit and the hold check, so refused and held requests appear too; the
    // explicit size keeps the body exact without a trailing NUL.
    server->m_requests.push_back({soup_server_message_get_method(message), path,
                                  std::string(data ? data : "", size), cookie ? cookie : ""});
    g_bytes_unref(body);

    if (!server->Admit(message, path)) return;
    // The message is paused and referenced so that it outlives this callback until ReleaseHeld
    // answers and unrefs it.
    if (server->m_heldPaths.count(std::string_view(path))) {
        soup_server_message_pause(message);
        server->m_held.emplace_back(SOUP_SERVER_MESSAGE(g_object_ref(message)), path);
        return;
    }
    server->Answer(message, path);
}

void TestServer::Answer(SoupServerMessage* message, const char* path) {
    const auto found = m_responses.find(std::string_view(path));
    if (found == m_responses.end()) {
        // An unhandled path gets 404 with no body.
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    const TestResponse& response = found->second;
    soup_server_message_set_status(message, response.status, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    // Headers are appended rather than replaced, so a header name may repeat.
    for (const auto& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
}
