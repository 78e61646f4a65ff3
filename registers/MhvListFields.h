// The fields a list's data module declares on its table: each with the label
// the list shows it under, or hidden (the list reads it without showing it),
// and a display width. The declared fields are the table's columns, in this
// order; the list chooses the order it shows them in.
#pragma once

#include "db/DataSet.h"

#include <span>

struct TListField {
    const char* field;
    const char* label;   // UTF-8; "" hides the field
    int width = 0;       // characters; 0 the field's own
};

void DeclareListFields(zv::db::DataSet& table, std::span<const TListField> fields);
