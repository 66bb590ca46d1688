// The bookmark dialog as a user meets it: the real dialog, filled and pressed through the
// platform's dialog hook, with its message boxes answered as they come.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "bookmarks/BookmarkDlg.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/window/Messages.h"
#include "res/ProgramResources.h"
#include "res/ResourceIds.h"
#include "support/AccessibleLabel.h"
#include "support/MainLoop.h"
#include "support/MessageBoxAnswerer.h"
#include "support/Screenshot.h"

namespace {

// One press of OK after typing, and the message box it brings ("" for none).
struct Step {
    std::u16string name;
    std::u16string url;
    std::string message;
};

// What the test's callback saw: the texts and focus as the dialog appeared, each message box's
// text in order, and for each step whether the dialog was still open after OK.
struct Seen {
    std::string caption;
    std::u16string name;
    std::u16string url;
    bool focusOnOk = false;
    std::vector<std::string> messages;
    std::vector<bool> openAfterStep;
};

// The callback for the test in progress. It is global because the hook takes a plain function, and
// TearDown clears it so a later dialog cannot call a lambda whose captures are gone.
std::function<void(HWND)> g_onShown;

void OnDialogShown(HWND dialog) {
    // Only windows that hold the bookmark name field run the callback, so other windows reported
    // by the hook during the steps do not start it again.
    if (g_onShown && GetDlgItem(dialog, IDC_BOOKMARK_NAME)) g_onShown(dialog);
}

class BookmarkDlgTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SetProgramResources(ProgramResources()); }
    void SetUp() override { SetDialogShownHook(&OnDialogShown); }
    void TearDown() override {
        SetDialogShownHook(nullptr);
        g_onShown = nullptr;
    }

    // Opens the dialog, runs the steps, then presses Cancel if the dialog is still open.
    INT_PTR Run(CBookmarkDlg& dialog, const std::vector<Step>& steps, Seen& seen,
                const char* screenshot = nullptr) {
        // The whole exchange happens inside the shown hook while DoModal is still running its
        // loop; Run returns only after the dialog has closed.
        g_onShown = [&](HWND window) {
            seen.caption = WideToUtf8(CWnd::GetWindowText(window).Str());
            seen.name = CWnd::GetWindowText(GetDlgItem(window, IDC_BOOKMARK_NAME)).Str();
            seen.url = CWnd::GetWindowText(GetDlgItem(window, IDC_BOOKMARK_URL)).Str();
            seen.focusOnOk = GetFocus() == GetDlgItem(window, IDOK);
            if (screenshot) {
                // Runs the main loop for a while so the dialog is drawn before the screenshot is
                // taken.
                RunFor(300);
                EXPECT_TRUE(SaveWidgetShot(GetWindowWidget(window), screenshot));
            }
            // Answers every message box the steps bring with OK and keeps its text. It is created
            // before the first press so no box is missed.
            MessageBoxAnswerer boxes(GTK_RESPONSE_OK);
            for (const Step& step : steps) {
                SetWindowTextW(GetDlgItem(window, IDC_BOOKMARK_NAME), step.name.c_str());
                SetWindowTextW(GetDlgItem(window, IDC_BOOKMARK_URL), step.url.c_str());
                SendMessageW(window, WM_COMMAND, IDOK, 0);
                // A refused OK leaves the dialog up, while an accepted one hides or destroys it,
                // so both checks are needed.
                seen.openAfterStep.push_back(IsWindow(window) && IsWindowVisible(window));
            }
            seen.messages = boxes.texts;
            // Pressing Cancel here lets DoModal return even when every step was refused.
            if (IsWindow(window) && IsWindowVisible(window))
                SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        };
        return dialog.DoModal();
    }

    CWinApp m_app{u"Veltrisk"};
};

TEST_F(BookmarkDlgTest, OpensWithTheCallersTextsAndEnterAcceptsThem) {
    CBookmarkDlg dialog(u"Add bookmark?", u"Docs", u"http://docs.example/");
    Seen seen;
    // One press with the shown texts left unchanged; since focus starts on OK, this press stands
    // in for Enter.
    EXPECT_EQ(Run(dialog, {{u"Docs", u"http://docs.example/", ""}}, seen, "bookmark-dialog"), IDOK);
    EXPECT_EQ(seen.caption, "Add bookmark?");
    EXPECT_EQ(seen.name, u"Docs");
    EXPECT_EQ(seen.url, u"http://docs.example/");
    EXPECT_TRUE(seen.focusOnOk);
    EXPECT_EQ(dialog.m_strName.Str(), u"Docs");
    EXPECT_EQ(dialog.m_strUrl.Str(), u"http://docs.example/");
}

TEST_F(BookmarkDlgTest, RefusesWhatCannotBeStoredAndStaysOpen) {
    const std::string separatorMessage =
        "A bookmark name or url cannot hold \"\\-\\\" or a line break";
    CBookmarkDlg dialog(u"Edit bookmark", u"", u"");
    Seen seen;
    const std::vector<Step> steps = {
        {u"", u"", "Please enter bookmark name"},
        {u"", u"http://x/", "Please enter bookmark name"},
        {u"n", u"", "Please enter bookmark url"},
        {u"a \\-\\ b", u"http://x/", separatorMessage},
        {u"a", u"http://x/ \\-\\ y", separatorMessage},
        {u"  ", u" ", ""},
    };
    // The first three steps show that a missing name is reported before a missing url. The last
    // shows that blanks count as text and are stored untrimmed.
    EXPECT_EQ(Run(dialog, steps, seen), IDOK);
    std::vector<std::string> expected;
    for (const Step& step : steps)
        if (!step.message.empty()) expected.push_back(step.message);
    EXPECT_EQ(seen.messages, expected);
    // Every refused step keeps the dialog open; only the last, which brings no box, closes it.
    EXPECT_EQ(seen.openAfterStep, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(dialog.m_strName.Str(), u"  ");
    EXPECT_EQ(dialog.m_strUrl.Str(), u" ");
}

// A screen reader says "Bookmark name, edit, Docs": each field is named after the label on its
// line, without the colon and spaces.
TEST_F(BookmarkDlgTest, FieldsAreNamedAfterTheirLabelsForScreenReaders) {
    CBookmarkDlg dialog(u"Add bookmark?", u"Docs", u"http://docs.example/");
    AccessibleLabel name, url;
    // Sets the callback directly rather than through Run, because it only reads both fields'
    // labels and then cancels.
    g_onShown = [&](HWND window) {
        name = AccessibleLabelOf(GetWindowWidget(GetDlgItem(window, IDC_BOOKMARK_NAME)));
        url = AccessibleLabelOf(GetWindowWidget(GetDlgItem(window, IDC_BOOKMARK_URL)));
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(name, (AccessibleLabel{"Bookmark name", "Bookmark name : ", true}));
    EXPECT_EQ(url, (AccessibleLabel{"Bookmark url", "Bookmark url : ", true}));
}

TEST_F(BookmarkDlgTest, CancelWithEmptyEditsAsksNothing) {
    CBookmarkDlg dialog(u"Add bookmark?", u"", u"");
    Seen seen;
    // With no steps, Run presses Cancel at once.
    EXPECT_EQ(Run(dialog, {}, seen), IDCANCEL);
    EXPECT_TRUE(seen.messages.empty());
}

}  // namespace
