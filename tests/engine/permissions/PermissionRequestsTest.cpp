// What a page asks to use goes to the person as a modal question naming the site; the answer
// holds for the site, a "Deny" for everything it asks, and a storm of requests is one question.
// The requests of all windows wait in one line, one question on screen at a time.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/TextConv.h"
#include "platform/win/window/Window.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

constexpr int kQuestionText = 100;

std::function<void(HWND)> g_onDialog;

void OnDialogShown(HWND dialog) {
    if (g_onDialog) g_onDialog(dialog);
}

std::string Text(HWND window) {
    WCHAR buffer[512] = {};
    GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
    return WideToUtf8(buffer);
}

// Asks for the location n times; the title becomes each answer's outcome, in order.
constexpr char kAskForLocation[] = R"JS(
  window.outcomes = [];
  for (let i = 0; i < %N%; ++i)
    navigator.geolocation.getCurrentPosition(
        () => outcomes.push('position'),
        (e) => { outcomes.push(e.code == e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code);
                 document.title = outcomes.join(' '); });
  'asked')JS";

std::string AskForLocation(int times) {
    std::string script = kAskForLocation;
    script.replace(script.find("%N%"), 3, std::to_string(times));
    return script;
}

constexpr char kAskForNotifications[] =
    "Notification.requestPermission().then(p => { document.title = p; }); 'asked'";

// A page that asks for the location as it loads and tells its server the outcome.
const TestResponse kAsksOnLoad{
    200,
    "text/html",
    "<title>Asking</title><script>navigator.geolocation.getCurrentPosition("
    "() => fetch('/outcome/position'), e => fetch(e.code == e.PERMISSION_DENIED ? "
    "'/outcome/denied' : '/outcome/error'));</script>",
    {}};

// The site a question names, as its text begins.
std::string SiteNamed(const std::string& question) {
    return question.substr(0, question.find(' '));
}

}  // namespace

class PermissionTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        SetDialogShownHook(OnDialogShown);
        server.Handle("/", {200, "text/html", "<title>Asking</title>", {}});
        ASSERT_TRUE(Load(server.Url("/")));
    }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        g_onDialog = nullptr;
        BrowserFixture::TearDown();
    }

    // Each question shown is kept; from now on it is answered with the button (IDOK Allow, once
    // it takes a click, IDCANCEL Deny), or with its close box when button is 0.
    void AnswerWith(int button) {
        g_onDialog = [this, button](HWND dialog) {
            Keep(dialog);
            if (!button) {
                PostMessageW(dialog, WM_CLOSE, 0, 0);
                return;
            }
            HWND pressed = GetDlgItem(dialog, button);
            EXPECT_TRUE(RunUntil([pressed] { return IsWindowEnabled(pressed) != FALSE; }));
            SendMessageW(pressed, BM_CLICK, 0, 0);
        };
    }
    // Each question shown is kept and left for the test to answer.
    void KeepQuestions() {
        g_onDialog = [this](HWND dialog) { Keep(dialog); };
    }
    void Keep(HWND dialog) {
        shown.push_back(dialog);
        questions.push_back(Text(dialog));
        texts.push_back(Text(GetDlgItem(dialog, kQuestionText)));
        owners.push_back(IsWindowEnabled(parent) == FALSE);
        onScreen.push_back(QuestionsOnScreen());
        allowReady.push_back(IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE);
    }
    // Counted among the windows themselves: a handle kept may since name another window.
    static int QuestionsOnScreen() {
        int count = 0;
        for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l)) {
            const char* title = gtk_window_get_title(GTK_WINDOW(l->data));
            count += gtk_widget_get_visible(GTK_WIDGET(l->data)) && title &&
                     std::string(title).find(" wants to ") != std::string::npos;
        }
        return count;
    }

    // Another window of the same parent, on a page of that server that asks as it loads.
    struct AskingWindow {
        CComPtr<CFakeSite> site;
        CComPtr<CRecordingSink> sink;
        Control made;
        ~AskingWindow() {
            if (made.control) made.control->Close();
        }
    };
    testing::AssertionResult OpenAsking(TestServer& at, AskingWindow* window) {
        window->site.Attach(new CFakeSite);
        window->sink.Attach(new CRecordingSink);
        auto made = MakeControl(window->site.Get(), window->sink.Get(), &window->made);
        if (!made) return made;
        at.Handle("/ask", kAsksOnLoad);
        if (FAILED(Navigate(window->made.browser, at.Url("/ask"))))
            return testing::AssertionFailure() << "no navigation";
        const std::u16string url = Utf8ToWide(at.Url("/ask"));
        if (!RunUntil([&] { return window->sink->Heard(DISPID_DOCUMENTCOMPLETE, url); }))
            return testing::AssertionFailure() << "no page at " << at.Url("/ask");
        return testing::AssertionSuccess();
    }

    std::vector<HWND> shown;
    std::vector<std::string> questions;
    std::vector<std::string> texts;
    std::vector<bool> owners;
    // How many questions were on screen as each appeared, and whether "Allow" took a click.
    std::vector<int> onScreen;
    std::vector<bool> allowReady;
};

// The question names the site and what it wants, over a window it holds; "Deny" refuses, and the
// site's next request is refused without a question.
TEST_F(PermissionTest, LocationQuestionNamesTheSiteAndDenyHoldsForTheSite) {
    AnswerWith(IDCANCEL);
    Evaluate(AskForLocation(1));
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "denied"; })) << DocumentTitle();
    const std::string question = server.HostAndPort() + " wants to know your location.";
    EXPECT_EQ(questions, std::vector<std::string>{question});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(question, 0), 0u) << texts[0];
    EXPECT_EQ(owners, std::vector<bool>{true}) << "the page's window is held while asking";
    EXPECT_TRUE(IsWindowEnabled(parent));

    server.Handle("/other", {200, "text/html", "<title>Other page</title>", {}});
    ASSERT_TRUE(Load(server.Url("/other")));
    Evaluate(kAskForNotifications);
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "denied"; })) << DocumentTitle();
    EXPECT_EQ(questions.size(), 1u);
}

// A "Deny" holds for the windows the page opens, whatever site they show, and for their own
// windows.
TEST_F(PermissionTest, DenyHoldsForThePagesPopupsOfOtherSites) {
    OpenEveryNewWindow();
    AnswerWith(IDCANCEL);
    Evaluate(AskForLocation(1));
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "denied"; })) << DocumentTitle();
    ASSERT_EQ(questions.size(), 1u);

    // Each asks for the location as it loads, tells its server the outcome, and opens the next.
    TestServer first;
    TestServer second;
    const std::string asking =
        "<script>navigator.geolocation.getCurrentPosition(() => fetch('/position'), "
        "() => fetch('/denied')); %OPEN%</script>";
    std::string opening = asking;
    opening.replace(opening.find("%OPEN%"), 6, "window.open('" + second.Url("/") + "');");
    std::string last = asking;
    last.replace(last.find("%OPEN%"), 6, "");
    first.Handle("/", {200, "text/html", opening, {}});
    second.Handle("/", {200, "text/html", last, {}});
    Evaluate("window.open('" + first.Url("/") + "'); 'opened'");
    for (TestServer* popup : {&first, &second}) {
        EXPECT_TRUE(RunUntil([&] { return popup->CountRequests("/denied") == 1; }))
            << popup->HostAndPort() << " was not denied";
        EXPECT_EQ(popup->CountRequests("/position"), 0u);
    }
    EXPECT_EQ(questions.size(), 1u) << "a pop-up's site was asked";
}

// A page asking fifty times at once gets one question; closing it is "Deny", for all of them.
TEST_F(PermissionTest, StormOfRequestsIsOneQuestionAndNoAnswerDenies) {
    AnswerWith(0);
    Evaluate(AskForLocation(50));
    ASSERT_TRUE(RunUntil([&] { return Evaluate("outcomes.length") == "50"; }));
    EXPECT_EQ(Evaluate("outcomes.every(o => o == 'denied')"), "true");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(parent));
}

// "Allow" holds for that use of the site only: another use is asked about.
TEST_F(PermissionTest, AllowHoldsForThatUseAndAnotherIsAsked) {
    AnswerWith(IDOK);
    Evaluate(kAskForNotifications);
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "granted"; })) << DocumentTitle();
    Evaluate("document.title = 'again'");
    Evaluate(kAskForNotifications);
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "granted"; })) << DocumentTitle();
    EXPECT_EQ(questions,
              std::vector<std::string>{server.HostAndPort() + " wants to show notifications."});
    AnswerWith(IDCANCEL);
    Evaluate(AskForLocation(1));
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "denied"; })) << DocumentTitle();
    EXPECT_EQ(questions.size(), 2u) << "the location was asked about";
}

// Camera and microphone (the engine's stand-in devices here) are asked about by name.
TEST_F(PermissionTest, CameraAndMicrophoneAreAskedAbout) {
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(View()), TRUE);
    AnswerWith(IDCANCEL);
    Evaluate(
        "navigator.mediaDevices.getUserMedia({video: true, audio: true}).then("
        "() => { document.title = 'granted'; }, e => { document.title = e.name; }); 'asked'");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "NotAllowedError"; })) << DocumentTitle();
    EXPECT_EQ(questions, std::vector<std::string>{server.HostAndPort() +
                                                  " wants to use your camera and microphone."});
}

// Three windows of three sites ask at once: one question is on screen at a time, each names its
// own site, and Esc, a click on "Deny" and Enter each answer only the question on screen, at once.
TEST_F(PermissionTest, QuestionsOfSeveralWindowsComeOneAtATime) {
    TestServer second, third;
    KeepQuestions();
    server.Handle("/ask", kAsksOnLoad);
    ASSERT_TRUE(Load(server.Url("/ask")));
    ASSERT_TRUE(RunUntil([&] { return shown.size() == 1; }));
    AskingWindow b, c;
    ASSERT_TRUE(OpenAsking(second, &b));
    ASSERT_TRUE(OpenAsking(third, &c));
    const std::map<std::string, TestServer*> sites{{server.HostAndPort(), &server},
                                                   {second.HostAndPort(), &second},
                                                   {third.HostAndPort(), &third}};
    const std::function<void(HWND)> answers[] = {
        [&](HWND) { RunTool("xdotool key Escape"); },
        [&](HWND question) { ClickWindow(GetDlgItem(question, IDCANCEL)); },
        [&](HWND) { RunTool("xdotool key Return"); },
    };
    std::set<std::string> asked;
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        ASSERT_TRUE(RunUntil([&] { return shown.size() > i; })) << "question " << i + 1;
        EXPECT_EQ(onScreen[i], 1) << questions[i];
        const std::string site = SiteNamed(questions[i]);
        ASSERT_TRUE(sites.count(site) && asked.insert(site).second) << questions[i];
        EXPECT_EQ(questions[i], site + " wants to know your location.");
        answers[i](shown[i]);
        EXPECT_TRUE(RunUntil([&] { return sites.at(site)->CountRequests("/outcome/denied") == 1; }))
            << questions[i];
        for (const auto& [other, otherServer] : sites) {
            if (!asked.count(other)) {
                EXPECT_EQ(otherServer->CountRequests("/outcome/denied"), 0u) << other;
            }
        }
    }
    EXPECT_EQ(SiteNamed(questions[0]), server.HostAndPort()) << "the first to ask is asked first";
    EXPECT_EQ(QuestionsOnScreen(), 0);
    EXPECT_TRUE(IsWindowEnabled(parent));
}

// A question goes with the document that asked: when its page goes elsewhere, or its window
// closes, the next in line is asked, and the site's own earlier question counts for nothing.
TEST_F(PermissionTest, QuestionIsWithdrawnWhenItsPageGoes) {
    TestServer second;
    KeepQuestions();
    Evaluate(AskForLocation(1));
    ASSERT_TRUE(RunUntil([&] { return shown.size() == 1; }));
    AskingWindow other;
    ASSERT_TRUE(OpenAsking(second, &other));
    server.Handle("/other", {200, "text/html", "<title>Other page</title>", {}});
    ASSERT_TRUE(Load(server.Url("/other")));
    ASSERT_TRUE(RunUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(onScreen[1], 1) << "the gone page's question is still there";
    EXPECT_EQ(questions[1], second.HostAndPort() + " wants to know your location.");

    other.made.control->Close();
    EXPECT_TRUE(RunUntil([&] { return QuestionsOnScreen() == 0; }))
        << "the closed window's question";
    EXPECT_TRUE(IsWindowEnabled(parent));

    AnswerWith(IDCANCEL);
    Evaluate(AskForLocation(1));
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "denied"; })) << DocumentTitle();
    ASSERT_EQ(questions.size(), 3u) << "the site was asked again";
    EXPECT_EQ(questions[2], server.HostAndPort() + " wants to know your location.");
}

// "Allow" takes no click for a moment after the question appears, nor after its window gets the
// focus back, so that a click meant for the page cannot allow; then it takes one. The pointer
// waits over "Allow" and presses only once the wait has started again: the press comes before
// the wait can end.
TEST_F(PermissionTest, AllowWaitsAfterTheQuestionAppearsAndAfterItRegainsTheFocus) {
    KeepQuestions();
    Evaluate(kAskForNotifications);
    ASSERT_TRUE(RunUntil([&] { return shown.size() == 1; }));
    EXPECT_FALSE(allowReady[0]) << "no wait as the question appeared";
    const HWND question = shown[0];
    const HWND allow = GetDlgItem(question, IDOK);
    ASSERT_TRUE(allow);
    PointAt(allow);
    Refocus(question);
    EXPECT_FALSE(IsWindowEnabled(allow)) << "no wait after the focus came back";
    RunTool("xdotool click 1");
    FlushInput();
    EXPECT_EQ(QuestionsOnScreen(), 1) << "the click was taken";
    EXPECT_EQ(DocumentTitle(), "Asking");

    ASSERT_TRUE(RunUntil([&] { return IsWindowEnabled(allow) != FALSE; }));
    RunTool("xdotool click 1");
    EXPECT_TRUE(RunUntil([&] { return DocumentTitle() == "granted"; })) << DocumentTitle();
}
