#include "ServerWork.h"

#include "uGlobals.h"

#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"
#include "sys/Clock.h"
#include "sys/Folders.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

QString DoneOnServerText(const QString& what)
{
    return QStringLiteral("Dette gjøres på databaseserveren: %1\r\r"
                          "Logg på maskinen der zvserver kjører, stopp tjenesten, start Zorvo der med datamappen "
                          "som lokal datamappe (uten server), gjør det der, og start tjenesten igjen.")
        .arg(what);
}

bool DoneOnServer(const QString& what)
{
    if (!ServerMode)
        return false;
    zv::sys::Dialogs::current().message(DoneOnServerText(what));
    return true;
}

bool ServerHasTable(const QString& fileName)
{
    if (!ServerMode || ServerDataPath.isEmpty())
        return false;
    zv::db::TableDataSet table;
    table.setReadOnly(true);
    table.setTableName(QFileInfo(fileName).fileName().toUpper());
    if (!zv::db::useServer(table, ServerDataPath))
        return false;
    try {
        table.open();
    } catch (const std::exception& e) {
        // A broken connection says nothing about the table: the caller
        // must not go on as if it were missing.
        if (zv::db::isBrokenConnection(e)) throw;
        return false;
    }
    return table.active();
}

QString DataTableFileName(const QString& fileName)
{
    if (ServerMode)
        return ServerHasTable(fileName) ? QFileInfo(fileName).fileName() : QString();
    const QString found = zv::sys::Folders::findFile(DataPath, fileName);
    return found.isEmpty() ? QString() : QFileInfo(found).fileName();
}

QStringList ServedYearTables(const QString& family)
{
    struct Listing {
        QStringList tables;
        QElapsedTimer age;
    };
    static QHash<QString, Listing> listings;
    const QString key = ServerDataPath + QLatin1Char('/') + family.toUpper();
    auto it = listings.find(key);
    if (it != listings.end() && it->age.isValid() && it->age.elapsed() < 1000)
        return it->tables;
    QStringList tables;
    const int now = zv::sys::Clock::current().today().year();
    for (int year = now - 40; year <= now + 1; ++year) {
        const QString file = family.toUpper() + QString::number(year % 100).rightJustified(2, QLatin1Char('0'))
                             + QStringLiteral(".DBF");
        if (ServerHasTable(file)) tables << file;
    }
    std::sort(tables.begin(), tables.end());
    Listing& listing = listings[key];
    listing.tables = tables;
    listing.age.start();
    return tables;
}

void UseDataFolder(zv::db::TableDataSet& table)
{
    if (ServerMode && !ServerDataPath.isEmpty()) {
        table.setDatabaseName(ServerDataPath);
        zv::db::useServer(table, ServerDataPath);
        return;
    }
    table.setDatabaseName(DataPath);
}

QString StationFileFolder(const QString& dataPath)
{
    return ServerMode ? DataPath : dataPath;
}

QString StationFileText(const QString& fileName)
{
    if (!ServerMode)
        return {};
    return QStringLiteral(". Databaseserveren sender ikke filer: kopier %1 fra databasens mappe på serveren til denne mappen.")
        .arg(fileName);
}

bool ShowBrokenConnection(const std::exception& e)
{
    if (!zv::db::isBrokenConnection(e))
        return false;
    zv::sys::Dialogs::current().error(QString::fromUtf8(e.what()), QStringLiteral("Databaseserver"));
    return true;
}
