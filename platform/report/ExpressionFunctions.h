// The user functions of the expression language (UP, bound from a
// registration file naming a library and its function) as the report engine
// sees them: index keys of the tables a report reads use them, so a process
// that prints without the program (a printing library, a tool) binds them
// before it opens a table.
#pragma once

#include <QString>

namespace zv::report {

bool hasExpressionFunction(const QString& name);
// Binds the functions a registration file names. Throws ReportError.
void loadExpressionFunctions(const QString& registrationFile);

} // namespace zv::report
