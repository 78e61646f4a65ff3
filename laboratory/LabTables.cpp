#include "LabTables.h"

#include "core/zvTableConst.h"

#include "sys/Folders.h"

#include <QDir>

bool EnsureLabTable(const QString& folder, const QString& fileName, const char* indexes)
{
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
