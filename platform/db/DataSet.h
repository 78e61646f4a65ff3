// zv::db::DataSet: the base of every dataset (table, memory, SQL). It holds
// the fields, the current record and its edit buffer, the states
// browse/edit/insert, and fires the events in the order the windows rely on:
//
//   open     BeforeOpen, AfterOpen, AfterScroll (when not empty)
//   close    BeforeClose, AfterClose
//   scroll   BeforeScroll, AfterScroll (also when already at the end)
//   insert   BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   edit     BeforeEdit, AfterEdit (edit of an empty dataset inserts)
//   post     BeforePost, AfterPost
//   cancel   BeforeCancel, AfterCancel
//   delete   BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//
// OnCalcFields runs each time a record is read into a buffer and after each
// change of a data field while editing; OnFilterRecord decides for every
// record whether it is visible (while filtering is on).
//
// A handler refuses an operation by throwing zv::db::Abort: the dataset stays
// as it was before the operation and Abort travels on to the caller (see
// Errors.h). Moving or refreshing while editing posts a modified record and
// cancels an unmodified one first.
//
// Subclasses supply the records through the protected do* protocol below.
#pragma once

#include "Errors.h"
#include "Field.h"

#include <QBitArray>
#include <QHash>
#include <QObject>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::db {

// A record's identity that survives moves: the record number of a table, the
// row id of a memory or SQL dataset. 0 is no record.
using Bookmark = uint32_t;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum class DataSetEvent {
    BeforeOpen, AfterOpen, BeforeClose, AfterClose,
    BeforeInsert, AfterInsert, OnNewRecord,
    BeforeEdit, AfterEdit,
    BeforePost, AfterPost,
    BeforeCancel, AfterCancel,
    BeforeDelete, AfterDelete,
    BeforeScroll, AfterScroll,
    OnCalcFields,
};
constexpr int kDataSetEventCount = int(DataSetEvent::OnCalcFields) + 1;
const char* eventName(DataSetEvent e);

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;   // a text value matches fields that begin with it
};

class DataSet : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(DataSet&)>;
    using FilterHandler = std::function<bool(DataSet&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // ---- identity, as the data modules use it
    QString name() const { return objectName(); }
    void setName(const QString& n) { setObjectName(n); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // The folder (or "LOCAL" before a data module resolves it) the dataset reads.
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& d) { databaseName_ = d; }

    // ---- events
    void setHandler(DataSetEvent e, Handler h) { handlers_[size_t(e)] = std::move(h); }
    bool hasHandler(DataSetEvent e) const { return bool(handlers_[size_t(e)]); }
    const Handler& handler(DataSetEvent e) const { return handlers_[size_t(e)]; }
    // The rules of the table behind the dataset for an event: they run
    // whatever handler is set, and setHandler never replaces them. A delete's
    // rules run before its handler (nothing the handler does happens to a
    // refused delete); every other event's rules run after it (they see the
    // values the handler put in). Without one, the rules the dataset's kind
    // gives every dataset of its folder run in its place (doGuard).
    void setGuard(DataSetEvent e, Handler h) { guards_[size_t(e)] = std::move(h); }
    bool hasGuard(DataSetEvent e) const { return bool(guards_[size_t(e)]); }
    void setFilterHandler(FilterHandler h);
    bool hasFilterHandler() const { return bool(filter_); }
    // OnFilterRecord applies while filtered is on (as the original's Filtered).
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // ---- fields
    // Declared before open. Declared data fields fix the dataset's columns
    // (a table then shows only those, in that order); without any, a table
    // shows all its columns. Calculated and lookup fields follow the data
    // fields. Throw DataError while the dataset is open.
    Field& addField(const QString& name, FieldType type, int size = 0, int decimals = 0);
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0, int decimals = 0);
    Field& addLookupField(const QString& name, FieldType type, int size, const LookupDefinition& def);
    // Turns a declared data field into a calculated one (a column the file lacks).
    void makeCalculated(const QString& name);

    int fieldCount() const { return int(fields_.size()); }
    Field* fieldAt(int i) const { return fields_[size_t(i)].get(); }
    Field* findField(const QString& name) const;
    // Throws DataError (NotFound) naming the field and the dataset.
    Field& field(const QString& name) const;
    Field& operator[](const QString& name) const { return field(name); }
    QStringList fieldNames() const;
    // Data fields in field order.
    QVector<Field*> dataFields() const;

    // ---- state
    void open();
    void close();
    bool active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    DataSetState state() const { return calculating_ ? DataSetState::CalcFields : state_; }
    bool editing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    bool modified() const { return modified_; }
    // Whether the data field was set since the edit or insert began.
    bool changedInEdit(const Field& f) const;
    virtual bool canModify() const { return active() && !readOnly_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    // ---- navigation
    void first();
    void last();
    void next();
    void prior();
    // Moves n visible records (negative = back); returns the number moved.
    long moveBy(long n);
    bool eof() const
    {
        settle();
        return eof_;
    }
    bool bof() const
    {
        settle();
        return bof_;
    }
    bool isEmpty() const
    {
        settle();
        return !hasRecord_;
    }
    Bookmark bookmark() const
    {
        settle();
        return hasRecord_ ? cur_.bookmark : 0;
    }
    // A move to the first record is noted and not made yet (see moveFirstLater).
    bool moveWaits() const { return moveLater_; }
    // Throws DataError when the record does not exist.
    void gotoBookmark(Bookmark b);
    bool bookmarkValid(Bookmark b) const;
    // The record number (tables) or row id; 0 when there is none.
    virtual uint32_t recNo() const { return bookmark(); }
    // Records visible in the current order, filters and range.
    int recordCount() const;
    // Finds the first visible record whose fields equal `values` (in order)
    // and makes it current; false (and no move) when none does.
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {});
    // The result field of the first visible record matching the key fields,
    // without moving; null when none matches.
    QVariant lookup(const QStringList& keyFields, const QVariantList& values,
                    const QString& resultField) const;

    // ---- editing
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Re-reads the source: records others changed, added or deleted become
    // visible; stays on the current record when it still exists.
    void refresh();
    // Posts a modified record, cancels an unmodified one.
    void checkBrowseMode();

    // ---- controls (data sources and grids)
    // While disabled no notifications go out; enabling sends one of each.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // ---- rows for grids and exports, read without moving and without events
    // Visible records in the current order, filters and range.
    std::vector<Bookmark> bookmarks() const;
    // Runs fn with the fields reading record b (the current record, with its
    // edit buffer, when b is current). Calculated and lookup fields included.
    void visitRow(Bookmark b, const std::function<void()>& fn) const;
    // Rows a view is about to read with visitRow() (a grid's rows around the
    // one it draws): a module that looks something up for each row may ask
    // for all of their lookups at once. The handler is not called again
    // while it runs.
    using RowsAheadHandler = std::function<void(const DataSet& ds, const std::vector<Bookmark>& rows)>;
    void setRowsAheadHandler(RowsAheadHandler h) { rowsAhead_ = std::move(h); }
    bool wantsRowsAhead() const { return rowsAhead_ != nullptr && !inRowsAhead_; }
    void rowsAhead(const std::vector<Bookmark>& rows) const;

signals:
    void stateChanged();
    // nullptr: the whole record changed (scroll, refresh, post, cancel).
    void dataChanged(zv::db::Field* field);
    // The set or order of visible records changed: grids rebuild.
    void layoutChanged();
    // A record was written; `inserted` when it is new.
    void recordWritten(zv::db::Bookmark bookmark, bool inserted);

protected:
    // One record as the fields read it.
    struct RecordBuffer {
        QVector<QVariant> values;  // by field index
        QBitArray loaded;          // false: read on first use (memos)
        QBitArray changed;         // data fields set since edit/insert began
        Bookmark bookmark = 0;
        std::string raw;           // the subclass's image of the record
    };
    // A column the source offers; `source` is the subclass's own column number.
    struct SourceColumn {
        QString name;
        FieldType type = FieldType::String;
        int size = 0;
        int decimals = 0;
        int source = 0;
    };

    // Opens the source and calls bindFields(); throws on failure.
    virtual void doOpen() = 0;
    virtual void doClose() = 0;
    // Raw moves in the source's order (OnFilterRecord is applied above these).
    // doNext/doPrior return false and stay put at the end; doFirst/doLast
    // return false when there is no record at all.
    virtual bool doFirst() = 0;
    virtual bool doLast() = 0;
    virtual bool doNext() = 0;
    virtual bool doPrior() = 0;
    virtual bool doGoto(Bookmark b) = 0;
    virtual bool doExists(Bookmark b) const = 0;
    // False for a record that exists but is hidden (deleted, filtered out).
    virtual bool doVisible(Bookmark) const { return true; }
    virtual Bookmark doBookmark() const = 0;
    virtual int doRecordCount() const = 0;
    virtual std::vector<Bookmark> doBookmarks() const = 0;
    // Fills the data fields of `buf` from the current record / from record b.
    virtual void doLoadCurrent(RecordBuffer& buf) = 0;
    virtual void doReadRow(Bookmark b, RecordBuffer& buf) const = 0;
    // The rows about to be read one after another with doReadRow (a look-up
    // that reads them all): a source that reads rows in batches may read
    // them at once. Only a hint.
    virtual void doReadingRows(const std::vector<Bookmark>& /*rows*/) const {}
    // The move to the first record waits (moveFirstLater): the source may
    // prepare it, before the controls hear of it and may read at once.
    virtual void doMoveLater() {}
    // A data field left unloaded by the two above.
    virtual QVariant doLoadField(const RecordBuffer& buf, const Field& f) const;
    // Starts an edit (locks, re-reads into buf); throws to refuse.
    virtual void doEdit(RecordBuffer& buf) = 0;
    // Writes buf (only the changed data fields for an edit); returns the
    // record's bookmark and leaves the source positioned on it.
    virtual Bookmark doPost(RecordBuffer& buf, bool inserting) = 0;
    // A new record whose earlier save was stored although its answer was
    // lost (a broken connection to a server): its bookmark, the source on
    // it; 0 when there is no such save. The save then ends there: the
    // checks before it ran when it was made.
    virtual Bookmark doStoredBefore(RecordBuffer& /*buf*/) { return 0; }
    virtual void doCancel(bool inserting) = 0;
    // The checks every record passes on post, after BeforePost and before it
    // is written: may set fields of the edit buffer to their stored form,
    // throws (ValueError) to refuse. The record stays in edit.
    virtual void doCheckRecord(bool /*inserting*/) {}
    // The rules that stand for a dataset's own when none is set for the
    // event (see setGuard): they run where the dataset's own would.
    virtual void doGuard(DataSetEvent /*e*/) {}
    // Deletes the current record and moves to the next (else the last) one;
    // false when no record is left.
    virtual bool doDelete() = 0;
    virtual void doRefresh() = 0;

    // For doOpen(): creates or binds the data fields to the source's columns.
    // Declared data fields missing from `columns` throw DataError (NotFound).
    void bindFields(const QVector<SourceColumn>& columns);
    static int sourceOf(const Field& f) { return f.source_; }
    // Re-reads the current record after the subclass moved by itself, e.g. a
    // seek or a new order; `layout` when the visible set or order changed.
    void resync(bool layout);
    // Starts a scroll the subclass performs itself (seek, range): checks
    // browse mode and fires BeforeScroll; finishScroll reloads and fires AfterScroll.
    void beginScroll();
    void finishScroll(bool found);
    // The display name used in messages: the name, else the class.
    QString displayName() const;
    const RecordBuffer& currentBuffer() const
    {
        settle();
        return cur_;
    }
    // A move to the first record that waits until something of the dataset
    // is read: BeforeScroll fires and the controls hear of a new layout and
    // record now; the move itself, and AfterScroll, come with the first read
    // of a value, the position, the rows, or any move or edit. For a source
    // where a move costs a round trip and several datasets move at once (a
    // record's details scoped to it): their moves can go together. Only for
    // a dataset nothing waits on after the move (no AfterScroll handler or
    // rules, no OnFilterRecord). Closing drops a move not made yet.
    void moveFirstLater();
    // Forgets the move noted by moveFirstLater: the source moved elsewhere
    // instead (a seek that found a record), and the scroll goes on there.
    void dropMove() { moveLater_ = false; }
    // Makes the move noted by moveFirstLater, when one waits.
    void settle() const
    {
        if (moveLater_) settleMove();
    }

private:
    friend class Field;
    void settleMove() const;
    QVariant valueOf(const Field& f) const;
    void setValueOf(Field& f, const QVariant& v);
    QVariant lookupValue(const Field& f) const;
    void fire(DataSetEvent e);
    void setState(DataSetState s);
    void checkActive() const;
    void resetBuffer(RecordBuffer& buf) const;
    void loadCurrent();
    void calculate(RecordBuffer& buf) const;
    bool accepts() ;
    bool rowAccepted(Bookmark b) const;
    bool skipForward(bool ok);
    bool skipBackward(bool ok);
    bool firstVisible();
    bool lastVisible();
    bool stepForward();
    bool stepBackward();
    void notifyRecord();
    void notifyLayout();
    void notifyState();
    Field& newField(const QString& name, FieldType type, FieldKind kind, int size, int decimals);
    void renumber();
    void beginInsert();
    void endInsert();

    std::vector<std::unique_ptr<Field>> fields_;
    std::array<Handler, kDataSetEventCount> handlers_;
    std::array<Handler, kDataSetEventCount> guards_;
    FilterHandler filter_;
    bool filtered_ = false;
    DataSetState state_ = DataSetState::Inactive;
    mutable RecordBuffer cur_;
    mutable const RecordBuffer* active_ = &cur_;
    Bookmark beforeInsert_ = 0;
    bool hasRecord_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    bool readOnly_ = false;
    mutable bool calculating_ = false;
    int disabled_ = 0;
    bool pendingState_ = false, pendingData_ = false, pendingLayout_ = false;
    mutable bool moveLater_ = false;
    int tag_ = 0;
    QString databaseName_;
    // lookup(): per key-field list and result field, the result of every key.
    mutable QHash<QString, QHash<QString, QVariant>> lookupCache_;
    RowsAheadHandler rowsAhead_;
    mutable bool inRowsAhead_ = false;
};

} // namespace zv::db
