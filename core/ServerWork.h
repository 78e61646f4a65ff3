// Work on the data folder's files themselves (table checks and renewal,
// packing, backups, new tables) is done where the files lie. In server mode
// the files lie on the database server's machine, so such work is not done
// from a workstation: it says so and how it is done there, instead of
// working on a folder of this machine.
#pragma once

#include "db/ServerConnection.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace zv::db {
class TableDataSet;
}

// The message for `what` ("Tabellene fornyes ..."): where and how it is done.
QString DoneOnServerText(const QString& what);
// In server mode: shows DoneOnServerText(what) and returns true (the caller
// stops). Otherwise false, nothing shown.
bool DoneOnServer(const QString& what);
// In server mode, whether the served database holds the table `fileName`
// ("NMK2026.DBF"): it opens there.
bool ServerHasTable(const QString& fileName);
// The file name of the data folder's table `fileName` (with its letter case
// there); empty when the folder lacks it. In server mode the server is asked.
QString DataTableFileName(const QString& fileName);
// In server mode, the served database's year tables of `family` ("NMK20"
// gives "NMK2024.DBF", ...): those of the years from forty years back to
// next year that the server has, in the order of their names. A listing is
// reused for a second.
QStringList ServedYearTables(const QString& family);
// Points `table` at the data folder: in server mode through the server at
// the served database, else at DataPath. Windows and checks that open a
// table of their own use it, as the data modules point theirs.
void UseDataFolder(zv::db::TableDataSet& table);
// Files that are not tables (the order sheet's template, the letters' logos)
// are not sent by the server: a station in server mode reads them from its
// own data folder (DataPath). The folder such a file is read from.
QString StationFileFolder(const QString& dataPath);
// In server mode, what a message about such a missing file ("Finner ikke
// FILE") adds: that the server sends no files and where to copy it from;
// empty otherwise.
QString StationFileText(const QString& fileName);
// A user action (a click, a menu entry, a key) that reached a table while
// the connection to the server was broken: shows the broken connection's
// message and returns true, so the action ends and the program goes on (the
// next action connects again). False for any other failure, nothing shown.
bool ShowBrokenConnection(const std::exception& e);
// Runs a user action, turning a broken connection into its message. What
// the server answers during it is not asked again within it.
template <class Action>
void RunUserAction(Action&& action)
{
    zv::db::UserAction running;
    try {
        action();
    } catch (const std::exception& e) {
        if (!ShowBrokenConnection(e)) throw;
    }
}
