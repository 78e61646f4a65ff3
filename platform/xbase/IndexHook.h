// xb::IndexHook: what a table tells the indexes attached to it. Before record
// bytes go to disk the table says so (beforeChange, beforeAppends), so that a
// hook can lock its files and leave a trace a kill would not erase; after
// they are on disk, while it still holds the lock that covered the write, it
// tells what was written (recordChanged, recordAppended, appendsWritten), or
// that the write did not happen (writeAbandoned, appendsDropped). A hook that
// throws makes the table take the write back: the record returns to what it
// was, an append is undone.
#pragma once

#include <cstdint>
#include <string>

namespace xb {

class Table;
class TableSwap;

class IndexHook {
public:
    virtual ~IndexHook() = default;
    // A record was appended with these bytes (deletion flag byte first).
    // `held`: the table holds the record back (exclusive use, or under its
    // own file lock) and writes it later with others; the hook keeps the
    // record's keys until appendsWritten(). Otherwise the record and the
    // header's count are on disk and its keys go in now.
    virtual void recordAppended(uint32_t recno, const std::string& record, bool held) = 0;
    // The appends held back are on disk, the header's count with them: the
    // keys kept for them go into the indexes now.
    virtual void appendsWritten() {}
    // The appends from record `first` on are taken back (a write or an index
    // failed): keys kept or put in for them go.
    virtual void appendsDropped(uint32_t first) { (void)first; }
    // The table was flushed: what the indexes hold back is written too.
    virtual void flush() {}
    // A record changed; both images include the deletion flag byte.
    virtual void recordChanged(uint32_t recno, const std::string& before, const std::string& after) = 0;
    // The record is about to change from `before` to `after` (its lock is
    // held); recordChanged() or writeAbandoned() follows.
    virtual void beforeChange(uint32_t recno, const std::string& before, const std::string& after)
    {
        (void)recno, (void)before, (void)after;
    }
    // Records first..last, appended, are about to go to disk with the count
    // that takes them in; recordAppended() (not held) or appendsWritten(), or
    // appendsDropped(), follows.
    virtual void beforeAppends(uint32_t first, uint32_t last) { (void)first, (void)last; }
    // The change announced by beforeChange() was not written.
    virtual void writeAbandoned() {}
    // Pack and zap put new files in the table's place through `swap`: before
    // that, a hook writes its index files anew from `records` (the new table)
    // into files staged in the same swap, so they go in place together.
    virtual void stageRebuild(TableSwap& /*swap*/, const Table& /*records*/) {}
    // Every record is gone (zap) or the records were renumbered (pack), and
    // the new files are in place: reopen what was staged, rebuild the rest.
    virtual void tableRebuilt() = 0;
};

} // namespace xb
