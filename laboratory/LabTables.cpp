#include "LabTables.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFileInfo>

QString MissingOnServerText(const QStringList& fileNames)
{
    if (!ServerMode)
        return {};
    QStringList missing;
    for (const QString& file : fileNames)
        if (!ServerHasTable(file))
            missing << QFileInfo(file).fileName().toUpper();
    if (missing.isEmpty())
        return {};
    return DoneOnServerText(missing.size() == 1
                                ? QStringLiteral("Tabellen %1 finnes ikke i databasen på serveren, og den lages i "
                                                 "datamappen der.")
                                      .arg(missing.first())
                                : QStringLiteral("Tabellene %1 finnes ikke i databasen på serveren, og de lages i "
                                                 "datamappen der.")
                                      .arg(missing.join(QStringLiteral(", "))));
}

bool EnsureLabTable(const QString& folder, const QString& fileName, const char* indexes)
{
    // The server's tables are made where its data folder lies.
    if (ServerMode) {
        const QString missing = MissingOnServerText({fileName});
        if (missing.isEmpty())
            return true;
        zv::sys::Dialogs::current().message(missing);
        return false;
    }
    TCheckDll& dll = CheckDll();
    if (!dll.loaded)
        return false;
    QString path = zv::sys::Folders::findFile(folder, fileName);
    if (path.isEmpty()) {
        path = QDir(folder).filePath(fileName.toUpper());
        const std::string file = path.toStdString();
        return dll.TabForny && dll.TabForny(file.c_str(), TableStruct(file), TableIndexes(file)) >= 0;
    }
    const std::string file = path.toStdString();
    if (dll.AmAlone && dll.CheckIndex && dll.AmAlone(file.c_str()))
        dll.CheckIndex(file.c_str(), indexes ? indexes : TableIndexes(file));
    return true;
}
