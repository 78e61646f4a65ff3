// TStandardStartupPlatform: the start-up module's world as the program sees
// it: the platform services for messages, folders and settings, the
// table-check library and the table dictionary, the SQL provider and the
// table engine for the code table.
#pragma once

#include "core/StartupPlatform.h"

#include <memory>

namespace zv::db {
// A forward declaration is enough for the unique_ptr member below, because the destructor is
// declared here and defined out of line, where TableDataSet is a complete type.
class TableDataSet;
}

class TStandardStartupPlatform : public TStartupPlatform {
public:
    TStandardStartupPlatform();
    // Must be defined in a source file that sees the full TableDataSet; a destructor generated
    // from this header alone would have to delete an incomplete type through the unique_ptr.
    ~TStandardStartupPlatform() override;

    void showMessage(const QString& text) override;
    void informationBox(const QString& text, const QString& caption) override;
    void warningBox(const QString& text, const QString& caption) override;
    bool confirmYesNoHelp(const QString& text, int helpContext) override;
    // Because of [[noreturn]], callers may put no code after a call, and an implementation that
    // returned to its caller would be undefined behaviour.
    [[noreturn]] void halt() override;

    QString programFolder() override;
    QString windowsFolder() override;
    QString tempFolder() override;
    QString localFixedPath(const QString& windowsPath) override;
    QString findFile(const QString& folder, const QString& name) override;

    QVariant registryValue(const QString& section, const QString& name, const QVariant& defaultValue) override;
    QString iniString(const QString& iniPath, const QString& section, const QString& key) override;
    bool writeIniString(const QString& iniPath, const QString& section, const QString& key,
                        const QString& value) override;
    QStringList arguments() override;

    bool loadUpperDll() override;
    void bindUserFunctions(const QString& udfPath) override;
    void reportCrashesTo(const QString& address) override;
    void connectServer(const QString& host, int port, const QString& user) override;
    void testConnection(const QString& connectionString) override;
    QString missingSqlProviderPackage() override;

    bool amAlone(const QString& path) override;
    int tabReindex(const QString& path, const QString& indexes) override;
    bool checkIndex(const QString& path, const QString& indexes) override;
    int tabForny(const QString& path, const QString& fields, const QString& indexes) override;
    QString tableStruct(const QString& path) override;
    QString tableIndexes(const QString& path) override;
    void openCodeTable(const QString& dbfPath, const QString& tag) override;

    void showTestData() override;

private:
    // Held by unique_ptr, so the platform alone owns the dataset and destroys it with itself; the
    // member also makes the platform non-copyable.
    std::unique_ptr<zv::db::TableDataSet> nmk50_;
};
