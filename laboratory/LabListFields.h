// The columns a laboratory list's data module declares on its table, in the
// order the list shows them: fields of the table (with their type), texts the
// module computes, and lookup fields, each with the title it is shown under,
// or hidden (read by the list without being shown), and a display width.
#pragma once

#include "db/DataSet.h"

#include <span>

struct TLabListField {
    const char* Field;
    const char* Label;     // UTF-8; "" hides the field
    zv::db::FieldType Type = zv::db::FieldType::String;
    int Calculated = 0;    // a text of this many characters computed by the module; 0 a field of the table
    int Width = 0;         // display width in characters; 0 the field's own
};

void DeclareLabListFields(zv::db::DataSet& table, std::span<const TLabListField> fields);

// The text of a field of the current record (trailing blanks dropped).
inline QString FieldText(const zv::db::DataSet& ds, const char* field)
{
    return ds.field(QString::fromLatin1(field)).asString();
}
