#include "engine/dialogs/ScriptDialogs.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kTitle[] = "Leave page?";
constexpr char kExplanation[] =
    "This page asks whether to leave it. Changes you made there may not be saved.";
// The widget WebKit puts over a view for a script dialog it shows itself.
constexpr char kInViewDialogType[] = "WebKitScriptDialogImpl";

void CollectInViewDialog(GtkWidget* child, gpointer found) {
    if (std::strcmp(G_OBJECT_TYPE_NAME(child), kInViewDialogType) == 0)
        static_cast<std::vector<GtkWidget*>*>(found)->push_back(child);
}

}  // namespace

// Stay is the default: Enter or Esc pressed without reading keeps the person's work. The page's
// window comes to the front first: asked for each window as the program ends, the person sees
// whose work it is.
bool CScriptDialogs::AskToLeave(WebKitWebView* view) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* owner = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    if (owner) gtk_window_present(owner);
    GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", kTitle);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", kExplanation);
    gtk_window_set_title(GTK_WINDOW(dialog), kTitle);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Leave", GTK_RESPONSE_ACCEPT, "_Stay",
                           GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_ACCEPT;
}

void CScriptDialogs::Withdraw(WebKitWebView* view) {
    std::vector<GtkWidget*> found;
    gtk_container_forall(GTK_CONTAINER(view), CollectInViewDialog, &found);
    for (GtkWidget* dialog : found) gtk_widget_destroy(dialog);
}
