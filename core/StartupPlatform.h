// TStartupPlatform: everything the start-up module asks of the world outside
// its own logic: messages and the end of the process, folders, settings, the
// libraries, the SQL provider and the table checks. The program uses
// TStandardStartupPlatform; tests give a scripted one, so every start-up path
// runs without a screen, a data folder on a server or a process that ends.
#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class TStartupPlatform {
public:
    virtual ~TStartupPlatform() = default;

    // Messages. "\r" in a text is a line break.
    virtual void showMessage(const QString& text) = 0;
    virtual void informationBox(const QString& text, const QString& caption) = 0;
    virtual void warningBox(const QString& text, const QString& caption) = 0;
    // A confirmation with Yes, No and Help; true for Yes.
    virtual bool confirmYesNoHelp(const QString& text, int helpContext) = 0;
    // Ends the process at once; never returns.
    [[noreturn]] virtual void halt() = 0;

    // Folders.
    virtual QString programFolder() = 0;
    virtual QString windowsFolder() = 0;
    virtual QString tempFolder() = 0;
    // A fixed Windows path of the program ("c:\pelnis") as a local path.
    virtual QString localFixedPath(const QString& windowsPath) = 0;
    // The entry of `folder` named `name` without regard to case; empty when none.
    virtual QString findFile(const QString& folder, const QString& name) = 0;

    // Settings.
    virtual QVariant registryValue(const QString& section, const QString& name,
                                   const QVariant& defaultValue) = 0;
    virtual QString iniString(const QString& iniPath, const QString& section, const QString& key) = 0;
    virtual bool writeIniString(const QString& iniPath, const QString& section, const QString& key,
                                const QString& value) = 0;
    virtual QStringList arguments() = 0;

    // Libraries and services.
    virtual bool loadUpperDll() = 0;
    // Binds the engine's user functions from its registration file; throws
    // with the engine's text.
    virtual void bindUserFunctions(const QString& udfPath) = 0;
    virtual void reportCrashesTo(const QString& address) = 0;
    // Opens the database server connection; throws with the server's text.
    virtual void connectServer(const QString& host, int port, const QString& user) = 0;
    // Opens the SQL connection of a connection string and closes it; throws
    // with the provider's text.
    virtual void testConnection(const QString& connectionString) = 0;
    // Empty when the SQL provider is usable, else the package that provides it.
    virtual QString missingSqlProviderPackage() = 0;

    // Table checks of the table-check library.
    virtual bool amAlone(const QString& path) = 0;
    virtual int tabReindex(const QString& path, const QString& indexes) = 0;
    virtual bool checkIndex(const QString& path, const QString& indexes) = 0;
    virtual int tabForny(const QString& path, const QString& fields, const QString& indexes) = 0;
    virtual QString tableStruct(const QString& path) = 0;
    virtual QString tableIndexes(const QString& path) = 0;
    // Opens the code table with its index and selects the tag; throws with the
    // engine's text.
    virtual void openCodeTable(const QString& dbfPath, const QString& tag) = 0;

    // The data-folder test dialog, modal.
    virtual void showTestData() = 0;
};

// ekovdata.ini next to the program, found without regard to letter case.
QString EkovdataIni(TStartupPlatform& platform);

// The process ends: thrown by platforms that must not end the process (tests).
struct TStartupHalted {};
