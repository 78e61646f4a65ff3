// The user functions the table engine calls from index keys and filters
// (UP, the upper case of the textfold library), bound by name from the
// registration file the program writes.
#pragma once

#include <QString>

namespace zv::db {

// True when a user function of this name is bound.
bool userFunctionBound(const QString& name);
// Binds the functions the registration file names; throws with the engine's
// text when the file or a library it names cannot be read.
void bindUserFunctions(const QString& registrationFile);

} // namespace zv::db
