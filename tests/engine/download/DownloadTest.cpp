// Downloads ask the person first: the save dialog, what is on disk before and after each answer,
// pages that try to save on their own, and downloads that break off.
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "support/Screenshot.h"
#include "tests/engine/fixture/BrowserFixture.h"
#include "tests/engine/fixture/Toplevels.h"

namespace {

constexpr char kOriginal[] = "the person's own file";
// The chooser opens its folder in the background.
constexpr char kNoFolder[] = "(no folder yet)";

// Every byte value, many times over: a byte lost or changed on the way shows.
std::string ServedBytes() {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 % 256);
    return bytes;
}

TestResponse Attachment(const std::string& name, const std::string& body) {
    return {200,
            "application/octet-stream",
            body,
            {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
}

TestResponse Page(const std::string& body) {
    return {200, "text/html; charset=utf-8", "<!doctype html><title>Downloads</title>" + body, {}};
}

// A name no other run or file on this machine uses.
std::string UniqueName(const std::string& stem) {
    return "veltrisk-" + stem + "-" + std::to_string(getpid()) + ".bin";
}

// Where a download is proposed: the user's download folder, else home.
std::string DownloadFolder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR) ? downloads : g_get_home_dir();
}

bool Exists(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) return names;
    while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
    g_dir_close(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contents(const std::string& path) {
    gchar* data = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &data, &size, nullptr)) return "(unreadable)";
    std::string text(data, size);
    g_free(data);
    return text;
}

void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr)) << path;
}

std::vector<GtkWidget*> Choosers() {
    std::vector<GtkWidget*> choosers;
    for (GtkWidget* w : VisibleToplevels()) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(w)) choosers.push_back(w);
    }
    return choosers;
}

GtkWidget* Chooser() {
    const std::vector<GtkWidget*> choosers = Choosers();
    return choosers.empty() ? nullptr : choosers.front();
}

std::string ProposedName(GtkWidget* chooser) {
    gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
    std::string text = name ? name : "(none)";
    g_free(name);
    return text;
}

std::string ProposedFolder(GtkWidget* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    std::string text = folder ? folder : kNoFolder;
    g_free(folder);
    return text;
}

// GTK asks whether to replace an existing file in a nested loop of its own; this answers it.
struct ReplaceQuestion {
    GtkWidget* chooser;
    bool asked = false;
    guint source = 0;
};

gboolean AnswerReplace(gpointer data) {
    auto* question = static_cast<ReplaceQuestion*>(data);
    for (GtkWidget* w : VisibleToplevels()) {
        if (GTK_IS_MESSAGE_DIALOG(w) &&
            gtk_window_get_transient_for(GTK_WINDOW(w)) == GTK_WINDOW(question->chooser)) {
            SaveWidgetShot(w, "download-replace-question");
            question->asked = true;
            question->source = 0;
            gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_ACCEPT);
            return G_SOURCE_REMOVE;
        }
    }
    return G_SOURCE_CONTINUE;
}

// Answers every request with a download that promises far more than it sends, and holds the
// connection open until BreakOff: a download in progress, then one that fails midway.
class ShortServer {
public:
    ShortServer() : m_server(soup_server_new(nullptr, nullptr)) {
        soup_server_add_handler(m_server, nullptr, Serve, this, nullptr);
        GError* error = nullptr;
        if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            ADD_FAILURE() << "short server cannot listen: " << error->message;
            g_error_free(error);
            return;
        }
        GSList* uris = soup_server_get_uris(m_server);
        if (uris) m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~ShortServer() {
        BreakOff();
        soup_server_disconnect(m_server);
        g_object_unref(m_server);
    }
    ShortServer(const ShortServer&) = delete;
    ShortServer& operator=(const ShortServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    void BreakOff() {
        for (GIOStream* stream : std::exchange(m_held, {})) {
            g_io_stream_close(stream, nullptr, nullptr);
            g_object_unref(stream);
        }
    }

private:
    // Small enough for the socket's buffer: nothing here waits for the browser to read.
    static constexpr int kSent = 20000;
    static constexpr int kPromised = 1000000;

    static void Serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                      gpointer self) {
        GIOStream* stream = soup_server_message_steal_connection(message);
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
            "Content-Disposition: attachment; filename=\"KVRDL.ocx\"\r\n"
            "Content-Length: " +
            std::to_string(kPromised) + "\r\n\r\n" + std::string(kSent, 'x');
        GError* error = nullptr;
        GOutputStream* out = g_io_stream_get_output_stream(stream);
        if (!g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr,
                                       &error) ||
            !g_output_stream_flush(out, nullptr, &error)) {
            ADD_FAILURE() << "short server cannot answer: " << error->message;
            g_error_free(error);
        }
        static_cast<ShortServer*>(self)->m_held.push_back(stream);
    }

    SoupServer* m_server;
    unsigned m_port = 0;
    std::vector<GIOStream*> m_held;
};

class DownloadTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        gchar* dir = g_dir_make_tmp("veltrisk-downloads-XXXXXX", nullptr);
        ASSERT_TRUE(dir);
        folder = dir;
        g_free(dir);
    }

    void TearDown() override {
        // A question left open would refuse the next test's downloads.
        if (GtkWidget* chooser = Chooser()) {
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        }
        BrowserFixture::TearDown();
        for (const std::string& name : Entries(folder)) g_unlink(InFolder(name).c_str());
        g_rmdir(folder.c_str());
    }

    GtkWindow* Owner() { return GTK_WINDOW(GetWindowWidget(parent)); }

    std::string InFolder(const std::string& name) const { return folder + "/" + name; }

    // The chooser, once it has opened its folder.
    GtkWidget* WaitForChooser() {
        if (!RunUntil([] { return Chooser() && ProposedFolder(Chooser()) != kNoFolder; })) {
            ADD_FAILURE() << "no save dialog appeared";
            return nullptr;
        }
        return Chooser();
    }

    // The engine's notice of refused downloads.
    static GtkWidget* Notice() {
        for (GtkWidget* w : VisibleToplevels()) {
            if (GTK_IS_MESSAGE_DIALOG(w) &&
                g_strcmp0(gtk_window_get_title(GTK_WINDOW(w)), "Downloads refused") == 0) {
                return w;
            }
        }
        return nullptr;
    }

    static bool NoticeSays(const std::string& start) {
        GtkWidget* notice = Notice();
        if (!notice) return false;
        for (const std::string& text : Texts(notice)) {
            if (text.rfind(start, 0) == 0) return true;
        }
        return false;
    }

    // The engine's progress window: owned by the page's window, and no dialog of GTK's.
    GtkWidget* ProgressWindow() {
        for (GtkWidget* w : VisibleToplevels()) {
            if (!GTK_IS_DIALOG(w) && gtk_window_get_transient_for(GTK_WINDOW(w)) == Owner()) {
                return w;
            }
        }
        return nullptr;
    }

    // Answers the chooser as a person would, in the test's folder; says whether GTK asked
    // before replacing a file (and it was told yes).
    bool SaveAs(GtkWidget* chooser, const std::string& name) {
        return SaveIn(chooser, folder, name);
    }

    bool SaveIn(GtkWidget* chooser, const std::string& into, const std::string& name) {
        // GTK's path bar fetches its icons in the background; a folder change before they arrive
        // makes it touch a button it has freed. A person is never that quick.
        RunFor(300);
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), into.c_str());
        EXPECT_TRUE(RunUntil([&] { return ProposedFolder(chooser) == into; }));
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
        ReplaceQuestion question{chooser};
        question.source = g_timeout_add(50, AnswerReplace, &question);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(chooser); }))
            << "the save dialog stayed open";
        if (question.source) g_source_remove(question.source);
        return question.asked;
    }

    void Cancel(GtkWidget* chooser) {
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        EXPECT_TRUE(RunUntil([] { return Chooser() == nullptr; })) << "the save dialog stayed open";
    }

    // A download from short that has written part of its data over an existing KVRDL.ocx.
    void StartShortDownload(ShortServer& source) {
        Write(InFolder("KVRDL.ocx"), kOriginal);
        ASSERT_EQ(Navigate(source.Url("/KVRDL.ocx")), S_OK);
        GtkWidget* chooser = WaitForChooser();
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(SaveAs(chooser, "KVRDL.ocx")) << "replaced a file without asking";
        ASSERT_TRUE(RunUntil([&] { return Entries(folder).size() > 1; }))
            << "nothing written for the download";
        EXPECT_EQ(Contents(InFolder("KVRDL.ocx")), kOriginal)
            << "the file was changed before the download completed";
        ASSERT_TRUE(RunUntil([&] { return ProgressWindow() != nullptr; })) << "no progress window";
    }

    std::string folder;
};

// However a download starts, the person is asked first, in a save dialog owned by the page's
// window proposing a plain name in the download folder, and a Cancel writes nothing: not in the
// download folder, not over the file of that name where the dialog was pointed.
TEST_F(DownloadTest, EveryDownloadAsksFirstAndCancelWritesNothing) {
    const std::string attached = UniqueName("cancelled");
    const std::string clicked = UniqueName("page-click");
    const struct {
        const char* what;
        // Served at /file, and at /page when the page starts the download itself.
        TestResponse file;
        std::optional<TestResponse> page;
        std::string proposed;
        const char* shot;
    } cases[] = {
        {"an attachment the host goes to", Attachment(attached, ServedBytes()), std::nullopt,
         attached, "download-chooser"},
        {"a link the page clicks itself at load, with no person doing anything",
         {200, "application/octet-stream", ServedBytes(), {}},
         Page("<a id=link href='/file' download='" + clicked +
              "'>file</a><script>onload = () => link.click();</script>"),
         clicked,
         nullptr},
        // A suggested path is only ever a plain name.
        {"a name climbing out of the folder", Attachment("../../KVRDL.ocx", "data"), std::nullopt,
         "KVRDL.ocx", nullptr},
        {"an absolute path", Attachment("/etc/cron.d/job", "data"), std::nullopt, "job", nullptr},
        {"a hidden file's name", Attachment(".bashrc", "data"), std::nullopt, "bashrc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.Handle("/file", c.file);
        if (c.page) server.Handle("/page", *c.page);
        const std::string proposedPath = DownloadFolder() + "/" + c.proposed;
        const bool wasThere = Exists(proposedPath);
        Write(InFolder(c.proposed), kOriginal);
        ASSERT_EQ(Navigate(server.Url(c.page ? "/page" : "/file")), S_OK);

        GtkWidget* chooser = WaitForChooser();
        ASSERT_TRUE(chooser);
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), Owner());
        EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)),
                  GTK_FILE_CHOOSER_ACTION_SAVE);
        EXPECT_EQ(ProposedName(chooser), c.proposed);
        EXPECT_EQ(ProposedFolder(chooser), DownloadFolder());
        RunFor(500);
        if (c.shot) SaveWidgetShot(chooser, c.shot);
        EXPECT_EQ(Exists(proposedPath), wasThere) << "saved before the person answered";
        EXPECT_EQ(Entries(folder), std::vector<std::string>{c.proposed});

        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
        Cancel(chooser);
        RunFor(500);
        EXPECT_EQ(Exists(proposedPath), wasThere);
        EXPECT_EQ(Entries(folder), std::vector<std::string>{c.proposed});
        EXPECT_EQ(Contents(InFolder(c.proposed)), kOriginal);
        EXPECT_EQ(ProgressWindow(), nullptr);
        g_unlink(InFolder(c.proposed).c_str());
    }
}

TEST_F(DownloadTest, AcceptSavesExactlyTheServedBytesReplacingOnlyAfterAsking) {
    const std::string bytes = ServedBytes();
    server.Handle("/file", Attachment("served.bin", bytes));
    struct Case {
        const char* name;
        bool existing;
    };
    for (const Case c : {Case{"new file", false}, Case{"existing file", true}}) {
        SCOPED_TRACE(c.name);
        if (c.existing) Write(InFolder("saved.bin"), kOriginal);
        ASSERT_EQ(Navigate(server.Url("/file")), S_OK);
        GtkWidget* chooser = WaitForChooser();
        ASSERT_TRUE(chooser);
        EXPECT_EQ(SaveAs(chooser, "saved.bin"), c.existing);

        ASSERT_TRUE(RunUntil([&] { return Contents(InFolder("saved.bin")) == bytes; }))
            << "the saved file never held the served bytes";
        EXPECT_TRUE(RunUntil([&] { return ProgressWindow() == nullptr; }))
            << "the progress window stayed after the download";
        EXPECT_EQ(Entries(folder), std::vector<std::string>{"saved.bin"});
        EXPECT_EQ(Contents(InFolder("saved.bin")), bytes) << "changed after it was complete";
    }
}

// Ten links clicked at once: the first asks, three wait and ask in turn, the rest are refused
// with one notice that counts them. Nothing is saved that the person did not place.
TEST_F(DownloadTest, DownloadsStartedWhileAskingWaitTheirTurnAFewAtMostTheRestRefusedWithANotice) {
    std::string links;
    std::set<std::string> names;
    for (int i = 0; i < 10; ++i) {
        const std::string name = UniqueName("link" + std::to_string(i));
        names.insert(name);
        server.Handle("/f" + std::to_string(i), Attachment(name, name));
        links += "<a href='/f" + std::to_string(i) + "' download>" + std::to_string(i) + "</a>";
    }
    server.Handle("/page", Page(links));
    ASSERT_TRUE(Load(server.Url("/page")));
    // One after another, as a person clicks: WebKit keeps only the last of links clicked before
    // the one before became a download, so each click waits for the one before to be served.
    for (int i = 0; i < 10; ++i) {
        const std::string path = "/f" + std::to_string(i);
        Evaluate("document.querySelectorAll('a')[" + std::to_string(i) + "].click(); 'clicked'");
        ASSERT_TRUE(RunUntil([&] { return server.CountRequests(path) == 1; })) << path;
        RunFor(300);
    }
    ASSERT_TRUE(RunUntil([&] { return Notice() && NoticeSays("Refused: 6 downloads"); }, 20000))
        << "no notice of the refused downloads";
    RunFor(300);
    SaveWidgetShot(Notice(), "download-refused-notice");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(Notice())), Owner());

    std::vector<std::string> asked;
    for (int i = 0; i < 4; ++i) {
        GtkWidget* chooser = WaitForChooser();
        ASSERT_TRUE(chooser) << "download " << i + 1 << " never asked";
        EXPECT_EQ(Choosers().size(), 1u);
        asked.push_back(ProposedName(chooser));
        EXPECT_EQ(names.count(asked.back()), 1u) << asked.back();
        SaveAs(chooser, asked.back());
    }
    RunFor(1000);
    EXPECT_EQ(Chooser(), nullptr) << "a refused download asked after all";
    EXPECT_TRUE(NoticeSays("Refused: 6 downloads"));
    std::sort(asked.begin(), asked.end());
    EXPECT_TRUE(RunUntil([&] { return Entries(folder) == asked; }));
    for (const std::string& name : asked) EXPECT_EQ(Contents(InFolder(name)), name);
    for (const std::string& name : names) EXPECT_FALSE(Exists(DownloadFolder() + "/" + name));
}

// Once the person cancels a storming page's question, the page's further downloads (those
// waiting and those it keeps starting, after it reloads itself too) are refused without a word
// until the host sends the view to an address.
TEST_F(DownloadTest, PageStormingDownloadsIsAskedOnceUntilTheHostSendsItElsewhere) {
    server.Handle("/file", Attachment(UniqueName("storm"), "storm"));
    server.Handle("/storm", Page("<script>let n = 0; storm = setInterval(() => { const a = "
                                 "document.createElement('a'); a.href = '/file?' + ++n; "
                                 "a.download = 'storm.bin'; a.click(); }, 30);</script>"));
    ASSERT_EQ(Navigate(server.Url("/storm")), S_OK);
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_NAVIGATECOMPLETE2, Utf8ToWide(server.Url("/storm"))); }));
    GtkWidget* chooser = WaitForChooser();
    ASSERT_TRUE(chooser);
    // Further downloads pile up meanwhile; those refused are counted by a notice.
    ASSERT_TRUE(RunUntil([] { return Notice() != nullptr; }));
    Cancel(chooser);
    gtk_dialog_response(GTK_DIALOG(Notice()), GTK_RESPONSE_CLOSE);
    const std::size_t before = server.CountRequests("/file");
    RunFor(1500);
    EXPECT_GT(server.CountRequests("/file"), before + 5) << "the storm stopped by itself";
    EXPECT_EQ(Chooser(), nullptr) << "the page asked again";
    EXPECT_EQ(Notice(), nullptr) << "refusals after a cancel are silent";
    EXPECT_TRUE(Entries(folder).empty());
    EXPECT_FALSE(Exists(DownloadFolder() + "/" + UniqueName("storm")));

    // Its own clicks would stop the reload, as they stop any navigation still to come.
    sink->events.clear();
    Evaluate("clearInterval(storm); location.reload(); 'reloading'");
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/storm"))); }));
    const std::size_t reloaded = server.CountRequests("/file");
    RunFor(1500);
    EXPECT_GT(server.CountRequests("/file"), reloaded + 5) << "the reloaded page did not storm";
    EXPECT_EQ(Chooser(), nullptr) << "the reloaded page asked again";
    EXPECT_EQ(Notice(), nullptr);

    // The address the host sends it to is asked afresh.
    Evaluate("clearInterval(storm); 'stopped'");
    ASSERT_EQ(Navigate(server.Url("/storm")), S_OK);
    chooser = WaitForChooser();
    ASSERT_TRUE(chooser) << "the host's navigation was not asked";
    Cancel(chooser);
}

// The same storm through windows the page opens, each a view of its own: their downloads count as
// the page's (three wait, the rest are refused), and one Cancel refuses them all, after the page
// reloads itself too, until the host sends the view to an address.
TEST_F(DownloadTest, PageStormingDownloadsThroughPopupsIsAskedOnce) {
    OpenEveryNewWindow();
    server.Handle("/file", Attachment(UniqueName("popup-storm"), "storm"));
    server.Handle("/storm",
                  Page("<script>function storm() { for (let i = 0; i < 10; ++i) "
                       "window.open('/file?' + i, '', 'width=300,height=200'); }</script>"));
    ASSERT_TRUE(Load(server.Url("/storm")));
    Evaluate("storm(); 'stormed'");
    GtkWidget* chooser = WaitForChooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(RunUntil([] { return NoticeSays("Refused: 6 downloads"); }))
        << "the pop-ups' downloads were not counted as the page's";
    Cancel(chooser);
    gtk_dialog_response(GTK_DIALOG(Notice()), GTK_RESPONSE_CLOSE);
    RunFor(1500);
    EXPECT_EQ(Chooser(), nullptr) << "a pop-up's download asked after the Cancel";

    sink->events.clear();
    Evaluate("location.reload(); 'reloading'");
    ASSERT_TRUE(RunUntil(
        [&] { return sink->Heard(DISPID_DOCUMENTCOMPLETE, Utf8ToWide(server.Url("/storm"))); }));
    Evaluate("storm(); 'stormed'");
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("/file") == 20; }));
    RunFor(1500);
    EXPECT_EQ(Chooser(), nullptr) << "the reloaded page's pop-ups asked again";
    EXPECT_EQ(Notice(), nullptr) << "refusals after a cancel are silent";
    EXPECT_TRUE(Entries(folder).empty());

    ASSERT_TRUE(Load(server.Url("/storm")));
    Evaluate("storm(); 'stormed'");
    chooser = WaitForChooser();
    ASSERT_TRUE(chooser) << "the host's navigation was not asked";
    Cancel(chooser);
}

TEST_F(DownloadTest, DownloadBrokenOffMidwayLeavesTheFolderAsItWasAndSaysSo) {
    ShortServer source;
    StartShortDownload(source);
    if (HasFatalFailure()) return;
    RunFor(300);
    SaveWidgetShot(ProgressWindow(), "download-progress");

    source.BreakOff();
    ASSERT_TRUE(RunUntil([&] {
        GtkWidget* window = ProgressWindow();
        return window && Shows(window, "Download failed: KVRDL.ocx");
    })) << "the progress window never said the download failed";
    RunFor(300);
    SaveWidgetShot(ProgressWindow(), "download-failed");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"KVRDL.ocx"});
    EXPECT_EQ(Contents(InFolder("KVRDL.ocx")), kOriginal);

    GtkButton* close = Button(ProgressWindow(), "_Close");
    ASSERT_TRUE(close);
    gtk_button_clicked(close);
    EXPECT_TRUE(RunUntil([&] { return ProgressWindow() == nullptr; }));
}

TEST_F(DownloadTest, CancelInTheProgressWindowStopsAndLeavesTheFolderAsItWas) {
    ShortServer source;
    StartShortDownload(source);
    if (HasFatalFailure()) return;

    GtkButton* cancel = Button(ProgressWindow(), "_Cancel");
    ASSERT_TRUE(cancel);
    gtk_button_clicked(cancel);
    EXPECT_TRUE(RunUntil([&] { return ProgressWindow() == nullptr; }))
        << "the progress window stayed after Cancel";
    EXPECT_TRUE(RunUntil([&] { return Entries(folder).size() == 1; }));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"KVRDL.ocx"});
    EXPECT_EQ(Contents(InFolder("KVRDL.ocx")), kOriginal);
}

// No file can be made in /proc, even by root.
TEST_F(DownloadTest, FolderThatTakesNoFileFailsTheDownloadAndSaysSo) {
    server.Handle("/file", Attachment("unwritable.bin", ServedBytes()));
    ASSERT_EQ(Navigate(server.Url("/file")), S_OK);
    GtkWidget* chooser = WaitForChooser();
    ASSERT_TRUE(chooser);
    SaveIn(chooser, "/proc", "unwritable.bin");

    EXPECT_TRUE(RunUntil([&] {
        GtkWidget* window = ProgressWindow();
        return window && Shows(window, "Download failed: unwritable.bin");
    })) << "the progress window never said the download failed";
    EXPECT_FALSE(Exists("/proc/unwritable.bin"));
    GtkButton* close = Button(ProgressWindow(), "_Close");
    ASSERT_TRUE(close);
    gtk_button_clicked(close);
    EXPECT_TRUE(RunUntil([&] { return ProgressWindow() == nullptr; }));
}

// A page that closes its window while the question is open must not leave the question (and the
// refusal of later downloads) behind.
TEST_F(DownloadTest, ClosingTheWindowWhileAskingWithdrawsTheQuestion) {
    server.Handle("/file", Attachment(UniqueName("closed"), "data"));
    ASSERT_EQ(Navigate(server.Url("/file")), S_OK);
    ASSERT_TRUE(WaitForChooser());

    control->Close();
    DestroyWindow(parent);
    EXPECT_TRUE(RunUntil([] { return Chooser() == nullptr; }))
        << "the question outlived its window";

    // The next window's download asks again.
    BrowserFixture::SetUp();
    server.Handle("/again", Attachment(UniqueName("again"), "data"));
    ASSERT_EQ(Navigate(server.Url("/again")), S_OK);
    GtkWidget* chooser = WaitForChooser();
    ASSERT_TRUE(chooser);
    Cancel(chooser);
}

}  // namespace
