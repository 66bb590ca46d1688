// Start-up benchmark: from constructing the main dialog to the start page's completed document,
// and the UI process's peak memory, each over fresh processes; prints the medians.
// Run under a display: xvfb-run -a build/bench/bench_startup [runs]
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "engine/EngineRegistration.h"
#include "mainwnd/CorvaneDlg.h"
#include "platform/afx/app/WinApp.h"
#include "platform/com/Apartment.h"
#include "platform/com/TextConv.h"
#include "res/ProgramResources.h"

namespace {

constexpr char kPage[] =
    "<html><head><title>Bench</title></head><body><h1>Start</h1><p>A local page.</p></body>"
    "</html>";

// Registered for every path, so any request to the server gets the same page.
void ServePage(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // SOUP_MEMORY_STATIC tells libsoup that kPage lives for the program, so it is neither copied
    // nor freed. The length drops the array's terminating NUL.
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kPage,
                                     sizeof kPage - 1);
}

// The dialog's document is complete when the engine reports the page's title.
bool PageComplete(CCorvaneDlg& dialog) {
    // Before the dialog has made its browser there is nothing to ask, so the page counts as not
    // complete.
    if (!dialog.m_pBrowserApp) return false;
    READYSTATE state = READYSTATE_UNINITIALIZED;
    BSTR name = nullptr;
    dialog.m_pBrowserApp->get_ReadyState(&state);
    dialog.m_pBrowserApp->get_LocationName(&name);
    // Both are needed: the engine must report the document complete and its title must be the
    // served page's "Bench". A null title fails before the compare.
    const bool done = state == READYSTATE_COMPLETE && name && std::u16string(name) == u"Bench";
    SysFreeString(name);
    return done;
}

// One start in this process: prints milliseconds to the completed page and peak RSS in MB.
int RunOnce() {
    // Fails without a display. Returning 1 prints nothing, so the parent's fscanf fails and the
    // run is reported as failed.
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, ServePage, nullptr, nullptr);
    // Port 0 lets the system pick a free port on the IPv4 loopback.
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return 1;
    GSList* uris = soup_server_get_uris(server);
    // The first URI the server listens on becomes the dialog's start page.
    char* uri = g_uri_to_string(static_cast<GUri*>(uris->data));
    const std::u16string address = Utf8ToWide(uri);

    CWinApp app(u"Veltrisk");
    SetProgramResources(ProgramResources());
    // The browser class is registered before the dialog exists, so the dialog can create its
    // browser.
    RegisterWebBrowserClass();
    SetMessageFilter(&AfxPreTranslateMessage);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // The clock starts before the dialog is constructed, so construction is part of the measured
    // time.
    const gint64 start = g_get_monotonic_time();
    gint64 complete = 0;
    CCorvaneDlg dialog;
    // Points into address, which outlives the dialog because both live until the end of the
    // function.
    dialog.m_pszStartUrl = address.c_str();
    app.m_pMainWnd = &dialog;
    struct Watch {
        CCorvaneDlg* dialog;
        gint64* complete;
    } watch{&dialog, &complete};
    // Polls every 5 ms, which bounds the measurement's resolution. watch is on the stack, and the
    // modal loop that runs the timer returns before the function does.
    g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            if (!PageComplete(*w->dialog)) return G_SOURCE_CONTINUE;
            *w->complete = g_get_monotonic_time();
            // Ends the modal loop; G_SOURCE_REMOVE stops the timer.
            w->dialog->EndDialog(0);
            return G_SOURCE_REMOVE;
        },
        &watch);
    // Blocks until EndDialog. If the page never completes, complete stays 0 until the dialog is
    // closed some other way.
    dialog.DoModal();
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB; 204800 KB prints as 200.
    getrusage(RUSAGE_SELF, &usage);
    // Monotonic time is in microseconds, so a 1234567 µs start prints as 1235 ms.
    std::printf("%.0f %.0f\n", (complete - start) / 1000.0, usage.ru_maxrss / 1024.0);
    g_free(uri);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // A run that never saw the page complete exits with 1.
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The child mode that each measured run executes.
    if (argc > 1 && std::string(argv[1]) == "--once") return RunOnce();
    // A non-numeric argument makes atoi return 0, which is raised to 1 run; with no argument there
    // are 5 runs.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> times, memory;
    for (int i = 0; i < runs; ++i) {
        // Re-running this binary through argv[0] gives every run a new process, so both the
        // start-up time and the peak RSS are those of a cold start.
        const std::string command = std::string(argv[0]) + " --once";
        FILE* child = popen(command.c_str(), "r");
        double ms = 0, mb = 0;
        // Any run that fails to print both numbers aborts the whole benchmark.
        if (!child || std::fscanf(child, "%lf %lf", &ms, &mb) != 2) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            if (child) pclose(child);
            return 1;
        }
        pclose(child);
        times.push_back(ms);
        memory.push_back(mb);
    }
    std::printf("start to completed page: median %.0f ms over %d runs\n", Median(times), runs);
    std::printf("UI process peak RSS:     median %.0f MB\n", Median(memory));
    return 0;
}
