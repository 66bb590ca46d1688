// Posted messages reach the window they were posted to, and no other: not even a window made
// later at the address of one destroyed meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win/window/Window.h"
#include "support/MainLoop.h"

namespace {

constexpr DialogTemplate kPlain{
    WS_POPUP | WS_CAPTION, 0,       0, 0, 100, 50, 0, u"Plain", 8, 0, FALSE, 1,
    u"MS Shell Dlg",       nullptr, 0};
constexpr UINT kForTheOldWindow = WM_USER + 1;
constexpr UINT kForTheNewWindow = WM_USER + 2;

struct Delivery {
    HWND window;
    UINT message;
};
std::vector<Delivery> g_delivered;

LRESULT RecordUserMessages(HWND window, UINT message, WPARAM, LPARAM) {
    if (message >= WM_USER) g_delivered.push_back({window, message});
    return FALSE;
}

HWND CreatePlain() {
    return CreateDialogIndirectParamW(nullptr, &kPlain, nullptr, RecordUserMessages, 0);
}

}  // namespace

TEST(PostedMessageTest, MessagesToDestroyedWindowsMissTheWindowsMadeAtTheirAddresses) {
    g_delivered.clear();
    // Windows go with a message queued for each, and as many are made: the allocator hands
    // some of the freed records out again.
    std::vector<HWND> gone(32);
    for (HWND& window : gone) {
        window = CreatePlain();
        ASSERT_TRUE(window);
        ASSERT_TRUE(PostMessageW(window, kForTheOldWindow, 0, 0));
    }
    for (HWND window : gone) DestroyWindow(window);
    EXPECT_FALSE(PostMessageW(gone[0], kForTheOldWindow, 0, 0));
    std::vector<HWND> made(gone.size());
    std::vector<HWND> reused;
    for (HWND& window : made) {
        window = CreatePlain();
        if (std::find(gone.begin(), gone.end(), window) != gone.end()) reused.push_back(window);
    }
    for (HWND window : reused) PostMessageW(window, kForTheNewWindow, 0, 0);
    RunUntil([&] { return g_delivered.size() >= reused.size(); }, 2000);
    RunFor(50);
    for (HWND window : made) DestroyWindow(window);
    if (reused.empty()) GTEST_SKIP() << "no window was made at a destroyed window's address";

    std::vector<HWND> reached;
    for (const Delivery& d : g_delivered) {
        EXPECT_EQ(d.message, kForTheNewWindow);
        reached.push_back(d.window);
    }
    EXPECT_EQ(reached, reused);
}
