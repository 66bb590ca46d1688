#include "engine/find/FindBar.h"

#include <algorithm>
#include <string>

namespace {

constexpr auto kOptions = static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE |
                                                         WEBKIT_FIND_OPTIONS_WRAP_AROUND);
// As many as a person could step through; WebKit highlights each one.
constexpr guint kMaxMatches = 1000;
// WebKit's count when there are more matches than it was asked to count.
constexpr guint kTooManyToCount = G_MAXUINT;
// Where the current match is once the person has stepped out of the counted ones: WebKit goes
// on past them, and wraps round at a last match nobody counted.
constexpr guint kBeyondCounted = G_MAXUINT;
constexpr char kNoMatches[] = "No matches";
// The bar hangs from the page's top edge, this far from its right edge.
constexpr int kRightInset = 24;

GtkWidget* IconButton(const char* icon, const char* tooltip) {
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(button, tooltip);
    // The focus stays in the text, where the keys are.
    gtk_widget_set_focus_on_click(button, FALSE);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    return button;
}

}  // namespace

CFindBar::~CFindBar() {
    Detach();
}

void CFindBar::Attach(WebKitWebView* view) {
    m_view = view;
    WebKitFindController* finder = webkit_web_view_get_find_controller(view);
    g_signal_connect(finder, "found-text", G_CALLBACK(OnFound), this);
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(OnNotFound), this);
    g_signal_connect(finder, "counted-matches", G_CALLBACK(OnCounted), this);
    g_signal_connect(view, "size-allocate", G_CALLBACK(OnViewResized), this);
}

void CFindBar::Detach() {
    if (!m_view) return;
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(m_view), this);
    g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
    if (!m_bar) return;
    g_signal_handlers_disconnect_by_data(m_bar, this);
    g_signal_handlers_disconnect_by_data(m_entry, this);
    g_object_remove_weak_pointer(G_OBJECT(m_bar), reinterpret_cast<gpointer*>(&m_bar));
    gtk_widget_destroy(m_bar);
    m_bar = nullptr;
}

void CFindBar::Build() {
    m_bar = gtk_popover_new(GTK_WIDGET(m_view));
    g_object_add_weak_pointer(G_OBJECT(m_bar), reinterpret_cast<gpointer*>(&m_bar));
    gtk_popover_set_modal(GTK_POPOVER(m_bar), FALSE);
    gtk_popover_set_position(GTK_POPOVER(m_bar), GTK_POS_BOTTOM);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_container_set_border_width(GTK_CONTAINER(row), 4);
    m_entry = gtk_search_entry_new();
    gtk_widget_set_name(m_entry, "find-text");
    gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 24);
    m_count = gtk_label_new("");
    gtk_widget_set_name(m_count, "find-count");
    gtk_label_set_width_chars(GTK_LABEL(m_count), 13);
    GtkWidget* previous = IconButton("go-up-symbolic", "Previous match (Shift+Enter)");
    GtkWidget* next = IconButton("go-down-symbolic", "Next match (Enter)");
    GtkWidget* close = IconButton("window-close-symbolic", "Close (Esc)");
    for (GtkWidget* child : {m_entry, m_count, previous, next, close})
        gtk_box_pack_start(GTK_BOX(row), child, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(m_bar), row);
    gtk_widget_show_all(row);
    g_signal_connect(m_entry, "search-changed", G_CALLBACK(OnSearchChanged), this);
    g_signal_connect(m_entry, "key-press-event", G_CALLBACK(OnEntryKey), this);
    g_signal_connect(m_bar, "closed", G_CALLBACK(OnClosed), this);
    g_signal_connect_swapped(previous, "clicked", G_CALLBACK(+[](CFindBar* bar) { bar->Step(-1); }),
                             this);
    g_signal_connect_swapped(next, "clicked", G_CALLBACK(+[](CFindBar* bar) { bar->Step(1); }),
                             this);
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(+[](CFindBar* bar) { bar->Close(); }),
                             this);
}

void CFindBar::Open() {
    if (!m_view) return;
    if (!m_bar) Build();
    PointAtView();
    gtk_popover_popup(GTK_POPOVER(m_bar));
    gtk_widget_grab_focus(m_entry);
    gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
    // The text of the last time, found again.
    Search();
}

void CFindBar::Next() {
    if (!m_bar || !gtk_widget_get_visible(m_bar)) return Open();
    Step(1);
}

void CFindBar::Previous() {
    if (!m_bar || !gtk_widget_get_visible(m_bar)) return Open();
    Step(-1);
}

bool CFindBar::IsSearched() const {
    return m_searched == gtk_entry_get_text(GTK_ENTRY(m_entry));
}

// A new text starts over: the first match WebKit finds for it counts as the first.
void CFindBar::Search() {
    if (IsSearched()) return;
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    const char* text = gtk_entry_get_text(GTK_ENTRY(m_entry));
    webkit_find_controller_search_finish(finder);
    m_searched = text;
    m_matches = 0;
    m_current = 0;
    if (!*text) return ShowCount();
    // The count of the text searched before is none of this one's.
    gtk_label_set_text(GTK_LABEL(m_count), "");
    m_steps.push_back(0);
    // Counting after the search would take its highlights away.
    webkit_find_controller_count_matches(finder, text, kOptions, kMaxMatches);
    webkit_find_controller_search(finder, text, kOptions, kMaxMatches);
}

void CFindBar::Step(int direction) {
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_view);
    // Typing is searched after a short pause; Enter in it searches at once.
    if (!IsSearched()) return Search();
    if (!m_matches) return;
    m_steps.push_back(direction);
    if (direction > 0) {
        webkit_find_controller_search_next(finder);
    } else {
        webkit_find_controller_search_previous(finder);
    }
}

void CFindBar::ShowCount() {
    const bool none = !m_matches && *gtk_entry_get_text(GTK_ENTRY(m_entry));
    GtkStyleContext* style = gtk_widget_get_style_context(m_entry);
    if (none) {
        gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
    } else {
        gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
    }
    const std::string count = m_matches ? CountText() : none ? kNoMatches : "";
    gtk_label_set_text(GTK_LABEL(m_count), count.c_str());
}

std::string CFindBar::CountText() const {
    const std::string total = m_matches == kTooManyToCount ? std::to_string(kMaxMatches) + "+"
                                                           : std::to_string(m_matches);
    if (m_current == kBeyondCounted) return total + " matches";
    return std::to_string(m_current) + " of " + total;
}

guint CFindBar::Stepped(int step) const {
    const auto next = static_cast<gint64>(m_current) + step;
    if (m_matches == kTooManyToCount) {
        if (m_current == kBeyondCounted || next < 1 || next > kMaxMatches) return kBeyondCounted;
        return static_cast<guint>(next);
    }
    // Both ways round, as WebKit wraps.
    const auto count = static_cast<gint64>(m_matches);
    return static_cast<guint>((next - 1 + count) % count) + 1;
}

void CFindBar::Close() {
    if (m_bar) gtk_popover_popdown(GTK_POPOVER(m_bar));
}

void CFindBar::PointAtView() {
    GtkAllocation view{};
    gtk_widget_get_allocation(GTK_WIDGET(m_view), &view);
    const GdkRectangle edge{std::max(view.width - kRightInset, 0), 0, 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(m_bar), &edge);
}

void CFindBar::OnSearchChanged(GtkSearchEntry*, gpointer self) {
    static_cast<CFindBar*>(self)->Search();
}

gboolean CFindBar::OnEntryKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* bar = static_cast<CFindBar*>(self);
    const bool shift = event->state & GDK_SHIFT_MASK;
    switch (event->keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_F3:
            bar->Step(shift ? -1 : 1);
            return TRUE;
        case GDK_KEY_Escape:
            bar->Close();
            return TRUE;
        default:
            return FALSE;
    }
}

// However it closed, the highlights go and the keys return to the page.
void CFindBar::OnClosed(GtkPopover*, gpointer self) {
    auto* bar = static_cast<CFindBar*>(self);
    if (!bar->m_view) return;
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(bar->m_view));
    bar->m_searched.clear();
    gtk_widget_grab_focus(GTK_WIDGET(bar->m_view));
}

// What WebKit found says where the current match is; how many there are comes apart.
void CFindBar::OnFound(WebKitFindController*, guint, gpointer self) {
    auto* bar = static_cast<CFindBar*>(self);
    const int step = bar->TakeStep();
    if (!bar->m_bar) return;
    const bool first = step == 0 || bar->m_current == 0 || bar->m_matches == 0;
    bar->m_current = first ? 1 : bar->Stepped(step);
    bar->ShowCount();
}

void CFindBar::OnCounted(WebKitFindController*, guint matches, gpointer self) {
    auto* bar = static_cast<CFindBar*>(self);
    if (!bar->m_bar) return;
    bar->m_matches = matches;
    if (bar->m_current > matches) bar->m_current = matches ? 1 : 0;
    bar->ShowCount();
}

int CFindBar::TakeStep() {
    if (m_steps.empty()) return 0;
    const int step = m_steps.front();
    m_steps.pop_front();
    return step;
}

void CFindBar::OnNotFound(WebKitFindController*, gpointer self) {
    auto* bar = static_cast<CFindBar*>(self);
    bar->TakeStep();
    if (!bar->m_bar) return;
    bar->m_matches = 0;
    bar->m_current = 0;
    bar->ShowCount();
}

void CFindBar::OnViewResized(GtkWidget*, GdkRectangle*, gpointer self) {
    auto* bar = static_cast<CFindBar*>(self);
    if (bar->m_bar) bar->PointAtView();
}
