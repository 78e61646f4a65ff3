// xb::RecordCache: records of a table in shared use, kept for a moment, so
// that a walk over the table reads the file in runs instead of record by
// record: a read in record order takes the records that follow with it (a
// window of kWindowBytes, let go as the walk moves on), and other reads (a
// walk in an index's order, which jumps about) keep small blocks of
// neighbouring records, up to kLimitBytes per table, the oldest going first.
//
// What it guarantees: a record it gives was read from the file at most
// shared::kTrustMs ago, or written since by this handle; after that it is read
// again, as it is once dropped (a refresh, a lock taken, a file lock). Locks
// are what make a record current in shared use: a record read after it was
// locked is read from the file.
#pragma once

#include "FileHandle.h"
#include "SharedTrust.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xb {

class RecordCache {
public:
    static constexpr size_t kBlockBytes = 4 * 1024;
    static constexpr size_t kWindowBytes = 64 * 1024;
    static constexpr size_t kLimitBytes = 64u << 20;

    // The layout of the table's records; drops what is held.
    void setLayout(uint64_t headerLength, uint32_t recordLength);
    // The bytes of record `recno` (1-based), read from `file` when not held
    // or too old; `records` is the table's count (reads end there). Null
    // when the file ends before the record.
    const char* record(const FileHandle& file, uint32_t recno, uint32_t records);
    // This handle wrote the record: a held copy takes the new bytes.
    void update(uint32_t recno, std::string_view bytes);
    // The record is read from the file when next needed.
    void dropRecord(uint32_t recno);
    void drop();

private:
    struct Block {
        std::unique_ptr<char[]> bytes;   // null: only one record of it was read, at readAt
        uint32_t count = 0;              // records held, from the block's first
        int64_t readAt = 0;
    };
    size_t blockOf(uint32_t recno) const { return (recno - 1) / perBlock_; }
    const char* fromWindow(const FileHandle& file, uint32_t recno, uint32_t records, int64_t now);
    const char* fromBlock(const FileHandle& file, uint32_t recno, uint32_t records, int64_t now);
    void forget(size_t block);
    void evict(size_t bytes);

    uint64_t headerLength_ = 0;
    uint32_t recordLength_ = 1;
    uint32_t perBlock_ = 1;
    uint32_t last_ = 0;              // the record given last

    std::string single_;             // the record a seek read on its own
    std::string window_;             // records windowFirst_.. read in record order
    uint32_t windowFirst_ = 0;
    uint32_t windowCount_ = 0;
    int64_t windowReadAt_ = 0;

    std::unordered_map<size_t, Block> blocks_;   // by block number
    std::deque<size_t> order_;       // blocks held, oldest first (and places of some forgotten)
    size_t held_ = 0;                // bytes held in blocks
};

} // namespace xb
