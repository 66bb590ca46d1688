// The window manager's frame around top-level windows, as it states it (_NET_FRAME_EXTENTS):
// a shown window's own once framed; for a window not framed yet, the frame last measured on a
// shown window of its kind. Without a window manager there is no frame. Extents are RECTs of
// widths: left, top, right, bottom.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "platform/com/Types.h"
#include "platform/win/window/Geometry.h"

// What the window manager states for a shown top-level window now (a question to the X server);
// nothing before it has framed the window.
std::optional<RECT> StatedFrameExtents(GtkWidget* topLevel);
bool IsFrameExtentsProperty(GdkAtom property);
// Remembers the frame stated for a shown top-level window of this style for windows of its kind.
void RememberFrameExtents(GtkWidget* topLevel, DWORD style, const std::optional<RECT>& stated);
// The frame around a top-level window of this style: the one stated for it, if any, else the
// one its kind gets.
RECT FrameExtentsOf(const std::optional<RECT>& stated, DWORD style);
// The frame a top-level window of this style gets; none without a caption or sizing border.
RECT FrameExtentsForStyle(DWORD style);
