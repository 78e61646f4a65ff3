/*
 * Runs the module's tables. Creation points each table at the data, local or server folder and
 * opens it, asking whether to try again when a table is busy, while local open hooks check each
 * file's structure, indexes and declared fields once per run. Writes pass through key rules
 * (required parts, uniqueness, codes that must exist), and deletes pass through reference rules
 * that refuse to remove a row that other tables still name; new numeric keys come from NextKey.
 * The checks share one scratch table, tDeleteCheck, which they reopen through ScratchUse, and they
 * report the table that blocked them in RelatedTable. A semaphore on NMK50 is held while keys are
 * assigned and codes are checked, and one process-wide guard gives tables that no module opened
 * the rules of a per-folder module; DoCreate runs PointTablesAtFolders before OpenTables, because
 * opening needs the folders and hooks that pointing sets.
 */
#include "uDataModule.h"

#include "ServerWork.h"
#include "FieldRules.h"

#include "db/ServerConnection.h"

#include "NmkAudit.h"
#include "SemaphoreRecord.h"
#include "RelationEntry.h"
#include "TableRules.h"
#include "dmSysDatasettings.h"
#include "uTraceList.h"
#include "uGlobals.h"
#include "zvTableConst.h"

#include "db/TableText.h"
#include "xbase/Error.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Halt.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <map>
#include <exception>
#include <optional>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;

namespace {

// Name of the scratch dataset that the key and reference checks reopen on whatever file they read;
// pointing, opening and AddTable's guards all pass it over.
const QString kDeleteCheck = QStringLiteral("tDeleteCheck");
// Marks a table of the local folder. It is compared ignoring case, and such tables get LocalPath
// and no module guards.
const QString kLocal = QStringLiteral("LOCAL");
// Field and index names are cut to this many characters before a key is assigned.
constexpr int kShortString = 255;
constexpr int kHelpContext = 9999;

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

bool IsLocal(const TableDataSet& table)
{
    return table.databaseName().compare(kLocal, Qt::CaseInsensitive) == 0;
}

// Strips a run of trailing slashes or backslashes but never the last character: a path ending in
// two backslashes loses both, while a lone "/" stays.
QString WithoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

// Keys are passed over at most this many times before the assignment gives
// up: more keys in a row still named elsewhere means a damaged table.
constexpr int kMostKeysPassedOver = 100000;

// Only ASCII A to Z count; lower-case letters, digits and letters such as Æ do not, so "12a" has
// none and "B12" has one.
bool HasCapitalLetter(const QString& text)
{
    for (const QChar c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return true;
    return false;
}

// The checks' scratch table is closed again however the check ends.
class ScratchUse {
public:
    // Every use starts from a closed table with no filter, whatever the previous check left on the
    // shared scratch table.
    explicit ScratchUse(TableDataSet& table) : table_(table)
    {
        table_.close();
        table_.setFilterExpression({});
    }
    ~ScratchUse()
    {
        // Errors are swallowed because a throw out of a destructor would end the program.
        try {
            table_.close();
            table_.setFilterExpression({});
        } catch (...) {
        }
    }
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;

    // With `withDeleted`, records marked deleted count too (they stay in the
    // file, and can be recalled, until the table is packed).
    void Open(const QString& folder, const QString& tableName, const QString& indexName, bool withDeleted = false)
    {
        table_.setDatabaseName(folder);
        table_.setTableName(tableName);
        table_.setIndexName(indexName);
        table_.setOemTranslate(true);
        table_.setHideDeleted(!withDeleted);
        table_.open();
    }

private:
    TableDataSet& table_;
};

// A table file copied from a read-only medium keeps its read-only mark, and
// then neither a repair nor a save can write it.
void MakeWritable(const QString& path)
{
    // Only the owner's write bit is added, and only to a file that exists.
    const QFileInfo file(path);
    if (file.exists() && !(file.permissions() & QFileDevice::WriteOwner))
        QFile::setPermissions(path, file.permissions() | QFileDevice::WriteOwner);
}

[[noreturn]] void FatalKeyError(const QString& text, const QString& caption = {})
{
    // Shows the error and then ends the process with code 1; callers rely on it never returning.
    zv::sys::Dialogs::current().error(text, caption);
    zv::sys::halt(1);
}

} // namespace

namespace {

// The rules' module of a data folder, for the datasets no module opened:
// made on first use and kept for the run (its semaphore may be held across
// a post).
TdmStandard& FolderRules(const QString& folder)
{
    // The first lookup of a folder inserts a null pointer, which the check below replaces with a
    // new module. Modules have no parent and are never deleted, so every later write in that
    // folder finds the same module and its semaphore.
    static auto* modules = new std::map<QString, TdmStandard*>;
    TdmStandard*& module = (*modules)[folder];
    if (!module) {
        module = new TdmStandard;
        module->setObjectName(QStringLiteral("dmTableRules"));
    }
    return *module;
}

// The data folder, when the table lies in it; empty otherwise. In server
// mode the served database is the data folder: its tables keep the same
// rules on the station as a folder's do.
QString DataFolderOf(const TableDataSet& table)
{
    // A table with a blank database name lies in no folder and gets no folder rules.
    if (table.databaseName().trimmed().isEmpty())
        return {};
    // A server table counts only when server mode is on, the table is on the server and its
    // database names the served path, ignoring case and trailing separators ("X:/DATA/" matches a
    // served "x:/data"). Any mixed state gives no folder.
    if (ServerMode || table.onServer()) {
        const QString served = WithoutTrailingSeparator(ServerDataPath.trimmed());
        const bool inServed = ServerMode && table.onServer() && !served.isEmpty()
                              && WithoutTrailingSeparator(table.databaseName().trimmed()).compare(served, Qt::CaseInsensitive) == 0;
        return inServed ? served : QString();
    }
    if (DataPath.trimmed().isEmpty())
        return {};
    // Canonical paths make different spellings of one folder compare equal. canonicalFilePath is
    // empty for a folder that does not exist, and the isEmpty test keeps two missing folders from
    // matching.
    const QString data = QFileInfo(WithoutTrailingSeparator(DataPath)).canonicalFilePath();
    const QString own = QFileInfo(table.databaseName()).canonicalFilePath();
    return !data.isEmpty() && own == data ? data : QString();
}

} // namespace

void InstallTableGuards()
{
    // The static initialiser runs the lambda only on the first call, however many modules call
    // this, so one guard serves every table in the process.
    static const bool installed = [] {
        TableDataSet::setTableGuard([](TableDataSet& table, DataSetEvent event) {
            const QString folder = DataFolderOf(table);
            if (folder.isEmpty())
                return;
            TdmStandard& rules = FolderRules(folder);
            // Before a post the folder module applies the key rules, which may lock its private
            // semaphore on NMK50.
            if (event == DataSetEvent::BeforePost) {
                // The rules keep no table of the folder open between writes:
                // other programs and the table checks find it free.
                const auto close = [&rules] { rules.ClosePrivateSemaphoreWhenFree(); };
                // A refused post frees the semaphore at once and passes the error on.
                try {
                    rules.ApplyKeyRules(table);
                } catch (...) {
                    close();
                    throw;
                }
                // A table that is still editing has not posted yet, so the close waits, once, for
                // its next state change. ClosePrivateSemaphoreWhenFree does nothing while a lock
                // is held for the post.
                if (table.editing())
                    QObject::connect(&table, &DataSet::stateChanged, &rules, close, Qt::SingleShotConnection);
                else
                    close();
            } else if (event == DataSetEvent::BeforeDelete) {
                const auto close = [&rules] { rules.ClosePrivateSemaphoreWhenFree(); };
                try {
                    rules.ApplyReferenceRules(table);
                } catch (...) {
                    close();
                    throw;
                }
                // After the lock a code's delete holds is let go.
                QObject::connect(&table, &DataSet::layoutChanged, &rules, close, Qt::SingleShotConnection);
                // The close also runs on the next turn of the event loop, in case no layout change
                // comes. A locked semaphore is never dropped and a dropped one is not remade by
                // the close, so running it twice does no harm.
                QTimer::singleShot(0, &rules, close);
            }
        });
        return true;
    }();
    (void)installed;
}

// Until the settings module exists, names go into this function's own list, and after that into
// the settings module's list, which does not receive the earlier names. A file in the list skips
// the open checks.
QStringList& TdmStandard::CheckedTables()
{
    static QStringList beforeStart;
    return dmSysDatasettings ? dmSysDatasettings->CheckedTables : beforeStart;
}

TdmStandard::TdmStandard(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmStandard"));
    InstallFieldRules();
    InstallTableGuards();
    tDeleteCheck = AddTable(kDeleteCheck, {});
    tNmkAudit = AddTable(QStringLiteral("tNmkAudit"), QStringLiteral("NMKAUDIT.DBF"), QStringLiteral("MODULE"));
}

TdmStandard::~TdmStandard()
{
    if (!destroyed_) {
        destroyed_ = true;
        TdmStandard::DataModuleDestroy();
    }
}

void TdmStandard::DoCreate()
{
    if (created_)
        return;
    created_ = true;
    DataModuleCreate();
}

void TdmStandard::DoDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    DataModuleDestroy();
}

void TdmStandard::DataModuleCreate()
{
    PointTablesAtFolders();
    OpenTables();
}

void TdmStandard::DataModuleDestroy()
{
    Relations.clear();
}

// The module owns each table as its Qt child, which is how Tables() finds it. The tag decides how
// the open steps treat the table (kTagNoCheck, kTagNotOpened, kTagNoTrace).
TableDataSet* TdmStandard::AddTable(const QString& name, const QString& tableName, const QString& indexName, int tag,
                                    const QString& databaseName)
{
    auto* table = new TableDataSet(this);
    table->setName(name);
    table->setTableName(tableName);
    table->setIndexName(indexName);
    table->setTag(tag);
    table->setDatabaseName(databaseName);
    // Every open gives the fields the window has not titled the titles of
    // the table's fields, so no list, tab or find dialog shows a raw name.
    connect(table, &zv::db::DataSet::stateChanged, this, [table, titled = false]() mutable {
        if (table->active() && !titled) ApplyFieldTitles(*table);
        titled = table->active();
    });
    // The table's own rules hold whatever handlers the module sets; the
    // scratch table and the work folder's copies have none.
    if (name != kDeleteCheck && databaseName.compare(kLocal, Qt::CaseInsensitive) != 0) {
        table->setGuard(DataSetEvent::BeforePost, [this](DataSet& ds) { ApplyKeyRules(static_cast<TableDataSet&>(ds)); });
        table->setGuard(DataSetEvent::BeforeDelete,
                        [this](DataSet& ds) { ApplyReferenceRules(static_cast<TableDataSet&>(ds)); });
    }
    return table;
}

QList<TableDataSet*> TdmStandard::Tables() const
{
    return findChildren<TableDataSet*>(QString(), Qt::FindDirectChildrenOnly);
}

QString TdmStandard::ModuleName() const
{
    return objectName();
}

void TdmStandard::Trace(const QString& line) const
{
    MainTrace(line);
}

void TdmStandard::GetDataPath(QString& path) const
{
    // In server mode the served path comes back as the settings give it; the data path loses its
    // trailing separators.
    path = ServerMode ? ServerDataPath : WithoutTrailingSeparator(DataPath);
}

QString TdmStandard::GetDataPath() const
{
    QString path;
    GetDataPath(path);
    return path;
}

QString TdmStandard::TableFileName(const QString& fileName) const
{
    return DataTableFileName(fileName);
}

void TdmStandard::GetConnectionString(QString& text) const
{
    text = ConnectionString;
}

// ---------------------------------------------------------------- creation

void TdmStandard::PointTablesAtFolders()
{
    // Names without a suffix get .DBF and all names are upper-cased, so "nmk50" becomes
    // "NMK50.DBF". A blank name stays blank, and OpenTables then passes the table over.
    for (TableDataSet* table : Tables()) {
        if (table->name() == kDeleteCheck)
            continue;
        QString name = table->tableName();
        if (!name.trimmed().isEmpty()) {
            if (QFileInfo(name).suffix().isEmpty())
                name += QStringLiteral(".DBF");
            table->setTableName(name.toUpper());
        }
        // PointAtServer may switch server mode off for the rest of the run when no server path is
        // set. ServerMode is therefore tested again, and this table and every later one fall
        // through to the local hooks and the data folder.
        if (ServerMode && !IsLocal(*table)) {
            PointAtServer(*table);
            if (ServerMode) {
                // The files' checks are the server's; the references a
                // deleted record leaves behind are checked from here.
                SetDeleteCheck(*table);
                continue;
            }
        }
        if (!ServerMode)
            SetLocalHooks(*table);
        table->setDatabaseName(IsLocal(*table) ? LocalPath : GetDataPath());
        table->setOemTranslate(true);
    }
}

// A server table opens through the server connection of the start-up;
// without one it stays on the folder the settings name.
void TdmStandard::PointAtServer(TableDataSet& table)
{
    // Turning ServerMode off here affects every table the loop in PointTablesAtFolders has not
    // reached yet.
    if (ServerDataPath.isEmpty()) {
        zv::sys::Dialogs::current().message(
            QStringLiteral("Det er ikke satt database til server i innstillinger. Kobler opp uten server!"));
        ServerMode = false;
        return;
    }
    table.setDatabaseName(ServerDataPath);
    table.setOemTranslate(true);
    if (!zv::db::useServer(table, ServerDataPath))
        zv::sys::Dialogs::current().message(QStringLiteral("Feil. Servertilkoblingen er ikke tilgjenglig"));
}

void TdmStandard::SetLocalHooks(TableDataSet& table)
{
    // hook wraps a member function as a handler. Each handler below is set only where the table
    // has none, so a handler set earlier wins.
    auto hook = [this](void (TdmStandard::*method)(TableDataSet&)) {
        return [this, method](DataSet& ds) { (this->*method)(static_cast<TableDataSet&>(ds)); };
    };
    // NMK50 gets Nmk50AfterOpen first, so the general AfterOpen test below finds a handler and
    // leaves it; Nmk50AfterOpen runs TableAfterOpen itself.
    const bool nmk50 = QFileInfo(table.tableName()).fileName() == QStringLiteral("NMK50.DBF");
    if (nmk50 && !table.hasHandler(DataSetEvent::AfterOpen))
        table.setHandler(DataSetEvent::AfterOpen, hook(&TdmStandard::Nmk50AfterOpen));
    // Tables tagged kTagNoCheck open without the checks in TableBeforeOpen.
    if (!table.hasHandler(DataSetEvent::BeforeOpen) && table.tag() != kTagNoCheck)
        table.setHandler(DataSetEvent::BeforeOpen, hook(&TdmStandard::TableBeforeOpen));
    if (!table.hasHandler(DataSetEvent::AfterOpen))
        table.setHandler(DataSetEvent::AfterOpen, hook(&TdmStandard::TableAfterOpen));
    SetDeleteCheck(table);
}

void TdmStandard::SetDeleteCheck(TableDataSet& table)
{
    if (!table.hasHandler(DataSetEvent::BeforeDelete))
        table.setHandler(DataSetEvent::BeforeDelete,
                         [this](DataSet& ds) { TableBeforeDelete(static_cast<TableDataSet&>(ds)); });
}

void TdmStandard::OpenTables()
{
    std::vector<TableDataSet*> opened;
    for (TableDataSet* table : Tables()) {
        if (table->name() == kDeleteCheck || table->tableName().trimmed().isEmpty()
            || table->tag() == kTagNotOpened)
            continue;
        opened.push_back(table);
    }
    // The server's tables open in one round trip; each open below takes its
    // table, or the failure its own open met, in the same order.
    if (ServerMode) TableDataSet::openTogether(opened);
    // Tables open in Tables() order. A failure that OpenWithRetry cannot resolve throws and leaves
    // the later tables closed.
    for (TableDataSet* table : opened) OpenWithRetry(*table);
}

// Loops until the table opens or the user declines to try again, which throws TZvError. A lost
// server connection is rethrown at once.
void TdmStandard::OpenWithRetry(TableDataSet& table)
{
    for (;;) {
        // This is set on every attempt. TableBeforeOpen may replace it with the table's file path,
        // and the hooks' checks and traces and the question below read it.
        CurTableFile = table.databaseName() + QLatin1Char('/') + table.tableName();
        // TableAfterOpen clears this once the table is active, unless the table is tagged
        // kTagNoTrace.
        opening_ = true;
        QString msg;
        bool inUse = false;
        try {
            table.open();
            return;
        } catch (const xb::Error& e) {
            // A lost server is not a busy table: the action that opened it
            // says the connection is broken.
            if (zv::db::isBrokenConnection(e)) throw;
            msg = ErrorText(e);
            // Only an xb::Error of kind Locked marks the table as held by another station; any
            // other failure may lead to the reindex below.
            inUse = e.kind() == xb::Error::Kind::Locked;
        } catch (const std::exception& e) {
            if (zv::db::isBrokenConnection(e)) throw;
            msg = ErrorText(e);
        }
        // A table another station holds alone for the moment is not broken:
        // it is tried again, never reindexed for it (the reindex would only
        // shut that station out in turn).
        const TCheckDll& dll = CheckDll();
        const QByteArray path = CurTableFile.toLocal8Bit();
        // Both entries of the check library are optional and are tested before use, and the
        // reindex runs only while this station has the file alone. A failure of the reindex or of
        // the open after it replaces the message shown in the question.
        if (!inUse && dll.AmAlone && dll.TabReindex && dll.AmAlone(path.constData())) {
            try {
                dll.TabReindex(path.constData(), TableIndexes(path.toStdString()));
                table.open();
                return;
            } catch (const std::exception& e) {
                msg = ErrorText(e);
            }
        }
        const QString question = CurTableFile + QStringLiteral(" er midlertidig opptatt!") + QStringLiteral("\r")
                                 + QStringLiteral("Programmet returnerte meldingen:") + QStringLiteral("\r")
                                 + QStringLiteral("\"") + msg + QStringLiteral("\"") + QStringLiteral("\r")
                                 + QStringLiteral("Forsøke igjen?");
        // Yes goes round the loop again with a fresh open; No ends it with a TZvError that carries
        // the last message.
        if (!zv::sys::Dialogs::current().yesNo(question))
            throw TZvError(QStringLiteral("Kunne ikke åpne ") + CurTableFile + QStringLiteral("\r") + msg);
    }
}

// ---------------------------------------------------------------- open hooks

void TdmStandard::TableBeforeOpen(TableDataSet& table)
{
    // In server mode nothing is checked or traced here.
    if (ServerMode)
        return;
    try {
        // The file path is taken only when the database name is an existing folder; an error there
        // leaves CurTableFile as OpenWithRetry set it.
        if (QFileInfo(table.databaseName()).isDir())
            CurTableFile = table.filePath();
    } catch (...) {
    }
    Trace(QStringLiteral("Prøver å åpne ") + ModuleName() + QStringLiteral(" ") + CurTableFile);
    QStringList& checked = CheckedTables();
    // The name is upper-cased, so one file named in different case is checked once per run.
    const QString key = CurTableFile.toUpper();
    if (checked.contains(key))
        return;
    MakeWritable(CurTableFile);
    // Reset for each file, so the renew step of CheckTableFile runs only after this file was
    // examined alone.
    examinedAlone_ = false;
    CheckTableFile();
    CheckFields(table);
    // The file is recorded only after both checks return, so a check that throws is made again at
    // the next open.
    checked << key;
}

// Structure and index repairs need the file alone; a table another program
// has open is opened as it is.
void TdmStandard::CheckTableFile()
{
    // TableStruct and TableIndexes give the file's definition strings. A definition whose first
    // character is zero counts as absent, and the steps it would drive are passed over.
    const TCheckDll& dll = CheckDll();
    const QByteArray path = CurTableFile.toLocal8Bit();
    const std::string file = path.toStdString();
    const char* fields = TableStruct(file);
    const char* indexes = TableIndexes(file);
    zv::sys::Dialogs& dialogs = zv::sys::Dialogs::current();
    // The structure is checked and repaired only when no other program has the file open;
    // otherwise the file opens as it is and examinedAlone_ stays false.
    if (dll.AmAlone && dll.AmAlone(path.constData())) {
        if (*fields) {
            try {
                if (dll.CheckStruct && !dll.CheckStruct(path.constData(), fields, indexes)) {
                    if (dialogs.yesNoHelp(QStringLiteral("Vil du oppdatere strukturen på ") + CurTableFile
                                              + QStringLiteral("?"),
                                          kHelpContext)) {
                        if (dll.TabForny)
                            dll.TabForny(path.constData(), fields, indexes);
                    } else {
                        dialogs.okHelp(QStringLiteral("Du kan fortsette programmet, men det kan være ustabilt!"),
                                       kHelpContext);
                    }
                }
            } catch (const std::exception& e) {
                dialogs.message(QStringLiteral("Klarte ikke å oppdatere ") + CurTableFile + QStringLiteral("\r")
                                + QStringLiteral("Kontakt VORLIX") + QStringLiteral("\r")
                                + QStringLiteral("Feilmelding: ") + ErrorText(e));
            }
        } else {
            Trace(QStringLiteral("Mangler tabelldefinisjoner: ") + ModuleName() + QStringLiteral(" ") + CurTableFile);
        }
        // The index check runs whenever an index definition exists, even for a file without a
        // field definition.
        if (*indexes && dll.CheckIndex)
            dll.CheckIndex(path.constData(), indexes);
        examinedAlone_ = true;
    }
    // The renew step needs a file that was examined alone and a TabForny entry.
    if (!examinedAlone_ || !dll.TabForny)
        return;
    const QFileInfo dbf(CurTableFile);
    // A file counts as missing only when neither the .DBF nor its .CDX exists. A lone .CDX is
    // therefore not missing and goes to the renew question, which is asked only when RenewTables
    // is set and defaults to No.
    const bool missing = !dbf.exists()
                         && !QFileInfo::exists(zv::sys::Folders::resolve(dbf.absolutePath(), dbf.completeBaseName() + QStringLiteral(".CDX")));
    if (missing) {
        if (*fields)
            dll.TabForny(path.constData(), fields, indexes);
    } else if (RenewTables
               && dialogs.yesNo(QStringLiteral("Vil du fornye ") + CurTableFile + QStringLiteral("?"),
                                QStringLiteral("Filfornyer"), zv::sys::DialogButton::No)) {
        dll.TabForny(path.constData(), fields, indexes);
    }
}

void TdmStandard::TableAfterOpen(TableDataSet& table)
{
    if (table.tag() == kTagNoTrace)
        return;
    if (table.active()) {
        opening_ = false;
        Trace(QStringLiteral("Lykkes å åpne ") + ModuleName() + QStringLiteral(" ") + CurTableFile);
    } else {
        Trace(QStringLiteral("*** Feilet å åpne ") + ModuleName() + QStringLiteral(" ") + CurTableFile
              + QStringLiteral(" ***"));
    }
}

// An older code table without TABID still opens: the field is added as an
// invisible calculated field, so the code that reads it finds it blank.
void TdmStandard::Nmk50AfterOpen(TableDataSet& table)
{
    TableAfterOpen(table);
    // Reopening below fires this handler again; that time TABID is found, and the handler stops
    // after the trace.
    if (table.findField(QStringLiteral("TABID")))
        return;
    table.close();
    table.addCalculatedField(QStringLiteral("TABID"), zv::db::FieldType::String, 7).setVisible(false);
    table.setOemTranslate(true);
    table.open();
}

// Compares the fields declared for the table with the names the file really has, read through a
// separate read-only probe. Each declared field the file lacks is reported and turned into a
// calculated field, so the open does not fail on it; returns false when any field was missing.
bool TdmStandard::CheckFields(TableDataSet& table)
{
    QList<zv::db::Field*> declared;
    for (zv::db::Field* f : table.dataFields())
        if (f->persistent())
            declared << f;
    if (declared.isEmpty())
        return true;
    QStringList names;
    try {
        TableDataSet probe;
        probe.setDatabaseName(QFileInfo(table.filePath()).absolutePath());
        probe.setTableName(QFileInfo(table.filePath()).fileName());
        probe.setReadOnly(true);
        probe.open();
        for (const QString& name : probe.fieldNames())
            names << name.toUpper();
    } catch (const std::exception&) {
        return true;   // a file that does not open is reported by the opening itself
    }
    bool ok = true;
    for (zv::db::Field* f : declared) {
        if (names.contains(f->name().toUpper()))
            continue;
        zv::sys::Dialogs::current().message(
            QStringLiteral("Feltet ") + f->displayLabel() + QStringLiteral(" finnes ikke i ") + table.tableName()
            + QStringLiteral(", men det benyttes i en feltdefinisjon i programmet!") + QStringLiteral("\r")
            + QStringLiteral("Dette tyder på en feil i tabellstrukturene.") + QStringLiteral("\r")
            + QStringLiteral("Forsøk å oppdatere eKov til siste versjon!") + QStringLiteral("\r")
            + QStringLiteral("\r")
            + QStringLiteral("Du kan fortsette å bruke programmet så lenge, men vil få denne dialogen ved ")
            + QStringLiteral("\r") + QStringLiteral("oppstart til feilen er rettet."));
        // The table is added to CheckedTables after this, so the message comes once per run.
        table.makeCalculated(f->name());
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- keys

TSemaphoreRecord& TdmStandard::Semaphore()
{
    return PrivateSemaphore();
}

// The semaphore is made on first use, on NMK50 in the data folder, as a dataset with no parent.
// ClosePrivateSemaphoreWhenFree drops it, and the next call makes a new one.
TSemaphoreRecord& TdmStandard::PrivateSemaphore()
{
    if (!privateSemaphore_) {
        privateSemaphoreTable_ = std::make_unique<TableDataSet>();
        privateSemaphoreTable_->setName(QStringLiteral("tSemaphor"));
        privateSemaphoreTable_->setDatabaseName(GetDataPath());
        privateSemaphoreTable_->setTableName(QStringLiteral("NMK50.DBF"));
        privateSemaphoreTable_->setIndexName(QStringLiteral("NMK50"));
        privateSemaphoreTable_->setOemTranslate(true);
        privateSemaphore_ = std::make_unique<TSemaphoreRecord>(*privateSemaphoreTable_);
    }
    return *privateSemaphore_;
}

void TdmStandard::ClosePrivateSemaphoreWhenFree()
{
    if (!privateSemaphore_ || privateSemaphore_->Locked())
        return;
    privateSemaphore_.reset();
    privateSemaphoreTable_.reset();
}

void TdmStandard::HoldSemaphoreForPost(DataSet& dataSet)
{
    if (!Semaphore().HoldForPost(dataSet))
        throw zv::db::Abort();
}

// Gives the next key of fieldName over the whole table; NextKeyInScope counts only within one
// value of the order.
void TdmStandard::NextKey(TableDataSet& dataSet, const QString& fieldName, QString& key, bool rightAlign,
                          const QString& indexName)
{
    NextKeyIn(dataSet, fieldName, key, rightAlign, indexName, nullptr);
}

void TdmStandard::NextKeyInScope(TableDataSet& dataSet, const QString& fieldName, QString& key, bool rightAlign,
                                 const QString& indexName, const QString& scopeValue)
{
    NextKeyIn(dataSet, fieldName, key, rightAlign, indexName, &scopeValue);
}

void TdmStandard::NextKeyIn(TableDataSet& dataSet, const QString& fieldNameIn, QString& key, bool rightAlign,
                            const QString& indexNameIn, const QString* scopeValue)
{
    key.clear();
    const QString fieldName = fieldNameIn.left(kShortString);
    const QString indexName = indexNameIn.left(kShortString);
    // A non-null scopeValue limits the count to one value of the order. The semaphore below is
    // held only while the dataset edits; a dataset at rest gets a key without it.
    const bool scoped = scopeValue != nullptr;
    // The key is computed and written under the semaphore.
    if (dataSet.editing())
        HoldSemaphoreForPost(dataSet);
    const QString table = dataSet.tableName();
    try {
        ScratchUse scratch(*tDeleteCheck);
        const QFileInfo file(dataSet.filePath());
        // A deleted record keeps its key: a new record never gets the key of
        // one that is still in the file.
        scratch.Open(file.absolutePath(), file.fileName(), indexName, true);
        if (scoped)
            tDeleteCheck->setScope(*scopeValue, *scopeValue);
        // The last row of the order holds the highest key, or the highest within the scope value
        // when a scope is set.
        tDeleteCheck->last();
        const bool empty = tDeleteCheck->isEmpty();
        // Counting walks the whole order: only the two checks that need it count.
        const auto count = [this] { return tDeleteCheck->recordCount(); };
        // No last row while rows exist means the order is damaged, so the program stops rather
        // than hand out a key that may be taken.
        if (empty && count() != 0)
            FatalKeyError(QStringLiteral("Kan ikke tilordne ny nøkkel!\rIndeksfeil i ") + table
                          + QStringLiteral(" tag ") + indexName + QStringLiteral("\r")
                          + QStringLiteral("Kan ikke lagre! Start opp på nytt som enbruker for å rette feilen!"));
        const zv::db::Field& field = tDeleteCheck->field(fieldName);
        QString value;
        // String fields are read through evaluate and others through asString; an empty order
        // leaves value empty.
        if (!empty)
            value = field.type() == zv::db::FieldType::String ? tDeleteCheck->evaluate(field.name()).toString()
                                                               : field.asString();
        const QString last = value.trimmed();
        if (last.contains(QLatin1Char('-')))
            FatalKeyError(QStringLiteral("Kunne ikke opprette ny nøkkel til ") + table + QStringLiteral("!")
                              + QStringLiteral("\r") + QStringLiteral("Negativ Siste nøkkelverdi: ") + value
                              + QStringLiteral(" LastKey-> ") + key + QStringLiteral("\r")
                              + QStringLiteral("Kontakt Vorlix AS"),
                          QStringLiteral("Alvorlig feil!"));
        // An unscoped last key with a capital letter is not a number. It is handed back untrimmed
        // and unchanged (a last key " AB12" gives " AB12"), and none of the checks below run.
        if (!scoped && HasCapitalLetter(last)) {
            key = value;
            return;
        }
        if (empty) {
            key = QStringLiteral("1");
        } else {
            bool ok = true;
            // Last key " 41" gives "42"; a last row with a blank key gives 0 + 1 = "1"; a scoped
            // "x" that is no integer restarts at "1"; an unscoped "abc" throws.
            const qlonglong number = last.isEmpty() ? 0 : last.toLongLong(&ok);
            if (ok)
                key = QString::number(number + 1);
            else if (scoped)
                key = QStringLiteral("1");
            else
                throw TZvError(QStringLiteral("'") + last + QStringLiteral("' er ikke et gyldig heltall"));
        }
        // An unscoped key below 2 while more than one row exists means the last key was blank or
        // zero among other rows. For example, a blank last key with 5 rows gives "1" and Count 5,
        // and the key is refused.
        if (!scoped && key.toLongLong() < 2 && count() > 1)
            throw TZvError(QStringLiteral("Alvorlig feil!\rKunne ikke opprette ny nøkkel til ") + table
                           + QStringLiteral("!") + QStringLiteral("\r") + QStringLiteral("Siste nøkkeverdi: ") + value
                           + QStringLiteral(" LastKey-> ") + key + QStringLiteral(" Count: ")
                           + QString::number(count()));
        // Journal numbers are stored with leading zeros and ordered under the
        // four-digit year they count in.
        const bool journalNumber = file.fileName().toUpper() == QStringLiteral("NMK01.DBF")
                                   && fieldName.toUpper() == QStringLiteral("JRNLNR");
        const int width = field.size();
        // This is the key as the field stores it: right-aligned to the field's width, padded by
        // PadZero to 5 for journal numbers, or else unchanged.
        auto stored = [&](const QString& k) {
            return rightAlign ? RightPos(k, width) : journalNumber ? PadZero(k, 5) : k;
        };
        // A key that rows elsewhere or the change log still name belongs to a
        // deleted record: a new record would take over its rows and history.
        if (dataSet.state() == zv::db::DataSetState::Insert
            && (!EntriesReading(dataSet, fieldName).isEmpty() || !AuditKeyReading(dataSet, fieldName).first.isEmpty())) {
            // This runs only for inserts, and only when a relation or the change log reads the
            // field.
            zv::db::Field& target = dataSet.field(fieldName);
            const QVariant before = target.value();
            // Each candidate is written into the record, because KeyStillNamed reads the edited
            // values, and then checked; a named candidate moves on by one, so a named 42 gives 43.
            // Once kMostKeysPassedOver candidates have been passed over, the next named one
            // throws.
            for (int passed = 0;; ++passed) {
                target.setValue(stored(key));
                if (!KeyStillNamed(dataSet, fieldName))
                    break;
                if (passed == kMostKeysPassedOver)
                    throw TZvError(QStringLiteral("Alle nøkler etter ") + value.trimmed()
                                   + QStringLiteral(" er fortsatt i bruk i ") + table);
                key = QString::number(key.toLongLong() + 1);
            }
            target.setValue(before);
        }
        if (rightAlign)
            key = RightPos(key, width);
        const bool journal = !scoped && journalNumber;
        // A journal number is sought as the current year followed by the padded number, so year Y
        // and key 42 give Y then 00042. Every other key is sought as it is.
        const QString sought =
            journal ? QString::number(zv::sys::Clock::current().today().year()) + PadZero(key, 5) : key;
        const QString order = tDeleteCheck->keyExpression(indexName).trimmed().toUpper();
        // The duplicate check runs only when the order's key is the field itself or, for journal
        // numbers, ends in "+" and the field.
        const bool keyedByField = order == fieldName.toUpper()
                                  || (journal && order.endsWith(QStringLiteral("+") + fieldName.toUpper()));
        // A key that is already in the order means the highest-key reading was wrong, so the
        // program stops.
        if (keyedByField && tDeleteCheck->findKey(sought, true))
            FatalKeyError(QStringLiteral("Kunne ikke opprette ny nøkkel til ") + table + QStringLiteral("!")
                              + QStringLiteral("\r") + QStringLiteral("Dublett: Siste nøkkelverdi: ") + value
                              + QStringLiteral(" LastKey-> ") + key + QStringLiteral("\r")
                              + QStringLiteral("Kontakt Vorlix AS"),
                          QStringLiteral("Alvorlig feil!"));
    } catch (const std::exception& e) {
        // Every std::exception, including a TZvError from above, comes out as one TZvError with
        // this prefix. FatalKeyError never returns, so its cases do not reach this point.
        throw TZvError((scoped ? QStringLiteral("Kunne ikke tildele unik nøkkel på scope: ")
                               : QStringLiteral("Kunne ikke tildele unik nøkkel: "))
                       + ErrorText(e));
    }
}

// True when a row other than the one being edited has the same key in the tag. Deleted rows count
// only with countDeleted, and a check that fails counts as taken, so the write is refused.
bool TdmStandard::KeyTaken(TableDataSet& dataSet, const QString& indexName, bool countDeleted)
{
    try {
        ScratchUse scratch(*tDeleteCheck);
        const QFileInfo file(dataSet.filePath());
        // A table without an order, or a unique tag (it keeps one entry a
        // key, which may be a deleted row's): the live rows are read.
        if (indexName.startsWith(QLatin1Char('*')) || TagIsUnique(file.fileName(), indexName)) {
            // The file opens with no order and is filtered on the tag's expression, so every row
            // is read.
            scratch.Open(file.absolutePath(), file.fileName(), {}, countDeleted);
            return LiveRowHolds(dataSet, indexName, dataSet.evaluateEdited(TagExpression(file.fileName(), indexName)));
        }
        scratch.Open(file.absolutePath(), file.fileName(), indexName, countDeleted);
        const QVariant key = dataSet.evaluateEdited(tDeleteCheck->keyExpression(indexName));
        const bool inserting = dataSet.state() == zv::db::DataSetState::Insert;
        // An insert has no row of its own yet, so record 0 stands in and any match counts.
        const uint32_t own = inserting ? 0 : dataSet.recNo();
        if (!tDeleteCheck->findKey(key, true))
            return false;
        // Walks the rows of that key, skipping the edited row. Editing record 7 with key A gives
        // false when only record 7 holds A, and true when records 7 and 12 both hold it.
        tDeleteCheck->setScope(key, key);
        for (tDeleteCheck->first(); !tDeleteCheck->eof(); tDeleteCheck->next())
            if (inserting || tDeleteCheck->recNo() != own)
                return true;
        return false;
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Kunne ikke sjekke om nøkkelen finnes i ") + dataSet.tableName() + QStringLiteral(": ")
              + ErrorText(e));
        return true;
    }
}

bool TdmStandard::LiveRowHolds(const TableDataSet& dataSet, const QString& indexName, const QVariant& key)
{
    const QString expression = TagExpression(dataSet.tableName(), indexName);
    // The tag's expression is compared with the key quoted as a literal.
    tDeleteCheck->setFilterExpression(QStringLiteral("(") + expression + QStringLiteral(")==")
                                      + zv::db::quoteLiteral(key.toString()));
    const bool inserting = dataSet.state() == zv::db::DataSetState::Insert;
    for (tDeleteCheck->first(); !tDeleteCheck->eof(); tDeleteCheck->next())
        if (inserting || tDeleteCheck->recNo() != dataSet.recNo())
            return true;
    return false;
}

namespace {

// Whether a row of `kind` of the table file whose `expression` gives `value`
// exists (a table that cannot be read counts as holding it).
bool CodeExists(TdmStandard& module, const QString& tableFile, const QString& kind, const QString& expression,
                const QString& value)
{
    const QString folder = module.GetDataPath();
    // A code table that does not exist, on the server or in the folder, counts as holding the
    // code.
    if (ServerMode ? !ServerHasTable(tableFile) : !QFileInfo::exists(zv::sys::Folders::resolve(folder, tableFile)))
        return true;
    ScratchUse scratch(*module.tDeleteCheck);
    try {
        scratch.Open(folder, tableFile, {});
        // A rule for every kind ("") names its rows by what is unique over the kinds (the record id).
        const QString kindField = kind.isEmpty() ? QString() : KindFieldOf(tableFile);
        const QStringList read = module.tDeleteCheck->expressionFields(expression);
        // This is the tag key that would serve a seek: "F" for an expression that reads one field
        // F, or "KIND+F" when kinds apply. An expression that reads several fields gets none.
        const QString wanted = read.size() == 1 ? (kindField.isEmpty() ? read.first() : kindField + QLatin1Char('+') + read.first())
                                                : QString();
        // An order on the kind and the code's field: the rows from the seek on; else every row is read.
        QString tag;
        const TableDef* def = FindTableDef(tableFile.toStdString());
        // Tag keys compare without spaces and ignoring case. A tag with a for-expression is passed
        // over, and the last tag that fits is used.
        for (const TagDef& t : def ? def->tags : std::vector<TagDef>{})
            if (!wanted.isEmpty() && QString::fromLatin1(t.key).remove(QLatin1Char(' ')).compare(wanted, Qt::CaseInsensitive) == 0
                && !*t.forExpression)
                tag = QString::fromLatin1(t.name);
        const auto matches = [&] {
            return module.tDeleteCheck->evaluate(expression).toString() == value
                   && (kindField.isEmpty() || module.tDeleteCheck->field(kindField).asString() == kind);
        };
        // Without such a tag, the rows are filtered on the expression and, when kinds apply, on
        // the kind.
        if (tag.isEmpty()) {
            QString filter = QStringLiteral("(") + expression + QStringLiteral(")==") + zv::db::quoteLiteral(value);
            if (!kindField.isEmpty())
                filter += QStringLiteral(" .AND. ") + kindField + QStringLiteral("==") + zv::db::quoteLiteral(kind);
            module.tDeleteCheck->setFilterExpression(filter);
            module.tDeleteCheck->first();
            return !module.tDeleteCheck->eof();
        }
        module.tDeleteCheck->setIndexName(tag);
        // The seek prefix is the kind followed by the value, with trailing spaces cut: kind "K"
        // and value "12  " give "K12".
        QString prefix = kind + value;
        while (prefix.endsWith(QLatin1Char(' ')))
            prefix.chop(1);
        if (!module.tDeleteCheck->findKey(prefix))
            return false;
        const QString tagKey = TagExpression(tableFile, tag);
        // The prefix also catches longer codes such as "K123", so each row under it is tested
        // against the full expression and the kind until the tag key no longer starts with the
        // prefix.
        for (; !module.tDeleteCheck->eof() && module.tDeleteCheck->evaluate(tagKey).toString().startsWith(prefix); module.tDeleteCheck->next())
            if (matches())
                return true;
        return false;
    } catch (const std::exception& e) {
        MainTrace(QStringLiteral("Kunne ikke sjekke koden ") + value.trimmed() + QStringLiteral(" i ") + tableFile
              + QStringLiteral(": ") + ErrorText(e));
        // A code table that cannot be read counts as holding the code, so the write goes on.
        return true;
    }
}

// A write names only codes that exist: each field set in this edit that a
// rule reads as a code is checked, under the semaphore the module holds for
// the post, the lock a code's delete is checked under; so a code another
// station deleted while this one typed it is refused, never stored.
void ApplyNamedCodeRules(TdmStandard& module, TableDataSet& table)
{
    const bool inserting = table.state() == zv::db::DataSetState::Insert;
    struct TCheck {
        QString file;
        QString kind;
        QString expression;
        QString value;
        QString field;
    };
    std::vector<TCheck> checks;
    for (const TReferenceRule* rule : CodeReferencesFrom(table.tableName())) {
        // The entry is split on ';'. The second part names the naming row by a tag, or by an
        // expression after '*'; the third part is the expression read in the code table.
        const QStringList parts = QString::fromLatin1(rule->entry).split(QLatin1Char(';'));
        // The naming row's expression: the row expression, or the field its tag begins with.
        QString naming = parts[1].startsWith(QLatin1Char('*'))
                             ? parts[1].mid(1)
                             : TagExpression(table.tableName(), parts[1]).section(QLatin1Char('+'), 0, 0).trimmed();
        QStringList read;
        try {
            read = table.expressionFields(naming);
        } catch (const std::exception&) {
            continue;
        }
        // Only a naming expression that reads exactly one field of this table is checked; one that
        // fails to parse here is passed over.
        if (read.size() != 1 || !table.findField(read.first()))
            continue;
        const QString value = table.evaluateEdited(naming).toString();
        // Blank values are not checked, and neither is an edit's unchanged value; only a newly
        // typed code is looked up.
        if (value.trimmed().isEmpty() || (!inserting && table.evaluate(naming).toString() == value))
            continue;
        checks.push_back({QString::fromLatin1(rule->table) + QStringLiteral(".DBF"), QString::fromLatin1(rule->kind),
                          parts[2], value, read.first()});
    }
    if (checks.empty())
        return;
    // The semaphore is held only when there is a code to check, and it is taken before the first
    // lookup.
    module.HoldSemaphoreForPost(table);
    for (const TCheck& c : checks) {
        if (CodeExists(module, c.file, c.kind, c.expression, c.value))
            continue;
        zv::sys::Dialogs::current().warning(MissingCodeText(c.value, table.field(c.field).displayLabel(), c.file),
                                            QStringLiteral("Kode finnes ikke..."));
        throw zv::db::Abort();
    }
}

} // namespace

std::pair<QString, QString> TdmStandard::TakenKeyMessage(const TableDataSet&, const QString& code)
{
    return {TakenKeyText(code), QStringLiteral("Kode finnes...")};
}

// Takes each key rule of the table in turn. It normalises a serialised code, refuses empty key
// parts and a key that another row holds, and refuses, when the rule asks, a key change while
// other tables name the old key. It then checks the codes the row names, and does nothing outside
// an edit.
void TdmStandard::ApplyKeyRules(TableDataSet& table)
{
    if (!table.editing())
        return;
    const bool inserting = table.state() == zv::db::DataSetState::Insert;
    const QString kindField = KindFieldOf(table.tableName());
    // The row's kind comes from the table's kind field when there is one; otherwise it is empty,
    // and no rule is skipped by kind.
    const QString kind = kindField.isEmpty() || !table.findField(kindField) ? QString() : table.field(kindField).asString();
    for (const TKeyRule* rule : KeyRulesOf(table.tableName())) {
        // keylessKinds is searched as text, so the kind is found anywhere inside it.
        if (!kind.isEmpty() && QString::fromLatin1(rule->keylessKinds).contains(kind))
            continue;
        // The last listed field is the code that messages show and that is normalised below. A
        // rule that names a field the table lacks, or whose tag has no expression, is passed over.
        const QStringList required = QString::fromLatin1(rule->required).split(QLatin1Char(','));
        const QString expression = TagExpression(table.tableName(), QString::fromLatin1(rule->tag));
        const bool declared = std::all_of(required.begin(), required.end(),
                                          [&](const QString& f) { return table.findField(f) != nullptr; });
        if (!declared || expression.isEmpty())
            continue;
        if (rule->serialised) {
            zv::db::Field& code = table.field(required.last());
            const QString typed = code.asString();
            const QString stored = StoredCode(typed);
            // StoredCode's form is written back only when it differs from the typed code, and on
            // an edit only when the typed code also differs from the stored one.
            if (stored != typed && (inserting || table.evaluate(code.name()).toString() != typed))
                code.setValue(stored);
        }
        // A row that keeps its key keeps it as it is, even an old empty one.
        if (!inserting && table.evaluate(expression) == table.evaluateEdited(expression))
            continue;
        zv::sys::Dialogs& dialogs = zv::sys::Dialogs::current();
        const bool blank = std::all_of(required.begin(), required.end(),
                                       [&](const QString& f) { return table.field(f).asString().trimmed().isEmpty(); });
        // With blankIsNoKey, a key whose parts are all blank is no key and is not checked further.
        if (blank && rule->blankIsNoKey)
            continue;
        for (const QString& f : required) {
            const zv::db::Field& field = table.field(f);
            if (!field.asString().trimmed().isEmpty())
                continue;
            // A part an old row's key had empty stays so while another part
            // changes (a contact person without initials moves to the new
            // code of its addressee); a write that empties a part is refused.
            if (!inserting && table.evaluate(f).toString().trimmed().isEmpty())
                continue;
            dialogs.warning(EmptyKeyText(field.displayLabel()), QStringLiteral("Kode..."));
            throw zv::db::Abort();
        }
        // A serialised rule holds the semaphore before the uniqueness check, which is the lock a
        // post holds while its key is checked.
        if (rule->serialised)
            HoldSemaphoreForPost(table);
        if (KeyTaken(table, QString::fromLatin1(rule->tag))) {
            const auto [text, caption] = TakenKeyMessage(table, table.field(required.last()).asString());
            dialogs.warning(text, caption);
            throw zv::db::Abort();
        }
        // An existing row under fixedWhileNamed may not change its key while any mapped reference
        // still names the current value; RelatedTable then names that table.
        if (!inserting && rule->fixedWhileNamed)
            for (const QString& entry : MappedReferences(table, false))
                for (const QString& one : TableEntries(entry))
                    if (HasRelation(table, one)) {
                        dialogs.warning(NamedKeyChangeText(table.evaluate(expression).toString(), RelatedTable),
                                        QStringLiteral("Kode..."));
                        throw zv::db::Abort();
                    }
    }
    ApplyNamedCodeRules(*this, table);
}

// Gives the row a right-aligned TABID from NextKey on the TABID order; an edited row that already
// has one keeps it. Any failure is shown and cancels the post with Abort.
void TdmStandard::AssignTabId(DataSet& dataSet)
{
    zv::db::Field* tabId = dataSet.findField(QStringLiteral("TABID"));
    // An id that records elsewhere may already refer to is never replaced.
    if (dataSet.state() == zv::db::DataSetState::Edit && tabId && !tabId->asString().trimmed().isEmpty())
        return;
    HoldSemaphoreForPost(dataSet);
    try {
        auto* table = qobject_cast<TableDataSet*>(&dataSet);
        if (!table)
            throw TZvError(dataSet.name() + QStringLiteral(" er ingen tabell"));
        QString key;
        NextKey(*table, QStringLiteral("TABID"), key, true, QStringLiteral("TABID"));
        dataSet.field(QStringLiteral("TABID")).setValue(key);
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().message(QStringLiteral("Kan ikke tildele TabID. Kontakt VORLIX!\r")
                                            + ErrorText(e));
        throw zv::db::Abort();
    }
}

// ---------------------------------------------------------------- delete check

void TdmStandard::TableBeforeDelete(TableDataSet& table)
{
    // The first of the Relations that still names the row refuses the delete, and RelatedTable
    // names that table in the message.
    if (!HasRelatedData(table))
        return;
    zv::sys::Dialogs::current().message(RelatedDataText(RelatedTable));
    throw zv::db::Abort();
}

// The references mapped to this table and the row's kind. With edited the kind is read from the
// typed values, otherwise from the stored ones; a table without a kind field gives an empty kind.
QStringList TdmStandard::MappedReferences(const TableDataSet& dataSet, bool edited) const
{
    const QString kindField = KindFieldOf(dataSet.tableName());
    QString kind;
    if (!kindField.isEmpty() && dataSet.findField(kindField))
        kind = (edited ? dataSet.evaluateEdited(kindField) : dataSet.evaluate(kindField)).toString();
    return ReferencesTo(dataSet.tableName(), kind);
}

// Refuses a delete while any mapped reference still names the row, holding the semaphore when a
// serialised key rule applies.
void TdmStandard::ApplyReferenceRules(TableDataSet& table)
{
    const QStringList entries = MappedReferences(table, false);
    if (entries.isEmpty())
        return;
    // A code goes under the lock a write naming it is checked under: no
    // station stores a row naming it between this check and the delete.
    const QList<const TKeyRule*> keys = KeyRulesOf(table.tableName());
    // A lock the module holds already (a post, a change under an explicit
    // lock) covers the delete; else it is taken here and let go once the row
    // is gone, or the delete failed.
    const bool lock = std::any_of(keys.begin(), keys.end(), [](const TKeyRule* k) { return k->serialised; })
                      && !Semaphore().Locked();
    // lock is true only when some key rule is serialised and the semaphore is not already held.
    // The flag is shared by every copy of release (the catch, the connection and the timer), so
    // Unlock runs once, whichever comes first; with no lock taken, release does nothing.
    std::shared_ptr<bool> released;
    if (lock) {
        if (!Semaphore().Lock())
            throw zv::db::Abort();
        released = std::make_shared<bool>(false);
    }
    const auto release = [this, released] {
        if (!released || *released)
            return;
        *released = true;
        Semaphore().Unlock();
    };
    try {
        for (const QString& entry : entries)
            for (const QString& one : TableEntries(entry))
                if (HasRelation(table, one)) {
                    zv::sys::Dialogs::current().message(RelatedDataText(RelatedTable));
                    throw zv::db::Abort();
                }
    } catch (...) {
        release();
        throw;
    }
    // The lock is let go after the table's next layout change or at the next turn of the event
    // loop, whichever comes first.
    if (lock) {
        connect(&table, &DataSet::layoutChanged, this, release, Qt::SingleShotConnection);
        QTimer::singleShot(0, this, release);
    }
}

// An entry whose table ends in "yy" stands for a family of year tables: family ABC with files
// ABC23.DBF and ABC24.DBF gives the entries ABC23 and ABC24, each followed by the rest of the
// entry. Any other entry is returned alone.
QStringList TdmStandard::TableEntries(const QString& entry) const
{
    const QString table = entry.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!table.endsWith(QStringLiteral("yy"), Qt::CaseInsensitive))
        return {entry};
    const QString family = table.chopped(2);
    const QString rest = entry.section(QLatin1Char(';'), 1);
    static const QRegularExpression year(QStringLiteral("^\\d\\d\\.DBF$"), QRegularExpression::CaseInsensitiveOption);
    QStringList entries;
    // The server's folder is not this machine's to list: its year tables are asked for.
    const QStringList files = ServerMode ? ServedYearTables(family)
                                         : QDir(GetDataPath()).entryList({family + QStringLiteral("??.DBF")},
                                                                         QDir::Files, QDir::Name);
    for (const QString& file : files)
        if (year.match(file.mid(family.size())).hasMatch())
            entries << file.chopped(4).toUpper() + QLatin1Char(';') + rest;
    return entries;
}

bool TdmStandard::HasRelatedData(TableDataSet& dataSet)
{
    try {
        // The loop runs over a copy of Relations, so a change to Relations during a check does not
        // disturb it.
        for (const QString& entry : QStringList(Relations))
            for (const QString& table : TableEntries(entry))
                if (HasRelation(dataSet, table))
                    return true;
        return false;
    } catch (const std::exception& e) {
        throw TZvError(QStringLiteral("Feil i dmStandard.HasRelatedData() ") + ErrorText(e));
    }
}

bool TdmStandard::HasRelation(TableDataSet& dataSet, const QString& entry)
{
    QString detail;
    zv::sys::Dialogs& dialogs = zv::sys::Dialogs::current();
    // Skipped leaves RelatedTable as it was and None clears it. A table that cannot be opened or
    // checked counts as related, so the delete or key change is refused.
    switch (CheckReference(dataSet, entry, false, detail)) {
    case TReferenceCheck::Skipped:
        return false;
    case TReferenceCheck::None:
        RelatedTable.clear();
        return false;
    case TReferenceCheck::Found:
        return true;
    case TReferenceCheck::NotOpened:
        dialogs.message(QStringLiteral("Kan ikke slette posten!\rKunne ikke åpne ") + detail
                        + QStringLiteral(" for RI sjekk!") + QStringLiteral("\r")
                        + QStringLiteral("Du kan sjekke om tabellen har indeksen sin,") + QStringLiteral("\r")
                        + QStringLiteral("og starte programmet på nytt for å forsøke igjen!"));
        return true;
    case TReferenceCheck::Failed:
        // A reference that cannot be checked keeps the record.
        dialogs.message(QStringLiteral("Feil i RI-sjekk\r") + detail);
        return true;
    }
    return true;
}

TdmStandard::TReferenceCheck TdmStandard::CheckReference(TableDataSet& dataSet, const QString& entry, bool edited,
                                                         QString& detail)
{
    const std::optional<TRelationEntry> r = ParseRelation(entry);
    // An entry that does not parse, or whose table file does not exist, is skipped.
    if (!r)
        return TReferenceCheck::Skipped;
    const QString folder = GetDataPath();
    const QString file = r->table + QStringLiteral(".DBF");
    const QString path = zv::sys::Folders::resolve(folder, file);
    if (ServerMode ? !ServerHasTable(file) : !QFileInfo::exists(path))
        return TReferenceCheck::Skipped;
    // With a scanned expression the table opens without an order and is filtered; otherwise it
    // opens on the entry's tag and is sought.
    const QString scanned = ScannedExpression(*r);
    ScratchUse scratch(*tDeleteCheck);
    try {
        scratch.Open(folder, file, scanned.isEmpty() ? r->tag : QString());
    } catch (const std::exception&) {
        detail = path;
        RelatedTable = file;
        return TReferenceCheck::NotOpened;
    }
    try {
        const auto valueOf = [&](const QString& expression) {
            return edited ? dataSet.evaluateEdited(expression) : dataSet.evaluate(expression);
        };
        const QVariant value = valueOf(r->expression);
        // When StrayCodeCutShort holds for the row's fields, the check ends with None before the
        // table is searched.
        if (StrayCodeCutShort(dataSet.tableName(), r->expression, [&](const QString& field) {
                return dataSet.findField(field) ? valueOf(field).toString() : QString();
            }))
            return TReferenceCheck::None;
        const bool blank = value.isNull() || value.toString().trimmed().isEmpty();
        // The condition is built from this row's values, stored or typed as edited asks.
        const QString condition = ConditionFor(r->condition, valueOf);
        bool found = false;
        if (blank) {
        } else if (!scanned.isEmpty()) {
            QString filter = QStringLiteral("(") + scanned + QStringLiteral(")==") + zv::db::quoteLiteral(value.toString());
            if (!condition.isEmpty())
                filter += QStringLiteral(" .AND. (") + condition + QStringLiteral(")");
            tDeleteCheck->setFilterExpression(filter);
            tDeleteCheck->first();
            found = !tDeleteCheck->eof();
        } else {
            found = tDeleteCheck->findKey(value);
            if (found && !condition.isEmpty()) {
                // Only the rows of that key for which the condition holds count.
                found = false;
                tDeleteCheck->setScope(value, value);
                for (tDeleteCheck->first(); !found && !tDeleteCheck->eof(); tDeleteCheck->next())
                    found = tDeleteCheck->test(condition);
            }
        }
        if (found)
            RelatedTable = file;
        return found ? TReferenceCheck::Found : TReferenceCheck::None;
    } catch (const std::exception& e) {
        detail = ErrorText(e);
        RelatedTable = file;
        return TReferenceCheck::Failed;
    }
}

QStringList TdmStandard::EntriesReading(const TableDataSet& dataSet, const QString& fieldName) const
{
    const QString field = fieldName.toUpper();
    QStringList reading;
    // Entries come from Relations, KeyReferences and the mapped references for the typed kind. An
    // entry counts when its expression reads the field, compared upper-cased.
    for (const QString& entry : Relations + KeyReferences + MappedReferences(dataSet, true)) {
        const std::optional<TRelationEntry> r = ParseRelation(entry);
        try {
            if (r && dataSet.expressionFields(r->expression).contains(field))
                reading << entry;
        } catch (const std::exception&) {
            // an expression on another table of the module
        }
    }
    return reading;
}

std::pair<QString, QString> TdmStandard::AuditKeyReading(const TableDataSet& dataSet, const QString& fieldName) const
{
    // AuditKeyOf is an optional hook. Its pair of change-log module and key expression is returned
    // only when both are non-blank and the expression reads the field.
    if (!AuditKeyOf)
        return {};
    try {
        const auto audited = AuditKeyOf(dataSet);
        if (!audited.first.trimmed().isEmpty() && !audited.second.trimmed().isEmpty()
            && dataSet.expressionFields(audited.second).contains(fieldName.toUpper()))
            return audited;
    } catch (const std::exception&) {
    }
    return {};
}

bool TdmStandard::KeyStillNamed(TableDataSet& dataSet, const QString& fieldName)
{
    // CheckReference sets RelatedTable, so its value is saved here and restored below, and a key
    // search leaves unchanged what a delete message names.
    const QString relatedBefore = RelatedTable;
    bool named = false;
    for (const QString& entries : EntriesReading(dataSet, fieldName)) {
        for (const QString& entry : TableEntries(entries)) {
            QString detail;
            const TReferenceCheck check = CheckReference(dataSet, entry, true, detail);
            // Unlike in a delete check, a table that cannot be checked is traced and does not
            // count as naming the key, so the search goes on.
            if (check == TReferenceCheck::NotOpened || check == TReferenceCheck::Failed)
                Trace(QStringLiteral("Kunne ikke sjekke ") + entry.section(QLatin1Char(';'), 0, 0).trimmed()
                      + QStringLiteral(" for ny nøkkel: ") + detail);
            named = check == TReferenceCheck::Found;
            if (named)
                break;
        }
        if (named)
            break;
    }
    RelatedTable = relatedBefore;
    if (named)
        return true;
    const auto [module, expression] = AuditKeyReading(dataSet, fieldName);
    if (module.isEmpty())
        return false;
    try {
        if (!tNmkAudit->active())
            tNmkAudit->open();
        return AuditNames(*tNmkAudit, module, dataSet.evaluateEdited(expression).toString());
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Kunne ikke sjekke endringsloggen for ny nøkkel: ") + ErrorText(e));
        // A change log that cannot be read counts as not naming the key.
        return false;
    }
}
