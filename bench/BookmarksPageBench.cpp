// The bookmarks page at 10,000 bookmarks, end to end in the real main window: from the File
// menu's "Bookmarks..." command to the table in the page, and to the table painted (two
// animation frames later), each in a fresh process after one warm-up, under an X server of the
// benchmark's own; prints the medians. Usage: bench_bookmarks_page [counted runs]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/BookmarkValue.h"
#include "bench/Figures.h"
#include "bench/XvfbDisplay.h"
#include "engine/control/WebBrowser.h"
#include "mainwnd/CorvaneDlg.h"
#include "platform/afx/WinApp.h"
#include "platform/com/Apartment.h"
#include "platform/com/TextConv.h"
#include "platform/win/WidgetWindow.h"
#include "res/ProgramResources.h"
#include "res/ResourceIds.h"
#include "tests/app/TempFolder.h"

namespace {

constexpr int kBookmarks = 10000;
constexpr int kPollMs = 10;
constexpr int kSettleMs = 300;
constexpr double kGoalMs = 500;
constexpr char kWorld[] = "veltrisk-bench";
constexpr char kChannel[] = "benchTable";

// In a world of the benchmark's own: reports the table's rows as soon as it is in the page,
// then again once it has been painted.
constexpr char kWatchScript[] =
    "if (location.protocol === 'res:') {"
    "  const report = (step) => webkit.messageHandlers.benchTable.postMessage("
    "      step + ' ' + document.querySelectorAll('tr').length);"
    "  new MutationObserver((changes, observer) => {"
    "    if (!document.querySelector('table')) return;"
    "    observer.disconnect();"
    "    report('inserted');"
    "    requestAnimationFrame(() => requestAnimationFrame(() => report('painted')));"
    "  }).observe(document, {childList: true, subtree: true});"
    "}";

struct Run {
    CCorvaneDlg* dialog;
    gint64 command = 0;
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
        run->insertedMs = MsSince(run->command);
        return;
    }
    run->paintedMs = MsSince(run->command);
    run->dialog->EndDialog(0);
}

void WatchTable(Run* run) {
    auto* view = WEBKIT_WEB_VIEW(GetWindowWidget(run->dialog->m_wndBrowser.m_hWnd));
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

bool StartPageComplete(CCorvaneDlg& dialog) {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    return dialog.m_pBrowserApp && SUCCEEDED(dialog.m_pBrowserApp->get_ReadyState(&state)) &&
           state == READYSTATE_COMPLETE;
}

// The start page complete and the window settled, the menu command goes to the window as a
// menu choice sends it.
gboolean SendCommandWhenReady(gpointer data) {
    auto* run = static_cast<Run*>(data);
    if (!StartPageComplete(*run->dialog)) return G_SOURCE_CONTINUE;
    WatchTable(run);
    g_timeout_add(
        kSettleMs,
        [](gpointer data) {
            auto* run = static_cast<Run*>(data);
            run->command = g_get_monotonic_time();
            PostMessageW(run->dialog->m_hWnd, WM_COMMAND, ID_FILE_BOOKMARKS, 0);
            return G_SOURCE_REMOVE;
        },
        run);
    return G_SOURCE_REMOVE;
}

// One run in this process: prints milliseconds to the table inserted and painted, and rows.
int RunOnce() {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    TempFolder folder;
    CWinApp app(u"Veltrisk");
    std::free(const_cast<LPWSTR>(app.m_pszProfileName));
    app.m_pszProfileName = _wcsdup(Utf8ToWide(folder.Path() + "/AppSettings.ini").c_str());
    if (!WriteBookmarkValue(BookmarkValue(kBookmarks))) return 1;
    SetProgramResources(ProgramResources());
    RegisterWebBrowserClass();
    SetMessageFilter(&AfxPreTranslateMessage);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    CCorvaneDlg dialog;
    app.m_pMainWnd = &dialog;
    Run run{&dialog};
    g_timeout_add(kPollMs, SendCommandWhenReady, &run);
    dialog.DoModal();
    app.m_pMainWnd = nullptr;
    std::printf("%.1f %.1f %d\n", run.insertedMs, run.paintedMs, run.rows);
    return run.paintedMs > 0 ? 0 : 1;
}

// Fresh processes, round 0 warming the caches uncounted.
int RunAll(const char* program, int runs) {
    std::vector<double> inserted, painted;
    for (int i = 0; i <= runs; ++i) {
        const std::string command = std::string(program) + " --once";
        FILE* child = popen(command.c_str(), "r");
        double insertedMs = 0, paintedMs = 0;
        int rows = 0;
        const bool read =
            child && std::fscanf(child, "%lf %lf %d", &insertedMs, &paintedMs, &rows) == 3;
        const int status = child ? pclose(child) : -1;
        if (!read || status != 0 || rows != kBookmarks) {
            std::fprintf(stderr, "run %d failed (%d rows)\n", i, rows);
            return 1;
        }
        if (i == 0) continue;
        inserted.push_back(insertedMs);
        painted.push_back(paintedMs);
    }
    std::printf(
        "Bookmarks page, %d bookmarks, \"Bookmarks...\" command to the table, median of "
        "%d runs:\n",
        kBookmarks, runs);
    std::printf("  in the page: %.0f ms\n  painted:     %.0f ms (goal <= %.0f ms: %s)\n",
                Median(inserted), Median(painted), kGoalMs,
                Median(painted) <= kGoalMs ? "met" : "missed");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--once") return RunOnce();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        const XvfbDisplay display;
        g_setenv("DISPLAY", display.Name().c_str(), TRUE);
        return RunAll(argv[0], runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_bookmarks_page: %s\n", error.what());
        return 1;
    }
}
