/*
 * Builds and drives a small window with a label, a progress bar and one button for a single
 * download. The constructor shows it at once, and ShowProgress and ShowFailed then update it in
 * place. A button click, a close request and the window's destruction all lead to Dismiss, which
 * runs the callback given at construction. OnDestroy clears the widget pointers first, so later
 * updates and the destructor skip widgets that are already gone.
 */
#include "engine/download/DownloadProgressWindow.h"

#include <utility>

namespace {

constexpr char kTitle[] = "Download";
constexpr char kFailedPrefix[] = "Download failed: ";
constexpr int kBorder = 12;
constexpr int kSpacing = 8;
constexpr int kWidth = 360;

}  // namespace

CDownloadProgressWindow::CDownloadProgressWindow(GtkWindow* owner, const std::string& name,
                                                 std::function<void()> dismissed)
    : m_name(name), m_dismissed(std::move(dismissed)) {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), kTitle);
    gtk_window_set_type_hint(GTK_WINDOW(m_window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // A height of -1 lets the window take its natural height for the three rows.
    gtk_window_set_default_size(GTK_WINDOW(m_window), kWidth, -1);
    gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
    // Without an owner the window stands alone; with one, destroy-with-parent means OnDestroy can
    // run when the owner closes.
    if (owner) {
        gtk_window_set_transient_for(GTK_WINDOW(m_window), owner);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(m_window), TRUE);
        gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
    gtk_container_set_border_width(GTK_CONTAINER(box), kBorder);
    // The label starts as the plain name; m_name keeps a copy so ShowFailed can put the prefix in
    // front of it.
    m_label = gtk_label_new(name.c_str());
    gtk_label_set_xalign(GTK_LABEL(m_label), 0);
    gtk_label_set_ellipsize(GTK_LABEL(m_label), PANGO_ELLIPSIZE_MIDDLE);
    m_bar = gtk_progress_bar_new();
    m_button = gtk_button_new_with_mnemonic("_Cancel");
    gtk_widget_set_halign(m_button, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(box), m_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), m_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), m_button, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), box);
    g_signal_connect(m_button, "clicked", G_CALLBACK(OnClicked), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(OnDestroy), this);
    gtk_widget_show_all(m_window);
}

CDownloadProgressWindow::~CDownloadProgressWindow() {
    // A null m_window means OnDestroy already ran and the widgets are gone.
    if (!m_window) return;
    // These handlers are disconnected before the destroy, or its "destroy" signal would reach
    // OnDestroy and run the dismissed callback from inside the destructor.
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_button, this);
    gtk_widget_destroy(m_window);
}

void CDownloadProgressWindow::ShowProgress(double fraction) {
    // m_bar is null once the window was destroyed, so progress reported after that is ignored.
    if (m_bar) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_bar), fraction);
}

void CDownloadProgressWindow::ShowFailed() {
    if (!m_window) return;
    gtk_label_set_text(GTK_LABEL(m_label), (kFailedPrefix + m_name).c_str());
    // The button keeps its mnemonic and still leads to Dismiss; only its wording changes from
    // cancelling to closing.
    gtk_widget_hide(m_bar);
    gtk_button_set_label(GTK_BUTTON(m_button), "_Close");
}

// The callback may delete this window, and with it m_dismissed.
void CDownloadProgressWindow::Dismiss() {
    // The copy outlives this object if the callback deletes it.
    const std::function<void()> dismissed = m_dismissed;
    dismissed();
}

void CDownloadProgressWindow::OnClicked(GtkButton*, gpointer self) {
    static_cast<CDownloadProgressWindow*>(self)->Dismiss();
}

gboolean CDownloadProgressWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<CDownloadProgressWindow*>(self)->Dismiss();
    // TRUE keeps GTK from destroying the window itself; whether it goes is left to the dismissed
    // callback.
    return TRUE;
}

// The owner destroys its transients with it.
void CDownloadProgressWindow::OnDestroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<CDownloadProgressWindow*>(self);
    // Cleared before Dismiss, so a destructor reached from the callback returns early.
    window->m_window = window->m_label = window->m_bar = window->m_button = nullptr;
    window->Dismiss();
}
