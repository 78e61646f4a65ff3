// TdmSysDatasettings: the installation and connection module, created first
// and living until the program ends. Its creation runs the start-up checks:
// the system's own libraries are present and new enough, the table engine
// knows UP, the data folder, the database container and the SQL provider are
// usable and the code table NMK50 opens. It fills DataPath, ServerMode,
// ServerDataPath, ConnectionString, RenewTables, CurTableFile and LocalPath.
// Every fatal condition ends the process after its message; nothing here
// returns an error to a caller.
#pragma once

#include "StartupPlatform.h"

#include "db/EngineSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <span>

namespace zv::db {
class TableDataSet;
}

// A library of the system with the lowest version text the program accepts.
struct TRequiredVersion {
    const char* dll;
    const char* version;
};

class TdmSysDatasettings : public QObject {
    Q_OBJECT
public:
    // Runs the start-up checks (DataModuleCreate).
    explicit TdmSysDatasettings(TStartupPlatform& platform, QObject* parent = nullptr);
    ~TdmSysDatasettings() override;

    void ConnectServer();
    void ReadDataPath();
    bool IsBackupRunning() const { return false; }
    void CheckVfpDriver();

    // Upper-case table file paths already examined since program start.
    QStringList CheckedTables;
    // The engine settings every data module works under; `exact` is switched
    // on around exact seeks (zv::db::ExactScope) and restored afterwards.
    zv::db::EngineSettings& ApolloEnv1 = zv::db::engineSettings();

    // In server mode a table of the data folder goes to the server: its
    // database becomes the server's data folder (when one is set). In local
    // mode nothing changes.
    static void UseServerTable(zv::db::TableDataSet& table);

    // The libraries whose versions are checked, in this order.
    static std::span<const TRequiredVersion> RequiredVersions();
    // The six lines of the engine's registration of UP.
    static QStringList UdfLines();
    // The SQL connection string of the database container of a data folder.
    static QString BuildConnectionString(const QString& dataPath);
    // Index definition NMK50 is rebuilt from when its index file is missing.
    static const char* const kNmk50Indexes;

private:
    void DataModuleCreate();
    void CheckLibraryVersions();
    void WriteUdfFile();
    void SetUpEngine();
    void CheckDatabaseContainer();
    void TestConnectionString();
    void OpenCodeTable();
    QString CheckLocalCodeTable();
    QString IniPath() const;
    [[noreturn]] void Fatal(const QString& text);

    TStartupPlatform& platform_;
    bool serverActive_ = false;
};

extern TdmSysDatasettings* dmSysDatasettings;
