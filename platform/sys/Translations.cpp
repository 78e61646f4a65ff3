#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace zv::sys {

// The program's Bokmål catalogue, compiled by the build.
extern const unsigned char kQtBaseNb[];
extern const int kQtBaseNbSize;

namespace {

QTranslator* install(std::unique_ptr<QTranslator> translator)
{
    QTranslator* t = translator.release();
    t->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(t);
    return t;
}

} // namespace

bool installQtTranslations()
{
    static bool done = false;
    static bool ok = false;
    if (done)
        return ok;
    done = true;
    // Qt asks the catalogue installed last first: the Nynorsk one goes in
    // before the program's own.
    auto fallback = std::make_unique<QTranslator>();
    if (fallback->load(QStringLiteral("qtbase_nn"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        install(std::move(fallback));
    auto own = std::make_unique<QTranslator>();
    ok = own->load(kQtBaseNb, kQtBaseNbSize);
    if (ok)
        install(std::move(own));
    return ok;
}

} // namespace zv::sys
