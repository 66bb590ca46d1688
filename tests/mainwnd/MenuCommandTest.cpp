// The File menu's own commands: Exit and Internet options.
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mainwnd/MainWindowFixture.h"
#include "support/MainLoop.h"
#include "support/MessageBoxAnswerer.h"

namespace {

// A depth-first search that returns the first menu bar it finds, or null when the widget tree has
// none.
GtkWidget* FindMenuBar(GtkWidget* widget) {
    if (GTK_IS_MENU_BAR(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* l = children; l && !found; l = l->next) found = FindMenuBar(GTK_WIDGET(l->data));
    g_list_free(children);
    return found;
}

// Chooses File, <label> the way a click on the item does.
bool ChooseFileMenuItem(GtkWidget* window, const std::string& label) {
    GtkWidget* bar = FindMenuBar(window);
    if (!bar) return false;
    GList* top = gtk_container_get_children(GTK_CONTAINER(bar));
    // The first top-level item is taken to be File; its label is not checked.
    GtkWidget* file = top ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(top->data)) : nullptr;
    g_list_free(top);
    if (!file) return false;
    bool chosen = false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(file));
    for (GList* l = items; l && !chosen; l = l->next) {
        // Labels must match exactly; activating the item emits the same signal a click does. The
        // function returns false when the bar, the submenu or the label is missing.
        if (label == gtk_menu_item_get_label(GTK_MENU_ITEM(l->data))) {
            gtk_menu_item_activate(GTK_MENU_ITEM(l->data));
            chosen = true;
        }
    }
    g_list_free(items);
    return chosen;
}

class ScopedPath {
public:
    // Restores the saved PATH on destruction, so a PATH change lasts only for the object's scope.
    explicit ScopedPath(const std::string& path) : m_saved(std::getenv("PATH")) {
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", m_saved.c_str(), 1); }

private:
    std::string m_saved;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(MainWindowTest, ExitEndsTheProcessWithStatusZero) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CCorvaneDlg dialog;
            RunDialog(dialog, [&](CCorvaneDlg& dlg) {
                ChooseFileMenuItem(TopLevel(dlg), "Exit");
                // Allows five seconds for Exit to end the process; if it is still running after
                // that, exit(3) gives status 3 and the test fails.
                RunFor(5000);
            });
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, InternetOptionsOpensTheNetworkSettingsEachTime) {
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
    char folder[] = "/tmp/veltrisk-tools-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/launches";
    const std::string tool = std::string(folder) + "/gnome-control-center";
    std::ofstream(tool) << "#!/bin/sh\necho \"$*\" >> " << log << "\n";
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);

    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // PATH changes only inside the body and is restored before the dialog closes.
        ScopedPath path(std::string(folder) + ":/usr/bin:/bin");
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(ChooseFileMenuItem(TopLevel(dlg), "Internet options"));
        // Two choices must give two launches, each with the single argument network.
        EXPECT_TRUE(RunUntil([&] { return ReadFile(log) == "network\nnetwork\n"; }))
            << ReadFile(log);
    });
    g_remove(log.c_str());
    g_remove(tool.c_str());
    g_rmdir(folder);
}

// Without a tool a message says what to install, each time; the main window is usable again
// after it.
TEST_F(MainWindowTest, InternetOptionsWithoutASettingsToolSaysWhatToInstall) {
    char folder[] = "/tmp/veltrisk-empty-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    CCorvaneDlg dialog;
    RunDialog(dialog, [&](CCorvaneDlg& dlg) {
        // PATH holds only the empty folder, so no settings tool can be found.
        ScopedPath path(folder);
        // Answers each message box with OK and records its text.
        MessageBoxAnswerer answerer(GTK_RESPONSE_OK);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(ChooseFileMenuItem(TopLevel(dlg), "Internet options"));
            // Waits for message number i+1, so every choice has to produce a message of its own.
            ASSERT_TRUE(RunUntil([&] { return answerer.texts.size() == std::size_t(i + 1); }));
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
            // The window has to become enabled again once the box is closed.
            EXPECT_TRUE(RunUntil([&] { return IsWindowEnabled(dlg.m_hWnd) != FALSE; }));
        }
        for (const std::string& text : answerer.texts) {
            EXPECT_NE(text.find("No network settings tool is installed"), std::string::npos)
                << text;
            EXPECT_NE(text.find("gnome-control-center"), std::string::npos) << text;
        }
    });
    g_rmdir(folder);
}
