/*
 * Exposes the expression library's UserFunctions singleton to the report engine, turning a failed
 * registration load into a ReportError that names the file.
 */
#include "ExpressionFunctions.h"

#include "Layout.h"

#include "xbase/Error.h"
#include "xbase/Expression.h"

#include <QFile>

namespace zv::report {

bool hasExpressionFunction(const QString& name)
{
    return xb::UserFunctions::instance().find(name.toStdString()) != nullptr;
}

void loadExpressionFunctions(const QString& registrationFile)
{
    try {
        // QFile::encodeName gives the path in the local file-system encoding.
        xb::UserFunctions::instance().loadRegistrationFile(QFile::encodeName(registrationFile).toStdString());
    } catch (const xb::Error& e) {
        throw ReportError(QStringLiteral("Kunne ikke laste brukerfunksjonene i %1: %2")
                              .arg(registrationFile, QString::fromStdString(e.what())));
    }
}

} // namespace zv::report
