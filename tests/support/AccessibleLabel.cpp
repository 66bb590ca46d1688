/*
 * Reads a widget's accessible name and its ATK labelled-by relation, then checks that the label's
 * label-for relation names the widget back. Targets collects the targets of one relation, Name
 * turns a missing name into "", and PrintTo gives test failures a readable form.
 */
#include "support/AccessibleLabel.h"

#include <algorithm>
#include <vector>

namespace {

// Empty when the object has no relation set or no relation of this type; the referenced set is
// released once its targets are copied out.
std::vector<AtkObject*> Targets(AtkObject* object, AtkRelationType type) {
    std::vector<AtkObject*> found;
    AtkRelationSet* set = atk_object_ref_relation_set(object);
    AtkRelation* relation = set ? atk_relation_set_get_relation_by_type(set, type) : nullptr;
    GPtrArray* targets = relation ? atk_relation_get_target(relation) : nullptr;
    for (guint i = 0; targets && i < targets->len; ++i)
        found.push_back(ATK_OBJECT(g_ptr_array_index(targets, i)));
    if (set) g_object_unref(set);
    return found;
}

std::string Name(AtkObject* object) {
    const char* name = atk_object_get_name(object);
    return name ? name : "";
}

}  // namespace

AccessibleLabel AccessibleLabelOf(GtkWidget* field) {
    AtkObject* object = gtk_widget_get_accessible(field);
    AccessibleLabel seen{Name(object), {}, false};
    const std::vector<AtkObject*> labels = Targets(object, ATK_RELATION_LABELLED_BY);
    // With no label or with several, labelledBy stays "" and labelPointsBack stays false.
    if (labels.size() != 1) return seen;
    seen.labelledBy = Name(labels[0]);
    const std::vector<AtkObject*> fields = Targets(labels[0], ATK_RELATION_LABEL_FOR);
    seen.labelPointsBack = std::find(fields.begin(), fields.end(), object) != fields.end();
    return seen;
}

void PrintTo(const AccessibleLabel& label, std::ostream* out) {
    *out << "{name \"" << label.name << "\", labelled by \"" << label.labelledBy << "\", "
         << (label.labelPointsBack ? "label points back" : "label does not point back") << "}";
}
