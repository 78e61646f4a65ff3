// The state behind xb::Cursor, shared by the files that implement it (order
// and movement, index files, index upkeep on writes, temporary indexes,
// reindex and checks). Not part of the engine's interface.
#pragma once

#include "CdxFile.h"
#include "Cursor.h"
#include "IndexHook.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xb {

namespace cursor {

inline const char* const kOperation = "Indeks";

// The structural index of a table: same folder and base name, extension CDX.
std::string structuralPath(const std::string& dbfPath);
// The fill byte of keys of a type: blank for character keys, NUL otherwise.
char fillOf(Value::Type type);
// The tag header of a definition; throws on an expression that does not
// compile or a key of impossible length.
CdxTag tagSpec(const Table& table, const TagDefinition& def, const std::string& where);

} // namespace cursor

// One tag of an open index file with its compiled expressions.
struct OpenTag {
    TagInfo info;
    Expression key;
    std::optional<Expression> forClause;

    bool included(const RecordContext& rec) const { return !forClause || forClause->test(rec); }
};

struct OpenIndex {
    std::unique_ptr<CdxFile> file;
    std::vector<OpenTag> tags;   // same order as file->tags()
    bool structural = false;
    // A one-tag index in memory, shared by the cursors of the process on
    // the table; it holds the keys of records 1..covered.
    bool temporary = false;
    uint32_t covered = 0;
    // Keys of appends the table holds back, one set per tag (empty: none):
    // they go into the file once the records are on disk.
    std::vector<CdxKeys> held;
};

// The temporary indexes of one table file, held while any cursor of this
// process has the table open. `visible` are the ones cursors find by name;
// `live` also has those dropped or replaced while some cursor still walks
// them, so they stay up to date until the last such cursor lets go.
struct TemporaryIndexes {
    std::vector<std::shared_ptr<OpenIndex>> visible;
    std::vector<std::weak_ptr<OpenIndex>> live;

    std::vector<std::shared_ptr<OpenIndex>> alive()
    {
        std::vector<std::shared_ptr<OpenIndex>> out;
        for (auto it = live.begin(); it != live.end();) {
            if (auto p = it->lock()) {
                out.push_back(std::move(p));
                ++it;
            } else {
                it = live.erase(it);
            }
        }
        return out;
    }
};

// The temporary indexes of a table file (by device and inode), shared by
// the cursors of this process that have it open.
std::shared_ptr<TemporaryIndexes> temporaryIndexesOf(const std::string& path);

struct Cursor::Impl : IndexHook {
    std::unique_ptr<Table> table;
    std::vector<std::unique_ptr<OpenIndex>> indexes;
    std::shared_ptr<TemporaryIndexes> temps;
    std::shared_ptr<OpenIndex> orderHold;   // keeps a temporary order alive

    // Current order: index file and tag, or none (record order).
    OpenIndex* orderFile = nullptr;
    int orderTag = -1;
    std::string orderName;
    bool reversed = false;              // set by setDescending
    std::optional<std::string> top, bottom;

    std::optional<Record> current;
    // A record read while a walk looks for the next one that qualifies; it
    // changes places with `current` when it does, so a walk reuses two buffers.
    std::optional<Record> spare;
    CdxPosition pos;
    bool eof = true, bof = true;

    ~Impl() override
    {
        if (!table) return;
        try {
            // Appends held back and their keys go out while the hook is here.
            table->flush();
        } catch (...) {
            // A destructor cannot report; Table::flush() before closing does.
        }
        table->removeIndexHook(this);
    }

    bool exclusive() const { return table->mode() == OpenMode::Exclusive; }
    Record& spareRecord()
    {
        if (!spare) spare = table->blank();
        return *spare;
    }
    void takeSpare()
    {
        if (current) std::swap(*current, *spare);
        else current = std::move(spare);
        eof = bof = false;
    }
    const OpenTag* tag() const { return orderFile ? &orderFile->tags[size_t(orderTag)] : nullptr; }
    // Walk in descending key order?
    bool backwards() const { return (tag() && tag()->info.descending) != reversed; }

    // A new index file of the table may be read by whoever may read the table.
    uint32_t tableFileMode() const
    {
        const uint32_t mode = FileHandle::modeOf(table->path());
        return mode ? mode : 0666;
    }

    // Index files (CursorIndexes.cpp).
    OpenIndex& openFile(const std::string& path, bool structural, bool create);
    std::unique_ptr<CdxFile> openCdx(const std::string& path);
    bool rebuildUnopenable(const std::string& path);
    OpenTag openTag(const CdxTag& t, const std::string& file) const;
    void loadTags(OpenIndex& ix);
    std::pair<OpenIndex*, int> find(const std::string& name);
    std::shared_ptr<OpenIndex> findTemporary(const std::string& normalName) const;
    std::vector<OpenIndex*> allIndexes() const;
    CdxKeys keysOf(const OpenTag& t) { return keysOf(t, *table); }
    CdxKeys keysOf(const OpenTag& t, const Table& from) const;

    // Index upkeep on writes, through the table's hooks (CursorUpkeep.cpp).
    Record recordOf(uint32_t recno, const std::string& bytes) const { return Record(*table, recno, bytes); }
    void replaceHolder(OpenIndex& ix, int t, const std::string& key, uint32_t except);
    void appendTo(OpenIndex& ix, uint32_t recno, const Record& rec);
    std::vector<CdxKeys> keysOfRecord(const OpenIndex& ix, uint32_t recno, const Record& rec) const;
    void putIn(OpenIndex& ix, const std::vector<CdxKeys>& keys);
    void putInAll(const std::vector<std::vector<CdxKeys>>& keys);
    void takeOut(OpenIndex& ix, const std::vector<CdxKeys>& keys);
    void settleAppends();
    void moveEntry(OpenIndex& ix, int t, uint32_t recno, bool wasIn, const std::string& oldKey, const Record& now);
    void changeIn(OpenIndex& ix, uint32_t recno, const Record& old, const Record& now);
    void recordAppended(uint32_t recno, const std::string& bytes, bool held) override;
    void appendsWritten() override;
    void appendsDropped(uint32_t first) override;
    void flush() override;
    void recordChanged(uint32_t recno, const std::string& before, const std::string& after) override;

    // The trace in the index files' journals (CursorJournal.cpp): write
    // locks held from before a table write until its keys are written.
    void beforeChange(uint32_t recno, const std::string& before, const std::string& after) override;
    void beforeAppends(uint32_t first, uint32_t last) override;
    void writeAbandoned() override;
    void holdForWrite(OpenIndex& ix);
    std::vector<OpenIndex*> inLockOrder() const;
    void releaseHeld(bool ok);
    void releaseHeldFile(OpenIndex& ix);
    std::vector<OpenIndex*> heldFiles;
    // Mending what a dead writer's intents name; what the open could not mend.
    void mendJournal(CdxFile* file, std::vector<CdxJournal::Block>& intents);
    bool mendInMemory(const std::vector<CdxJournal::Block>& intents, CdxFile& copy, int t, const std::string& path);
    void mendRecord(OpenIndex& ix, uint32_t present, uint32_t recno,
                    const std::vector<std::pair<std::string, std::string>>& oldKeys);
    void recoverIndex(OpenIndex& ix);
    bool recoverUnderTableLock(OpenIndex& ix, const std::string& before);
    bool rebuildForJournal(OpenIndex& ix, const std::vector<CdxTag>& defs = {});
    // How a rebuild puts its new index file in place: by rename only while
    // nobody else has the table open (taken alone for it where it can be:
    // `began` then asks for endAlone()), else written over in place.
    CdxFile::Placement placementForRebuild(bool& began);
    std::string notice;
    void stageRebuild(TableSwap& swap, const Table& records) override;
    void tableRebuilt() override;
    // Index files written anew into a swap, reopened once it is done.
    std::vector<OpenIndex*> staged;

    // Temporary indexes (CursorTemporary.cpp).
    void catchUp(OpenIndex& ix, uint32_t upTo);
    void freshen();
    bool entryHolds(const Record& rec);

    // Reindex (CursorRepair.cpp).
    // `defs`: the tags to build (empty: the file's own).
    void rebuild(OpenIndex& ix, CdxFile::Placement placement = CdxFile::Placement::Rename,
                 std::vector<CdxTag> defs = {});
    // Index files of this cursor that can be put in place through a swap of
    // the table (those in the table's folder).
    std::vector<OpenIndex*> swappableIndexes() const;
    // Writes a whole index file with these tags, keys from `records`; a new
    // file gets the permission bits `mode`.
    void writeIndexFile(const std::string& path, const std::vector<CdxTag>& specs, const Table& records,
                        uint32_t mode, const std::function<void(size_t)>& beforeTag = {}) const;
    // Opens an index file again after a swap put a new one at its name.
    void reopen(OpenIndex& ix);
    // replaceStructuralIndex (through a swap) and writeStructuralIndex.
    void installStructuralIndex(const std::vector<TagDefinition>& defs, const std::function<void(size_t)>& beforeTag,
                                bool throughSwap);

    // Movement (Cursor.cpp).
    bool inScope(const std::string& key) const;
    bool land(uint32_t recno);
    bool atEof();
    bool atBof();
    void lookAhead(bool up) const;
    bool settleIndex(bool ok, bool up);
    bool lowest();
    bool highest();
    bool syncPosition();
    bool step(bool forward);
    bool firstRecord(bool forward);
};

} // namespace xb
