// xb::Cursor: a work area over one table: its open index files, the current
// order (a tag, or record order), scopes, the table's filters, and a current
// record. Movement honours order, scope and filters; seeks use the order.
// A Cursor shares its Table with nobody: two cursors on one file are two
// handles and their locks conflict as two workstations' would. They share
// the table's temporary tags only.
#pragma once

#include "Table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xb {

class CdxFile;

struct TagInfo {
    std::string name;          // upper case, at most 10 characters
    std::string keyExpression;
    std::string forExpression; // "" when none
    bool unique = false;
    bool descending = false;
    Value::Type keyType = Value::Type::Char;
    int keyLength = 0;
    std::string file;          // the CDX file holding the tag; "" for a temporary tag
};

struct TagDefinition {
    std::string name;
    std::string keyExpression;
    std::string forExpression;
    bool unique = false;
    bool descending = false;
};

// A tag whose keys differ from the keys computed from the records.
struct TagProblem {
    std::string tag;
    std::string file;
    std::string problem;
};

class Cursor {
public:
    // Opens the table; its structural CDX (same base name) is opened with it
    // when the header says there is one, or when the file exists.
    static std::unique_ptr<Cursor> open(const std::string& path, OpenMode mode = OpenMode::Shared,
                                        bool readOnly = false);
    explicit Cursor(std::unique_ptr<Table> table);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Table& table();
    const Table& table() const;

    // What the user should hear about this open, in Norwegian (empty:
    // nothing): the table's own notice (Table::notice), and why the table is
    // open for reading only although it was not opened so (an index change
    // a dead writer cut off could not be mended yet because a record it
    // names is locked by another user; the next open tries again).
    const std::string& notice() const;

    // Index files.
    void openIndex(const std::string& cdxPath);       // a further (non-structural) CDX
    void closeIndexes();                               // all but none: orders become record order
    std::vector<TagInfo> tags() const;
    bool hasTag(const std::string& name) const;        // first 10 characters, without case
    // Adds (or replaces) a tag in `cdxPath` ("" = the structural CDX, created when
    // missing, whole or not at all, as replaceStructuralIndex does) and builds it
    // from the table. Needs no exclusive use for a new file.
    void createTag(const TagDefinition& def, const std::string& cdxPath = {});
    // A one-tag index over any expression, held in memory for the table and
    // shared by every cursor of this process on the same file: each of them
    // lists it among its tags and may take it as its order. It follows the
    // writes of all these cursors, learns the records other processes append
    // before each walk or seek, and puts right an entry whose record another
    // process changed when a walk meets it. It is gone when the last cursor
    // of the process on the table closes (or by deleteTag). Creating it again
    // with the same definition reuses it; with another, replaces it. Returns
    // the tag's name. A tag of an open index file of the same name is found
    // first.
    std::string createTemporaryTag(const TagDefinition& def);
    void deleteTag(const std::string& name);
    // Rebuilds every open tag from the table, after taking back whole records
    // past the header's count (Table::takeBackRecordsPastCount). In exclusive
    // use the index files are written anew and put in place in one swap
    // (TableSwap.h): a kill leaves the old files or the new ones. In shared
    // use each index file is built beside the old one and put in its place,
    // which only this engine's handles follow: it needs the table to itself
    // for that moment (Table::beginAlone), and throws Error(Locked) naming
    // who has it open otherwise.
    void reindex();
    // Walks every tag and compares its keys with the keys computed from the
    // records; empty when all agree.
    std::vector<TagProblem> checkIndexes();
    // Keys stored in a tag, in storage order (ascending).
    std::vector<std::pair<std::string, uint32_t>> tagKeys(const std::string& tag);
    // Rebuilds the structural index of a table from the definitions in its tag
    // headers, also when its pages are damaged or a tag does not parse (such
    // a tag is dropped and named in the returned list). Records past the
    // header's count are taken back first, as reindex() does.
    static std::vector<std::string> rebuildIndex(const std::string& dbfPath);
    // Replaces the structural index by one with these tags, built from the
    // table under a private name and put in place in one step (the old index
    // stays whole until then; an empty list removes it). Throws before
    // anything changes when a definition does not compile. `beforeTag` is
    // told the number of each tag before it is built (for a progress window).
    // Needs the table to itself, or no structural index yet.
    void replaceStructuralIndex(const std::vector<TagDefinition>& tags,
                                const std::function<void(size_t)>& beforeTag = {});
    // The same without a swap, straight at the index's name: only for a
    // table nobody can see yet (the new version of a table, itself staged in
    // a swap that puts it and its index in place together).
    void writeStructuralIndex(const std::vector<TagDefinition>& tags,
                              const std::function<void(size_t)>& beforeTag = {});
    // Opens the table without its indexes (to repair them).
    static std::unique_ptr<Cursor> openWithoutIndexes(const std::string& path, OpenMode mode = OpenMode::Exclusive);

    // Order. "" = record order. Throws NotFound for an unknown tag.
    void setOrder(const std::string& tag);
    const std::string& order() const;
    // Walk the current order backwards (on top of a tag's own direction).
    void setDescending(bool on);
    bool descending() const;
    const TagInfo* currentTag() const;
    // The key of the current order for a record, and for a typed value.
    std::string keyOf(const RecordContext& rec) const;
    std::string keyOf(const Value& v) const;

    // Scope on the current order: keys from `top` to `bottom` (inclusive; an
    // unset side is open). Character bounds compare on their own length, so a
    // bound "AB" takes every key beginning with "AB".
    void setScope(std::optional<Value> top, std::optional<Value> bottom);
    void clearScope();

    // Movement. Each returns false (and sets eof/bof) when no record qualifies.
    bool first();
    bool last();
    bool next();
    bool prior();
    // Moves `n` records (negative = back); returns the number actually moved.
    long skip(long n);
    // Goes to a record number regardless of order, scope and filters; false when
    // out of range.
    bool go(uint32_t recno);
    // Whether a walk of the current order would meet the record: it exists,
    // passes the table's filters and lies in the scope.
    bool shows(uint32_t recno) const;
    // Seeks in the current order. A character value matches keys that begin
    // with it unless `exact`. With `soft`, a miss lands on the nearest
    // following key (and returns false); without, a miss sets eof.
    bool seek(const Value& v, bool soft = false, bool exact = false);
    bool seekKey(const std::string& key, bool soft = false, bool partial = true);

    bool eof() const;
    bool bof() const;
    uint32_t recno() const;              // 0 at eof/bof
    const Record& record() const;        // the current record (refreshed on moves)
    void refreshRecord();                // re-reads the current record from disk

    // Records of the current order, scope and filters.
    uint32_t count() const;
    // Record numbers of the current order, scope and filters, in order.
    std::vector<uint32_t> recnos() const;
    // 1-based position of the current record in recnos(); 0 when none.
    uint32_t position() const;

    // Writes that keep the open indexes in step (through the table's hooks).
    void write(const Record& rec);
    uint32_t append(Record& rec);
    void setDeleted(uint32_t recno, bool deleted);

private:
    Cursor(std::unique_ptr<Table> table, bool withIndexes);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace xb
