// The extended combo box: a GtkComboBoxText with an entry. Its edit field is a child window of
// its own over the entry, as CBEM_GETEDITCONTROL hands it out.
#include <algorithm>
#include <utility>

#include "platform/com/TextConv.h"
#include "platform/win/controls/CommonControls.h"
#include "platform/win/controls/Controls.h"

namespace {

GtkComboBoxText* Combo(Window* window) {
    return GTK_COMBO_BOX_TEXT(window->widget);
}

int ItemCount(Window* window) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(window->widget));
    return gtk_tree_model_iter_n_children(model, nullptr);
}

std::u16string ItemText(Window* window, int index) {
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(window->widget));
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return {};
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    std::u16string result = Utf8ToWide(text ? text : "");
    g_free(text);
    return result;
}

LRESULT GetItem(Window* window, COMBOBOXEXITEMW* item) {
    if (!item || !(item->mask & CBEIF_TEXT) || !item->pszText || item->cchTextMax <= 0 ||
        item->iItem < 0 || item->iItem >= ItemCount(window))
        return FALSE;
    const std::u16string text = ItemText(window, static_cast<int>(item->iItem));
    const std::size_t n = std::min<std::size_t>(text.size(), item->cchTextMax - 1);
    std::copy_n(text.data(), n, item->pszText);
    item->pszText[n] = 0;
    return TRUE;
}

LRESULT InsertItem(Window* window, const COMBOBOXEXITEMW* item) {
    if (!item || !(item->mask & CBEIF_TEXT) || !item->pszText) return -1;
    const int count = ItemCount(window);
    const int index =
        item->iItem < 0 || item->iItem > count ? count : static_cast<int>(item->iItem);
    gtk_combo_box_text_insert_text(Combo(window), index, WideToUtf8(item->pszText).c_str());
    return index;
}

LRESULT DeleteItem(Window* window, WPARAM index) {
    if (index >= static_cast<WPARAM>(ItemCount(window))) return -1;
    gtk_combo_box_text_remove(Combo(window), static_cast<int>(index));
    return ItemCount(window);
}

// An item picked from the list puts the focus back into the edit field, as on Windows, so that
// Enter loads it; the arrow button clicked to open the list would keep it otherwise.
void OnItemPicked(GtkComboBox* combo, gpointer) {
    if (gtk_combo_box_get_active(combo) >= 0)
        gtk_widget_grab_focus(gtk_bin_get_child(GTK_BIN(combo)));
}

// The edit record joins the window system on first use; until then the combo box owns it.
HWND EditControl(Window* window) {
    if (auto* edit = static_cast<Window*>(window->controlData)) {
        window->controlData = nullptr;
        AttachWidget(edit, gtk_bin_get_child(GTK_BIN(window->widget)));
    }
    return window->children.empty() ? nullptr : window->children.front();
}

// A link or text dropped on the edit field is an address given whole, as in other browsers: it
// replaces the text and is confirmed at once, through the Enter a person would press. Text
// dragged within the field moves as GTK moves it.
void OnDropped(GtkWidget* entry, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
               guint, guint time, gpointer data) {
    if (gtk_drag_get_source_widget(context) == entry) return;
    g_autofree char* text = reinterpret_cast<char*>(gtk_selection_data_get_text(selection));
    if (!text || !*g_strstrip(text)) return;
    g_signal_stop_emission_by_name(entry, "drag-data-received");
    gtk_drag_finish(context, TRUE, FALSE, time);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
    Window* window = LiveWindow(static_cast<Window*>(data));
    HWND edit = window ? EditControl(window) : nullptr;
    if (!edit) return;
    SetFocus(edit);
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, time, {0, 0}};
    FilterMessage(&enter);
}

GtkWidget* CreateComboBoxEx(Window* window, LPCWSTR) {
    GtkWidget* combo = gtk_combo_box_text_new_with_entry();
    g_signal_connect(combo, "changed", G_CALLBACK(OnItemPicked), nullptr);
    // Before the entry's own handler, which inserts the text where it was dropped.
    g_signal_connect(gtk_bin_get_child(GTK_BIN(combo)), "drag-data-received", G_CALLBACK(OnDropped),
                     window);
    auto* edit = new Window;
    edit->cls = &kEditClass;
    edit->parent = window;
    edit->style = WS_CHILD | WS_VISIBLE;
    edit->ownsWidget = false;
    window->controlData = edit;
    return combo;
}

LRESULT ComboBoxExProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = LiveWindow(handle);
    if (!window) return 0;
    switch (message) {
        case CBEM_GETEDITCONTROL:
            return reinterpret_cast<LRESULT>(EditControl(window));
        case CB_GETCOUNT:
            return ItemCount(window);
        case CBEM_GETITEMW:
            return GetItem(window, reinterpret_cast<COMBOBOXEXITEMW*>(lParam));
        case CBEM_INSERTITEMW:
            return InsertItem(window, reinterpret_cast<const COMBOBOXEXITEMW*>(lParam));
        case CBEM_DELETEITEM:
            return DeleteItem(window, wParam);
        case WM_NCDESTROY:
            delete static_cast<Window*>(std::exchange(window->controlData, nullptr));
            return 0;
        default:
            return DefWindowProcW(handle, message, wParam, lParam);
    }
}

}  // namespace

const WindowClass kComboBoxExClass{WC_COMBOBOXEXW, CreateComboBoxEx, ComboBoxExProc};
