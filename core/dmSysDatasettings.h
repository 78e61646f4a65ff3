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

#include <QObject>
#include <QString>
#include <QStringList>

#include <span>

// Engine settings that every data module works under.
struct TApolloEnv {
    bool Exact = false;            // switched on around exact seeks
    int ErrorLevel = 0;
    int LockTimeOut = 0;           // every lock attempt answers at once
    bool Deleted = true;           // deleted records hidden
    QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    int CenturyWindow = 10;        // two-digit years: the hundred years from ten years back
};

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
    TApolloEnv ApolloEnv1;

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
    QString IniPath() const;
    [[noreturn]] void Fatal(const QString& text);

    TStartupPlatform& platform_;
    bool serverActive_ = false;
};

extern TdmSysDatasettings* dmSysDatasettings;
