// What the accessibility tree says of a field: its name, and the label it is read with.
#pragma once

#include <gtk/gtk.h>

#include <ostream>
#include <string>

struct AccessibleLabel {
    std::string name;
    // The accessible name of the one object the field is labelled by, "" when none.
    std::string labelledBy;
    // Whether that label names the field as what it labels.
    bool labelPointsBack = false;

    bool operator==(const AccessibleLabel&) const = default;
};

void PrintTo(const AccessibleLabel& label, std::ostream* out);

AccessibleLabel AccessibleLabelOf(GtkWidget* field);
