#include "engine/keys/PageZoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kBaseDpi = 96.0;

// Each step changes the size by a tenth to a quarter, as in other browsers.
constexpr int kPersonLevels[] = {30, 40, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

// WebKitGTK already scales pages by the screen's dpi / 96; GDK reports -1 for the default 96.
double ScreenScale(WebKitWebView* view) {
    const gdouble dpi = gdk_screen_get_resolution(gtk_widget_get_screen(GTK_WIDGET(view)));
    return (dpi > 0 ? dpi : kBaseDpi) / kBaseDpi;
}

}  // namespace

bool CPageZoom::SetHostPercent(int percent) {
    if (!m_view) return false;
    m_hostPercent = percent;
    Show(percent);
    return true;
}

void CPageZoom::StepIn() {
    if (!m_view) return;
    const int now = CurrentPercent();
    const int* next = std::upper_bound(std::begin(kPersonLevels), std::end(kPersonLevels), now);
    if (next != std::end(kPersonLevels)) Show(*next);
}

void CPageZoom::StepOut() {
    if (!m_view) return;
    const int now = CurrentPercent();
    const int* below = std::lower_bound(std::begin(kPersonLevels), std::end(kPersonLevels), now);
    if (below != std::begin(kPersonLevels)) Show(*std::prev(below));
}

void CPageZoom::BackToHost() {
    if (m_view) Show(m_hostPercent);
}

int CPageZoom::CurrentPercent() const {
    return static_cast<int>(
        std::lround(webkit_web_view_get_zoom_level(m_view) * ScreenScale(m_view) * 100.0));
}

// The host sets its zoom at every completed document, nearly always the one the view has.
void CPageZoom::Show(int percent) {
    const double level = percent / 100.0 / ScreenScale(m_view);
    if (webkit_web_view_get_zoom_level(m_view) != level)
        webkit_web_view_set_zoom_level(m_view, level);
}
