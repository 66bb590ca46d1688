// The find bar, with real X keys: where the current match stands among the page's matches, both
// ways round, and a plain "No matches".
#include <gtk/gtk.h>

#include <string>

#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

using FindBarTest = BrowserFixture;

// Carries the name and the first match through gtk_container_forall's callback, which takes a
// single data pointer.
struct Search {
    const char* name;
    GtkWidget* found;
};

// Popovers are internal children of their window: forall reaches them.
GtkWidget* FindNamed(GtkWidget* root, const char* name) {
    if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    Search search{name, nullptr};
    gtk_container_forall(
        GTK_CONTAINER(root),
        [](GtkWidget* child, gpointer data) {
            auto* s = static_cast<Search*>(data);
            // Once a match is found the remaining children are skipped, so the first match
            // depth-first wins.
            if (!s->found) s->found = FindNamed(child, s->name);
        },
        &search);
    return search.found;
}

std::string Xdotool(const std::string& arguments) {
    return "xdotool " + arguments;
}

TEST_F(FindBarTest, CountsMatchesStepsBothWaysAndSaysWhenThereAreNone) {
    std::string apples;
    // Twelve paragraphs, "apple 1" to "apple 12", so the count reads "N of 12".
    for (int i = 1; i <= 12; ++i) apples += "<p>apple " + std::to_string(i) + "</p>";
    server.Handle("/fruit", {200, "text/html; charset=utf-8", "<title>Fruit</title>" + apples, {}});
    ASSERT_TRUE(Load(server.Url("/fruit")));
    GtkWidget* top = GetWindowWidget(parent);
    gtk_window_present(GTK_WINDOW(top));
    gtk_widget_grab_focus(GTK_WIDGET(View()));
    // Gives the window time to come up and take focus before real X keys are sent.
    RunFor(200);
    const POINT origin = ViewOrigin();
    // The pointer is put 200 pixels into the view first, and --clearmodifiers keeps held modifiers
    // out of ctrl+f.
    RunTool(Xdotool("mousemove " + std::to_string(origin.x + 200) + " " +
                    std::to_string(origin.y + 200) + " key --clearmodifiers ctrl+f"));
    GtkWidget* count = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (count = FindNamed(top, "find-count")) != nullptr; }))
        << "no find bar";
    GtkWidget* text = FindNamed(top, "find-text");
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(text); })) << "the bar has no focus";
    const auto shows = [&](const std::string& expected) {
        return RunUntil([&] { return gtk_label_get_text(GTK_LABEL(count)) == expected; }, 5000);
    };

    RunTool(Xdotool("type --delay 20 apple"));
    EXPECT_TRUE(shows("1 of 12")) << gtk_label_get_text(GTK_LABEL(count));
    // The typing is searched after a short pause.
    RunFor(500);
    SaveScreenshot("find-bar");
    struct Step {
        const char* keys;
        const char* count;
    };
    // Traced from 1: Return twice gives 3, shift+Return 2, F3 3, shift+F3 2; two shift+Returns go
    // to 1 and then wrap to 12, and Return wraps to 1.
    const Step steps[] = {
        {"Return Return", "3 of 12"},
        {"shift+Return", "2 of 12"},
        {"F3", "3 of 12"},
        {"shift+F3", "2 of 12"},
        {"shift+Return shift+Return", "12 of 12"},
        {"Return", "1 of 12"},
    };
    for (const Step& step : steps) {
        RunTool(Xdotool(std::string("key --clearmodifiers ") + step.keys));
        EXPECT_TRUE(shows(step.count)) << step.keys << ": " << gtk_label_get_text(GTK_LABEL(count));
    }

    // ctrl+a selects the field's text so that the typing replaces it.
    RunTool(Xdotool("key --clearmodifiers ctrl+a type --delay 20 pear"));
    EXPECT_TRUE(shows("No matches")) << gtk_label_get_text(GTK_LABEL(count));
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(text), "error"));
    SaveScreenshot("find-bar-no-matches");

    RunTool(Xdotool("key --clearmodifiers Escape"));
    EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(View())); }))
        << "Esc did not give the page the focus back";
    // The bar is the popover that holds the count label.
    GtkWidget* bar = gtk_widget_get_ancestor(count, GTK_TYPE_POPOVER);
    EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(bar); })) << "the bar stayed";
}

}  // namespace
