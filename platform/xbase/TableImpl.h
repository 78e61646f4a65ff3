// The state behind xb::Table, shared by the files that implement it (records
// and locks, pack and zap, filters). Not part of the engine's interface.
#pragma once

#include "DbfHeader.h"
#include "FileHandle.h"
#include "Lock.h"
#include "MemoFile.h"
#include "RecordCache.h"
#include "Table.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace xb {

constexpr char kEofMark = 0x1A;

// Today as a Julian day: the environment's date when it sets one.
int32_t todayJulian(const Environment& env);

struct Table::Impl {
    std::string path;
    FileHandle dbf;
    MemoFile memo;
    DbfHeader header;
    Schema schema;
    OpenMode mode = OpenMode::Shared;
    bool readOnly = false;
    // Why writes are refused when the open was not for reading only (refuseWrites).
    std::string refusal;
    // Shared use holding both marks exclusively for a moment (beginAlone).
    bool alone = false;
    std::string notice;
    // Set once a check failed on this file: nothing is written to it any more.
    mutable bool damaged = false;
    uint32_t cutOff = 0;   // records past the count cut off (cutOffUnreportedAppends)
    std::vector<int> nullBit;   // per field: its bit in _NullFlags, or -1
    int nullFlagsField = -1;
    std::optional<LockScheme> scheme;

    std::set<uint32_t> lockedRecords;
    bool headerLocked = false;
    bool fileLocked = false;
    // Exclusive use keeps the record count here and writes it on flush().
    bool headerDirty = false;
    // Appends in exclusive use, or in shared use under this handle's file
    // lock (a batch: the header and memo allocation locks are held too), wait
    // here, records pendingFirst onwards, until flushPending().
    mutable std::string pending;
    uint32_t pendingFirst = 0;
    bool batch = false;
    bool batchHeaderLock = false;
    // The first of the appends held back whose keys the index hooks hold too
    // (0: none). flushBatch() writes them in order: the memo file, the
    // records, the header's count, then the keys into the indexes.
    uint32_t batchFirst = 0;

    std::vector<IndexHook*> hooks;
    Environment env;

    bool hideDeleted = false;
    std::string baseFilterText, queryText;
    std::optional<Expression> baseFilter, query;
    std::shared_ptr<std::vector<bool>> bitmap;

    // A size the file is known to have reached. Only pack and zap, which need
    // exclusive use, make a table file shorter, so a count that fits this
    // needs no fresh look at the file.
    mutable uint64_t knownSize = 0;

    // Shared use: records read a moment ago (exclusive use reads the file's
    // pages in place: nobody else writes it).
    mutable RecordCache records;

    bool shared() const { return mode == OpenMode::Shared; }
    bool buffered() const { return !shared() || batch; }
    uint64_t recordOffset(uint32_t recno) const
    {
        return uint64_t(header.headerLength) + uint64_t(recno - 1) * header.recordLength;
    }
    void invalidateCache() const { records.drop(); }
    LockScheme lockScheme() const { return *scheme; }

    [[noreturn]] void fail(Error::Kind kind, const std::string& op, const std::string& detail) const
    {
        throw Error(kind, path, op, detail);
    }
    void requireWritable(const std::string& op) const
    {
        if (readOnly) fail(Error::Kind::Invalid, op, refusal.empty() ? "tabellen er åpnet bare for lesing" : refusal);
        if (damaged) fail(Error::Kind::Damaged, op, "tabellen har feil og skrives ikke til");
    }
    void requireExclusive(const std::string& op) const
    {
        requireWritable(op);
        if (shared()) fail(Error::Kind::Invalid, op, "krever eksklusiv bruk av tabellen");
    }

    void loadHeader();
    // Takes whole records after the count in (the count, the end-of-file
    // mark and the next autoincrement values follow them); the caller holds
    // the header lock or exclusive use. Returns how many.
    uint32_t countInPastCount();
    void rereadCount();
    void writeHeaderCount();
    void readRaw(uint32_t recno, std::string& out) const;
    void flushPending() const;
    void flushAll();
    void flushBatch();
    void undoAppends(uint32_t first);
    void beginBatch();
    void endBatch();
    std::string readFresh(uint32_t recno) const;
    bool takeHeaderLockWithWait();
    void assignNullBits();
    void reloadAutoIncrements();
    void assignAutoIncrements(std::string& record);
    void writeAutoIncrements();
    // Next values changed in memory only (exclusive use or a batch).
    bool autoIncrementsDirty = false;
};


} // namespace xb
