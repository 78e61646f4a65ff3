// xb::Table: one open DBF file with its FPT memo file. Reads and writes
// records, keeps header and record count in step, locks records, the header
// and the file at FoxPro's offsets, and applies the filters of a work area.
// Indexes attach through IndexHook (see Cdx*.h and Cursor.h).
#pragma once

#include "Error.h"
#include "Expression.h"
#include "Field.h"
#include "IndexHook.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace xb {

enum class OpenMode { Shared, Exclusive };

struct CreateOptions {
    bool visualFoxPro = false;      // false: FoxPro 2 (0xF5 with memo, 0x03 without)
    uint16_t memoBlockSize = 64;
    CodePage codePage = CodePage::Cp850;
    // Permission bits of the new files (the user's umask applies).
    uint32_t fileMode = 0666;
};

// One record's bytes with typed access; also what expressions evaluate on.
class Record : public RecordContext {
public:
    Record(const class Table& table, uint32_t recno, std::string bytes);
    const Schema& schema() const override;
    Value fieldValue(int index) const override;
    uint32_t recno() const override { return recno_; }
    bool deleted() const override { return !bytes_.empty() && bytes_[0] == '*'; }
    const std::string* recordBytes() const override { return &bytes_; }
    const std::string& bytes() const { return bytes_; }
    std::string& bytes() { return bytes_; }

private:
    friend class Table;
    const Table* table_;
    uint32_t recno_;
    std::string bytes_;
};

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens `path` (found without regard to letter case; ".DBF" when it has
    // no extension). Throws xb::Error.
    static std::unique_ptr<Table> open(const std::string& path, OpenMode mode = OpenMode::Shared,
                                       bool readOnly = false);
    // A table known by its header's bytes only (another process holds its
    // file): it lays out, decodes and encodes records of that table (schema,
    // blank, fieldValue, setValue) and has no file of its own, so reads,
    // writes, locks and memo texts fail. The count the header names is not
    // taken. Throws Error(Damaged) naming `path` for a header that cannot be
    // right.
    static std::unique_ptr<Table> fromHeader(std::string_view header, const std::string& path);
    // Creates a new, empty table (and its memo file when a field needs one);
    // the file gets an upper-case name, with ".DBF" when `path` has no extension.
    static void create(const std::string& path, const std::vector<Field>& fields,
                       const CreateOptions& options = {});
    // "NAME,C,10,0,ANTALL,N,5,0,..." -> fields (offsets filled in).
    static std::vector<Field> parseFieldDefinitions(std::string_view defs);

    const std::string& path() const;
    const Schema& schema() const;
    OpenMode mode() const;
    bool readOnly() const;
    uint8_t typeByte() const;
    bool hasStructuralIndex() const;         // header byte 28 bit 0
    void setStructuralIndex(bool on);

    // Record count as of the last refresh (refresh() re-reads it from the header).
    uint32_t recordCount() const;
    void refresh();
    // The count the header on disk holds now (appends held back not counted),
    // read without writing anything.
    uint32_t countInFile() const;
    // From now on the table is used for reading only, as if opened so. `why`
    // (Norwegian) is what a refused write then says; without one it says
    // the table is open for reading only.
    void refuseWrites(const std::string& why = {});
    // A moment of shared use that needs the table to itself (a rebuild that
    // puts a new file in place of one others would go on using): both marks
    // of this open become exclusive, when nobody else (another station,
    // another program) has the table open; otherwise Error(Locked) says
    // who, and the open stays as it was. endAlone() makes it shared again.
    // Nothing happens in exclusive use.
    void beginAlone(const std::string& op);
    void endAlone();
    // Nobody else can have the table open now: exclusive use, or between
    // beginAlone() and endAlone().
    bool alone() const;
    // What opening the table had to tell the user (empty: nothing): a swap
    // of its files a dead process left, undone or finished with another
    // program's writes (TableSwap.h).
    const std::string& notice() const;

    // Raw record bytes (deletion flag first). Throws when recno is out of range.
    Record read(uint32_t recno) const;
    // The same into `into` (a record of this table), reusing its buffer.
    void read(uint32_t recno, Record& into) const;
    // A hint that read(recno) follows soon (a walk in index order looks ahead).
    void prefetch(uint32_t recno) const;
    Record blank() const;                     // a new blank record, recno 0

    // Writes a changed record back (memo fields written through setMemo first).
    // In shared use a record the caller has not locked is locked for the
    // moment of the write; Locked when someone else holds it. In every use
    // the memo entries the record points at, and the memo file's next free
    // block past them, are on disk before the record is.
    void write(const Record& rec);
    // Appends under the header lock; returns the new record number. The
    // header lock is waited for a moment (another workstation's append holds
    // it briefly). In shared use the new record's own lock is held from
    // before it is written until the indexes hold its keys, so no other
    // workstation changes it in between. In exclusive use, and under this
    // object's own file lock,
    // appends are held back and written in batches: when a batch is full, and
    // on a write, flush(), refresh(), unlockFile() and close. A batch goes to
    // disk in the order that keeps the files sound after a crash: memo
    // entries, records, the header's count, then the index entries; a crash
    // loses at most the appends not yet written and never leaves an index
    // entry pointing at another record. A batch that cannot be written (or
    // whose keys cannot go into an index) is taken back whole, with an error.
    uint32_t append(Record& rec);
    // True while appends are held back (see append()); writeAppends() writes
    // them (and lets the indexes take their keys) without the rest of flush().
    bool holdsAppends() const;
    void writeAppends();
    void setDeleted(uint32_t recno, bool deleted);

    // The decoded value of a field of a record (memo fields give their text;
    // a field whose null flag is set gives Null).
    Value fieldValue(const Record& rec, int field) const;
    // Typed field writes into a record buffer (text as code-page bytes).
    void setValue(Record& rec, int field, const Value& v) const;
    // Memo text of a field of the record, and a write of new memo text (stored in
    // the memo file at once; the record's pointer is changed in `rec`).
    std::string memo(const Record& rec, int field) const;
    void setMemo(Record& rec, int field, std::string_view text);

    // Writes what exclusive use or a file lock holds back (appends, the
    // header's record count, the memo file's next free block); closing the
    // table does it too, but cannot report a failure: flush() can.
    void flush();

    // Pack drops the deleted records, zap every record. Both need exclusive
    // use and replace the table's files (and, through the index hooks, its
    // index files) in one swap: a kill leaves the old table or the new one.
    void pack();
    void zap();
    // Takes whole records that lie after the header's count (an append cut
    // off between its record and its count) into the table: the count, the
    // end-of-file mark and the next autoincrement values follow them. Needs
    // exclusive use; returns the number taken back. The indexes know nothing
    // of these records: reindex, which calls this, builds them in.
    uint32_t takeBackRecordsPastCount();
    // Whole records after the header's count that `cutOff(first, last)`
    // says an append wrote and was cut off before it reported them (the
    // index's journal names them) are cut off the file: the count stays, the
    // end-of-file mark follows the last counted record. For the first writer
    // after such a cut, in shared use under the header lock (an append of
    // another workstation holds it from its records to its count, so what
    // lies past the count then is no append under way; when another holds
    // it, nothing is cut now). Records no append names stay for reindex.
    // Returns how many were cut off (0 also when the table is read only).
    uint32_t cutOffUnreportedAppends(const std::function<bool(uint32_t first, uint32_t last)>& cutOff);
    // How many records cutOffUnreportedAppends() cut off on this handle.
    uint32_t recordsCutOff() const;

    // Locks (time-out 0: each answers at once; false = held by someone else).
    bool lockRecord(uint32_t recno);
    void unlockRecord(uint32_t recno);
    bool lockHeader();
    void unlockHeader();
    // While it lasts, nobody else appends: the header and memo allocation
    // locks are held with it when they can be had.
    bool lockFile();
    void unlockFile();
    void unlockAll();
    bool isRecordLocked(uint32_t recno) const;   // by this table object
    // The locks this table object holds: its records' (in order), its file's.
    std::vector<uint32_t> lockedRecords() const;
    bool fileLocked() const;

    // Filters of a work area: base filter, query, bitmap; deleted records hidden
    // when `hideDeleted` is on. passes() applies all of them.
    void setHideDeleted(bool on);
    bool hideDeleted() const;
    void setBaseFilter(const std::string& expr);     // "" clears; throws on syntax
    void setQuery(const std::string& expr);           // "" clears; throws on syntax
    void setBitmap(std::shared_ptr<std::vector<bool>> bits);  // null clears; index = recno
    bool passes(const Record& rec) const;
    // True when any of the filters above is set (every record passes otherwise).
    bool hasFilter() const;
    uint32_t countPassing() const;

    // Indexes attached to this table are told about every write.
    void addIndexHook(IndexHook* hook);
    void removeIndexHook(IndexHook* hook);

    const Environment& environment() const;
    void setEnvironment(const Environment& env);

    struct Impl;
private:
    explicit Table(std::unique_ptr<Impl> impl);
    uint32_t appendBuffered(Record& rec);
    // Pack (keepLive) and zap: the table's files replaced by new ones.
    void rewrite(bool keepLive, const std::string& op);
    std::unique_ptr<Impl> d_;
};

// Resolves `name` inside `folder` without regard to letter case; returns the
// existing path, or folder/NAME (upper case) when there is none.
std::string resolvePath(const std::string& folder, const std::string& name);
// A table's file name as FoxPro takes it: a name without an extension means
// NAME.DBF (opening then finds it without regard to letter case). Table::open
// and Table::create apply it themselves.
std::string withTableExtension(const std::string& path);

} // namespace xb
