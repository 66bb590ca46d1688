/*
 * Maps the screen's horizontal dots per inch to a zoom percent by exact match: 120, 144 and 192
 * give 125, 150 and 200, and any other value, 96 or 168 alike, gives 100.
 */
#include "app/DisplayZoom.h"

#include "platform/win/window/DeviceContext.h"

namespace {

struct ResolutionZoom {
    int dotsPerInch;
    int percent;
};

constexpr ResolutionZoom kZooms[] = {{120, 125}, {144, 150}, {192, 200}};
constexpr int kNoZoom = 100;

}  // namespace

int GetDisplayZoomPercent() {
    const HDC dc = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    for (const ResolutionZoom& zoom : kZooms) {
        if (zoom.dotsPerInch == dotsPerInch) return zoom.percent;
    }
    return kNoZoom;
}
