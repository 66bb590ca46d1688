/*
 * Serves the benchmark's HTML pages from a libsoup server on a loopback IPv4 port that the system
 * picks, sending each request to a page template by its path prefix, with the token taken from the
 * path. Pages report back by fetching /painted/<token>, and Serve passes each report to Record,
 * which keeps the first arrival time of each token in m_reports. WaitFor and WaitForAll run the
 * default main context until the wanted reports are in or time is up, so Serve only runs while
 * some wait is going on. Requests under /held/ are recorded, then paused and kept in m_held until
 * Release answers them; the destructor releases any that are still held.
 */
#include "bench/PaintServer.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace {

// Every prefix ends in a slash, so none is the start of another (a path under "/storm-popup/"
// never starts with "/storm/"), and the order of the checks in Serve does not change which branch
// is taken.
constexpr char kPaintedPrefix[] = "/painted/";
constexpr char kPagePrefix[] = "/page/";
constexpr char kOpenerPrefix[] = "/opener/";
constexpr char kPopupPrefix[] = "/popup/";
constexpr char kStormPrefix[] = "/storm/";
constexpr char kStormPopupPrefix[] = "/storm-popup/";
constexpr char kChainPrefix[] = "/chain/";
constexpr char kCyclePrefix[] = "/cycle/";
constexpr char kCyclePopupPrefix[] = "/cycle-popup/";
constexpr char kHeldPrefix[] = "/held/";
// Filled in by ReplaceAll: the token everywhere, the pop-up token only in pages built by Page.
constexpr char kTokenMark[] = "{token}";
constexpr char kPopupMark[] = "{popup}";

// Load, then two animation frames: the first frame with the page in it has been drawn.
constexpr char kReportScript[] =
    "<script>addEventListener('load', () => requestAnimationFrame(() => "
    "requestAnimationFrame(() => fetch('/painted/{token}' + paintDetail(), "
    "{cache: 'no-store'}))));</script>";

// Every body passed to Page defines paintDetail, because kReportScript appends its result to the
// report's path; the body leaves html and body open for kPageEnd to close.
constexpr char kPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>First paint</title>"
    "<style>body{font-family:sans-serif;margin:2em}td{border:1px solid #999;padding:4px}"
    "</style></head><body><h1>First paint</h1>"
    "<p>A page of the benchmark: a heading, a paragraph and a small table.</p>"
    "<table><tr><td>one</td><td>two</td><td>three</td></tr>"
    "<tr><td>four</td><td>five</td><td>six</td></tr></table>"
    "<script>function paintDetail() { return ''; }</script>";

// The click notes openedAt on this page's clock for the pop-up's paintDetail to read, and reports
// the pop-up token plus kAskedSuffix once window.open has returned.
constexpr char kOpener[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Opener</title>"
    "<style>html,body{margin:0;height:100%}button{position:fixed;left:0;top:0;width:100%;"
    "height:100%;font-size:2em}</style></head><body><button id=\"open\">Open</button>"
    "<script>function paintDetail() { return ''; }"
    "document.getElementById('open').addEventListener('click', () => {"
    "window.openedAt = performance.now();"
    "window.open('/popup/{popup}', 'popup', 'left=100,top=80,width=420,height=300');"
    "fetch('/painted/{popup}-asked', {cache: 'no-store'}); });"
    "</script>";

// Measured on the opener's clock from window.open; a page without its opener reports no measure.
constexpr char kPopup[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pop-up</title></head>"
    "<body><h1>Pop-up</h1><p>Opened by the benchmark's opener page.</p>"
    "<script>function paintDetail() { const o = window.opener;"
    "return o && typeof o.openedAt === 'number' ? "
    "'?since=' + (o.performance.now() - o.openedAt) : ''; }</script>";

// Six columns and six rows of 200 x 150 from the top-left corner, over and over.
constexpr char kStorm[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Storm</title></head><body>"
    "<script>function paintDetail() { return ''; }"
    "const q = new URLSearchParams(location.search);"
    "const count = Number(q.get('count')), placed = q.get('placed') === '1';"
    "for (let i = 0; i < count; ++i) {"
    "const place = placed ? `left=${i % 6 * 200},top=${Math.floor(i / 6) % 6 * 150},` : '';"
    "window.open(`/storm-popup/{token}-${i}`, `storm${i}`, place + 'width=200,height=150'); }"
    "</script>";

// The title carries the token, so the window's title is kStormTitle, a space and the pop-up's own
// token.
constexpr char kStormPopup[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Storm pop-up {token}</title></head>"
    "<body><p>One of a storm.</p>"
    "<script>function paintDetail() { return `?x=${screenX}&y=${screenY}`; }</script>";

// The last page of the chain reports its first paint; the others go on.
constexpr char kChain[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Chain page</title>"
    "<style>body{font-family:sans-serif;margin:2em}</style></head><body><h1>Chain page</h1>"
    "<p>One of a chain of small pages, each going on to the next.</p>"
    "<script>const q = new URLSearchParams(location.search);"
    "const at = Number(q.get('at')), count = Number(q.get('count'));"
    "document.querySelector('h1').textContent += ' ' + at;"
    "addEventListener('load', () => {"
    "if (at === 0) fetch('/painted/{token}-start', {cache: 'no-store'});"
    "if (at + 1 < count) { setTimeout(() => { location.href = "
    "`/chain/{token}?at=${at + 1}&count=${count}`; }, 30); return; }"
    "requestAnimationFrame(() => requestAnimationFrame(() => "
    "fetch('/painted/{token}', {cache: 'no-store'}))); });"
    "</script>";

// Served bare, so it sends no paint report of its own: its only reports are the held requests,
// named token-n, where n is the number of pop-ups opened so far. With count 3 and first 0 it asks
// for token-0, opens pop-ups 0, 1 and 2, each only once the one before has closed, then asks for
// token-3.
constexpr char kCycle[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Cycle</title></head><body>"
    "<p>Opens pop-ups one after another.</p>"
    "<script>const q = new URLSearchParams(location.search);"
    "const count = Number(q.get('count')), first = Number(q.get('first'));"
    "const held = (n) => fetch(`/held/{token}-${n}`, {cache: 'no-store'});"
    "const tick = () => new Promise((done) => setTimeout(done, 10));"
    "addEventListener('load', async () => {"
    "for (let i = 0; i < count; ++i) {"
    "if (i === first) await held(i);"
    "const w = window.open(`/cycle-popup/{token}-${i}`, `cycle${i}`, 'width=200,height=150');"
    "if (!w) return;"
    "while (!w.closed) await tick(); }"
    "await held(count); });"
    "</script>";

// Closes itself two animation frames after load, the same point at which other pages report their
// first paint.
constexpr char kCyclePopup[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Cycle pop-up</title></head>"
    "<body><p>Closes itself once painted.</p>"
    "<script>addEventListener('load', () => requestAnimationFrame(() => "
    "requestAnimationFrame(() => window.close())));</script>";

// Appended last by Bare and Page, after any script added to the body.
constexpr char kPageEnd[] = "</body></html>";

// The search starts again after the text just put in, so a value that holds the mark is never
// replaced again; "a{token}b{token}" with "x" becomes "axbx".
void ReplaceAll(std::string& text, std::string_view mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

// A page of its own reports, without the first-paint report.
std::string Bare(const char* body, const std::string& token) {
    // Chain and cycle pages send their own fetches, so the report script is left out.
    std::string page = std::string(body) + kPageEnd;
    ReplaceAll(page, kTokenMark, token);
    return page;
}

// The pop-up token defaults to empty, which removes {popup} from pages that do not use it.
std::string Page(const char* body, const std::string& token, const std::string& popup = {}) {
    std::string page = std::string(body) + kReportScript + kPageEnd;
    ReplaceAll(page, kTokenMark, token);
    ReplaceAll(page, kPopupMark, popup);
    return page;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

void Respond(SoupServerMessage* message, unsigned status, const std::string& body) {
    // A null reason phrase lets libsoup use the standard one; SOUP_MEMORY_COPY copies the body, so
    // the string may go once this returns.
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                     body.data(), body.size());
}

}  // namespace

// The handler is given this as its user data, so the object must stay where it is; copying is
// deleted for that reason.
PaintServer::PaintServer() : m_server(soup_server_new(nullptr, nullptr)) {
    // A null path makes Serve the handler for every path.
    soup_server_add_handler(m_server, nullptr, Serve, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system choose a free port; IPv4 only leaves a single URI to read below.
    if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
        // The message is copied before the error is cleared.
        const std::string why = error ? error->message : "unknown";
        g_clear_error(&error);
        // The destructor does not run when the constructor throws, so the server is released here.
        g_object_unref(m_server);
        throw std::runtime_error("the paint server cannot listen: " + why);
    }
    GSList* uris = soup_server_get_uris(m_server);
    char* origin = g_uri_to_string_partial(static_cast<GUri*>(uris->data), G_URI_HIDE_PASSWORD);
    m_origin = origin;
    if (!m_origin.empty() && m_origin.back() == '/') m_origin.pop_back();
    g_free(origin);
    // The list holds a reference to each GUri, dropped here with the list.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

PaintServer::~PaintServer() {
    // Requests still paused get an answer before the server disconnects; entries already released
    // are skipped by Release.
    for (const auto& held : m_held) Release(held.first);
    soup_server_disconnect(m_server);
    g_object_unref(m_server);
}

std::string PaintServer::PageUrl(const std::string& token) const {
    return m_origin + kPagePrefix + token;
}

std::string PaintServer::OpenerUrl(const std::string& openerToken,
                                   const std::string& popupToken) const {
    // Serve reads the popup query value back and puts it in the opener's script.
    return m_origin + kOpenerPrefix + openerToken + "?popup=" + popupToken;
}

std::string PaintServer::StormUrl(const std::string& token, int count, bool placed) const {
    // The page's script takes only "1" as placed.
    return m_origin + kStormPrefix + token + "?count=" + std::to_string(count) +
           "&placed=" + (placed ? "1" : "0");
}

std::string PaintServer::ChainUrl(const std::string& token, int at, int count) const {
    return m_origin + kChainPrefix + token + "?at=" + std::to_string(at) +
           "&count=" + std::to_string(count);
}

std::string PaintServer::CycleUrl(const std::string& token, int count, int first) const {
    return m_origin + kCyclePrefix + token + "?count=" + std::to_string(count) +
           "&first=" + std::to_string(first);
}

// Matches the cycle page's held path: token "c" with 2 pop-ups gives "c-2".
std::string PaintServer::HeldToken(const std::string& token, int popups) {
    return token + "-" + std::to_string(popups);
}

// An entry already answered is kept with a null message rather than erased, so a second release
// returns false and a later held request with that token is answered at once by Serve.
bool PaintServer::Release(const std::string& token) {
    const auto found = m_held.find(token);
    if (found == m_held.end() || !found->second) return false;
    // Sets the 204 answer, then unpauses so libsoup sends it, then drops the reference taken when
    // the request was held.
    Respond(found->second, SOUP_STATUS_NO_CONTENT, {});
    soup_server_message_unpause(found->second);
    g_object_unref(found->second);
    found->second = nullptr;
    return true;
}

// All tokens share one deadline: with 1000 ms, if the first report takes 300 ms the next wait gets
// about 700 ms, and never less than 0. The first token missing ends the wait with nothing. A count
// of 0, or every token excepted, also gives an empty result.
std::optional<gint64> PaintServer::WaitForAll(const std::string& prefix, int count,
                                              const std::string& except, int milliseconds) {
    const gint64 deadline = g_get_monotonic_time() + milliseconds * G_GINT64_CONSTANT(1000);
    std::optional<gint64> last;
    for (int i = 0; i < count; ++i) {
        const std::string token = prefix + std::to_string(i);
        if (token == except) continue;
        // Whole milliseconds left, rounded toward zero.
        const int left = static_cast<int>((deadline - g_get_monotonic_time()) / 1000);
        const auto report = WaitFor(token, std::max(left, 0));
        if (!report) return std::nullopt;
        // The latest arrival among the tokens; monotonic times are positive, so 0 never wins over
        // a real one.
        last = std::max(last.value_or(0), report->arrived);
    }
    return last;
}

// The map is sorted, so every token starting with prefix comes in one run from lower_bound on.
// Prefix "s-1" also counts "s-10".
int PaintServer::CountReported(const std::string& prefix) const {
    int count = 0;
    for (auto at = m_reports.lower_bound(prefix);
         at != m_reports.end() && StartsWith(at->first, prefix); ++at)
        ++count;
    return count;
}

// The timer only sets the flag; the blocking main context iteration is what runs Serve and lets
// reports come in. With 0 ms the timer fires on the next iteration.
std::optional<PaintReport> PaintServer::WaitFor(const std::string& token, int milliseconds) {
    bool timedOut = false;
    const guint timer = g_timeout_add(
        milliseconds,
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            // The timer source goes away once it has fired, which is why it is removed only when
            // it has not fired.
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    while (!m_reports.contains(token) && !timedOut) g_main_context_iteration(nullptr, TRUE);
    if (!timedOut) g_source_remove(timer);
    // Looked up after the loop, so a report that came in during the iteration in which the time
    // ran out still counts.
    const auto found = m_reports.find(token);
    if (found == m_reports.end()) return std::nullopt;
    return found->second;
}

// Only page and storm requests are noted, at their first request.
std::optional<gint64> PaintServer::Requested(const std::string& token) const {
    const auto found = m_requested.find(token);
    if (found == m_requested.end()) return std::nullopt;
    return found->second;
}

// The C callback for libsoup; self is the PaintServer given when the handler was added.
void PaintServer::Serve(SoupServer*, SoupServerMessage* message, const char* path,
                        GHashTable* query, gpointer self) {
    auto* server = static_cast<PaintServer*>(self);
    const std::string_view at(path);
    // The token is all of the path after the prefix; libsoup passes the query string apart, in
    // query.
    const auto rest = [&](std::string_view prefix) {
        return std::string(at.substr(prefix.size()));
    };
    if (StartsWith(at, kPaintedPrefix)) {
        server->Record(rest(kPaintedPrefix), query);
        Respond(message, SOUP_STATUS_NO_CONTENT, {});
    } else if (StartsWith(at, kPagePrefix)) {
        // try_emplace keeps the first request's time when the page is asked for again.
        server->m_requested.try_emplace(rest(kPagePrefix), g_get_monotonic_time());
        Respond(message, SOUP_STATUS_OK, Page(kPage, rest(kPagePrefix)));
    } else if (StartsWith(at, kOpenerPrefix)) {
        // query is null when the request has no query string.
        const char* popup =
            query ? static_cast<const char*>(g_hash_table_lookup(query, "popup")) : nullptr;
        Respond(message, SOUP_STATUS_OK, Page(kOpener, rest(kOpenerPrefix), popup ? popup : ""));
    } else if (StartsWith(at, kPopupPrefix)) {
        // Pop-up requests are not noted in m_requested.
        Respond(message, SOUP_STATUS_OK, Page(kPopup, rest(kPopupPrefix)));
    } else if (StartsWith(at, kStormPrefix)) {
        server->m_requested.try_emplace(rest(kStormPrefix), g_get_monotonic_time());
        Respond(message, SOUP_STATUS_OK, Page(kStorm, rest(kStormPrefix)));
    } else if (StartsWith(at, kChainPrefix)) {
        Respond(message, SOUP_STATUS_OK, Bare(kChain, rest(kChainPrefix)));
    } else if (StartsWith(at, kCyclePrefix)) {
        Respond(message, SOUP_STATUS_OK, Bare(kCycle, rest(kCyclePrefix)));
    } else if (StartsWith(at, kCyclePopupPrefix)) {
        Respond(message, SOUP_STATUS_OK, Bare(kCyclePopup, rest(kCyclePopupPrefix)));
    } else if (StartsWith(at, kHeldPrefix)) {
        // Answered by Release, once the benchmark has taken its figures.
        const std::string token = rest(kHeldPrefix);
        // Recorded as a report too, so WaitFor sees the page get this far.
        server->Record(token, query);
        // A token seen before, whether still held or already released, is answered at once, so
        // only its first request is paused.
        if (server->m_held.contains(token)) {
            Respond(message, SOUP_STATUS_NO_CONTENT, {});
        } else {
            // The reference keeps the message alive while it is paused, until Release drops it.
            server->m_held.emplace(token, SOUP_SERVER_MESSAGE(g_object_ref(message)));
            soup_server_message_pause(message);
        }
    } else if (StartsWith(at, kStormPopupPrefix)) {
        Respond(message, SOUP_STATUS_OK, Page(kStormPopup, rest(kStormPopupPrefix)));
    } else {
        Respond(message, SOUP_STATUS_NOT_FOUND, "not here");
    }
}

// The first report of a token counts; a page reloaded later does not move it.
void PaintServer::Record(const std::string& token, GHashTable* query) {
    // A "since" value that is not a number comes out as 0 from strtod.
    PaintReport report{g_get_monotonic_time(), std::nullopt};
    const char* since =
        query ? static_cast<const char*>(g_hash_table_lookup(query, "since")) : nullptr;
    if (since) report.sinceOpen = std::strtod(since, nullptr);
    m_reports.try_emplace(token, report);
}
