// xb::IndexHook: what a table tells the indexes attached to it. The table calls
// these after the record bytes are on disk, while it still holds the lock that
// covered the write.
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
    virtual void recordAppended(uint32_t recno, const std::string& record) = 0;
    // A record changed; both images include the deletion flag byte.
    virtual void recordChanged(uint32_t recno, const std::string& before, const std::string& after) = 0;
    // Pack and zap put new files in the table's place through `swap`: before
    // that, a hook writes its index files anew from `records` (the new table)
    // into files staged in the same swap, so they go in place together.
    virtual void stageRebuild(TableSwap& /*swap*/, const Table& /*records*/) {}
    // Every record is gone (zap) or the records were renumbered (pack), and
    // the new files are in place: reopen what was staged, rebuild the rest.
    virtual void tableRebuilt() = 0;
};

} // namespace xb
