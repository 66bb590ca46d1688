/*
 * Each check grabs from the screen the top-left 320 x 150 pixels of a view, packs them as RGB
 * values and compares them with the same pixels of a BareView. ExpectDrawnAsBare polls with
 * RunUntil, taking both captures again each round, so it waits both for the bare engine to paint
 * the page and for the program's view to match it. On failure it reports how many pixels differ
 * and saves a screenshot.
 */
#include "popup/BareDrawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "support/MainLoop.h"
#include "support/Screenshot.h"

namespace {

// The part of the page kDrawing places its content in; the captures cover only this part.
constexpr int kDrawnWidth = 320;
constexpr int kDrawnHeight = 150;
// Per channel: what two draws of the same page may differ by.
constexpr int kColourTolerance = 8;

// The screen's pixels over the drawn part of a view, one RGB triple each.
std::vector<int> DrawnPixels(GtkWidget* view) {
    gint x = 0, y = 0;
    // The origin is in root-window coordinates, so the capture reads whatever is on screen there,
    // including any window that overlaps the view.
    gdk_window_get_origin(gtk_widget_get_window(view), &x, &y);
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, kDrawnWidth, kDrawnHeight);
    std::vector<int> pixels;
    // A failed capture gives an empty vector, which DifferingPixels counts as all 48000 pixels
    // differing and DrawingPainted rejects, so it never passes as a match.
    if (!shot) return pixels;
    const int stride = gdk_pixbuf_get_rowstride(shot);
    // Rows may be padded and pixels may carry alpha, so offsets use the stride and the channel
    // count, and only the first three channels are kept.
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* data = gdk_pixbuf_read_pixels(shot);
    for (int row = 0; row < kDrawnHeight; ++row) {
        for (int column = 0; column < kDrawnWidth; ++column) {
            const guchar* pixel = data + row * stride + column * channels;
            pixels.insert(pixels.end(), {pixel[0], pixel[1], pixel[2]});
        }
    }
    g_object_unref(shot);
    return pixels;
}

int DifferingPixels(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.size() != b.size() || a.empty()) return kDrawnWidth * kDrawnHeight;
    int differing = 0;
    // A pixel counts once however many channels are off: (255,255,255) against (250,240,255) has
    // red off by 5, within 8, and green off by 15, so it adds one.
    for (std::size_t i = 0; i < a.size(); i += 3) {
        for (std::size_t c = i; c < i + 3; ++c) {
            if (std::abs(a[c] - b[c]) > kColourTolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// White, the box, its inverted middle and the cube's faces: the page has been drawn, not only
// its background.
bool DrawingPainted(const std::vector<int>& pixels) {
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    // A blank white capture has one colour and fails here.
    return colours.size() >= 5;
}

}  // namespace

void ExpectDrawnAsBare(GtkWidget* view, const BareView& bare, const char* which) {
    const bool same = RunUntil([&] {
        const std::vector<int> expected = DrawnPixels(bare.View());
        return DrawingPainted(expected) && DifferingPixels(DrawnPixels(view), expected) == 0;
    });
    // The message takes fresh captures, so its count may differ from the last round of polling.
    EXPECT_TRUE(same) << which << ": "
                      << DifferingPixels(DrawnPixels(view), DrawnPixels(bare.View()))
                      << " pixels differ from the bare engine's";
    if (!same) SaveScreenShot(std::string("drawn-unlike-the-engine-") + which);
}
