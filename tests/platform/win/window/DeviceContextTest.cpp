/*
 * Tests the screen device context. A null context reports no caps. GetDC returns null until GTK
 * has opened a display. LOGPIXELSX follows the GDK screen resolution, rounded to the nearest whole
 * number, with 96 when no resolution is set.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/win/window/DeviceContext.h"
#include "support/ScreenTest.h"

TEST(DeviceContext, NullContextHasNoCaps) {
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 0);
}

// In a fresh process, so that no other test has opened the display yet.
TEST(DeviceContext, NoScreenBeforeGtkOpensTheDisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In threadsafe style the death test re-runs the test binary, so the child starts with no
    // display open; it exits 0 only if GetDC gave null.
    EXPECT_EXIT(std::exit(GetDC(nullptr) == nullptr ? 0 : 1), testing::ExitedWithCode(0), "");
}

using DeviceContextScreen = ScreenTest;

TEST_F(DeviceContextScreen, LogPixelsIsTheRoundedScreenResolution) {
    struct Case {
        double resolution;
        int dotsPerInch;
    };
    // 143.6 rounds up to 144 and 119.4 rounds down to 119, while -1 yields 96.
    const Case cases[] = {{96, 96}, {120, 120}, {143.6, 144}, {119.4, 119}, {-1, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        gdk_screen_set_resolution(gdk_screen_get_default(), c.resolution);
        const HDC dc = GetDC(nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dotsPerInch);
        // An index other than LOGPIXELSX reports 0; ReleaseDC returns 1 for a context from GetDC.
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX + 2), 0);
        EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    }
}
