// The find bar of a view's window: the page's matches highlighted as the person types, where the
// current one stands among them ("3 of 12"), the next and the previous one, and a plain
// "No matches".
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

class CFindBar {
public:
    CFindBar() = default;
    ~CFindBar();
    CFindBar(const CFindBar&) = delete;
    CFindBar& operator=(const CFindBar&) = delete;

    void Attach(WebKitWebView* view);
    // Safe to call when already detached.
    void Detach();
    // Shows the bar with the focus in its text, all of it selected.
    void Open();
    // Moves to the next or the previous match; a closed bar opens first.
    void Next();
    void Previous();

private:
    void Build();
    // Whether the text in the bar is the one searched for last.
    bool IsSearched() const;
    void Search();
    void Step(int direction);
    void ShowCount();
    // "3 of 12", or for more matches than are counted "3 of 1000+" while the current one is
    // among the counted ones.
    std::string CountText() const;
    // Where the current match is after a step of +1 or -1.
    guint Stepped(int step) const;
    // The step the answer just come from WebKit was for.
    int TakeStep();
    void Close();
    void PointAtView();

    static void OnSearchChanged(GtkSearchEntry* entry, gpointer self);
    static gboolean OnEntryKey(GtkWidget* entry, GdkEventKey* event, gpointer self);
    static void OnClosed(GtkPopover* bar, gpointer self);
    static void OnFound(WebKitFindController* finder, guint matches, gpointer self);
    static void OnCounted(WebKitFindController* finder, guint matches, gpointer self);
    static void OnNotFound(WebKitFindController* finder, gpointer self);
    static void OnViewResized(GtkWidget* view, GdkRectangle* allocation, gpointer self);

    WebKitWebView* m_view = nullptr;
    // A popover of the view's window, destroyed with it; null until first opened.
    GtkWidget* m_bar = nullptr;
    GtkWidget* m_entry = nullptr;
    GtkWidget* m_count = nullptr;
    // What WebKit searches for while the bar is open.
    std::string m_searched;
    // WebKit's count, which says when there are more than it counted.
    guint m_matches = 0;
    // 1 for the first match a search found; 0 when there is none.
    guint m_current = 0;
    // What each search WebKit has yet to answer asked for, in order: 0 for a new text, else a
    // step of +1 or -1.
    std::deque<int> m_steps;
};
