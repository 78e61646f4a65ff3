/*
 * Carries out the start-up module's platform requests with the program's own services: dialogs,
 * folders, registry, ini files, database connections and the table-check library. Most methods
 * pass straight through. Only three make choices: the registry reader picks by the default's type,
 * the check-library calls answer with a failure value when the library lacks a function, and the
 * code table goes to the server or to the local folder.
 */
#include "StandardStartupPlatform.h"

#include "frmTestData.h"
#include "ServerLogin.h"
#include "zvsetup.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "db/ServerConnection.h"
#include "db/SqlDataSet.h"
#include "db/TableDataSet.h"
#include "db/UserFunctions.h"
#include "sys/CrashReport.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Halt.h"
#include "sys/IniFile.h"
#include "sys/Registry.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <stdexcept>

TStandardStartupPlatform::TStandardStartupPlatform() = default;
TStandardStartupPlatform::~TStandardStartupPlatform() = default;

void TStandardStartupPlatform::showMessage(const QString& text)
{
    zv::sys::Dialogs::current().message(text);
}

void TStandardStartupPlatform::informationBox(const QString& text, const QString& caption)
{
    zv::sys::Dialogs::current().information(text, caption);
}

void TStandardStartupPlatform::warningBox(const QString& text, const QString& caption)
{
    zv::sys::Dialogs::current().warning(text, caption);
}

bool TStandardStartupPlatform::confirmYesNoHelp(const QString& text, int helpContext)
{
    return zv::sys::Dialogs::current().yesNoHelp(text, helpContext);
}

void TStandardStartupPlatform::halt()
{
    zv::sys::halt(1);
}

QString TStandardStartupPlatform::programFolder()
{
    return zv::sys::Folders::programFolder();
}

QString TStandardStartupPlatform::windowsFolder()
{
    return zv::sys::Folders::windowsFolder();
}

QString TStandardStartupPlatform::tempFolder()
{
    return zv::sys::Folders::tempFolder();
}

QString TStandardStartupPlatform::localFixedPath(const QString& windowsPath)
{
    return zv::sys::Folders::fromWindowsPath(windowsPath);
}

QString TStandardStartupPlatform::findFile(const QString& folder, const QString& name)
{
    return zv::sys::Folders::findFile(folder, name);
}

QVariant TStandardStartupPlatform::registryValue(const QString& section, const QString& name,
                                                  const QVariant& defaultValue)
{
    const zv::sys::Registry reg = zv::sys::Registry::application();
    // The default's type picks the reader: a default of false reads a boolean, 0 reads an integer,
    // and anything else reads a string, an empty QVariant included.
    switch (defaultValue.typeId()) {
    case QMetaType::Bool:
        return reg.readBool(section, name, defaultValue.toBool());
    case QMetaType::Int:
        return reg.readInteger(section, name, defaultValue.toInt());
    default:
        return reg.readString(section, name, defaultValue.toString());
    }
}

QString TStandardStartupPlatform::iniString(const QString& iniPath, const QString& section, const QString& key)
{
    return zv::sys::IniFile(iniPath).readString(section, key);
}

bool TStandardStartupPlatform::writeIniString(const QString& iniPath, const QString& section, const QString& key,
                                              const QString& value)
{
    return zv::sys::IniFile(iniPath).writeString(section, key, value);
}

QStringList TStandardStartupPlatform::arguments()
{
    return QCoreApplication::arguments();
}

bool TStandardStartupPlatform::loadUpperDll()
{
    return LoadUpperDll();
}

void TStandardStartupPlatform::bindUserFunctions(const QString& udfPath)
{
    // When the function UP is already bound, nothing is bound again, so a repeated call does no
    // work.
    if (zv::db::userFunctionBound(QStringLiteral("UP")))
        return;
    zv::db::bindUserFunctions(udfPath);
}

void TStandardStartupPlatform::reportCrashesTo(const QString& address)
{
    zv::sys::CrashReport::setAddress(address);
    zv::sys::CrashReport::setEnabled(true);
}

void TStandardStartupPlatform::connectServer(const QString& host, int port, const QString& user)
{
    // The password comes from ReadServerPassword, not from the caller.
    zv::db::connectServer(StationServerLogin(host, port, user, ReadServerPassword()));
}

void TStandardStartupPlatform::testConnection(const QString& connectionString)
{
    zv::db::SqlDataSet::connect(connectionString);
}

QString TStandardStartupPlatform::missingSqlProviderPackage()
{
    // An empty result means the SQL provider works; otherwise it names the package to install.
    return zv::db::SqlDataSet::providerUsable() ? QString() : QStringLiteral("libsqlite3-0");
}

bool TStandardStartupPlatform::amAlone(const QString& path)
{
    // False when the check library lacks the function.
    return CheckDll().AmAlone && CheckDll().AmAlone(path.toLocal8Bit().constData());
}

int TStandardStartupPlatform::tabReindex(const QString& path, const QString& indexes)
{
    // -1 stands for a library without the function; otherwise the library's own result is
    // returned. Paths go in the local 8-bit encoding and index lists in Latin-1.
    if (!CheckDll().TabReindex)
        return -1;
    return CheckDll().TabReindex(path.toLocal8Bit().constData(), indexes.toLatin1().constData());
}

bool TStandardStartupPlatform::checkIndex(const QString& path, const QString& indexes)
{
    return CheckDll().CheckIndex && CheckDll().CheckIndex(path.toLocal8Bit().constData(), indexes.toLatin1().constData());
}

int TStandardStartupPlatform::tabForny(const QString& path, const QString& fields, const QString& indexes)
{
    if (!CheckDll().TabForny)
        return -1;
    return CheckDll().TabForny(path.toLocal8Bit().constData(), fields.toLatin1().constData(),
                               indexes.toLatin1().constData());
}

QString TStandardStartupPlatform::tableStruct(const QString& path)
{
    // The library's answer is read as Latin-1.
    return QString::fromLatin1(TableStruct(path.toStdString()));
}

QString TStandardStartupPlatform::tableIndexes(const QString& path)
{
    return QString::fromLatin1(TableIndexes(path.toStdString()));
}

void TStandardStartupPlatform::openCodeTable(const QString& dbfPath, const QString& tag)
{
    auto table = std::make_unique<zv::db::TableDataSet>();
    table->setName(QStringLiteral("tNmk50"));
    // In server mode the table is first offered to the server's data path; when not in server
    // mode, or when the server does not take it, it is opened from the folder that holds the file.
    if (!ServerMode || !zv::db::useServer(*table, ServerDataPath))
        table->setDatabaseName(QFileInfo(dbfPath).absolutePath());
    table->setTableName(QFileInfo(dbfPath).fileName());
    table->setIndexName(tag);
    table->open();
    // Stored only after open() returns, so an open that throws leaves the table held before in
    // place.
    nmk50_ = std::move(table);
}

void TStandardStartupPlatform::showTestData()
{
    // Modal; the dialog works through this platform.
    TfrmTestData dlg(*this);
    dlg.exec();
}
