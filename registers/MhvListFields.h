// The fields a list's data module declares on its table: each with the label
// the list shows it under, or hidden (the list reads it without showing it),
// and a display width; a calculated field (a text the module computes) stands
// among them where the list shows it. The declared fields are the table's
// columns, and the list shows them in this order.
#pragma once

#include "db/DataSet.h"

#include <span>

struct TListField {
    const char* field;
    const char* label;   // UTF-8; "" hides the field
    int width = 0;       // characters; 0 the field's own
    int calculated = 0;  // a calculated text of this many characters; 0 a field of the table
};

void DeclareListFields(zv::db::DataSet& table, std::span<const TListField> fields);
