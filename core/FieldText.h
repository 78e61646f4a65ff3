// A field's value as text, by field name, for the rules and windows that
// read a record's fields by hand.
#pragma once

#include "db/DataSet.h"
#include "db/Field.h"

#include <QString>

// The text of `field` on the current record. The field must exist.
inline QString Text(const zv::db::DataSet& ds, const char* field)
{
    return ds.field(QString::fromLatin1(field)).asString();
}

// The text a window shows for `field`: empty while the dataset is closed or
// has no record, and for a field it does not have.
inline QString ShownText(const zv::db::DataSet& ds, const char* field)
{
    const zv::db::Field* f = ds.findField(QString::fromLatin1(field));
    return f && ds.active() && !ds.isEmpty() ? f->asString() : QString();
}
