// The loopback server of the paint benchmarks. Its pages report their own first paint (the load
// event, then two animation frames) by asking for /painted/<token>; the server notes when each
// report arrives. It runs on the default main context: waiting runs that context.
#pragma once

#include <glib.h>
#include <libsoup/soup.h>

#include <map>
#include <optional>
#include <string>

struct PaintReport {
    gint64 arrived;  // g_get_monotonic_time() when the report reached the server
    // A pop-up's own measure: milliseconds on its opener's clock from window.open to the
    // pop-up's first paint; empty when the page had no opener.
    std::optional<double> sinceOpen;
};

class PaintServer {
public:
    PaintServer();
    ~PaintServer();
    PaintServer(const PaintServer&) = delete;
    PaintServer& operator=(const PaintServer&) = delete;

    // A page with a heading, text and a table, reporting under token.
    std::string PageUrl(const std::string& token) const;
    // A page filled by one button; a click on it opens a pop-up window that reports under
    // popupToken, and reports popupToken + kAskedSuffix once it has called window.open.
    std::string OpenerUrl(const std::string& openerToken, const std::string& popupToken) const;
    static constexpr char kAskedSuffix[] = "-asked";
    // A page whose script opens count pop-ups of 200 x 150 at once, placed in a grid when
    // placed; pop-up i reports under token + "-" + i, with the place it reads for itself, and
    // is titled kStormTitle followed by a space and its own token.
    std::string StormUrl(const std::string& token, int count, bool placed) const;
    static constexpr char kStormTitle[] = "Storm pop-up";
    // Page at of a chain of count small pages, each going on to the next 30 ms after its load:
    // the first reports token + kChainStartSuffix at its load, the last its first paint under
    // token.
    std::string ChainUrl(const std::string& token, int at, int count) const;
    static constexpr char kChainStartSuffix[] = "-start";
    // A page that opens count pop-ups one after another, each closing itself by its page once
    // painted, the next opened once the last is closed. Before the first pop-up and after the
    // last it asks for /held/<token>-<pop-ups so far> and waits until Release lets it go on.
    std::string CycleUrl(const std::string& token, int count, int first) const;
    static std::string HeldToken(const std::string& token, int popups);

    // Runs the main context until the tokens prefix + 0 .. prefix + (count - 1) but except have
    // been reported, or until the time is up; the last report's arrival, if all came.
    std::optional<gint64> WaitForAll(const std::string& prefix, int count,
                                     const std::string& except, int milliseconds);
    // Tokens starting with prefix reported so far.
    int CountReported(const std::string& prefix) const;

    // Runs the main context until token is reported, or until the time is up.
    std::optional<PaintReport> WaitFor(const std::string& token, int milliseconds);
    // When the page reporting under token was first asked for.
    std::optional<gint64> Requested(const std::string& token) const;
    // Answers the held request reported under token; false when there is none.
    bool Release(const std::string& token);

private:
    static void Serve(SoupServer* server, SoupServerMessage* message, const char* path,
                      GHashTable* query, gpointer self);
    void Record(const std::string& token, GHashTable* query);

    SoupServer* m_server;
    std::string m_origin;
    std::map<std::string, PaintReport> m_reports;
    std::map<std::string, gint64> m_requested;
    std::map<std::string, SoupServerMessage*> m_held;
};
