// Loads that fail show the program's own page under the address that failed: network errors with
// a way to try again, untrusted certificates with their details and the person's two ways.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/CertificateProbe.h"
#include "engine/pages/LoadFailure.h"
#include "engine/permissions/ActivationDelay.h"
#include "platform/com/TextConv.h"
#include "support/MainLoop.h"
#include "support/TestCertificate.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

constexpr char kSite[] = "<title>Site</title><p>the site itself</p>";

}  // namespace

class ErrorPageTest : public BrowserFixture {
protected:
    std::string PageText() { return Evaluate("document.body.innerText"); }
};

// A refused connection names the address and the reason, under the address itself; "Try again"
// loads the page once the server answers.
TEST_F(ErrorPageTest, RefusedConnectionShowsTheReasonAndTryAgainLoadsThePage) {
    server.Handle("/page", {200, "text/html", kSite, {}});
    const std::string url = server.Url("/page");
    server.Close();
    ASSERT_TRUE(Load(url));
    EXPECT_EQ(LocationUrl(), url);
    EXPECT_TRUE(sink->Heard(DISPID_NAVIGATECOMPLETE2, Utf8ToWide(url)));
    EXPECT_EQ(DocumentTitle(), "Problem loading page");
    const std::string text = PageText();
    EXPECT_NE(text.find(url), std::string::npos) << text;
    EXPECT_NE(text.find("The server refused the connection."), std::string::npos) << text;
    SaveScreenshot("error-page-refused");

    server.Reopen();
    // The page's own script cannot press the button.
    Evaluate("document.getElementById('veltrisk-try-again').click(); 'clicked'");
    RunFor(500);
    EXPECT_EQ(server.CountRequests("/page"), 0u);
    ClickElement("veltrisk-try-again");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "Site"; }));
    EXPECT_EQ(server.CountRequests("/page"), 1u);
    EXPECT_EQ(LocationUrl(), url);
}

// What the server sends with an error status is its page, shown as sent; a cancelled load shows
// nothing of the program's.
TEST_F(ErrorPageTest, ServerErrorPageIsShownAsSentAndCancelledLoadsShowNothing) {
    server.Handle("/missing",
                  {404, "text/html", "<title>Not here</title>the server's own words", {}});
    ASSERT_TRUE(Load(server.Url("/missing")));
    EXPECT_EQ(DocumentTitle(), "Not here");
    EXPECT_EQ(PageText(), "the server's own words");

    server.Handle("/slow", {200, "text/html", kSite, {}});
    server.Hold("/slow");
    ASSERT_EQ(Navigate(server.Url("/slow")), S_OK);
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/slow") == 1; }));
    ASSERT_EQ(browser->Stop(), S_OK);
    RunFor(500);
    EXPECT_EQ(DocumentTitle(), "Not here");
    EXPECT_EQ(LocationUrl(), server.Url("/missing"));
}

// The error page is no page of the failed address's origin: a page of that origin that opened
// its window can neither read nor press anything in it.
TEST_F(ErrorPageTest, OpenerOfTheSameOriginCannotReachTheErrorPage) {
    server.Handle("/opener", {200, "text/html", "<title>Opener</title>", {}});
    ASSERT_TRUE(Load(server.Url("/opener")));
    CComPtr<CFakeSite> newSite;
    newSite.Attach(new CFakeSite);
    CComPtr<CRecordingSink> newSink;
    newSink.Attach(new CRecordingSink);
    Control made;
    MakeNewWindowsInto(newSite.Get(), newSink.Get(), &made);
    server.Close();
    Evaluate("window.opened = window.open('/gone'); 'opened'");
    ASSERT_TRUE(made.browser);
    ASSERT_TRUE(RunUntil(
        [&] { return newSink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/gone"))); }));
    EXPECT_EQ(Evaluate("(() => { try { return window.opened.document.body.innerText; } "
                       "catch (e) { return e.name; } })()"),
              "SecurityError");
    made.control->Close();
}

class CertificateErrorTest : public ErrorPageTest {
protected:
    // "Continue" looks ready once it takes a click: a moment after the page appeared.
    testing::AssertionResult WaitForContinue() {
        if (RunUntil([&] { return Evaluate(kContinueDisabled) == "false"; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "Continue stays disabled";
    }

    static constexpr char kContinueDisabled[] =
        "document.getElementById('veltrisk-continue').disabled";
    TestCertificate made = MakeSelfSignedCertificate("Site <b>&amp; Co</b>");
    TestServer secure{made.certificate.get()};
};

// The explanation names the host, the reason, the certificate's parties and its fingerprint,
// escaped; no script's click continues, a person's does.
TEST_F(CertificateErrorTest, ExplainsAndOnlyAPersonsClickContinuesForThatHost) {
    ASSERT_TRUE(made.certificate);
    secure.Handle("/", {200, "text/html", kSite, {}});
    const std::string url = secure.Url("/");
    ASSERT_TRUE(Load(url));
    EXPECT_EQ(LocationUrl(), url);
    EXPECT_EQ(DocumentTitle(), "Security warning");
    const std::string text = PageText();
    for (const std::string& expected :
         {std::string("This site's identity could not be verified"), std::string("127.0.0.1"),
          std::string("signed itself"), std::string("CN=Site \\<b\\>&amp\\; Co\\</b\\>"),
          made.fingerprint, std::string("Go back"),
          std::string("Continue to this site (not recommended)")}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    }
    EXPECT_EQ(Evaluate("document.activeElement.id"), "veltrisk-go-back");
    EXPECT_EQ(Evaluate("document.querySelectorAll('b').length"), "1");
    SaveScreenshot("error-page-certificate");

    Evaluate(
        "const b = document.getElementById('veltrisk-continue'); b.click();"
        "b.dispatchEvent(new MouseEvent('click', {bubbles: true})); 'clicked'");
    RunFor(1000);
    EXPECT_EQ(secure.CountRequests("/"), 0u);
    EXPECT_EQ(DocumentTitle(), "Security warning");

    ASSERT_TRUE(WaitForContinue());
    ClickElement("veltrisk-continue");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "Site"; }));
    EXPECT_EQ(secure.CountRequests("/"), 1u);
    EXPECT_EQ(LocationUrl(), url);
}

// Another name for the same server is another host: asked again.
TEST_F(CertificateErrorTest, AnotherNameForTheTrustedServerIsAskedAgain) {
    ASSERT_TRUE(made.certificate);
    secure.Handle("/", {200, "text/html", kSite, {}});
    const std::string url = secure.Url("/");
    ASSERT_TRUE(Load(url));
    ASSERT_TRUE(WaitForContinue());
    ClickElement("veltrisk-continue");
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "Site"; }));
    const std::string other = "https://localhost:" + url.substr(url.rfind(':') + 1);
    ASSERT_TRUE(Load(other));
    EXPECT_EQ(DocumentTitle(), "Security warning");
    EXPECT_EQ(secure.CountRequests("/"), 1u);
}

// "Go back" returns to the page before; a second certificate for the trusted host is asked about
// again. The later loads of a server whose certificate failed before are the ones WebKit now and
// then reports as cancelled.
TEST_F(CertificateErrorTest, GoBackReturnsAndAnotherCertificateIsAskedAgain) {
    ASSERT_TRUE(made.certificate);
    server.Handle("/before", {200, "text/html", "<title>Before</title>before", {}});
    secure.Handle("/", {200, "text/html", kSite, {}});
    ASSERT_TRUE(Load(server.Url("/before")));
    ASSERT_TRUE(Load(secure.Url("/")));
    ClickElement("veltrisk-go-back");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "Before"; }));

    ASSERT_TRUE(Load(secure.Url("/")));
    ASSERT_TRUE(WaitForContinue());
    ClickElement("veltrisk-continue");
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "Site"; }));

    TestCertificate second = MakeSelfSignedCertificate("127.0.0.1");
    TestServer secondServer(second.certificate.get());
    secondServer.Handle("/", {200, "text/html", kSite, {}});
    ASSERT_TRUE(Load(secondServer.Url("/")));
    EXPECT_EQ(DocumentTitle(), "Security warning");
    EXPECT_NE(PageText().find(second.fingerprint), std::string::npos);
    EXPECT_EQ(secondServer.CountRequests("/"), 0u);
}

// WebKit now and then ends the load of a refused site as cancelled, without its certificate: the
// person still sees why, and can continue.
TEST_F(CertificateErrorTest, ALoadEndedWithoutAReasonStillExplainsTheCertificate) {
    ASSERT_TRUE(made.certificate);
    server.Handle("/before", {200, "text/html", "<title>Before</title>before", {}});
    secure.Handle("/", {200, "text/html", kSite, {}});
    ASSERT_TRUE(Load(server.Url("/before")));
    const std::string url = secure.Url("/");
    GError* cancelled = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled");
    gboolean handled = FALSE;
    g_signal_emit_by_name(View(), "load-failed", WEBKIT_LOAD_STARTED, url.c_str(), cancelled,
                          &handled);
    g_error_free(cancelled);
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "Security warning"; }));
    EXPECT_EQ(LocationUrl(), url);
    EXPECT_NE(PageText().find(made.fingerprint), std::string::npos);
    EXPECT_EQ(secure.CountRequests("/"), 0u);
    ASSERT_TRUE(WaitForContinue());
    ClickElement("veltrisk-continue");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "Site"; }));
}

// "Continue" takes no click for a moment after the page appears, nor after its window gets the
// focus back: it looks disabled meanwhile, and a click that reaches it all the same (here the
// test lifts the look) does not continue. "Go back" acts at once.
TEST_F(CertificateErrorTest, ContinueWaitsAfterThePageAppearsAndAfterTheWindowRegainsTheFocus) {
    ASSERT_TRUE(made.certificate);
    server.Handle("/before", {200, "text/html", "<title>Before</title>before", {}});
    secure.Handle("/", {200, "text/html", kSite, {}});
    const std::string url = secure.Url("/");
    ASSERT_TRUE(Load(server.Url("/before")));
    const gint64 shown = g_get_monotonic_time();
    ASSERT_TRUE(Load(url));
    EXPECT_TRUE(Evaluate(kContinueDisabled) == "true" ||
                g_get_monotonic_time() - shown >= CActivationDelay::kDelayMs * 1000)
        << "Continue looked ready as the page appeared";
    ASSERT_TRUE(WaitForContinue());

    const gint64 refocused = g_get_monotonic_time();
    Refocus(parent);
    EXPECT_TRUE(RunUntil([&] { return Evaluate(kContinueDisabled) == "true"; }))
        << "Continue looked ready after the focus came back";
    Evaluate(
        "window.released = false; addEventListener('mouseup', () => { window.released = "
        "true; }, true); " +
        std::string(kContinueDisabled) + " = false");
    ClickElement("veltrisk-continue");
    ASSERT_TRUE(RunUntil([&] { return Evaluate("window.released") == "true"; }));
    if (g_get_monotonic_time() - refocused >= CActivationDelay::kDelayMs * 1000)
        GTEST_SKIP() << "the click came after the wait; the machine is too slow to tell";
    Evaluate(std::string(kContinueDisabled) + " = true");
    ASSERT_TRUE(WaitForContinue());
    EXPECT_EQ(DocumentTitle(), "Security warning");
    EXPECT_EQ(secure.CountRequests("/"), 0u);

    Refocus(parent);
    ClickElement("veltrisk-go-back");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "Before"; }));
    ASSERT_TRUE(Load(url));
    ASSERT_TRUE(WaitForContinue());
    ClickElement("veltrisk-continue");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "Site"; }));
    EXPECT_EQ(secure.CountRequests("/"), 1u);
}

// The probe sees what the engine refuses, names why it got nothing, and once cancelled says
// nothing at all.
TEST_F(CertificateErrorTest, ProbeReportsTheCertificateTheFailureOrNothing) {
    ASSERT_TRUE(made.certificate);
    CCertificateProbe probe;
    struct Seen {
        bool called = false;
        std::string fingerprintOrError;
        GTlsCertificateFlags errors{};
    } seen;
    const auto record = [&seen](GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                const GError* error) {
        seen.called = true;
        seen.errors = errors;
        seen.fingerprintOrError = certificate
                                      ? SummarizeCertificate(certificate, errors).fingerprint
                                  : error ? error->message
                                          : "";
    };

    probe.Start(secure.Url("/"), record);
    ASSERT_TRUE(RunUntil([&] { return seen.called; }));
    EXPECT_EQ(seen.fingerprintOrError, made.fingerprint);
    EXPECT_TRUE(seen.errors & G_TLS_CERTIFICATE_UNKNOWN_CA);

    seen = {};
    const std::string closed = "https://" + server.HostAndPort() + "/";
    server.Close();
    probe.Start(closed, record);
    ASSERT_TRUE(RunUntil([&] { return seen.called; }));
    EXPECT_NE(seen.fingerprintOrError.find("refused"), std::string::npos)
        << seen.fingerprintOrError;

    seen = {};
    probe.Start(secure.Url("/"), record);
    probe.Cancel();
    RunFor(500);
    EXPECT_FALSE(seen.called);
}
