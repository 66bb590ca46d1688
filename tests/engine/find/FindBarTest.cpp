// The find bar, with real X keys: where the current match stands among the page's matches, both
// ways round, and a plain "No matches".
#include <gtk/gtk.h>

#include <string>

#include "platform/win/hosting/WidgetWindow.h"
#include "support/MainLoop.h"
#include "tests/engine/fixture/BrowserFixture.h"

namespace {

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
            if (!s->found) s->found = FindNamed(child, s->name);
        },
        &search);
    return search.found;
}

std::string Xdotool(const std::string& arguments) {
    return "xdotool " + arguments;
}

class FindBarTest : public BrowserFixture {
protected:
    // Loads a page of paragraphs, opens the find bar with Ctrl+F and searches for the text typed
    // into it, once WebKit has searched for the whole of it; the bar's count label.
    GtkWidget* SearchPage(const std::string& paragraphs, const char* text) {
        server.Handle("/page",
                      {200, "text/html; charset=utf-8", "<title>Page</title>" + paragraphs, {}});
        if (!Load(server.Url("/page"))) return nullptr;
        top = GetWindowWidget(parent);
        gtk_window_present(GTK_WINDOW(top));
        gtk_widget_grab_focus(GTK_WIDGET(View()));
        if (!RunUntil([&] {
                return gtk_window_is_active(GTK_WINDOW(top)) &&
                       gtk_widget_has_focus(GTK_WIDGET(View()));
            })) {
            ADD_FAILURE() << "the page never had the focus";
            return nullptr;
        }
        const POINT origin = ViewOrigin();
        RunTool(Xdotool("mousemove " + std::to_string(origin.x + 200) + " " +
                        std::to_string(origin.y + 200) + " key --clearmodifiers ctrl+f"));
        GtkWidget* count = nullptr;
        if (!RunUntil([&] { return (count = FindNamed(top, "find-count")) != nullptr; })) {
            ADD_FAILURE() << "no find bar";
            return nullptr;
        }
        entry = FindNamed(top, "find-text");
        if (!RunUntil([&] { return gtk_widget_has_focus(entry); })) {
            ADD_FAILURE() << "the bar has no focus";
            return nullptr;
        }
        RunTool(Xdotool(std::string("type --delay 20 ") + text));
        // The typing is searched after a short pause: steps taken before would count from a
        // search that is then made anew.
        WebKitFindController* finder = webkit_web_view_get_find_controller(View());
        if (!RunUntil([&] {
                return g_strcmp0(webkit_find_controller_get_search_text(finder), text) == 0;
            })) {
            ADD_FAILURE() << "never searched for " << text;
            return nullptr;
        }
        return count;
    }

    struct Step {
        const char* keys;
        const char* count;
    };

    void ExpectSteps(GtkWidget* count, std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            if (*step.keys) RunTool(Xdotool(std::string("key --clearmodifiers ") + step.keys));
            EXPECT_TRUE(Shows(count, step.count))
                << step.keys << ": " << gtk_label_get_text(GTK_LABEL(count));
        }
    }

    static bool Shows(GtkWidget* count, const std::string& expected) {
        return RunUntil([&] { return gtk_label_get_text(GTK_LABEL(count)) == expected; }, 5000);
    }

    GtkWidget* top = nullptr;
    GtkWidget* entry = nullptr;
};

std::string Paragraphs(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "<p>apple " + std::to_string(i) + "</p>";
    return text;
}

TEST_F(FindBarTest, CountsMatchesStepsBothWaysAndSaysWhenThereAreNone) {
    GtkWidget* count = SearchPage(Paragraphs(12), "apple");
    ASSERT_TRUE(count);
    ExpectSteps(count, {
                           {"", "1 of 12"},
                           {"Return Return", "3 of 12"},
                           {"shift+Return", "2 of 12"},
                           {"F3", "3 of 12"},
                           {"shift+F3", "2 of 12"},
                           {"shift+Return shift+Return", "12 of 12"},
                           {"Return", "1 of 12"},
                       });
    SaveScreenshot("find-bar");

    RunTool(Xdotool("key --clearmodifiers ctrl+a type --delay 20 pear"));
    EXPECT_TRUE(Shows(count, "No matches")) << gtk_label_get_text(GTK_LABEL(count));
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(entry), "error"));
    SaveScreenshot("find-bar-no-matches");

    RunTool(Xdotool("key --clearmodifiers Escape"));
    EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(View())); }))
        << "Esc did not give the page the focus back";
    GtkWidget* bar = gtk_widget_get_ancestor(count, GTK_TYPE_POPOVER);
    EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(bar); })) << "the bar stayed";
}

// More matches than are counted: the bar says so, and where the current one is while it is
// among the counted ones; before the first, WebKit wraps to a last one nobody counted.
TEST_F(FindBarTest, MoreMatchesThanCountedShowWhereTheCurrentOneIs) {
    GtkWidget* count = SearchPage(Paragraphs(5000), "apple");
    ASSERT_TRUE(count);
    ExpectSteps(count, {
                           {"", "1 of 1000+"},
                           {"F3 F3", "3 of 1000+"},
                           {"shift+F3", "2 of 1000+"},
                           {"shift+Return shift+Return", "1000+ matches"},
                           {"Return", "1000+ matches"},
                       });
    SaveScreenshot("find-bar-many");
}

}  // namespace
