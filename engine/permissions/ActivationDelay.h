// A button a page could trick the person into pressing (a second click of a double-click, keys
// typed for something else) takes effect only once it has been in view for a moment: it waits
// after it appears and after its window regains the focus.
#pragma once

#include <gtk/gtk.h>

#include <functional>

class CActivationDelay {
public:
    // The wait, as a well-known browser's security prompts keep it.
    static constexpr guint kDelayMs = 1000;
    // Told each time the button starts waiting (false) and once the wait is over (true).
    using Changed = std::function<void(bool ready)>;

    explicit CActivationDelay(Changed changed) : m_changed(std::move(changed)) {}
    ~CActivationDelay();
    CActivationDelay(const CActivationDelay&) = delete;
    CActivationDelay& operator=(const CActivationDelay&) = delete;

    // The widget shows the button: the wait starts again whenever it is mapped and whenever the
    // window that holds it gains the focus.
    void Watch(GtkWidget* widget);
    void Stop();
    // Starts the wait again now.
    void Arm();
    bool Ready() const { return m_ready; }

private:
    static void OnMap(GtkWidget* widget, gpointer self);
    static gboolean OnFocusIn(GtkWidget* window, GdkEvent* event, gpointer self);
    static void OnHierarchyChanged(GtkWidget* widget, GtkWidget* previous, gpointer self);
    static void OnWindowDestroyed(GtkWidget* window, gpointer self);
    static gboolean OnElapsed(gpointer self);

    // Follows the top-level window the widget now lies in.
    void FollowWindow();
    void CancelTimer();

    Changed m_changed;
    GtkWidget* m_widget = nullptr;
    GtkWidget* m_window = nullptr;
    guint m_timer = 0;
    bool m_ready = false;
};
