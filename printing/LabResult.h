// The display and numeric forms of a laboratory answer ("+" is "Påvist",
// "5+3" is 5000, ...), as the reply letter prints them. The letter library
// carries its own copy, since it links nothing of the window program.
#pragma once

#include <QString>

namespace zv::printing {

QString ExpandExponent(const QString& text);
QString FormatLabResult(const QString& value, bool numeric);

} // namespace zv::printing
