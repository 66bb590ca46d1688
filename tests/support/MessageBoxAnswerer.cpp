/*
 * A 20 ms timer on the default main context, which also fires inside nested modal loops, records
 * and answers each visible message dialog; the destructor removes the timer so it never fires with
 * a dead object.
 */
#include "support/MessageBoxAnswerer.h"

#include <gtk/gtk.h>

namespace {

constexpr guint kPollMs = 20;

}  // namespace

MessageBoxAnswerer::MessageBoxAnswerer(int response)
    : response(response), m_source(g_timeout_add(kPollMs, AnswerOpenBoxes, this)) {}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    g_source_remove(m_source);
}

gboolean MessageBoxAnswerer::AnswerOpenBoxes(gpointer self) {
    auto* answerer = static_cast<MessageBoxAnswerer*>(self);
    for (GList* l = gtk_window_list_toplevels(); l; l = g_list_delete_link(l, l)) {
        if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data)))
            continue;
        gchar* text = nullptr;
        g_object_get(l->data, "text", &text, nullptr);
        answerer->texts.push_back(text ? text : "");
        g_free(text);
        // The text is read first because answering may close the dialog.
        gtk_dialog_response(GTK_DIALOG(l->data), answerer->response);
    }
    return G_SOURCE_CONTINUE;
}
