// xb::RecordCache: records of a table in shared use, kept for a moment in
// blocks of consecutive records, so that a walk over the table (in record
// order, or in an index's order, which jumps about) reads each block once
// instead of each record on its own.
//
// What it guarantees: a record it gives was read from the file at most
// kLifetime ago, or written since by this handle; a block is read again
// after that, or once dropped (a refresh, a lock taken, a file lock). Locks
// are what make a record current in shared use: a record read after it was
// locked is read from the file. At most kLimitBytes are held per table; the
// oldest block goes first. A read in record order lets go of each block it
// has passed (a scan holds two blocks, not the table).
#pragma once

#include "FileHandle.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace xb {

class RecordCache {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLifetime{1000};
    static constexpr size_t kBlockBytes = 32 * 1024;
    static constexpr size_t kLimitBytes = 64u << 20;

    // The layout of the table's records; drops what is held.
    void setLayout(uint64_t headerLength, uint32_t recordLength);
    // The bytes of record `recno` (1-based), read with its block from `file`
    // when the block is not held or too old; `records` is the table's count
    // (the block ends there). Null when the file ends before the record.
    const char* record(const FileHandle& file, uint32_t recno, uint32_t records);
    // This handle wrote the record: a held copy takes the new bytes.
    void update(uint32_t recno, std::string_view bytes);
    // The block holding `recno` is read again when next needed.
    void dropRecord(uint32_t recno);
    void drop();

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        uint32_t count = 0;          // records held, from the block's first
        Clock::time_point readAt;
    };
    size_t blockOf(uint32_t recno) const { return (recno - 1) / perBlock_; }
    void forget(size_t block);
    void evict(size_t bytes);

    uint64_t headerLength_ = 0;
    uint32_t recordLength_ = 1;
    uint32_t perBlock_ = 1;
    std::vector<Block> blocks_;      // by block number; empty bytes: not held
    std::deque<size_t> order_;       // blocks held, oldest first
    size_t held_ = 0;                // bytes held
    size_t heldBlocks_ = 0;
    uint32_t last_ = 0;              // the record given last
};

} // namespace xb
