// Buttons, edit fields and static texts.
#include "platform/com/TextConv.h"
#include "platform/win/controls/Controls.h"

namespace {

// gtk_button_get_label returns null for a button that has no label, so the empty string stands in
// to keep std::string from being built from a null pointer.
std::string ButtonText(GtkWidget* w) {
    const char* label = gtk_button_get_label(GTK_BUTTON(w));
    return label ? label : "";
}
void SetButtonText(GtkWidget* w, const char* t) {
    gtk_button_set_label(GTK_BUTTON(w), t);
}
std::string EntryText(GtkWidget* w) {
    return gtk_entry_get_text(GTK_ENTRY(w));
}
void SetEntryText(GtkWidget* w, const char* t) {
    gtk_entry_set_text(GTK_ENTRY(w), t);
}
std::string LabelText(GtkWidget* w) {
    return gtk_label_get_text(GTK_LABEL(w));
}
void SetLabelText(GtkWidget* w, const char* t) {
    gtk_label_set_text(GTK_LABEL(w), t);
}

// Reports a click the way a Windows button does: the parent gets WM_COMMAND synchronously, with
// the control id in the low word and BN_CLICKED in the high word of wParam, and the button's own
// Window as lParam. Only the low 16 bits of the id reach the parent.
void OnButtonClicked(GtkButton*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    SendMessageW(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(window));
}

// BS_DEFPUSHBUTTON becomes GTK's "suggested-action" style class. The Window pointer is the
// signal's data, and OnButtonClicked dereferences it on every click.
GtkWidget* CreateButton(Window* window, LPCWSTR text) {
    GtkWidget* button = gtk_button_new_with_label(WideToUtf8(text).c_str());
    if (window->style & BS_DEFPUSHBUTTON)
        gtk_style_context_add_class(gtk_widget_get_style_context(button), "suggested-action");
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), window);
    return button;
}

// WS_BORDER decides whether the entry draws a frame, and ES_PASSWORD hides the typed characters.
GtkWidget* CreateEdit(Window* window, LPCWSTR text) {
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), WideToUtf8(text).c_str());
    gtk_entry_set_has_frame(GTK_ENTRY(entry), (window->style & WS_BORDER) != 0);
    gtk_entry_set_visibility(GTK_ENTRY(entry), (window->style & ES_PASSWORD) == 0);
    return entry;
}

// The label is anchored to the top-left corner and wraps its lines, which matches a left-aligned
// static control.
GtkWidget* CreateStatic(Window*, LPCWSTR text) {
    GtkWidget* label = gtk_label_new(WideToUtf8(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    return label;
}

// BM_CLICK is handled here and every other message goes to the shared text handling. An
// insensitive (disabled) button ignores BM_CLICK, so its parent gets no WM_COMMAND.
LRESULT ButtonProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != BM_CLICK) return HandleTextMessage(w, m, wp, lp, ButtonText, SetButtonText);
    if (gtk_widget_is_sensitive(w->widget)) gtk_button_clicked(GTK_BUTTON(w->widget));
    return 0;
}
// For EM_SETSEL, wParam is the start of the selection and lParam is its end.
LRESULT EditProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != EM_SETSEL) return HandleTextMessage(w, m, wp, lp, EntryText, SetEntryText);
    // GTK, too, takes an end of -1 for the end of the text.
    gtk_editable_select_region(GTK_EDITABLE(w->widget), static_cast<int>(wp), static_cast<int>(lp));
    return 0;
}
LRESULT StaticProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return HandleTextMessage(w, m, wp, lp, LabelText, SetLabelText);
}

}  // namespace

// Each class record pairs a Windows class name with the function that builds its widget and the
// procedure that receives its messages.
const WindowClass kButtonClass{WC_BUTTONW, CreateButton, ButtonProc};
const WindowClass kEditClass{WC_EDITW, CreateEdit, EditProc};
const WindowClass kStaticClass{WC_STATICW, CreateStatic, StaticProc};
