// The floor of the paint benchmarks: one GtkWindow holding one WebKitWebView, nothing else,
// with WebKit's own drawing choice. --sandbox runs its web processes in WebKit's sandbox, as
// Veltrisk does wherever bubblewrap can.
// Usage: bench_bare_window [--sandbox] <address> [<address to load on Enter>]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

namespace {

// Veltrisk's main window opens at this size: both paint the same area.
constexpr int kWidth = 1280;
constexpr int kHeight = 805;

struct Next {
    WebKitWebView* view;
    const char* address;
};

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* next = static_cast<Next*>(data);
    if (event->keyval != GDK_KEY_Return || !next->address) return FALSE;
    webkit_web_view_load_uri(next->view, next->address);
    next->address = nullptr;
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const char* program = argv[0];
    const bool sandbox = argc > 1 && std::strcmp(argv[1], "--sandbox") == 0;
    if (sandbox) {
        webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--sandbox] <address> [<address to load on Enter>]\n",
                     program);
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    Next next{view, argc > 2 ? argv[2] : nullptr};
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), &next);
    webkit_web_view_load_uri(view, argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
