/*
 * Serves records of a shared table from memory, so that a read within kTrustMs of the last file
 * read skips the file. record() first tries the window. It then takes the window path when the
 * request follows the previous one, and the block path otherwise. Blocks are counted in held_ and
 * queued in order_ for evict(). update() and dropRecord() keep held copies in step with this
 * handle's writes and locks. setLayout() fixes the record length and the block size that every
 * other method uses.
 */
#include "RecordCache.h"

#include <algorithm>

namespace xb {

using shared::kTrustMs;

void RecordCache::setLayout(uint64_t headerLength, uint32_t recordLength)
{
    drop();
    headerLength_ = headerLength;
    recordLength_ = std::max<uint32_t>(1, recordLength);
    // With 100-byte records, 4096 / 100 gives 40 records per block. A record longer than 4096
    // bytes gives 0, so the value is raised to 1.
    perBlock_ = std::max<uint32_t>(1, uint32_t(kBlockBytes / recordLength_));
}

const char* RecordCache::record(const FileHandle& file, uint32_t recno, uint32_t records)
{
    const int64_t now = shared::nowMs();
    // Being in order is judged against the previous request, whether or not it was served from
    // memory. last_ is set before any return, so a window hit counts too.
    const bool inOrder = last_ + 1 == recno;
    last_ = recno;
    // The subtraction is unsigned: a recno below windowFirst_ wraps to a large value and fails the
    // test, so one comparison checks both ends.
    if (windowCount_ && recno - windowFirst_ < windowCount_ && now - windowReadAt_ < kTrustMs)
        return window_.data() + size_t(recno - windowFirst_) * recordLength_;
    if (inOrder) return fromWindow(file, recno, records, now);
    return fromBlock(file, recno, records, now);
}

// Reading in record order: the records that follow come in the same read.
const char* RecordCache::fromWindow(const FileHandle& file, uint32_t recno, uint32_t records, int64_t now)
{
    const uint32_t want = std::max<uint32_t>(1, uint32_t(kWindowBytes / recordLength_));
    // With 100-byte records, want is 655. At recno 990 of 1000 records, n is 11. A recno past the
    // count still reads one record.
    const uint32_t n = std::min(want, records >= recno ? records - recno + 1 : 1);
    window_.resize(size_t(n) * recordLength_);
    const size_t got = file.readAt(headerLength_ + uint64_t(recno - 1) * recordLength_, window_.data(), window_.size());
    windowFirst_ = recno;
    // A short read at the end of the file keeps only whole records. Zero records leaves the window
    // empty and gives null.
    windowCount_ = uint32_t(got / recordLength_);
    windowReadAt_ = now;
    return windowCount_ ? window_.data() : nullptr;
}

const char* RecordCache::fromBlock(const FileHandle& file, uint32_t recno, uint32_t records, int64_t now)
{
    const size_t b = blockOf(recno);
    const uint32_t first = uint32_t(b) * perBlock_ + 1;
    const auto it = blocks_.find(b);
    if (it != blocks_.end() && it->second.bytes && recno - first < it->second.count &&
        now - it->second.readAt < kTrustMs)
        return it->second.bytes.get() + size_t(recno - first) * recordLength_;
    // A block met once only needs its one record (a seek); met again in a
    // moment, or held before, it is read whole (a walk that jumps about).
    const bool whole = it != blocks_.end() && (it->second.bytes || now - it->second.readAt < kTrustMs);
    // Removes the old entry, which may be a one-record marker, so held_ loses its bytes before the
    // block is marked or read again.
    if (it != blocks_.end()) forget(b);
    if (!whole) {
        // A marker has null bytes and a count of 0. It is not queued in order_ and adds nothing to
        // held_.
        blocks_[b] = Block{nullptr, 0, now};
        single_.resize(recordLength_);
        const size_t got = file.readAt(headerLength_ + uint64_t(recno - 1) * recordLength_, single_.data(), recordLength_);
        return got == recordLength_ ? single_.data() : nullptr;
    }
    // With 40 records per block, block 2 starts at record 81. If the table has 100 records, want
    // is 20.
    const uint32_t want = std::min(perBlock_, records >= first ? records - first + 1 : 1);
    auto bytes = std::make_unique<char[]>(size_t(want) * recordLength_);
    const size_t got = file.readAt(headerLength_ + uint64_t(first - 1) * recordLength_, bytes.get(),
                                   size_t(want) * recordLength_);
    const uint32_t count = uint32_t(got / recordLength_);
    // Nothing is kept here, and the old entry has already been forgotten.
    if (recno - first >= count) return nullptr;
    evict(size_t(count) * recordLength_);
    Block& block = blocks_[b];
    block = {std::move(bytes), count, now};
    held_ += size_t(count) * recordLength_;
    order_.push_back(b);
    return block.bytes.get() + size_t(recno - first) * recordLength_;
}

// Makes room for `bytes` more, oldest blocks first; order_ also loses the
// places of blocks forgotten meanwhile, so it stays as long as what is held.
void RecordCache::evict(size_t bytes)
{
    while (held_ + bytes > kLimitBytes && !order_.empty()) {
        forget(order_.front());
        order_.pop_front();
    }
    // Stale places pile up as blocks are forgotten. Once there are more than twice the live blocks
    // plus 64, order_ is rebuilt newest to oldest, keeping each held block's newest place.
    if (order_.size() > 2 * blocks_.size() + 64) {
        std::unordered_map<size_t, bool> kept;
        std::deque<size_t> current;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            if (blocks_.count(*it) && !kept[*it]) {
                kept[*it] = true;
                current.push_front(*it);
            }
        }
        order_.swap(current);
    }
}

void RecordCache::update(uint32_t recno, std::string_view bytes)
{
    // Bytes of the wrong length, or record 0, are ignored.
    if (bytes.size() != recordLength_ || recno == 0) return;
    if (windowCount_ && recno - windowFirst_ < windowCount_)
        std::copy(bytes.begin(), bytes.end(), window_.data() + size_t(recno - windowFirst_) * recordLength_);
    const size_t b = blockOf(recno);
    const auto it = blocks_.find(b);
    if (it == blocks_.end()) return;
    const uint32_t first = uint32_t(b) * perBlock_ + 1;
    // A marker has a count of 0, so this returns before its null bytes are touched.
    if (recno - first >= it->second.count) return;
    std::copy(bytes.begin(), bytes.end(), it->second.bytes.get() + size_t(recno - first) * recordLength_);
}

void RecordCache::dropRecord(uint32_t recno)
{
    if (recno == 0) return;
    // Setting the count to 0 empties the window and leaves its buffer allocated.
    if (windowCount_ && recno - windowFirst_ < windowCount_) windowCount_ = 0;
    forget(blockOf(recno));
}

void RecordCache::drop()
{
    windowCount_ = 0;
    blocks_.clear();
    order_.clear();
    held_ = 0;
    // With last_ back at 0, a following read of record 1 counts as in order.
    last_ = 0;
}

// Leaves order_ untouched; evict() later drops the stale place.
void RecordCache::forget(size_t block)
{
    const auto it = blocks_.find(block);
    if (it == blocks_.end()) return;
    held_ -= size_t(it->second.count) * recordLength_;   // 0 for a block read once
    blocks_.erase(it);
}

} // namespace xb
