// What a page asks to use goes to the person as a modal question naming the site; the answer
// holds for the site, a "Deny" for everything it asks, and a storm of requests is one question.
#include <gtest/gtest.h>

#include <functional>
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

    // Each question shown is kept, then answered with the button (IDOK Allow, IDCANCEL Deny),
    // or with its close box when button is 0.
    void AnswerWith(int button) {
        g_onDialog = [this, button](HWND dialog) {
            questions.push_back(Text(dialog));
            texts.push_back(Text(GetDlgItem(dialog, kQuestionText)));
            owners.push_back(IsWindowEnabled(parent) == FALSE);
            if (button)
                SendMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
            else
                PostMessageW(dialog, WM_CLOSE, 0, 0);
        };
    }

    std::vector<std::string> questions;
    std::vector<std::string> texts;
    std::vector<bool> owners;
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
    Evaluate("Notification.requestPermission().then(p => { document.title = p; }); 'asked'");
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
    const char* notify =
        "Notification.requestPermission().then(p => { document.title = p; }); 'asked'";
    Evaluate(notify);
    ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "granted"; })) << DocumentTitle();
    Evaluate("document.title = 'again'");
    Evaluate(notify);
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
