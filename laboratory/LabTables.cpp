#include "LabTables.h"

#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "sys/Folders.h"

#include <QDir>
#include <QFileInfo>

bool EnsureLabTable(const QString& folder, const QString& fileName, const char* indexes)
{
    // The server's tables are made where its data folder lies.
    if (ServerMode) {
        if (ServerHasTable(fileName))
            return true;
        DoneOnServer(QStringLiteral("Tabellen %1 finnes ikke i databasen på serveren, og den lages i datamappen der.")
                         .arg(QFileInfo(fileName).fileName().toUpper()));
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
