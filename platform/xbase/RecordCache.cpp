#include "RecordCache.h"

#include <algorithm>

namespace xb {

using shared::kTrustMs;

void RecordCache::setLayout(uint64_t headerLength, uint32_t recordLength)
{
    drop();
    headerLength_ = headerLength;
    recordLength_ = std::max<uint32_t>(1, recordLength);
    perBlock_ = std::max<uint32_t>(1, uint32_t(kBlockBytes / recordLength_));
}

const char* RecordCache::record(const FileHandle& file, uint32_t recno, uint32_t records)
{
    const int64_t now = shared::nowMs();
    const bool inOrder = last_ + 1 == recno;
    last_ = recno;
    if (windowCount_ && recno - windowFirst_ < windowCount_ && now - windowReadAt_ < kTrustMs)
        return window_.data() + size_t(recno - windowFirst_) * recordLength_;
    if (inOrder) return fromWindow(file, recno, records, now);
    return fromBlock(file, recno, records, now);
}

// Reading in record order: the records that follow come in the same read.
const char* RecordCache::fromWindow(const FileHandle& file, uint32_t recno, uint32_t records, int64_t now)
{
    const uint32_t want = std::max<uint32_t>(1, uint32_t(kWindowBytes / recordLength_));
    const uint32_t n = std::min(want, records >= recno ? records - recno + 1 : 1);
    window_.resize(size_t(n) * recordLength_);
    const size_t got = file.readAt(headerLength_ + uint64_t(recno - 1) * recordLength_, window_.data(), window_.size());
    windowFirst_ = recno;
    windowCount_ = uint32_t(got / recordLength_);
    windowReadAt_ = now;
    return windowCount_ ? window_.data() : nullptr;
}

const char* RecordCache::fromBlock(const FileHandle& file, uint32_t recno, uint32_t records, int64_t now)
{
    const size_t b = blockOf(recno);
    const uint32_t first = uint32_t(b) * perBlock_ + 1;
    if (b < blocks_.size()) {
        Block& held = blocks_[b];
        if (held.bytes && recno - first < held.count && now - held.readAt < kTrustMs)
            return held.bytes.get() + size_t(recno - first) * recordLength_;
        forget(b);
    }
    const uint32_t want = std::min(perBlock_, records >= first ? records - first + 1 : 1);
    auto bytes = std::make_unique<char[]>(size_t(want) * recordLength_);
    const size_t got = file.readAt(headerLength_ + uint64_t(first - 1) * recordLength_, bytes.get(),
                                   size_t(want) * recordLength_);
    const uint32_t whole = uint32_t(got / recordLength_);
    if (recno - first >= whole) return nullptr;
    evict(size_t(whole) * recordLength_);
    if (blocks_.size() <= b) blocks_.resize(b + 1);
    blocks_[b] = {std::move(bytes), whole, now};
    held_ += size_t(whole) * recordLength_;
    ++heldBlocks_;
    order_.push_back(b);
    return blocks_[b].bytes.get() + size_t(recno - first) * recordLength_;
}

// Makes room for `bytes` more, oldest blocks first; order_ also loses the
// places of blocks forgotten meanwhile, so it stays as long as what is held.
void RecordCache::evict(size_t bytes)
{
    while (held_ + bytes > kLimitBytes && !order_.empty()) {
        forget(order_.front());
        order_.pop_front();
    }
    if (order_.size() > 2 * heldBlocks_ + 64) {
        std::vector<bool> kept(blocks_.size(), false);
        std::deque<size_t> current;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            if (*it < blocks_.size() && blocks_[*it].bytes && !kept[*it]) {
                kept[*it] = true;
                current.push_front(*it);
            }
        }
        order_.swap(current);
    }
}

void RecordCache::update(uint32_t recno, std::string_view bytes)
{
    if (bytes.size() != recordLength_ || recno == 0) return;
    if (windowCount_ && recno - windowFirst_ < windowCount_)
        std::copy(bytes.begin(), bytes.end(), window_.data() + size_t(recno - windowFirst_) * recordLength_);
    const size_t b = blockOf(recno);
    if (b >= blocks_.size() || !blocks_[b].bytes) return;
    const uint32_t first = uint32_t(b) * perBlock_ + 1;
    if (recno - first >= blocks_[b].count) return;
    std::copy(bytes.begin(), bytes.end(), blocks_[b].bytes.get() + size_t(recno - first) * recordLength_);
}

void RecordCache::dropRecord(uint32_t recno)
{
    if (recno == 0) return;
    if (windowCount_ && recno - windowFirst_ < windowCount_) windowCount_ = 0;
    forget(blockOf(recno));
}

void RecordCache::drop()
{
    windowCount_ = 0;
    blocks_.clear();
    order_.clear();
    held_ = 0;
    heldBlocks_ = 0;
    last_ = 0;
}

void RecordCache::forget(size_t block)
{
    if (block >= blocks_.size() || !blocks_[block].bytes) return;
    held_ -= size_t(blocks_[block].count) * recordLength_;
    --heldBlocks_;
    blocks_[block] = Block{};
}

} // namespace xb
