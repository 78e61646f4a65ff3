// What the case picker asks of the case table: the years it offers and the
// SELECT it runs. The statement takes the chosen year and the typed title as
// bound parameters, never as text, and sorts only by a column the picker
// shows.
#pragma once

#include "core/zvDmLookup.h"

#include <QString>
#include <QStringList>

namespace CasePicker {

// The picker's year list: 1995 to this year, then "Alle".
QStringList Years(int currentYear);
// The text of the entry for every year.
QString AllYears();
// The order the picker opens with: newest year first, then by number.
QString DefaultSort();
// The columns the picker shows (and sorts by).
QStringList Columns();
// The statement for `year` (AllYears() for every year), a title that must
// contain `title` (upper case; empty: any title) and `sort` (DefaultSort()
// or one of Columns(); anything else sorts as DefaultSort()).
TSqlStatement Statement(const QString& year, const QString& title, const QString& sort);

} // namespace CasePicker
