#include "UserFunctions.h"

#include "xbase/Expression.h"

#include <QFile>

namespace zv::db {

bool userFunctionBound(const QString& name)
{
    return xb::UserFunctions::instance().find(name.toStdString()) != nullptr;
}

void bindUserFunctions(const QString& registrationFile)
{
    xb::UserFunctions::instance().loadRegistrationFile(QFile::encodeName(registrationFile).toStdString());
}

} // namespace zv::db
