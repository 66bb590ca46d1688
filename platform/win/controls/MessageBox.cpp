/*
 * Maps a message box's type bits onto a modal GtkMessageDialog, runs it in a nested loop, and
 * turns the GTK response back into IDOK or IDCANCEL.
 */
#include "platform/win/controls/MessageBox.h"

#include "platform/com/TextConv.h"
#include "platform/win/hosting/WidgetWindow.h"

namespace {

constexpr UINT kButtonsMask = 0xF;
constexpr UINT kIconMask = 0xF0;

// Only error and information get their own kind; MB_ICONEXCLAMATION, no icon bits and any other
// value show as a warning.
GtkMessageType Kind(UINT type) {
    switch (type & kIconMask) {
        case MB_ICONERROR:
            return GTK_MESSAGE_ERROR;
        case MB_ICONINFORMATION:
            return GTK_MESSAGE_INFO;
        default:
            return GTK_MESSAGE_WARNING;
    }
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    GtkWidget* ownerWidget = GetWindowWidget(owner);
    const bool okCancel = (type & kButtonsMask) == MB_OKCANCEL;
    GtkWidget* box =
        gtk_message_dialog_new(ownerWidget ? GTK_WINDOW(ownerWidget) : nullptr, GTK_DIALOG_MODAL,
                               Kind(type), okCancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                               WideToUtf8(text ? text : u"").c_str());
    if (caption) gtk_window_set_title(GTK_WINDOW(box), WideToUtf8(caption).c_str());
    if (owner) EnableWindow(owner, FALSE);
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // The owner may have been destroyed while the dialog ran, so it is re-enabled only if it still
    // exists.
    if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
    return response == GTK_RESPONSE_OK ? IDOK : IDCANCEL;
}
