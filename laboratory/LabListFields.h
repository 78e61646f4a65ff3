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
// Declares every field of the dictionary's table `fileName` that `table`
// does not have yet, hidden: the list reads them without showing them.
void DeclareHiddenDictionaryFields(zv::db::DataSet& table, const QString& fileName);

// The text of a field of the current record (trailing blanks dropped).
inline QString FieldText(const zv::db::DataSet& ds, const char* field)
{
    return ds.field(QString::fromLatin1(field)).asString();
}

// Writes a field of the current record (which is in edit or insert state).
inline void SetFieldValue(zv::db::DataSet& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

// The text of a field of the record a window shows, also of one it is
// making; empty while there is none.
inline QString RecordText(const zv::db::DataSet* ds, const char* field)
{
    return ds && ds->active() && (!ds->isEmpty() || ds->editing()) ? FieldText(*ds, field) : QString();
}

// Writes a field of the record a window shows, putting it into edit state first.
inline void SetRecordField(zv::db::DataSet* ds, const char* field, const QVariant& value)
{
    if (!ds)
        return;
    if (!ds->editing())
        ds->edit();
    SetFieldValue(*ds, field, value);
}
