// How a report shows a value: Norwegian number, date and logical forms,
// or the form a layout's format attribute asks for.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace zv::report {

// Text of a value as a layout's format asks (numbers "0.00", "# ##0,00";
// dates "dd.MM.yyyy"; logicals "Ja/Nei"). Norwegian by default: decimal
// comma, dates dd.MM.yyyy, logicals Ja/Nei.
QString formatValue(const QVariant& value, const QString& format, int decimals = 0);
// The locale of every text a report shows (month and day names).
const QLocale& norwegian();

} // namespace zv::report
