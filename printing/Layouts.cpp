/*
 * Collects the report layouts compiled into the program's resources. Each .xml file under
 * :/layouts becomes one entry, keyed by its file name without the ".xml" ending. A file that
 * cannot be opened is skipped.
 */
#include "Layouts.h"

#include <QDir>
#include <QFile>

static void initLayoutResources()
{
    Q_INIT_RESOURCE(layouts);
}

namespace zv::printing {

QMap<QString, QString> builtInLayouts()
{
    initLayoutResources();
    QMap<QString, QString> layouts;
    const QDir dir(QStringLiteral(":/layouts"));
    for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            layouts.insert(file.chopped(4), QString::fromUtf8(f.readAll()));
    }
    return layouts;
}

} // namespace zv::printing
