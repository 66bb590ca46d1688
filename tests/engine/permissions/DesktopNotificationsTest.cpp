// An allowed site's notifications go to the desktop's notification service, even one slow to
// answer, and come back to the page: the person's click and dismissal reach it, and its own close
// takes the notification off the desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/window/Window.h"
#include "support/MainLoop.h"
#include "support/SessionBus.h"
#include "tests/engine/fixture/BrowserFixture.h"
#include "tests/program/DesktopNotifications.h"

namespace {

// "Allow" takes no click until its short wait is over.
void AllowEveryQuestion(HWND dialog) {
    const HWND allow = GetDlgItem(dialog, IDOK);
    ASSERT_TRUE(RunUntil([allow] { return IsWindowEnabled(allow) != FALSE; }));
    SendMessageW(allow, BM_CLICK, 0, 0);
}

// Shows notifications as the page's script asks; each event the page hears joins the title.
constexpr char kPage[] = R"(<title>Events</title><script>
  window.heard = [];
  function hear(what) { heard.push(what); document.title = heard.join(' '); }
  function notify(name, body) {
    const n = new Notification(name, {body});
    n.onshow = () => hear(name + ':show');
    n.onclick = () => hear(name + ':click');
    n.onclose = () => hear(name + ':close');
    return n;
  }
</script>)";

}  // namespace

class DesktopNotificationTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        SetDialogShownHook(AllowEveryQuestion);
        server.Handle("/", {200, "text/html", kPage, {}});
        ASSERT_TRUE(Load(server.Url("/")));
        ASSERT_TRUE(RunUntil([&] { return desktop.Ready(); }));
        // WebKit's own sender gives up on a desktop this slow, for the rest of the run.
        desktop.capabilitiesDelayMs = 200;
        Evaluate("Notification.requestPermission().then(p => hear(p)); 'asked'");
        ASSERT_TRUE(RunUntil([&] { return DocumentTitle() == "granted"; })) << DocumentTitle();
    }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        BrowserFixture::TearDown();
    }

    bool Heard(const std::string& events) {
        return RunUntil([&] { return DocumentTitle() == "granted " + events; });
    }

    SessionBus bus;
    DesktopNotifications desktop{bus.Address()};
};

TEST_F(DesktopNotificationTest, ClickAndDismissReachThePageAndItsCloseLeavesTheDesktop) {
    Evaluate("window.first = notify('Meeting at 10', 'Room <4> & co'); 'shown'");
    ASSERT_TRUE(RunUntil([&] { return desktop.Shown().size() == 1; }));
    EXPECT_EQ(desktop.Shown()[0].summary, "Meeting at 10");
    EXPECT_EQ(desktop.Shown()[0].body, "Room <4> & co")
        << "read as markup by a desktop that does not";
    ASSERT_TRUE(Heard("Meeting at 10:show")) << DocumentTitle();

    desktop.Click(1);
    ASSERT_TRUE(Heard("Meeting at 10:show Meeting at 10:click")) << DocumentTitle();
    desktop.Dismiss(1);
    ASSERT_TRUE(Heard("Meeting at 10:show Meeting at 10:click Meeting at 10:close"))
        << DocumentTitle();
    EXPECT_TRUE(desktop.Closed().empty()) << "closed again what the desktop had closed";

    Evaluate("window.second = notify('Lunch', 'Now'); 'shown'");
    ASSERT_TRUE(RunUntil([&] { return desktop.Shown().size() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return Evaluate("heard.includes('Lunch:show')") == "true"; }));
    Evaluate("second.close(); 'closed'");
    ASSERT_TRUE(RunUntil([&] { return desktop.Closed() == std::vector<guint32>{2}; }))
        << "the page's close did not reach the desktop";
    desktop.Click(1);
    RunFor(300);
    EXPECT_EQ(Evaluate("heard.filter(e => e.endsWith(':click')).length"), "1")
        << "a notification no longer shown took a click";
}
