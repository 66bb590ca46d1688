// Bookmarks as a person keeps them: File > Add to bookmarks, the bookmarks page, its Edit and
// Delete buttons clicked for real, and what a web page cannot do to them.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bookmarks/CorvaneAppConfig.h"
#include "mainwnd/MainWindowFixture.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "res/ResourceIds.h"
#include "support/MainLoop.h"
#include "support/MessageBoxAnswerer.h"
#include "support/TestServer.h"
#include "tests/app/TempFolder.h"

namespace {

// What the bookmark dialog showed, and what the person then typed and pressed.
struct DialogTurn {
    // The caption is kept as UTF-8 for comparison with plain strings. The name and url stay in
    // UTF-16, as read from the dialog's two edit controls.
    std::string caption;
    std::u16string name;
    std::u16string url;
};

// Drives every bookmark dialog shown during a test. answers is read by turn number, and seen gains
// one entry per dialog.
struct BookmarkDialogScript {
    // Each turn: the new name and url, or nullopt-like empty names to press Cancel.
    std::vector<std::pair<std::u16string, std::u16string>> answers;
    std::vector<DialogTurn> seen;
};

// The hook is a plain function, so it reaches the fixture's script through this pointer. SetUp
// sets it and TearDown clears it.
BookmarkDialogScript* g_script = nullptr;

void OnDialogShown(HWND dialog) {
    // Ignores the hook when no script is set, and ignores any dialog without a bookmark-name
    // field, such as a message box.
    if (!g_script || !GetDlgItem(dialog, IDC_BOOKMARK_NAME)) return;
    // The caption and both fields are recorded before they are overwritten, so the test sees what
    // the dialog first proposed.
    g_script->seen.push_back({WideToUtf8(CWnd::GetWindowText(dialog).Str()),
                              CWnd::GetWindowText(GetDlgItem(dialog, IDC_BOOKMARK_NAME)).Str(),
                              CWnd::GetWindowText(GetDlgItem(dialog, IDC_BOOKMARK_URL)).Str()});
    // The turn is the index of this dialog. For example, the second dialog shown is turn 1 and
    // uses answers[1].
    const std::size_t turn = g_script->seen.size() - 1;
    // A missing answer or an empty name cancels the dialog. So a script with no answers cancels
    // every dialog, and a second, empty answer cancels the dialog that comes back after a refusal.
    if (turn >= g_script->answers.size() || g_script->answers[turn].first.empty()) {
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    const auto& [name, url] = g_script->answers[turn];
    SetWindowTextW(GetDlgItem(dialog, IDC_BOOKMARK_NAME), name.c_str());
    SetWindowTextW(GetDlgItem(dialog, IDC_BOOKMARK_URL), url.c_str());
    // The new values are written into the fields first, so OK reads what the script chose.
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// The title of the dialog's current document, once the engine knows it.
std::u16string DocumentTitle(CCorvaneDlg& dialog) {
    CComPtr<IHTMLDocument2> document;
    BSTR title = nullptr;
    // Any failure, whether in getting the document or its title, gives an empty string, and the
    // callers keep polling.
    if (FAILED(dialog.GetDHtmlDocument(&document)) || FAILED(document->get_title(&title)))
        return {};
    // A null title reads as empty. The length comes from the BSTR itself, so characters after an
    // embedded NUL are kept.
    std::u16string text(title ? title : u"", SysStringLen(title));
    SysFreeString(title);
    return text;
}

// Each row as "link text|href", one per line.
constexpr char kRows[] =
    "Array.from(document.querySelectorAll('tr')).map(r => { const a = r.querySelector('a'); "
    "return a.textContent + '|' + a.getAttribute('href'); }).join('\\n')";

class BookmarksPageTest : public MainWindowTest {
protected:
    void SetUp() override {
        // Points the profile at a settings file inside the test's temporary folder. The previous
        // string is freed because it is replaced by a _wcsdup copy.
        std::free(const_cast<LPWSTR>(m_app.m_pszProfileName));
        m_app.m_pszProfileName = _wcsdup(Utf8ToWide(SettingsFile()).c_str());
        // The hook and the script pointer are set before any dialog opens in the test.
        SetDialogShownHook(&OnDialogShown);
        g_script = &script;
    }
    void TearDown() override {
        // Cleared before the base teardown, so no dialog shown later reaches a script that is
        // about to be destroyed.
        g_script = nullptr;
        SetDialogShownHook(nullptr);
        MainWindowTest::TearDown();
    }

    std::string SettingsFile() const { return folder.Path() + "/AppSettings.ini"; }

    bool WaitForRows(CCorvaneDlg& dialog, const std::string& rows) {
        // Compares the full text of the rows, in order, so an extra row, a missing row or a change
        // of order all count as a mismatch.
        const bool shown = RunUntil([&] { return Evaluate(dialog, kRows) == rows; });
        // On timeout, reports the rows, the page location and title, the current url, the
        // bookmarks resource url and m_nHtmlResID, to show which page was actually on screen.
        if (!shown) {
            CString current;
            dialog.GetCurrentUrl(current);
            ADD_FAILURE() << "rows shown: " << Evaluate(dialog, kRows) << " at "
                          << Evaluate(dialog, "location.href + ' ' + document.title") << " current "
                          << WideToUtf8(current.Str()) << " own "
                          << WideToUtf8(dialog.ResourceUrl(IDR_HTML_BOOKMARKS).Str()) << " marker "
                          << dialog.m_nHtmlResID;
        }
        return shown;
    }

    TempFolder folder;
    BookmarkDialogScript script;
    // Answers every message box with OK unless a test changes response, and collects each box's
    // text in texts.
    MessageBoxAnswerer boxes{GTK_RESPONSE_OK};
    TestServer server;
};

}  // namespace

TEST_F(BookmarksPageTest, AddListEditAndDelete) {
    server.Handle("/docs", {200, "text/html", "<title>Docs</title>docs", {}});
    const std::string docs = server.Url("/docs");
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.Navigate(Utf8ToWide(docs).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, docs));
        // Waits for the title, so Add bookmark has "Docs" to propose as the name.
        ASSERT_TRUE(RunUntil([&] { return DocumentTitle(dlg) == u"Docs"; }));
        script.answers = {{u"Docs", Utf8ToWide(docs)}};
        // The dialog is answered inside the hook while the command is handled, so seen can be
        // checked straight after SendMessage.
        dlg.SendMessage(WM_COMMAND, ID_FILE_ADD_BOOKMARK);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Add bookmark?");
        EXPECT_EQ(script.seen[0].name, u"Docs");
        EXPECT_EQ(WideToUtf8(script.seen[0].url), docs);
        // A second bookmark is added directly through the config. A zero return fails the test.
        ASSERT_NE(dlg.m_pConfig->AddBookmark(u"Other", u"http://other.example/"), 0);

        dlg.SendMessage(WM_COMMAND, ID_FILE_BOOKMARKS);
        // Rows appear in storage order: Docs, then Other.
        ASSERT_TRUE(WaitForRows(dlg, "Docs|" + docs + "\nOther|http://other.example/"));
        SaveScreenshot(dlg, "bookmarks-page");

        // An edited bookmark is stored anew, at the end.
        script = {{{u"Docs", u"http://docs.example/new"}}, {}};
        // The script is reset to one answer and no turns seen. Index 0 clicks the first Edit
        // button, the one in the Docs row, and changes only its url.
        Click(View(dlg), "#CCVD_Edit", 0);
        ASSERT_TRUE(WaitForRows(dlg, "Other|http://other.example/\nDocs|http://docs.example/new"));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Edit bookmark");
        // The edit dialog opens with the old url, before the script replaced it.
        EXPECT_EQ(WideToUtf8(script.seen[0].url), docs);

        // A pair already stored is refused, and the dialog comes back with the stored values.
        script = {{{u"Docs", u"http://docs.example/new"}, {}}, {}};
        // Row 0 is now Other, and it is edited into the Docs pair that is already stored. The
        // refusal reopens the dialog, and the second, empty answer cancels it.
        Click(View(dlg), "#CCVD_Edit", 0);
        ASSERT_TRUE(RunUntil([&] { return script.seen.size() == 2; }));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Bookmark already exist"});
        // The reopened dialog shows Other's stored values, not the refused input.
        EXPECT_EQ(script.seen[1].name, u"Other");
        EXPECT_EQ(script.seen[1].url, u"http://other.example/");

        // Answering the confirmation with Cancel must leave both rows in place, which is checked
        // after a 300 ms pause.
        boxes.response = GTK_RESPONSE_CANCEL;
        boxes.texts.clear();
        Click(View(dlg), "#CCVD_Delete", 0);
        ASSERT_TRUE(RunUntil([&] { return boxes.texts.size() == 1; }));
        EXPECT_EQ(boxes.texts[0], "Delete bookmark?");
        RunFor(300);
        EXPECT_EQ(Evaluate(dlg, kRows),
                  "Other|http://other.example/\nDocs|http://docs.example/new");

        boxes.response = GTK_RESPONSE_OK;
        boxes.texts.clear();
        // Confirmed with OK, the delete removes row 0, Other.
        Click(View(dlg), "#CCVD_Delete", 0);
        ASSERT_TRUE(WaitForRows(dlg, "Docs|http://docs.example/new"));
    });
    // They are in the settings file, for the next start.
    CCorvaneAppConfig next;
    // A fresh config object reads what was saved, so only the edited Docs bookmark remains.
    ASSERT_EQ(next.GetBookmarks().size(), 1u);
    EXPECT_EQ(next.GetBookmarks()[0].url.Str(), u"http://docs.example/new");
}

TEST_F(BookmarksPageTest, HandWrittenSettingsAndMarkupShowAsText) {
    std::ofstream(SettingsFile())
        << "[Features]\r\nBookmarks=A \\-\\ http://a.example/ \\-\\ "
           "<b id=\"bold\">B</b> \"&amp; \\-\\ http://b.example/?q=\"x\"&y<z \\-\\\r\n";
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, ID_FILE_BOOKMARKS);
        ASSERT_TRUE(WaitForRows(dlg,
                                "A|http://a.example/\n<b id=\"bold\">B</b> \"&amp;|"
                                "http://b.example/?q=\"x\"&y<z"));
        // No element with id "bold" exists, so the tag in the name was shown as text rather than
        // parsed.
        EXPECT_EQ(Evaluate(dlg, "document.getElementById('bold') === null"), "true");
        // The buttons carry the stored texts: Delete finds and removes exactly that pair.
        Click(View(dlg), "#CCVD_Delete", 1);
        // Index 1 is the second row's Delete button. Only the A row remains, so the button's
        // attributes matched the stored pair exactly.
        ASSERT_TRUE(WaitForRows(dlg, "A|http://a.example/"));
    });
}

// A name can hold direction marks (a page titled with a right-to-left override): each row still
// shows its name, then Edit, then Delete, left to right.
TEST_F(BookmarksPageTest, ANamesDirectionNeverReordersItsRow) {
    // True for a row when the link's right edge is at or left of Edit's left edge, and Edit's
    // right edge is at or left of Delete's left edge. The rows' answers are joined with commas.
    constexpr char kOrdered[] =
        "Array.from(document.querySelectorAll('tr')).map(r => { const x = e => "
        "e.getBoundingClientRect(); const [edit, del] = r.querySelectorAll('button'); "
        "return x(r.querySelector('a')).right <= x(edit).left && x(edit).right <= x(del).left; "
        "}).join()";
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // The first name begins with U+202E, the right-to-left override. The second is written in
        // right-to-left letters. The third is plain.
        ASSERT_NE(dlg.m_pConfig->AddBookmark(u"\u202EMy bank", u"http://bank.example/"), 0);
        ASSERT_NE(dlg.m_pConfig->AddBookmark(u"\u05E9\u05DC\u05D5\u05DD", u"http://he.example/"),
                  0);
        ASSERT_NE(dlg.m_pConfig->AddBookmark(u"Plain", u"http://plain.example/"), 0);
        dlg.SendMessage(WM_COMMAND, ID_FILE_BOOKMARKS);
        ASSERT_TRUE(RunUntil(
            [&] { return Evaluate(dlg, "document.querySelectorAll('tr').length") == "3"; }));
        SaveScreenshot(dlg, "bookmarks-page-directions");
        // One "true" per row; each of the three names must keep the left-to-right order.
        EXPECT_EQ(Evaluate(dlg, kOrdered), "true,true,true");
        // The buttons act on their own row.
        boxes.response = GTK_RESPONSE_OK;
        // Deleting row 0 removes the name with the override. The first bookmark left is the second
        // one added, which shows the button acted on its own row.
        Click(View(dlg), "#CCVD_Delete", 0);
        ASSERT_TRUE(RunUntil([&] { return dlg.m_pConfig->GetBookmarks().size() == 2; }));
        EXPECT_EQ(dlg.m_pConfig->GetBookmarks()[0].name.Str(), u"\u05E9\u05DC\u05D5\u05DD");
    });
}

// A damaged settings file: File > Add to bookmarks and the page's Delete are refused, the
// person is told why, and the file stays as it was.
TEST_F(BookmarksPageTest, ChangesToADamagedFileAreRefusedWithTheReasonShown) {
    using namespace std::string_literals;
    // The s suffix makes a std::string that keeps the NUL between X and Y. Without it, the literal
    // would stop at the NUL.
    const std::string damaged =
        "[Features]\nBookmarks=A \\-\\ http://a.example/ \\-\\ X\0Y \\-\\ http://xy/ \\-\\\n"s;
    // Binary mode writes the bytes unchanged, so the file can be compared exactly at the end.
    std::ofstream(SettingsFile(), std::ios::binary) << damaged;
    server.Handle("/docs", {200, "text/html", "<title>Docs</title>docs", {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        dlg.Navigate(Utf8ToWide(server.Url("/docs")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/docs")));
        ASSERT_TRUE(RunUntil([&] { return DocumentTitle(dlg) == u"Docs"; }));
        script.answers = {{u"Docs", Utf8ToWide(server.Url("/docs"))}};
        dlg.SendMessage(WM_COMMAND, ID_FILE_ADD_BOOKMARK);
        // Adding is refused with exactly one message box. Its text must give both the reason and
        // the settings file's path.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("holds a NUL character"), std::string::npos)
            << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(SettingsFile()), std::string::npos) << boxes.texts[0];

        dlg.SendMessage(WM_COMMAND, ID_FILE_BOOKMARKS);
        // The page lists only the A pair.
        ASSERT_TRUE(WaitForRows(dlg, "A|http://a.example/"));
        boxes.texts.clear();
        Click(View(dlg), "#CCVD_Delete", 0);
        // Two boxes appear: the delete confirmation, then the refusal with its reason.
        ASSERT_TRUE(RunUntil([&] { return boxes.texts.size() == 2; }));
        EXPECT_EQ(boxes.texts[0], "Delete bookmark?");
        EXPECT_NE(boxes.texts[1].find("holds a NUL character"), std::string::npos)
            << boxes.texts[1];
    });
    std::ifstream in(SettingsFile(), std::ios::binary);
    // Compares the whole file byte for byte with what was written.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == damaged);
}

// A web page never gets the list, and its look-alike buttons, clicked by a person or by its
// own script, reach no handler.
TEST_F(BookmarksPageTest, WebPagesReachNeitherTheListNorTheHandlers) {
    // The fake page copies the real button's id and attributes, including the stored pair A and
    // u1, and its script clicks the button as soon as the page loads.
    server.Handle("/fake", {200,
                            "text/html",
                            "<title>Bookmarks</title><body><button id='CCVD_Delete' type='button' "
                            "name='A' url='u1' style='width:200px;height:80px'>Delete</button>"
                            "<script>onload = () => document.getElementById('CCVD_Delete')"
                            ".click();</script></body>",
                            {}});
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        ASSERT_NE(dlg.m_pConfig->AddBookmark(u"A", u"u1"), 0);
        dlg.SendMessage(WM_COMMAND, ID_FILE_BOOKMARKS);
        // The page leaves the bookmarks page for the fake page straight away, so the bookmarks
        // page is still pending when the fake page loads.
        dlg.Navigate(Utf8ToWide(server.Url("/fake")).c_str());
        ASSERT_TRUE(WaitForLocation(dlg, server.Url("/fake")));
        RunFor(300);
        // m_nHtmlResID still names the bookmarks resource, yet the fake page shows no table, so
        // the list was not put into it.
        EXPECT_EQ(dlg.m_nHtmlResID, IDR_HTML_BOOKMARKS) << "the list is still due";
        EXPECT_EQ(Evaluate(dlg, "document.querySelector('table') === null"), "true");
        // Clicked for real as well. No message box and an unchanged count show that no delete
        // handler ran.
        Click(View(dlg), "#CCVD_Delete", 0);
        RunFor(500);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(dlg.m_pConfig->GetBookmarks().size(), 1u);
    });
}

// Titles a hostile page may carry go through File > Add to bookmarks and the bookmarks page
// as plain text, and the settings file keeps every earlier bookmark. (A title holding the
// separator is refused by the dialog itself.)
TEST_F(BookmarksPageTest, HostileTitlesAreKeptAsText) {
    // A title of 1 << 20, that is 1,048,576, characters.
    const std::string huge(1 << 20, 'x');
    // The titles are a tag with an onerror script, control characters, and text laid out like a
    // settings section and entry.
    const std::vector<std::string> titles = {
        huge,
        "<img id=injected src=x onerror=\"document.title='ran'\"> &lt; \x01\x1b[31m",
        "[Features]\nBookmarks=gone",
    };
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        ASSERT_NE(dlg.m_pConfig->AddBookmark(u"Before", u"http://before.example/"), 0);
        for (std::size_t i = 0; i < titles.size(); ++i) {
            const std::string path = "/hostile" + std::to_string(i);
            std::string escaped;
            // Only '<' is escaped, so the title element cannot end early or gain child elements.
            // Every other character goes into the markup unchanged.
            for (char c : titles[i]) escaped += c == '<' ? std::string("&lt;") : std::string(1, c);
            server.Handle(path, {200, "text/html", "<title>" + escaped + "</title>page", {}});
            dlg.Navigate(Utf8ToWide(server.Url(path)).c_str());
            ASSERT_TRUE(WaitForLocation(dlg, server.Url(path)));
            // Each hostile title is longer than four characters, so a longer title shows that this
            // document's title has arrived.
            ASSERT_TRUE(RunUntil([&] { return DocumentTitle(dlg).size() > 4; })) << path;
            const std::u16string title = DocumentTitle(dlg);
            // Reset for each page. The single answer keeps the proposed title and the page's url.
            script = {{{title, Utf8ToWide(server.Url(path))}}, {}};
            dlg.SendMessage(WM_COMMAND, ID_FILE_ADD_BOOKMARK);
            ASSERT_EQ(script.seen.size(), 1u) << path;
            EXPECT_EQ(script.seen[0].name, title) << "the page's title is proposed as it is";
        }
        // A fresh config reads the saved file. The bookmark stored before the hostile titles must
        // still come first.
        CCorvaneAppConfig stored;
        const std::vector<Bookmark> bookmarks = stored.GetBookmarks();
        ASSERT_FALSE(bookmarks.empty());
        EXPECT_EQ(bookmarks[0].name.Str(), u"Before");
        dlg.SendMessage(WM_COMMAND, ID_FILE_BOOKMARKS);
        // The page must show one row per stored bookmark, however many of the hostile titles were
        // kept.
        ASSERT_TRUE(RunUntil([&] {
            return Evaluate(dlg, "document.querySelectorAll('tr').length") ==
                   std::to_string(bookmarks.size());
        }));
        EXPECT_EQ(Evaluate(dlg, "document.getElementById('injected') === null"), "true");
        // The page's title is unchanged, so the onerror script in a stored name did not run.
        EXPECT_EQ(Evaluate(dlg, "document.title"), "Bookmarks");
    });
}
