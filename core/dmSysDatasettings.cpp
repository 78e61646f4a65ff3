#include "dmSysDatasettings.h"

#include "db/ServerConnection.h"

#include "ServerWork.h"
#include "uGlobals.h"

#include "db/TableDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <exception>

TdmSysDatasettings* dmSysDatasettings = nullptr;

const char* const TdmSysDatasettings::kNmk50Indexes = "NMK50,T+KODE,NMK502,T+UP(TEKST),TABID,TABID";

namespace {

constexpr TRequiredVersion kRequiredVersions[] = {
    {"zvcheck.dll", "7.300"},
    {"ZorvRapp.dll", "1.701"},
    {"textfold.dll", "1.001"},
};

QString ExceptionText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))))
        path.chop(1);
    return path;
}

} // namespace

TdmSysDatasettings::TdmSysDatasettings(TStartupPlatform& platform, QObject* parent)
    : QObject(parent), platform_(platform)
{
    setObjectName(QStringLiteral("dmSysDatasettings"));
    // A start that ends half-way leaves no module behind for others to reach.
    try {
        DataModuleCreate();
    } catch (...) {
        if (dmSysDatasettings == this)
            dmSysDatasettings = nullptr;
        throw;
    }
}

TdmSysDatasettings::~TdmSysDatasettings()
{
    if (dmSysDatasettings == this)
        dmSysDatasettings = nullptr;
}

std::span<const TRequiredVersion> TdmSysDatasettings::RequiredVersions()
{
    return kRequiredVersions;
}

QStringList TdmSysDatasettings::UdfLines()
{
    return {QStringLiteral("[udf01]"), QStringLiteral("DLLName32=textfold.dll"),
            QStringLiteral("DLLFuncName=MyUpper"), QStringLiteral("xBaseFuncName=UP"),
            QStringLiteral("ReturnType=STRING"), QStringLiteral("Param1Type=STRING")};
}

QString TdmSysDatasettings::BuildConnectionString(const QString& dataPath)
{
    return QStringLiteral("Provider=VFPOLEDB.1;Data Source=") + dataPath + QStringLiteral("/")
           + QStringLiteral("zor.dbc;Mode=Share Deny None;Extended Properties=\"\";")
           + QStringLiteral("User ID=\"\";Password=\"\";Mask Password=False;Cache Authentication=False;")
           + QStringLiteral("Encrypt Password=False;Collating Sequence=MACHINE;DSN=\"\";Deleted=True;")
           + QStringLiteral("ENGINEBEHAVIOR=90;TABLEVALIDATE=0;REFRESH=5;REPROCESS=5");
}

void TdmSysDatasettings::Fatal(const QString& text)
{
    platform_.showMessage(text);
    platform_.halt();
    std::abort();   // a platform's halt never comes back
}

// The checks run in a fixed order: each later step relies on the earlier ones
// (the version check makes sure textfold is there before UP is bound, the data
// folder is known before the container and NMK50 are looked for).
void TdmSysDatasettings::DataModuleCreate()
{
    dmSysDatasettings = this;
    CheckLibraryVersions();
    const QStringList args = platform_.arguments();
    RenewTables = args.size() > 1 && args.at(1).toUpper() == QLatin1String("/I");
    WriteUdfFile();
    if (!platform_.loadUpperDll())
        platform_.halt();
    SetUpEngine();
    ConnectServer();
    CheckedTables.clear();
    ReadDataPath();
    CheckDatabaseContainer();
    TestConnectionString();
    if (!IsBackupRunning())
        OpenCodeTable();
    CheckVfpDriver();
}

void TdmSysDatasettings::CheckLibraryVersions()
{
    const QString folder = platform_.programFolder();
    for (const TRequiredVersion& required : kRequiredVersions) {
        const QString dll = QString::fromUtf8(required.dll);
        const QString wanted = QString::fromUtf8(required.version);
        const QString version = GetFileVersion(QDir(folder).filePath(LibraryFileName(dll)));
        if (version < wanted) {   // a text comparison: the versions are kept text-ordered
            Fatal(QStringLiteral("Du bør minst ha versjon ") + wanted + QStringLiteral(" av ") + dll
                  + QStringLiteral(" installert!\rDu har nå versjon ") + version + QStringLiteral("\r")
                  + QStringLiteral("Sjekk at ingen andre maskiner bruker Zor2x eller Zorvo, og installer på nytt!"));
        }
    }
}

// The registration file is written once and never rewritten: another program
// of the family may have put its own there.
void TdmSysDatasettings::WriteUdfFile()
{
    const QString windows = platform_.windowsFolder().trimmed();
    if (!platform_.findFile(windows, QStringLiteral("sdecdx.udf")).isEmpty())
        return;
    const QString target = QDir(windows).filePath(QStringLiteral("sdecdx.udf"));
    const QString staged = QDir(platform_.tempFolder())
                               .filePath(QStringLiteral("sdecdx-%1.udf").arg(QCoreApplication::applicationPid()));
    bool moved = false;
    {
        QFile out(staged);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(UdfLines().join(QLatin1Char('\n')).toUtf8() + '\n');
            out.close();
            moved = QDir().mkpath(windows) && QFile::rename(staged, target);
        }
    }
    if (!moved) {
        QFile::remove(staged);
        platform_.informationBox(
            QStringLiteral("Du mangler en driver som må installeres av en administrator!\r"
                           "Driveren er delvis installert!\r\r"
                           "Du må starte maskinen på nytt for å fullføre installasjonen."),
            QStringLiteral("Installasjonskontroll..."));
        platform_.halt();
    }
}

// Index keys that use UP can only be kept in step once the engine has bound
// it: without it no table may be written, so the start ends here.
void TdmSysDatasettings::SetUpEngine()
{
    const QString windows = platform_.windowsFolder().trimmed();
    QString udf = platform_.findFile(windows, QStringLiteral("sdecdx.udf"));
    if (udf.isEmpty())
        udf = QDir(windows).filePath(QStringLiteral("sdecdx.udf"));
    try {
        platform_.bindUserFunctions(udf);
    } catch (const std::exception& e) {
        Fatal(QStringLiteral("Kunne ikke knytte UP til textfold.dll!\r") + ExceptionText(e));
    }
    ApolloEnv1.exact = false;
    ApolloEnv1.errorLevel = 0;
    ApolloEnv1.lockTimeOut = 0;
    ApolloEnv1.deleted = true;
    ApolloEnv1.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    ApolloEnv1.centuryWindow = 10;
}

void TdmSysDatasettings::ConnectServer()
{
    const QString section = QStringLiteral("Settings\\Server");
    if (platform_.registryValue(section, QStringLiteral("Active"), false).toBool()) {
        try {
            platform_.connectServer(platform_.registryValue(section, QStringLiteral("Address"), QString()).toString(),
                                    platform_.registryValue(section, QStringLiteral("Port"), 5000).toInt(),
                                    platform_.registryValue(section, QStringLiteral("User"), QString()).toString());
            serverActive_ = true;
        } catch (const std::exception& e) {
            serverActive_ = false;
            platform_.showMessage(QStringLiteral("Serverfeil :") + ExceptionText(e));
            ServerMode = false;
            ReadDataPath();
        }
    }
    ServerDataPath = platform_.registryValue(section, QStringLiteral("Datapath"), QString()).toString();
    ServerMode = serverActive_;
}

QString EkovdataIni(TStartupPlatform& platform)
{
    const QString folder = platform.programFolder();
    const QString found = platform.findFile(folder, QStringLiteral("ekovdata.ini"));
    return found.isEmpty() ? QDir(folder).filePath(QStringLiteral("ekovdata.ini")) : found;
}

QString TdmSysDatasettings::IniPath() const
{
    return EkovdataIni(platform_);
}

void TdmSysDatasettings::ReadDataPath()
{
    const QString value = platform_.iniString(IniPath(), QStringLiteral("Data"), QStringLiteral("DataPath"));
    const QString path = value.trimmed().isEmpty() ? QString() : platform_.localFixedPath(value.trimmed());
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        platform_.showTestData();
        platform_.halt();
    }
    DataPath = WithoutTrailingSeparator(path);
    const QString pelnis = platform_.localFixedPath(QStringLiteral("c:\\pelnis"));
    if (LocalPath.toUpper() != pelnis.toUpper() && QFileInfo(pelnis).isDir())
        LocalPath = pelnis;
}

void TdmSysDatasettings::CheckDatabaseContainer()
{
    if (platform_.findFile(DataPath, QStringLiteral("zor.dbc")).isEmpty())
        Fatal(QStringLiteral("Du mangler ZOR.DBC i dataområdet!\rKontakt VORLIX AS for å få tilsendt filen!"));
}

// In server mode the SQL provider's statements name the server's database:
// they run on the server, over its files.
void TdmSysDatasettings::TestConnectionString()
{
    const bool served = ServerMode && !ServerDataPath.isEmpty();
    if (served) zv::db::useServerDatabase(ServerDataPath);
    ConnectionString = BuildConnectionString(served ? ServerDataPath : DataPath);
    try {
        platform_.testConnection(ConnectionString);
    } catch (const std::exception& e) {
        Fatal(QStringLiteral("VFPOLEDB - drivere!\rKontakt VORLIX AS for å få tilsendt filen!\rDataområde: ")
              + DataPath + QStringLiteral("/") + QStringLiteral("\r") + QStringLiteral("Feilmelding: ")
              + ExceptionText(e));
    }
}

void TdmSysDatasettings::OpenCodeTable()
{
    zv::db::TableDataSet tNmk50;
    if (ServerMode) {
        // NMK50 lies in the served database: it is checked and renewed on
        // the server's machine, never through a folder of this station; a
        // start with /I says so.
        if (RenewTables)
            platform_.showMessage(
                DoneOnServerText(QStringLiteral("Tabellene kontrolleres og fornyes i datamappen på servermaskinen.")));
        tNmk50.setDatabaseName(ServerDataPath);
        tNmk50.setTableName(QStringLiteral("NMK50.DBF"));
        UseServerTable(tNmk50);
    } else {
        tNmk50.setDatabaseName(DataPath);
        tNmk50.setTableName(CheckLocalCodeTable());
    }
    try {
        platform_.openCodeTable(tNmk50.filePath(), QStringLiteral("NMK50"));
    } catch (const std::exception& e) {
        Fatal(QStringLiteral("Kunne ikke åpne ") + tNmk50.databaseName() + QStringLiteral("/NMK50.DBF")
              + QStringLiteral(" for TabID-kontroll. Kontakt VORLIX") + QStringLiteral("\r")
              + QStringLiteral("Feil: ") + ExceptionText(e));
    }
}

// NMK50 in the data folder: its index made again when missing, checked (or
// renewed with /I) while no other station has it open. Its file name.
QString TdmSysDatasettings::CheckLocalCodeTable()
{
    QString dbf = platform_.findFile(DataPath, QStringLiteral("NMK50.DBF"));
    const bool dbfExists = !dbf.isEmpty();
    if (!dbfExists)
        dbf = QDir(DataPath).filePath(QStringLiteral("NMK50.DBF"));
    if (dbfExists && platform_.findFile(DataPath, QStringLiteral("NMK50.CDX")).isEmpty()) {
        bool rebuilt = false;
        try {
            rebuilt = platform_.tabReindex(dbf, QString::fromLatin1(kNmk50Indexes)) >= 0;
        } catch (const std::exception&) {
            rebuilt = false;
        }
        if (!rebuilt)
            Fatal(QStringLiteral("Kunne ikke åpne NMK50. Start opp ZOR for å rette feilen!"));
    }
    if (platform_.amAlone(dbf)) {
        CurTableFile = dbf;
        if (RenewTables) {
            if (platform_.confirmYesNoHelp(QStringLiteral("Vil du fornye ") + dbf + QStringLiteral("?"), 9999))
                platform_.tabForny(dbf, platform_.tableStruct(dbf), platform_.tableIndexes(dbf));
        } else {
            platform_.checkIndex(dbf, platform_.tableIndexes(dbf));
        }
    }
    return QFileInfo(dbf).fileName();
}

void TdmSysDatasettings::UseServerTable(zv::db::TableDataSet& table)
{
    if (ServerMode && !ServerDataPath.isEmpty() && !zv::db::useServer(table, ServerDataPath))
        table.setDatabaseName(ServerDataPath);
}

// The SQL provider is part of the program; what can be missing is the
// system's SQL library, which no installer of ours brings: the message names
// the package instead.
void TdmSysDatasettings::CheckVfpDriver()
{
    const QString package = platform_.missingSqlProviderPackage();
    if (package.isEmpty())
        return;
    Fatal(QStringLiteral("Programmet mangler datadrivere. Installer pakken ") + package
          + QStringLiteral(" og start opp programmet på nytt!"));
}
