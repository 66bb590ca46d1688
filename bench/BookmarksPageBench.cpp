// The bookmarks page painted, at 10,000 and 2,000 bookmarks. Veltrisk: the real main window in
// process, from the File menu's "Bookmarks..." command to its table painted (two animation
// frames after the table is in the page). Against it: a bare view, one GtkWindow holding one
// WebKitWebView in the same configuration, loading the page's final markup (the page's
// resource with the table the main window builds as the body's first child) to that markup
// painted; and beside them the same bare view doing what the main window has the engine do:
// the empty page loaded, then the same table text inserted into its body by the same call
// (built before the clock starts), which shows the engine's share of the insertion apart from
// Veltrisk's own. Each run is a fresh process, the three alternating, after one warm-up round,
// under an X server and a session bus of the benchmark's own.
// Usage: bench_bookmarks_page [counted runs]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BookmarkValue.h"
#include "bench/Figures.h"
#include "bench/XvfbDisplay.h"
#include "bookmarks/CorvaneAppConfig.h"
#include "engine/EngineRegistration.h"
#include "engine/process/WebProcessSandbox.h"
#include "mainwnd/BookmarksTable.h"
#include "mainwnd/CorvaneDlg.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/Apartment.h"
#include "platform/com/ProcessHeap.h"
#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"
#include "platform/win/resources/Resource.h"
#include "res/ProgramResources.h"
#include "res/ResourceIds.h"
#include "support/SessionBus.h"
#include "tests/app/TempFolder.h"

namespace {

constexpr int kSizes[] = {10000, 2000};
constexpr int kPollMs = 10;
constexpr int kSettleMs = 300;
constexpr int kTimeoutMs = 60000;
// Bookmarks page at every size against the bare view loading the same markup.
constexpr double kRatioGoal = 1.05;
// The bare view's window: the size Veltrisk's main window opens at, as the paint benchmark's
// bare window.
constexpr int kBareWidth = 1280;
constexpr int kBareHeight = 805;
constexpr char kVeltrisk[] = "Veltrisk";
constexpr char kBare[] = "bare view";
constexpr char kBareInserted[] = "bare inserts";
constexpr const char* kPrograms[] = {kVeltrisk, kBare, kBareInserted};
constexpr char kWorld[] = "veltrisk-bench";
constexpr char kChannel[] = "benchTable";
constexpr char kBody[] = "<body>";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kBlankPage[] = "<!DOCTYPE html><html><body></body></html>";
// What the main window's document-complete handler has the engine run, in the same world.
constexpr char kInsertIntoBody[] = "document.body.insertAdjacentHTML(where, html)";
constexpr char kInsertWorld[] = "veltrisk-bench-insert";

// In a world of the benchmark's own: reports the table's rows once the document is parsed and
// holds the table, whether it came with the document or was inserted later, then again once
// it has been painted. Only the body's own children are watched: watching every row the
// parser adds would slow the bare view.
constexpr char kWatchScript[] =
    "document.addEventListener('DOMContentLoaded', () => {"
    "  const report = (step) => webkit.messageHandlers.benchTable.postMessage("
    "      step + ' ' + document.querySelectorAll('tr').length);"
    "  const seen = () => {"
    "    if (!document.querySelector('table')) return false;"
    "    report('inserted');"
    "    requestAnimationFrame(() => requestAnimationFrame(() => report('painted')));"
    "    return true;"
    "  };"
    "  if (seen()) return;"
    "  new MutationObserver((changes, observer) => { if (seen()) observer.disconnect(); })"
    "      .observe(document.body, {childList: true});"
    "});";

struct Run {
    std::function<void()> finish;
    gint64 start = 0;
    double insertedMs = 0;
    double paintedMs = 0;
    int rows = 0;
};

double MsSince(gint64 start) {
    return (g_get_monotonic_time() - start) / 1000.0;
}

void OnTableMessage(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
    auto* run = static_cast<Run*>(data);
    g_autofree char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
    const std::string report(text);
    const std::size_t blank = report.find(' ');
    run->rows = std::atoi(report.c_str() + blank + 1);
    if (report.starts_with("inserted")) {
        run->insertedMs = MsSince(run->start);
        return;
    }
    run->paintedMs = MsSince(run->start);
    run->finish();
}

void WatchTable(WebKitWebView* view, Run* run) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kWatchScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kChannel, kWorld);
    g_signal_connect(content, (std::string("script-message-received::") + kChannel).c_str(),
                     G_CALLBACK(OnTableMessage), run);
}

// The application and a settings file of its own holding count bookmarks, for this process.
class Profile {
public:
    explicit Profile(int count) : m_app(u"Veltrisk") {
        std::free(const_cast<LPWSTR>(m_app.m_pszProfileName));
        m_app.m_pszProfileName = _wcsdup(Utf8ToWide(m_folder.Path() + "/AppSettings.ini").c_str());
        SetProgramResources(ProgramResources());
        m_written = WriteBookmarkValue(BookmarkValue(count));
    }
    bool Written() const { return m_written; }
    CWinApp& App() { return m_app; }

private:
    TempFolder m_folder;
    CWinApp m_app;
    bool m_written = false;
};

// --- Veltrisk: the real main window

bool StartPageComplete(CCorvaneDlg& dialog) {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    return dialog.m_pBrowserApp && SUCCEEDED(dialog.m_pBrowserApp->get_ReadyState(&state)) &&
           state == READYSTATE_COMPLETE;
}

struct VeltriskRun {
    CCorvaneDlg* dialog;
    Run run;
};

// The start page complete and the window settled, the menu command goes to the window as a
// menu choice sends it.
gboolean SendCommandWhenReady(gpointer data) {
    auto* veltrisk = static_cast<VeltriskRun*>(data);
    if (!StartPageComplete(*veltrisk->dialog)) return G_SOURCE_CONTINUE;
    WatchTable(WEBKIT_WEB_VIEW(GetWindowWidget(veltrisk->dialog->m_wndBrowser.m_hWnd)),
               &veltrisk->run);
    g_timeout_add(
        kSettleMs,
        [](gpointer data) {
            auto* veltrisk = static_cast<VeltriskRun*>(data);
            veltrisk->run.start = g_get_monotonic_time();
            PostMessageW(veltrisk->dialog->m_hWnd, WM_COMMAND, ID_FILE_BOOKMARKS, 0);
            return G_SOURCE_REMOVE;
        },
        veltrisk);
    return G_SOURCE_REMOVE;
}

std::optional<Run> RunVeltrisk(int count) {
    Profile profile(count);
    if (!profile.Written()) return std::nullopt;
    RegisterWebBrowserClass();
    SetMessageFilter(&AfxPreTranslateMessage);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CCorvaneDlg dialog;
    profile.App().m_pMainWnd = &dialog;
    VeltriskRun veltrisk{&dialog, {[&dialog] { dialog.EndDialog(0); }}};
    g_timeout_add(kPollMs, SendCommandWhenReady, &veltrisk);
    dialog.DoModal();
    profile.App().m_pMainWnd = nullptr;
    return veltrisk.run;
}

// --- The bare view

// The main window's table for the store, as it hands it to the engine.
std::u16string TableText() {
    CCorvaneAppConfig store;
    BSTR text = CBookmarksTable::Markup(store.GetBookmarks());
    std::u16string table(BstrText(text));
    SysFreeString(text);
    return table;
}

// The page's resource, and with the table where the main window puts it: first in the body.
std::string PageMarkup(std::u16string_view table) {
    HRSRC resource =
        FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_HTML_BOOKMARKS), MAKEINTRESOURCEW(RT_HTML));
    const auto* text = static_cast<const char*>(LockResource(LoadResource(nullptr, resource)));
    std::string page = text ? std::string(text, SizeofResource(nullptr, resource)) : "";
    if (page.starts_with(kByteOrderMark)) page.erase(0, std::size(kByteOrderMark) - 1);
    const std::size_t at = page.find(kBody);
    if (at == std::string::npos) return {};
    return page.insert(at + std::size(kBody) - 1, WideToUtf8(table));
}

struct BareRun {
    WebKitWebView* view;
    std::string markup;
    // For the insertion: the table, handed over once the markup (the empty page) has loaded.
    GVariant* insertion = nullptr;
    Run run;
    int loads = 0;
    bool done = false;
};

GVariant* InsertionArguments(std::u16string_view table) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "where", "s", "afterBegin");
    g_variant_dict_insert(&arguments, "html", "s", WideToUtf8(table).c_str());
    return g_variant_ref_sink(g_variant_dict_end(&arguments));
}

// Once the blank start page has loaded and the window settled, the markup is loaded; when
// that has loaded too, the table is inserted if it is to be.
void OnBareLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* bare = static_cast<BareRun*>(data);
    if (event != WEBKIT_LOAD_FINISHED) return;
    if (++bare->loads == 2 && bare->insertion) {
        webkit_web_view_call_async_javascript_function(bare->view, kInsertIntoBody, -1,
                                                       bare->insertion, kInsertWorld, nullptr,
                                                       nullptr, nullptr, nullptr);
    }
    if (bare->loads != 1) return;
    g_timeout_add(
        kSettleMs,
        [](gpointer data) {
            auto* bare = static_cast<BareRun*>(data);
            bare->run.start = g_get_monotonic_time();
            webkit_web_view_load_html(bare->view, bare->markup.c_str(), nullptr);
            return G_SOURCE_REMOVE;
        },
        bare);
}

// The bare view loads the final markup, or, inserted, the empty page and then the table.
std::optional<Run> RunBare(int count, bool inserted) {
    Profile profile(count);
    if (!profile.Written()) return std::nullopt;
    const std::u16string table = TableText();
    BareRun bare{nullptr, PageMarkup(inserted ? u"" : table), nullptr, {}};
    if (bare.markup.empty()) return std::nullopt;
    if (inserted) bare.insertion = InsertionArguments(table);
    if (CanSandboxWebProcesses())
        webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), kBareWidth, kBareHeight);
    bare.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(bare.view));
    bare.run.finish = [&bare] { bare.done = true; };
    WatchTable(bare.view, &bare.run);
    g_signal_connect(bare.view, "load-changed", G_CALLBACK(OnBareLoadChanged), &bare);
    webkit_web_view_load_html(bare.view, kBlankPage, nullptr);
    gtk_widget_show_all(window);
    const gint64 deadline = g_get_monotonic_time() + kTimeoutMs * G_GINT64_CONSTANT(1000);
    while (!bare.done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    gtk_widget_destroy(window);
    if (bare.insertion) g_variant_unref(bare.insertion);
    return bare.run;
}

// --- The comparison

// One run in this process: prints milliseconds to the table in the page and painted, and rows.
int RunOnce(const std::string& which, int count) {
    if (which == kVeltrisk) ConfigureProcessHeap();  // as the program does first
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    const std::optional<Run> run =
        which == kVeltrisk ? RunVeltrisk(count) : RunBare(count, which == kBareInserted);
    if (!run) return 1;
    std::printf("%.1f %.1f %d\n", run->insertedMs, run->paintedMs, run->rows);
    return run->paintedMs > 0 ? 0 : 1;
}

struct ChildFigures {
    double insertedMs;
    double paintedMs;
};

std::optional<ChildFigures> RunChild(const char* program, const char* which, int count) {
    const std::string command =
        std::string(program) + " --once '" + which + "' " + std::to_string(count);
    FILE* child = popen(command.c_str(), "r");
    ChildFigures figures{};
    int rows = 0;
    const bool read = child && std::fscanf(child, "%lf %lf %d", &figures.insertedMs,
                                           &figures.paintedMs, &rows) == 3;
    const int status = child ? pclose(child) : -1;
    if (!read || status != 0 || rows != count) return std::nullopt;
    return figures;
}

void Compare(const char* program, int count, int runs) {
    Figures figures("Bookmarks page, " + std::to_string(count) +
                    " bookmarks: the command (Veltrisk) or the load (bare views) to the table "
                    "painted");
    std::vector<double> inserted[std::size(kPrograms)];
    for (int round = 0; round <= runs; ++round) {
        int side = 0;
        for (const char* which : kPrograms) {
            const auto child = RunChild(program, which, count);
            if (!child) {
                figures.Fail(which, "run " + std::to_string(round) + " failed");
            } else if (round > 0) {
                figures.Add(which, {round, child->paintedMs, std::nullopt, std::nullopt});
                inserted[side].push_back(child->insertedMs);
            }
            ++side;
        }
    }
    figures.Print(kVeltrisk);
    std::printf("  table in the page, median:");
    for (std::size_t side = 0; side < std::size(kPrograms); ++side)
        std::printf("%s %s %.0f ms", side ? "," : "", kPrograms[side], Median(inserted[side]));
    std::printf("\n");
    figures.PrintGoal(kVeltrisk, kBare, Measure::Time, kRatioGoal);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--once") return RunOnce(argv[2], std::atoi(argv[3]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        const XvfbDisplay display;
        g_setenv("DISPLAY", display.Name().c_str(), TRUE);
        const SessionBus bus;
        for (const int count : kSizes) Compare(argv[0], count, runs);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_bookmarks_page: %s\n", error.what());
        return 1;
    }
}
