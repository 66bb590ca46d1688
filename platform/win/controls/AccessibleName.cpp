// A field's accessible name from the label a person reads beside it, as the accessibility layer
// of Windows names a dialog's fields: the label's text without its mnemonic marks and without
// the colon and spaces that end it.
#include <string>

#include "platform/win/controls/Controls.h"

namespace {

std::string NameFromLabel(const char* text) {
    std::string name;
    for (const char* c = text; *c; ++c) {
        // "&&" stands for one "&"; a single one marks the mnemonic.
        if (*c == '&' && *++c == '\0') break;
        name.push_back(*c);
    }
    const std::size_t end = name.find_last_not_of(" \t:");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

void Relate(AtkObject* label, AtkObject* field, const std::string& name) {
    atk_object_set_name(field, name.c_str());
    atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, field);
    atk_object_add_relationship(field, ATK_RELATION_LABELLED_BY, label);
}

}  // namespace

void NameAfterLabel(GtkWidget* label, GtkWidget* field) {
    const std::string name = NameFromLabel(gtk_label_get_text(GTK_LABEL(label)));
    if (name.empty()) return;
    AtkObject* labelObject = gtk_widget_get_accessible(label);
    Relate(labelObject, gtk_widget_get_accessible(field), name);
    // A combo box's edit field is read on its own, and is named alike.
    if (GTK_IS_COMBO_BOX(field) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(field)))
        Relate(labelObject, gtk_widget_get_accessible(gtk_bin_get_child(GTK_BIN(field))), name);
}
