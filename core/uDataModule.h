// TdmStandard: the base of the window program's data modules.
//
// A descendant declares its tables as TableDataSet children (AddTable) in its
// constructor and fills Relations in its DataModuleCreate; the owner then
// calls DoCreate() once. Creation points every table at the data folder (or
// the local work folder for database name "LOCAL"), sets the open and delete
// hooks and opens the tables, offering a retry while a table is busy.
//
// The first time a table file is opened in a run (local mode) it is compared
// with the table dictionary and repaired through the table-check library when
// no other program has it open. The check library reports its progress
// through the TCheckProgress the program shell installs (SetCheckProgress);
// a module shows no window of its own.
//
// Counted keys (NextKey, NextKeyInScope, AssignTabId) are taken under the
// semaphore record: when the dataset that receives the key is being edited,
// the semaphore is taken (a refusal throws zv::db::Abort) and held until that
// record is written or its edit cancelled, so two workstations never compute
// the same key. A delete is refused while a related table refers to the
// record, and also when that check fails. Every table the module adds keeps
// the rules of its table (TableRules.h) on each post and delete, whatever
// handler the module sets. A counted key is never given to a
// new record while a related table, a table of KeyReferences or the change
// log still names it (a deleted record's rows and history stay with it).
#pragma once

#include "db/TableDataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class TSemaphoreRecord;

// Makes every table dataset of the data folder that no data module guards
// (a plain TableDataSet of a writer outside the modules: a code change, an
// import, a printing library) pass the key and reference rules of its table
// on every post and delete, as the modules' tables do (once for the process).
// The work folder, other folders, the server's tables and datasets switched
// off with setGuarded(false) are left alone.
void InstallTableGuards();

class TdmStandard : public QObject {
    Q_OBJECT
public:
    explicit TdmStandard(QObject* owner = nullptr);
    ~TdmStandard() override;

    // Runs the module's creation (DataModuleCreate) once. Throws TZvError
    // "Kunne ikke åpne ..." when the user gives up a busy table.
    void DoCreate();
    // Runs DataModuleDestroy once. Owners call it before deleting a module
    // whose descendant has its own DataModuleDestroy; the destructors run the
    // bases' part (the semaphore is released) when nobody did.
    void DoDestroy();

    // Scratch table of the key and reference checks; never opened at creation.
    zv::db::TableDataSet* tDeleteCheck = nullptr;
    // The audit table NMKAUDIT, ordered by MODULE; opened with the module.
    zv::db::TableDataSet* tNmkAudit = nullptr;

    // "TABLE;TAG;EXPRESSION" entries: the record about to be deleted is still
    // referred to when EXPRESSION, evaluated on it, is found in TAG of TABLE.
    // A fourth part ";CONDITION" counts only the rows of TABLE with that key
    // for which CONDITION holds; "&NAME" in CONDITION stands for the value of
    // the record's own field NAME. A TAG written "*ROWEXPR" reads the rows of
    // TABLE (that have no order on it) for one whose ROWEXPR equals EXPRESSION.
    // A TABLE ending in "yy" stands for every table of that family of years
    // in the data folder ("NMK20yy": NMK2024, NMK2025 ...), as they are when
    // the check runs.
    QStringList Relations;
    // Entries of the same form for tables whose rows name a record without
    // keeping it from being deleted: their keys are not given to new records.
    QStringList KeyReferences;
    // The change log's module and the key expression its records of `table`
    // are logged under, for the table whose changes a window logs (set by
    // that window); an empty module for any other table.
    std::function<std::pair<QString, QString>(const zv::db::TableDataSet& table)> AuditKeyOf;
    // "TABLE.DBF" of the table in which the last reference was found.
    QString RelatedTable;

    // Hooks the creation sets on the tables (see the table below).
    virtual void TableBeforeDelete(zv::db::TableDataSet& table);
    virtual void TableAfterOpen(zv::db::TableDataSet& table);
    virtual void TableBeforeOpen(zv::db::TableDataSet& table);
    // TABID := the next free TABID (right-aligned) under the semaphore. A
    // record that already has its TABID keeps it when it is edited. A failure
    // shows "Kan ikke tildele TabID. Kontakt VORLIX!" and aborts the post.
    virtual void AssignTabId(zv::db::DataSet& dataSet);
    virtual void Nmk50AfterOpen(zv::db::TableDataSet& table);

    // ServerDataPath in server mode, else DataPath; no trailing separator.
    void GetDataPath(QString& path) const;
    QString GetDataPath() const;
    // The file name of the table `fileName` in the module's database (with
    // its letter case there); empty when the database lacks it. In server
    // mode the server is asked.
    QString TableFileName(const QString& fileName) const;
    bool HasTable(const QString& fileName) const { return !TableFileName(fileName).isEmpty(); }
    void GetConnectionString(QString& text) const;

    // The next free key of FieldName in the order IndexName: "1" for an empty
    // order, else the last key plus one (RightAlign: right-aligned to the
    // field's width). A last key with a capital letter is returned as it is.
    // For a record being inserted, keys that related tables, the tables of
    // KeyReferences or the change log still name are passed over.
    // A negative last key, a damaged index and a key that already exists end
    // the process after a message; other failures throw TZvError
    // "Kunne ikke tildele unik nøkkel: ...".
    void NextKey(zv::db::TableDataSet& dataSet, const QString& fieldName, QString& key, bool rightAlign,
                 const QString& indexName);
    // The same within the keys of IndexName that begin with ScopeValue.
    void NextKeyInScope(zv::db::TableDataSet& dataSet, const QString& fieldName, QString& key, bool rightAlign,
                        const QString& indexName, const QString& scopeValue);
    // True (and RelatedTable set) when a relation refers to the current
    // record of the dataset, or when a relation could not be checked.
    bool HasRelatedData(zv::db::TableDataSet& dataSet);
    // True when another record of dataSet's table holds the key in indexName
    // that dataSet's edited record would get; with countDeleted, a record
    // marked deleted too (a counted key stays its deleted record's). Under a
    // unique tag, which keeps one entry a key (perhaps a deleted row's), every
    // row is read. A table that cannot be read counts as holding it.
    bool KeyTaken(zv::db::TableDataSet& dataSet, const QString& indexName, bool countDeleted = false);
    // Whether a relation, a key reference, the table's reference map or the
    // change log names the key
    // `dataSet`'s edited record holds in fieldName.
    bool KeyStillNamed(zv::db::TableDataSet& dataSet, const QString& fieldName);
    // The key rules of the table on the record being posted: an empty key
    // field, or a key another live row holds (new records and changed keys),
    // is refused with a message and Abort. Codes are checked under the
    // semaphore, held until the record is written or cancelled.
    void ApplyKeyRules(zv::db::TableDataSet& table);
    // The reference map on the record about to be deleted: a row another
    // table names is refused with a message and Abort.
    void ApplyReferenceRules(zv::db::TableDataSet& table);
    // False when a declared data field is missing from the table file (each
    // such field is reported and becomes a calculated field).
    bool CheckFields(zv::db::TableDataSet& table);

    // Upper-case paths of the table files examined since program start (the
    // start-up module's list; a list of this program's own before it exists).
    static QStringList& CheckedTables();

    // The module's xBase tables in creation order (tDeleteCheck included).
    QList<zv::db::TableDataSet*> Tables() const;

    // The semaphore record the module's keys are taken under.
    virtual TSemaphoreRecord& Semaphore();
    // Takes the semaphore for the record `dataSet` is editing and keeps it
    // until that record is written or its edit cancelled. Throws Abort when
    // the user gives up the lock.
    void HoldSemaphoreForPost(zv::db::DataSet& dataSet);
    // Closes the table of the private semaphore (PrivateSemaphore) once no
    // post holds it, so the module keeps no table of the folder open between
    // writes; the next use opens it again.
    void ClosePrivateSemaphoreWhenFree();

    // Conventions of the table components.
    static constexpr int kTagNoCheck = 999;      // no first-open check
    static constexpr int kTagNotOpened = 9999;   // opened by the descendant itself
    static constexpr int kTagNoTrace = -1;       // no open trace

protected:
    // The message and caption of a refused key; `code` is the key as typed.
    virtual std::pair<QString, QString> TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code);
    // OnCreate / OnDestroy. Descendants call the base first.
    virtual void DataModuleCreate();
    virtual void DataModuleDestroy();

    // A table component: a child dataset of the module named `name`.
    zv::db::TableDataSet* AddTable(const QString& name, const QString& tableName, const QString& indexName = {},
                                   int tag = 0, const QString& databaseName = {});
    // One line of the program's trace list.
    void Trace(const QString& line) const;
    // The semaphore of a module that has no semaphore component: a private
    // table on NMK50 of the data folder, opened on first use.
    TSemaphoreRecord& PrivateSemaphore();
    // Opens a table, asking whether to try again while it cannot be opened.
    void OpenWithRetry(zv::db::TableDataSet& table);

private:
    void PointTablesAtFolders();
    void PointAtServer(zv::db::TableDataSet& table);
    void SetLocalHooks(zv::db::TableDataSet& table);
    // The check that a record no other table still names is deleted.
    void SetDeleteCheck(zv::db::TableDataSet& table);
    void OpenTables();
    void CheckTableFile();
    void NextKeyIn(zv::db::TableDataSet& dataSet, const QString& fieldName, QString& key, bool rightAlign,
                   const QString& indexName, const QString* scopeValue);
    bool HasRelation(zv::db::TableDataSet& dataSet, const QString& entry);
    // The reference map's entries for the record (edited or as stored).
    QStringList MappedReferences(const zv::db::TableDataSet& dataSet, bool edited) const;
    // Whether another live row holds `key` in the unique tag: such a tag
    // keeps one entry a key, and that entry may be a deleted row's.
    bool LiveRowHolds(const zv::db::TableDataSet& dataSet, const QString& indexName, const QVariant& key);
    // How the check of one relation entry ended.
    enum class TReferenceCheck { Skipped, None, Found, NotOpened, Failed };
    // Seeks what the entry's expression gives on `dataSet` (on its edited
    // record with `edited`); `detail` names the path or the error.
    TReferenceCheck CheckReference(zv::db::TableDataSet& dataSet, const QString& entry, bool edited,
                                   QString& detail);
    // The entry once for each table it names: a family of year tables
    // ("...yy") as one entry a table of the data folder, any other as it is.
    QStringList TableEntries(const QString& entry) const;
    // The relations and key references whose expression reads fieldName.
    QStringList EntriesReading(const zv::db::TableDataSet& dataSet, const QString& fieldName) const;
    // The change log's module and key expression when that expression reads
    // fieldName; an empty module otherwise.
    std::pair<QString, QString> AuditKeyReading(const zv::db::TableDataSet& dataSet, const QString& fieldName) const;
    QString ModuleName() const;

    std::unique_ptr<zv::db::TableDataSet> privateSemaphoreTable_;
    std::unique_ptr<TSemaphoreRecord> privateSemaphore_;
    bool created_ = false;
    bool destroyed_ = false;
    bool opening_ = false;
    bool examinedAlone_ = false;
};
