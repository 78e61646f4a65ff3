/*
 * Bump-allocates bytes from a list of blocks, each at least 64 KiB, walking forward through
 * existing blocks before appending a new one; local() gives each thread its own arena.
 */
#include "ExprNode.h"

#include <algorithm>

namespace xb::expr {

char* Arena::allocate(size_t n)
{
    while (current_ < blocks_.size()) {
        Block& b = blocks_[current_];
        if (b.size - used_ >= n) {
            char* p = b.data.get() + used_;
            used_ += n;
            return p;
        }
        if (current_ + 1 == blocks_.size()) break;
        ++current_;
        used_ = 0;
    }
    // A request larger than 64 KiB gets a block of exactly its own size.
    const size_t size = std::max<size_t>(n, 64 * 1024);
    blocks_.push_back({std::make_unique<char[]>(size), size});
    current_ = blocks_.size() - 1;
    used_ = n;
    return blocks_.back().data.get();
}

void Arena::shrink(size_t keep)
{
    if (current_ != 0 || used_ != 0 || blocks_.size() < 2) return;
    size_t total = 0;
    for (const Block& b : blocks_) total += b.size;
    if (total > keep) blocks_.resize(1);
}

Arena& Arena::local()
{
    thread_local Arena arena;
    return arena;
}

} // namespace xb::expr
