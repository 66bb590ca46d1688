/*
 * Maps the control-panel runner's internet-options applet onto the desktop's network settings
 * tool. Control_RunDLLW accepts only that exact applet string, StartSettingsTool tries each listed
 * tool in order, and a message box over the owner explains what to install when none starts.
 */
#include "platform/win/shell/Shell32.h"

#include <glib.h>

#include <string_view>

#include "platform/win/controls/MessageBox.h"

namespace {

struct SettingsTool {
    const char* program;
    const char* argument;
};

// Tools that edit the proxy settings GLib's resolver, and so the engine, reads.
constexpr SettingsTool kNetworkSettingsTools[] = {
    {"gnome-control-center", "network"},
    {"cinnamon-settings", "network"},
};

// Windows' runner, too, says so when it cannot find the applet.
constexpr char16_t kNoToolCaption[] = u"Internet options";
constexpr char16_t kNoTool[] =
    u"No network settings tool is installed, so the proxy and network settings cannot be "
    u"shown.\n\nInstall GNOME's settings (the package gnome-control-center) or Cinnamon's (the "
    u"package cinnamon), then choose Internet options again.";

// The first tool that is both on PATH and spawns wins; a tool that fails to spawn falls through to
// the next one. The child runs on its own and its exit is never checked.
bool StartSettingsTool() {
    for (const SettingsTool& tool : kNetworkSettingsTools) {
        g_autofree gchar* path = g_find_program_in_path(tool.program);
        if (!path) continue;
        const gchar* argv[] = {path, tool.argument, nullptr};
        if (g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                          nullptr, nullptr, nullptr)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Control_RunDLLW(HWND owner, HINSTANCE, LPCWSTR command, int) {
    // The comparison is exact and case-sensitive; a null or different command returns silently.
    if (!command || std::u16string_view(command) != u"inetcpl.cpl,,0") return;
    if (!StartSettingsTool())
        MessageBoxW(owner, kNoTool, kNoToolCaption, MB_OK | MB_ICONINFORMATION);
}
