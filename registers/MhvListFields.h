// The fields a list's data module declares on its table: each with the label
// the list shows it under, or hidden (the list reads it without showing it),
// and a display width; a calculated field (a text the module computes) and a
// lookup field (a field of the record another table holds for a key) stand
// among them where the list shows them. The declared fields are the table's
// columns, and the list shows them in this order.
#pragma once

#include "db/DataSet.h"

#include <span>

struct TListField {
    const char* field;
    const char* label;   // UTF-8; "" hides the field
    int width = 0;       // characters; 0 the field's own
    int calculated = 0;  // a calculated text of this many characters; 0 a field of the table
    // A lookup field of this many characters: `lookupResult` of the record of
    // the lookup source whose `lookupKey` equals this table's `lookupKey`
    // (without a source the module gives the field its text itself; the
    // list still sorts and searches the column by its key).
    int lookup = 0;
    const char* lookupKey = nullptr;
    const char* lookupResult = nullptr;
};

// `lookupSource`: the table the lookup fields read (null: none is declared).
void DeclareListFields(zv::db::DataSet& table, std::span<const TListField> fields,
                       zv::db::DataSet* lookupSource = nullptr);
