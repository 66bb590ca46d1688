// A server's demand for a password goes to the site's IAuthenticate; what the site answers is
// what the server gets.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/TextConv.h"
#include "platform/win/window/Window.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using AuthenticationTest = BrowserFixture;
using Login = std::pair<std::string, std::string>;

constexpr char kWelcome[] = "<title>Welcome</title>logged in";
constexpr char kRefused[] = "<title>Refused</title>You need to log in";

struct LoginCase {
    const char* name;
    Login expected;
    // What the user answers at each prompt; nothing for a cancelled one.
    std::vector<std::optional<Login>> answers;
    const char* title;
};

// The server's /private page asks for this login and refuses any other.
void ServePrivatePage(TestServer& server, const Login& login) {
    server.Handle("/private", {200, "text/html", kWelcome, {}});
    server.RequireBasicAuth("/private", login.first, login.second, kRefused);
}

std::optional<CFakeSite::Login> Wide(const std::optional<Login>& login) {
    if (!login) return std::nullopt;
    return CFakeSite::Login{Utf8ToWide(login->first), Utf8ToWide(login->second)};
}

TEST_F(AuthenticationTest, SiteAnswersTheServersDemandForCredentials) {
    const Login user{"user", "secret"};
    const LoginCase cases[] = {
        {"right at once", user, {user}, "Welcome"},
        {"wrong, then right", user, {Login{"user", "wrong"}, user}, "Welcome"},
        {"cancelled", user, {std::nullopt}, "Refused"},
        {"wrong, then cancelled", user, {Login{"user", "wrong"}, std::nullopt}, "Refused"},
        {"user name of blanks", {"   ", "pass word"}, {Login{"   ", "pass word"}}, "Welcome"},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A server of its own each time: WebKit keeps credentials for the session.
        TestServer protectedServer;
        ServePrivatePage(protectedServer, c.expected);
        site->calls.clear();
        site->logins.clear();
        for (const std::optional<Login>& answer : c.answers) site->logins.push_back(Wide(answer));

        ASSERT_TRUE(Load(protectedServer.Url("/private")));
        EXPECT_EQ(DocumentTitle(), c.title);
        EXPECT_EQ(site->Count("Authenticate"), static_cast<int>(c.answers.size()));
        EXPECT_EQ(site->Count("QueryService"), static_cast<int>(c.answers.size()));
        std::vector<Login> sent;
        for (const std::optional<Login>& answer : c.answers)
            if (answer) sent.push_back(*answer);
        EXPECT_EQ(protectedServer.Logins(), sent);
    }
    SaveScreenshot("engine-login-refused");
}

TEST_F(AuthenticationTest, WithoutASiteThePageShowsTheServersRefusal) {
    ASSERT_EQ(control->SetClientSite(nullptr), S_OK);
    ServePrivatePage(server, {"user", "secret"});
    ASSERT_TRUE(Load(server.Url("/private")));
    EXPECT_EQ(DocumentTitle(), "Refused");
    EXPECT_TRUE(server.Logins().empty());
    EXPECT_EQ(site->Count("Authenticate"), 0);
}

// The person answers the prompt with OK a while after it is up.
void PressOkSoon(HWND prompt) {
    g_timeout_add(
        300,
        [](gpointer dialog) -> gboolean {
            SendMessageW(static_cast<HWND>(dialog), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return G_SOURCE_REMOVE;
        },
        prompt);
}

TEST_F(AuthenticationTest, TwoViewsAskingAtOnceGetOnePromptAtATime) {
    const Login user{"user", "secret"};
    TestServer otherServer;
    for (TestServer* s : {&server, &otherServer}) ServePrivatePage(*s, user);
    site->logins = {Wide(user), Wide(user)};
    // Each prompt stays up until the other view's demand has surely come.
    site->onPrompt = [&](HWND prompt) {
        RunUntil([&] { return server.Requests().size() > 0 && otherServer.Requests().size() > 0; });
        RunFor(500);
        PressOkSoon(prompt);
    };
    CComPtr<CRecordingSink> otherSink;
    otherSink.Attach(new CRecordingSink);
    Control other;
    ASSERT_TRUE(MakeControl(site.Get(), otherSink.Get(), &other));

    ASSERT_EQ(Navigate(server.Url("/private")), S_OK);
    ASSERT_EQ(Navigate(other.browser, otherServer.Url("/private")), S_OK);
    EXPECT_TRUE(RunUntil(
        [&] {
            return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/private"))) &&
                   otherSink->Heard(DISPID_DOCUMENTCOMPLETE,
                                    Utf8ToWide(otherServer.Url("/private")));
        },
        20000));
    EXPECT_EQ(site->mostPromptsOpen, 1);
    EXPECT_EQ(site->promptEnds, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(server.Logins(), std::vector<Login>{user});
    EXPECT_EQ(otherServer.Logins(), std::vector<Login>{user});
    other.control->Close();
}

TEST_F(AuthenticationTest, PromptEndsAsCancelWhenItsViewGoesElsewhere) {
    ServePrivatePage(server, {"user", "secret"});
    server.Handle("/elsewhere", {200, "text/html", "<title>Elsewhere</title>", {}});
    site->logins = {Wide(Login{"user", "secret"})};
    // The person types another address while the prompt is up.
    site->onPrompt = [&](HWND) { Navigate(server.Url("/elsewhere")); };
    sink->events.clear();
    ASSERT_EQ(Navigate(server.Url("/private")), S_OK);
    EXPECT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/elsewhere"))); },
        20000));
    EXPECT_EQ(site->promptEnds, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(server.Logins().empty());
    EXPECT_EQ(DocumentTitle(), "Elsewhere");
}

TEST_F(AuthenticationTest, ViewClosedWhileItsRequestWaitsIsDropped) {
    const Login user{"user", "secret"};
    TestServer otherServer;
    for (TestServer* s : {&server, &otherServer}) ServePrivatePage(*s, user);
    site->logins = {Wide(user), Wide(user)};
    CComPtr<CRecordingSink> otherSink;
    otherSink.Attach(new CRecordingSink);
    Control other;
    ASSERT_TRUE(MakeControl(site.Get(), otherSink.Get(), &other));
    // While the first prompt is up, the other view asks too, then closes.
    bool otherAsked = false;
    site->onPrompt = [&](HWND prompt) {
        if (std::exchange(otherAsked, true)) return PressOkSoon(prompt);
        ASSERT_EQ(Navigate(other.browser, otherServer.Url("/private")), S_OK);
        RunUntil([&] { return otherServer.Requests().size() > 0; });
        RunFor(300);
        other.control->Close();
        other.control.Release();
        other.browser.Release();
        PressOkSoon(prompt);
    };
    ASSERT_EQ(Navigate(server.Url("/private")), S_OK);
    EXPECT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/private"))); },
        20000));
    RunFor(500);
    EXPECT_EQ(site->Count("Authenticate"), 1) << "the closed view's request was asked";
    EXPECT_EQ(server.Logins(), std::vector<Login>{user});
    EXPECT_TRUE(otherServer.Logins().empty());
}

// A page that adds a frame demanding a password every 200 ms is asked once: after the person
// cancels, its frames show the server's refusal unasked, after it reloads itself too, until the
// host sends the view to an address.
TEST_F(AuthenticationTest, PageAskingOverAndOverIsAskedOnceUntilTheHostSendsItElsewhere) {
    ServePrivatePage(server, {"user", "secret"});
    server.Handle("/elsewhere", {200, "text/html", "<title>Elsewhere</title>", {}});
    server.Handle("/storm", {200,
                             "text/html",
                             "<title>Storm</title><script>let n = 0; storm = setInterval(() => { "
                             "const f = document.createElement('iframe'); f.src = '/private?' + "
                             "++n; document.body.append(f); }, 200);</script>",
                             {}});
    // The person cancels each prompt once a few more frames have asked.
    site->onPrompt = [&](HWND prompt) {
        const std::size_t asked = server.CountRequests("/private");
        RunUntil([&] { return server.CountRequests("/private") >= asked + 3; });
        SendMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    ASSERT_EQ(Navigate(server.Url("/storm")), S_OK);
    ASSERT_TRUE(RunUntil([&] { return site->promptEnds.size() == 1; }));
    const std::size_t before = server.CountRequests("/private");
    RunFor(1500);
    EXPECT_GE(server.CountRequests("/private"), before + 5) << "the storm stopped by itself";
    EXPECT_EQ(site->Count("Authenticate"), 1);
    EXPECT_EQ(site->promptEnds, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(server.Logins().empty());
    const int frames = std::stoi(Evaluate("String(frames.length)"));
    EXPECT_GE(std::stoi(Evaluate("String([...document.querySelectorAll('iframe')].filter(f => "
                                 "f.contentDocument && f.contentDocument.title == "
                                 "'Refused').length)")),
              frames - 2)
        << "frames that were refused do not show the server's refusal";

    sink->events.clear();
    Evaluate("location.reload(); 'reloading'");
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/storm"))); }));
    const std::size_t reloaded = server.CountRequests("/private");
    RunFor(1500);
    EXPECT_GE(server.CountRequests("/private"), reloaded + 5) << "the reloaded page did not ask";
    EXPECT_EQ(site->promptEnds, std::vector<std::string>{"cancel"}) << "the reload was asked";

    // The address the host sends it to is asked afresh.
    ASSERT_EQ(Navigate(server.Url("/storm")), S_OK);
    EXPECT_TRUE(RunUntil([&] { return site->promptEnds.size() == 2; }));
    ASSERT_TRUE(Load(server.Url("/elsewhere")));
}

// A server's refusal page that refreshes itself at once, in the page's window or in the windows the
// page opens: credentials the server refuses are asked for again, a Cancel is the last question
// until the host sends the view to an address.
TEST_F(AuthenticationTest, RefusalThatRefreshesItselfIsAskedNoMoreAfterACancel) {
    const Login user{"user", "secret"};
    const Login wrong{"user", "wrong"};
    OpenEveryNewWindow();
    struct Case {
        const char* name;
        const char* opener;
        int popups;
    };
    for (const Case& c :
         {Case{"refreshing itself", "/private", 0}, Case{"in five pop-ups", "/opener", 5}}) {
        SCOPED_TRACE(c.name);
        // A server of its own each time: WebKit keeps credentials for the session.
        TestServer protectedServer;
        protectedServer.Handle("/private", {200, "text/html", kWelcome, {}});
        protectedServer.RequireBasicAuth(
            "/private", user.first, user.second,
            "<meta http-equiv=refresh content=0><title>Refused</title>");
        protectedServer.Handle("/opener", {200, "text/html", "<title>Opener</title>", {}});
        site->calls.clear();
        openedSite->calls.clear();
        // The first prompt answered with a wrong password, the second cancelled, each at once:
        // prompts taken away before an answer are another test's.
        (c.popups ? openedSite : site)->logins = {Wide(wrong)};
        for (CFakeSite* fake : {site.Get(), openedSite.Get()}) {
            fake->onPrompt = [](HWND prompt) {
                SendMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            };
        }
        ASSERT_TRUE(Load(protectedServer.Url(c.opener)));
        for (int i = 0; i < c.popups; ++i) {
            Evaluate("window.open('/private?" + std::to_string(i) +
                     "', '', 'width=300,height=200'); 'opened'");
        }
        const auto prompts = [&] {
            return site->Count("Authenticate") + openedSite->Count("Authenticate");
        };
        ASSERT_TRUE(RunUntil([&] { return prompts() >= 2; }));
        const std::size_t before = protectedServer.CountRequests("/private");
        RunFor(1500);
        EXPECT_GE(protectedServer.CountRequests("/private"), before + 5)
            << "the refusal did not refresh";
        EXPECT_EQ(prompts(), 2) << "main window " << site->Count("Authenticate") << ", pop-ups "
                                << openedSite->Count("Authenticate") << ", logins sent "
                                << protectedServer.Logins().size();
        // WebKit may send the refused password once more on its own, never another.
        ASSERT_FALSE(protectedServer.Logins().empty());
        for (const Login& login : protectedServer.Logins()) EXPECT_EQ(login, wrong);

        // The host's navigation is asked, and the right password gets in. The refreshing pages
        // go first, so that no request of theirs takes the answer.
        CloseOpenedWindows();
        ASSERT_TRUE(Load(protectedServer.Url("/opener")));
        // A request of the refreshing page already on its way when the host navigated counts as
        // the new page's, and the fake prompt answers it faster than WebKit withdraws it: the
        // second navigation starts from a page that no longer refreshes.
        ASSERT_TRUE(Load(protectedServer.Url("/opener")));
        site->logins = {Wide(user)};
        ASSERT_TRUE(Load(protectedServer.Url("/private")));
        EXPECT_EQ(DocumentTitle(), "Welcome") << "logins sent " << protectedServer.Logins().size();
    }
}

// A page whose old document sends it to a protected address again while the prompt for the last
// one is up takes each prompt away before the person can answer: after three such prompts it is
// asked no more, while it goes on asking. (A server each time: WebKit holds back a second
// demand of the same server while the first is pending.)
TEST_F(AuthenticationTest, PageThatKeepsTakingItsPromptAwayIsAskedNoMore) {
    std::vector<std::unique_ptr<TestServer>> servers(6);
    std::string addresses;
    for (std::size_t i = servers.size(); i-- > 0;) {
        servers[i] = std::make_unique<TestServer>();
        // Once refused, each goes on to the next server's page.
        const std::string onward =
            i + 1 < servers.size() ? "location = '" + servers[i + 1]->Url("/private") + "'" : "";
        servers[i]->Handle("/private", {200, "text/html", kWelcome, {}});
        servers[i]->RequireBasicAuth("/private", "user", "secret",
                                     "<title>Refused</title><script>" + onward + "</script>");
        addresses =
            "'" + servers[i]->Url("/private") + "'" + (addresses.empty() ? "" : ", ") + addresses;
    }
    server.Handle("/start", {200,
                             "text/html",
                             "<title>Start</title><script>const addresses = [" + addresses +
                                 "]; let n = 0; function next() { location = addresses[n++]; } "
                                 "onload = next;</script>",
                             {}});
    site->calls.clear();
    site->promptEnds.clear();
    site->onPrompt = [&](HWND) { Evaluate("next(); 'sent'"); };
    ASSERT_TRUE(Load(server.Url("/start")));
    EXPECT_TRUE(RunUntil([&] { return servers.back()->CountRequests("/private") > 0; }))
        << "the page stopped before the last server";
    EXPECT_EQ(site->Count("Authenticate"), 3);
    EXPECT_EQ(site->promptEnds, std::vector<std::string>(3, "cancel"));
    for (const auto& s : servers) EXPECT_TRUE(s->Logins().empty());
}

// Frames of one page demanding passwords of five servers at once: while the first prompt is up,
// three wait their turn and the fifth is refused. A person who cancels the first is asked no more.
TEST_F(AuthenticationTest, RequestsWaitingBehindAPromptAreFewAndGoWithItsCancel) {
    const Login user{"user", "secret"};
    server.Handle("/elsewhere", {200, "text/html", "<title>Elsewhere</title>", {}});
    struct Case {
        const char* name;
        bool firstAnswered;
        int prompts;
        std::size_t serversWithLogin;
    };
    for (const Case& c :
         {Case{"first answered", true, 4, 4}, Case{"first cancelled", false, 1, 0}}) {
        SCOPED_TRACE(c.name);
        // Each frame reports which page it ended on, so the test knows when all have.
        std::vector<std::unique_ptr<TestServer>> servers;
        std::string frames;
        for (int i = 0; i < 5; ++i) {
            servers.push_back(std::make_unique<TestServer>());
            TestServer& frameServer = *servers.back();
            frameServer.Handle("/private", {200,
                                            "text/html",
                                            "<title>Welcome</title><script>fetch('/ended/in')"
                                            "</script>",
                                            {}});
            frameServer.RequireBasicAuth("/private", user.first, user.second,
                                         "<title>Refused</title><script>fetch('/ended/out')"
                                         "</script>");
            frames += "<iframe src='" + frameServer.Url("/private") + "'></iframe>";
        }
        const auto ended = [&](const char* path) {
            return static_cast<std::size_t>(
                std::count_if(servers.begin(), servers.end(),
                              [&](const auto& s) { return s->CountRequests(path) > 0; }));
        };
        server.Handle("/frames", {200, "text/html", "<title>Frames</title>" + frames, {}});
        site->calls.clear();
        site->promptEnds.clear();
        site->logins.assign(5, Wide(user));
        bool first = true;
        site->onPrompt = [&](HWND prompt) {
            if (std::exchange(first, false)) {
                // The fifth is refused only once three wait behind this prompt.
                EXPECT_TRUE(RunUntil([&] { return ended("/ended/out") == 1; }))
                    << "no frame was refused while the first prompt was up";
                if (!c.firstAnswered) {
                    SendMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                    return;
                }
            }
            SendMessageW(prompt, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        };
        ASSERT_TRUE(Load(server.Url("/frames")));
        EXPECT_TRUE(RunUntil([&] { return ended("/ended/in") + ended("/ended/out") == 5; }))
            << ended("/ended/in") << " frame(s) let in, " << ended("/ended/out") << " refused";
        EXPECT_EQ(site->Count("Authenticate"), c.prompts);
        EXPECT_EQ(static_cast<std::size_t>(
                      std::count_if(servers.begin(), servers.end(),
                                    [](const auto& s) { return !s->Logins().empty(); })),
                  c.serversWithLogin);
        ASSERT_TRUE(Load(server.Url("/elsewhere")));
    }
}

}  // namespace
