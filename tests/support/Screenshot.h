// Screenshots of what a user would see, written to the test output folder, and the colour of
// one point on the screen.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Writes the widget's window as <TestOutputDir()>/<name>.png; false when there was nothing to
// capture or the file could not be written.
bool SaveWidgetShot(GtkWidget* widget, const std::string& name);
// The whole screen, every window on it.
bool SaveScreenShot(const std::string& name);
// The colour the screen shows at (x, y), as "r,g,b"; "none" when it cannot be read.
std::string ScreenColour(int x, int y);
