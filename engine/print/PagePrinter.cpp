#include "engine/print/PagePrinter.h"

#include "engine/control/AskingPage.h"
#include "platform/win/glib/GObjectPtr.h"

namespace {

constexpr auto kPrint = CAskingPage::Question::Print;

GtkWindow* TopLevel(WebKitWebView* view) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

// The dialog said yes; the person must hear that nothing came of it.
void OnFailed(WebKitPrintOperation*, GError* error, gpointer) {
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                               GTK_BUTTONS_OK, "The page could not be printed.");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", error->message);
    gtk_window_set_title(GTK_WINDOW(box), "Print");
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(box);
}

}  // namespace

bool CPagePrinter::s_dialogUp = false;

CPagePrinter::~CPagePrinter() {
    Detach();
}

void CPagePrinter::Attach(WebKitWebView* view, HWND window) {
    m_view = view;
    m_window = window;
    g_signal_connect(view, "print", G_CALLBACK(OnPageRequest), this);
}

void CPagePrinter::Detach() {
    if (!m_view) return;
    g_signal_handlers_disconnect_by_data(m_view, this);
    m_view = nullptr;
    m_window = nullptr;
}

void CPagePrinter::Print() {
    if (!m_view || s_dialogUp) return;
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(m_view));
    RunDialog(operation.get());
}

// Handled here whatever the answer, so WebKit never shows a dialog of its own. The page may close
// the window while the dialog is up: its cancel still holds for the page.
gboolean CPagePrinter::OnPageRequest(WebKitWebView* view, WebKitPrintOperation* operation,
                                     gpointer self) {
    const CAskingPage page(view);
    if (s_dialogUp || page.Declined(kPrint)) return TRUE;
    if (!static_cast<CPagePrinter*>(self)->RunDialog(operation)) page.Decline(kPrint);
    return TRUE;
}

// The owner is disabled as under any modal dialog, so its close box cannot take the page away
// while the dialog prints it.
bool CPagePrinter::RunDialog(WebKitPrintOperation* operation) {
    const HWND owner = GetAncestorRoot(m_window);
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    s_dialogUp = true;
    const WebKitPrintOperationResponse response =
        webkit_print_operation_run_dialog(operation, TopLevel(m_view));
    s_dialogUp = false;
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (response != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) return false;
    // The pages are printed after the dialog; the operation lives until they are.
    g_signal_connect(operation, "failed", G_CALLBACK(OnFailed), nullptr);
    g_signal_connect(g_object_ref(operation), "finished", G_CALLBACK(g_object_unref), nullptr);
    return true;
}
