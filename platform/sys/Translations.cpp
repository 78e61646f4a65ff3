#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace zv::sys {

bool installQtTranslations()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_nb", "qtbase_no", "qtbase_nn"}) {
        if (translator->load(QLatin1String(name), folder)) {
            installed = translator.release();
            installed->setParent(QCoreApplication::instance());
            QCoreApplication::installTranslator(installed);
            return true;
        }
    }
    return false;
}

} // namespace zv::sys
