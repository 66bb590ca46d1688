// The window manager's frame around top-level windows, as it states it (_NET_FRAME_EXTENTS):
// a shown window's own once framed; for a window not framed yet, the frame last measured on a
// shown window of its kind. Without a window manager there is no frame. Extents are RECTs of
// widths: left, top, right, bottom.
#pragma once

#include <gtk/gtk.h>

#include "platform/com/Types.h"
#include "platform/win/Geometry.h"

// Remembers the frame of a shown top-level window of this style for windows of its kind.
void MeasureFrameExtents(GtkWidget* topLevel, DWORD style);
// The frame around a top-level window of this style, shown or not.
RECT FrameExtentsOf(GtkWidget* topLevel, DWORD style);
// The frame a top-level window of this style gets; none without a caption or sizing border.
RECT FrameExtentsForStyle(DWORD style);
