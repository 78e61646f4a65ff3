// zv::db::TableDataSet: a dataset over one table of the data folder, through
// an engine cursor (order, scope, filters, seeks). Text is converted between
// the table's code page and Unicode here; memo text is read when first used.
//
// Editing locks the record (a lock held by another station refuses the edit
// with LockError); post and cancel release the lock. Post writes only the
// fields that were changed, onto the record as it is on disk at that moment,
// and refuses with RecordChangedError when another station wrote the record
// after this edit began, unless allowOverwrite() was called for this edit.
// Post and delete lock the record themselves when no lock is held.
#pragma once

#include "DataSet.h"
#include "TableText.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <exception>
#include <optional>

namespace xb {
class Cursor;
class CursorSource;
class Expression;
class TableCursor;
struct Field;
class Record;
struct Value;
}

namespace zv::remote {
struct OpenSettings;
}

namespace zv::db {

// The key of a table's current order: its expression and the type of its
// values (String, Float for numbers, Date or Boolean).
struct OrderKey {
    QString expression;
    FieldType type = FieldType::String;
};

class TableDataSet;

// How filterByExpression tests the records.
struct ExpressionFilter {
    // Replaces the expression's own test of the table's current record.
    std::function<bool(TableDataSet& table)> test;
    // A record whose test throws stays out of the filter; this hears why.
    std::function<void(const std::exception& error)> failed;
    // Records tested of the total, every 10 records and at the end.
    std::function<void(int done, int total)> progress;
};

class TableDataSet : public DataSet {
    Q_OBJECT
public:
    // The rules of the tables' values (times, amounts, logical boxes, ...)
    // that every post of every table passes, whatever writes the record: set
    // once for the process by the layer that knows the tables. They run
    // after BeforePost, may set fields to their stored form and throw
    // ValueError to refuse. Empty: no rules beyond the fields' own.
    using RecordRules = std::function<void(TableDataSet& table, bool inserting)>;
    static void setRecordRules(RecordRules rules);
    // The key and reference rules of the tables (a key held by one live row
    // and never empty, a row another table names kept), set once for the
    // process by the layer that knows the tables: they run on BeforePost
    // (after its handler) and BeforeDelete (before its handler) of every
    // table dataset that has no rules of its own for the event (setGuard),
    // and decide themselves which tables they hold for (the data folder's).
    // They refuse by throwing, as a handler does.
    using TableGuard = std::function<void(TableDataSet& table, DataSetEvent event)>;
    static void setTableGuard(TableGuard guard);
    // Off for a dataset the rules must leave alone: the record the rules'
    // own keys are taken under, a copy whose keys repeat by design.
    void setGuarded(bool on) { guarded_ = on; }
    bool guarded() const { return guarded_; }

    explicit TableDataSet(QObject* parent = nullptr);
    ~TableDataSet() override;

    // The table inside the folder given as database name ("NMKADR.DBF", or
    // without extension); found without regard to letter case.
    const QString& tableName() const { return tableName_; }
    void setTableName(const QString& name) { tableName_ = name; }
    QString filePath() const;
    bool exclusive() const { return exclusive_; }
    void setExclusive(bool on) { exclusive_ = on; }
    // Text translation: on = CP850 (OEM), off = Windows-1252; unset = the
    // code page the table's header names.
    void setOemTranslate(std::optional<bool> on) { oem_ = on; }
    CodePage codePage() const;
    // Deleted records are hidden unless this is switched off.
    void setHideDeleted(bool on);
    void setLockOnEdit(bool on) { lockOnEdit_ = on; }
    // On: a post compares the record on disk with the record as it was last
    // shown (read into the current row before the edit began), so a change
    // another station made while a window showed the older values is never
    // overwritten unasked, whichever field the edit began in. Off (the
    // default): with the record as the edit began.
    void setChangesSinceShown(bool on) { sinceShown_ = on; }

    // ---- orders (tags), applied at open and at once when open
    const QString& indexName() const { return indexName_; }
    void setIndexName(const QString& tag);
    void addIndexFile(const QString& cdxPath);
    const QStringList& indexFiles() const { return indexFiles_; }
    QStringList tagNames() const;
    QString keyExpression(const QString& tag) const;
    void setDescending(bool on);
    bool descending() const { return descending_; }
    // The key of the current order; nothing in record order or when closed.
    std::optional<OrderKey> currentOrderKey() const;
    // A temporary order over `expression`: one of the engine's in-memory
    // indexes, nothing written to the data folder. It is named after its key,
    // so the lists of this table in the process that order by the same key
    // share it and no list's order is replaced under it by another's; it goes
    // when the last dataset of the table in the process closes. The table is
    // locked while the keys are read, so the order starts complete; it
    // follows the writes afterwards. Returns the order's tag name without
    // selecting it. Throws LockError when the table cannot be locked.
    QString createTemporaryOrder(const QString& expression);

    // ---- scope, filters, seeks
    // Keys from top to bottom in the current order (null = open side); moves to the first record.
    void setScope(const QVariant& top, const QVariant& bottom);
    void clearScope();
    bool hasScope() const { return scoped_; }
    // Whether the scope set is this one (as the open set it with
    // setScopeOnOpen, or setScope since).
    bool hasScope(const QVariant& top, const QVariant& bottom) const
    {
        return scoped_ && scopeTop_ == top && scopeBottom_ == bottom;
    }
    // The scope the table takes each time it opens, as setScope() right
    // after the open would set it: a table the server holds opens already
    // scoped and on its first record in the scope, in the open's round trip.
    void setScopeOnOpen(const QVariant& top, const QVariant& bottom);
    // The records the table shows come with its open when the server holds
    // it (a list or a look-up that reads them all at once): no round trip of
    // their own while they are fresh. A table of this process is as before.
    void setListedOnOpen(bool on) { listedOnOpen_ = on; }
    const QVariant& scopeTop() const { return scopeTop_; }
    const QVariant& scopeBottom() const { return scopeBottom_; }
    // A record filter: record r is visible when bits[r] is set (nullptr clears).
    void setRecordFilter(std::shared_ptr<std::vector<bool>> bits);
    // An xBase filter expression ("" clears); moves to the first record.
    void setFilterExpression(const QString& expr);
    const QString& filterExpression() const { return filterExpr_; }
    void setQuery(const QString& expr);
    const QString& query() const { return queryExpr_; }
    // Tests `expression` on every record the table shows now (its order,
    // scope and filters), from the first, and keeps those that pass as the
    // record filter; ends on the first record. The expression is read before
    // any record is visited, so a bad one throws at once.
    // A table the server holds is filtered there when the server can read
    // the expression and `how` has no test of its own.
    void filterByExpression(const QString& expression, const ExpressionFilter& how = {});
    // Moves to the record whose key in the current order begins with value
    // (equals it with `exact`); false and no move when there is none.
    bool findKey(const QVariant& value, bool exact = false);
    // The findKey() calls about to follow, one for each value (a list's
    // lookups of the rows it draws): a table the server holds answers them
    // all in one round trip and the findKey() calls with these values are
    // answered from it for about a second, never after a write of this
    // station. Nothing happens for a table of this process.
    void prefetchKeys(const QVariantList& values, bool exact = false);
    // Moves to the first key at or after value (the last record when none).
    void findNearest(const QVariant& value);

    // The value of an xBase expression on the current record (text untrimmed).
    QVariant evaluate(const QString& expr) const;
    // The same on the record as it is being edited or inserted (the values
    // set since the edit began, memos as stored); evaluate() outside an edit.
    QVariant evaluateEdited(const QString& expr) const;
    bool test(const QString& expr) const;
    // The fields an expression reads, upper case, in order of first use.
    // Throws DataError / xb::Error on an expression the engine cannot read.
    QStringList expressionFields(const QString& expr) const;
    // True when the expression reads on this table (open); `why` says where
    // reading stopped.
    bool isValidExpression(const QString& expr, QString* why = nullptr) const;

    uint32_t recNo() const override;
    void gotoRecNo(uint32_t recno) { gotoBookmark(recno); }
    // The number of the last record in the file, whatever the order, scope,
    // filters and deleted records hide; records appended later get higher
    // numbers. 0 when the table is closed or empty.
    uint32_t lastRecNo() const;
    // Whether the record is among the visible ones: it exists, passes the
    // filters and lies in the scope.
    bool shows(uint32_t recno) const;
    // True when the field's stored bytes on the current record are all
    // blanks: a number or a date never written, told apart from a written 0
    // (which reads as the same value). A field the table does not store, and
    // a dataset without a current record, count as blank.
    bool storedBlank(const QString& fieldName) const;

    // ---- locks and changes by others
    // Reads the changes of others (new records, keys) before the seek that
    // follows, without reading the current record again as refresh() does:
    // the seek reads the record it finds. A seek that finds nothing leaves
    // the current row as it was read before.
    void refreshBeforeSeek();
    // The writes (posts, deletions, recalls, zaps) made so far in this
    // process to a table, by its file name in any letter case, with or
    // without folder and extension: a value read from the table and kept
    // for a while is kept no longer than the process's next write there.
    static quint64 writesTo(const QString& tableName);

    // Removes every record (the engine's zap). Needs the table in exclusive
    // use (setExclusive before open) and browse state; throws otherwise.
    // Ends on the empty table.
    void zap();

    // Takes back the deletion of a record (FoxPro's RECALL), under its lock
    // as a delete takes it; the dataset is refreshed. Throws DataError when
    // the record is locked elsewhere or cannot be written.
    void recallRecord(uint32_t recno);

    bool lockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    bool isRecordLocked(uint32_t recno) const;
    // True when the record on disk differs from what this edit began with
    // (or, with setChangesSinceShown, from what was shown before it).
    bool changedSinceRead() const;
    // The coming post of this edit writes even when another station changed the record.
    void allowOverwrite() { overwrite_ = true; }
    // A new record saved again after the connection to the server broke
    // during its save: whether the server had stored it, exactly as it
    // stands, before the answer was lost. Saving it then only ends the save
    // (the window's checks, made for the first attempt, would find the
    // record's own key taken).
    bool insertStoredBefore();
    // What the user is told of a record another station holds locked, and of
    // one it changed during this station's edit: the dataset's errors and the
    // windows' questions say it in these words.
    QString lockedRecordText(uint32_t recno) const;
    QString changedRecordText(uint32_t recno) const;

    // The engine's cursor while open on a table of a folder, else nullptr:
    // for the table services and the fixtures of tests. The layers above the
    // datasets have no engine headers and reach tables through the methods
    // above.
    xb::Cursor* cursor() const;
    // Where the table is opened from when it is not a folder's: the database
    // server's tables (database name = the server's database). Null: the
    // folder of the database name.
    void setServer(std::shared_ptr<xb::CursorSource> server) { server_ = std::move(server); }
    bool onServer() const { return server_ != nullptr; }
    // The tables of the database server among `tables` that are not open
    // yet are opened on the server in one round trip, each as its open()
    // would open it now; each open() then takes its cursor, or throws the
    // failure its own open would have met. Nothing happens for the others,
    // and a connection that fails leaves each to open on its own.
    static void openTogether(const std::vector<TableDataSet*>& tables);
    // True when the open table is held by the database server.
    bool heldByServer() const;

    // Value conversions between the engine and the fields.
    static FieldType fieldTypeOf(const xb::Field& f);
    QVariant toVariant(const xb::Value& v, FieldType type) const;
    xb::Value toValue(const QVariant& v) const;

protected:
    void doOpen() override;
    void doClose() override;
    bool doFirst() override;
    bool doLast() override;
    bool doNext() override;
    bool doPrior() override;
    bool doGoto(Bookmark b) override;
    bool doExists(Bookmark b) const override;
    bool doVisible(Bookmark b) const override;
    Bookmark doBookmark() const override;
    int doRecordCount() const override;
    std::vector<Bookmark> doBookmarks() const override;
    void doLoadCurrent(RecordBuffer& buf) override;
    void doReadRow(Bookmark b, RecordBuffer& buf) const override;
    void doReadingRows(const std::vector<Bookmark>& rows) const override;
    void doMoveLater() override;
    QVariant doLoadField(const RecordBuffer& buf, const Field& f) const override;
    void doEdit(RecordBuffer& buf) override;
    Bookmark doPost(RecordBuffer& buf, bool inserting) override;
    Bookmark doStoredBefore(RecordBuffer& buf) override;
    uint32_t storedAppend(const RecordBuffer& buf, bool move);
    void doCancel(bool inserting) override;
    void doCheckRecord(bool inserting) override;
    void doGuard(DataSetEvent e) override;
    bool doDelete() override;
    void doRefresh() override;

private:
    void decode(const xb::Record& rec, RecordBuffer& buf) const;
    void apply(xb::Record& rec, const RecordBuffer& buf, bool all) const;
    bool holdsThisEdit(const xb::Record& disk, const RecordBuffer& buf) const;
    // What a field's value is stored as; an empty value as the field's blank.
    xb::Value storedValue(const Field& f, const QVariant& value) const;
    QString shortName() const;
    [[noreturn]] void refuseLock(uint32_t recno) const;
    void markDeleted(uint32_t recno, bool deleted);
    void countWrite() const;
    void releaseEditLock();
    std::string bytes(const QString& s) const;
    void reposition(bool toFirst);
    // Whether a move to the first record may wait for the dataset's next read.
    bool movesLater() const;
    void requireOpen() const;
    // Opens the table's cursor where the database lies (folder or server).
    std::unique_ptr<xb::TableCursor> openCursor() const;
    // Gives the cursor the dataset's settings: index files, order, filters.
    void configureCursor() const;
    // What goes with an open through the server besides configureCursor's
    // settings: the scope to open with and the records shown.
    void addOpenSettings(remote::OpenSettings& settings) const;
    std::optional<xb::Value> scopeSide(const QVariant& v) const;
    // A table whose connection to the server broke opens again (the source
    // connects again first), with its order, filters, scope and current
    // record as they were; a table that holds is left alone. Also from
    // reads: the cursor is how the dataset reaches its table, not its state.
    void reopenIfStale() const;
    // Gives the table the engine settings of the process when they changed.
    void followEngineSettings() const;
    // The expression compiled for this table under the engine settings in
    // force, kept while the table is open and the settings stay.
    std::shared_ptr<const xb::Expression> compiled(const QString& expr) const;
    bool filterOnServer(const QString& expression, const ExpressionFilter& how);
    // What the dataset knows of the record the server's cursor stands on:
    // a move that landed on it shows it under the filters, scope and
    // deletions in force, so asking the server again whether it shows it
    // (a round trip) is needless while none of those changed, no write of
    // this process reached the table and the answer is fresh. The order
    // plays no part: it changes what comes next, not what is shown. A table
    // of this process is always asked (it costs nothing).
    void knowShown() const;
    bool knownShown(uint32_t recno) const;
    void forgetShown() const { shownKnown_ = 0; }

    mutable std::unique_ptr<xb::TableCursor> cursor_;
    mutable uint32_t shownKnown_ = 0;
    mutable quint64 shownKnownWrites_ = 0;
    mutable std::chrono::steady_clock::time_point shownKnownAt_;
    std::shared_ptr<xb::CursorSource> server_;
    // Opened by openTogether() for the next open: its cursor or failure.
    struct Opened {
        std::unique_ptr<xb::TableCursor> cursor;
        std::exception_ptr failure;
        // What it was opened as: a table renamed or reset since opens anew.
        QString database, table;
        bool exclusive = false, readOnly = false;
    };
    mutable std::optional<Opened> opened_;
    mutable std::map<QString, std::shared_ptr<const xb::Expression>> expressions_;
    QString tableName_;
    bool exclusive_ = false;
    std::optional<bool> oem_;
    bool hideDeleted_ = true;
    bool lockOnEdit_ = true;
    bool sinceShown_ = false;
    std::string shownImage_;      // the record the current row was last read from
    uint32_t shownRecNo_ = 0;
    QString indexName_;
    QStringList indexFiles_;
    bool descending_ = false;
    QString filterExpr_;
    QString queryExpr_;
    std::shared_ptr<std::vector<bool>> recordFilter_;
    bool scoped_ = false;
    QVariant scopeTop_, scopeBottom_;
    std::optional<std::pair<QVariant, QVariant>> scopeOnOpen_;
    bool listedOnOpen_ = false;
    mutable uint32_t editLocked_ = 0;     // the record this dataset locked for the edit
    std::string editImage_;       // the record as the edit began
    bool overwrite_ = false;
    // The last save of this edit broke off with the connection to the server.
    bool saveBroke_ = false;
    // The request id of the new record's append through a server, kept
    // while the record waits to be saved again.
    std::string appendId_;
    bool guarded_ = true;
};

} // namespace zv::db
