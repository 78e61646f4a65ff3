// How a question names the row or record it is about ("Slette posten
// «PR0505 Andersen, Siri»?"): the lists and the record windows name a record
// alike, from the fields the user reads first.
#pragma once

#include <QList>
#include <QString>

namespace zv::db {
class Field;
class GridModel;
}

// The texts of the first two of `fields` that hold text on their dataset's
// current record, as shown, joined by a blank; empty when none holds text.
QString ShownFieldsText(const QList<const zv::db::Field*>& fields);

// "posten «text»", or "denne posten" when there is no text.
QString RowNameFromText(const QString& text);

// What a question calls the current row of a grid: by its columns, as above.
QString GridRowName(const zv::db::GridModel& model);
