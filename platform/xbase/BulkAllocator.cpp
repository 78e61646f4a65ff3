#include "BulkAllocator.h"

#include <algorithm>
#include <mutex>
#include <sys/mman.h>

namespace xb {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedLength(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Mappings kept while a BulkReuse lives (arrays of bulk work are made on more
// than one thread, so the keeping is shared and locked).
struct Kept {
    std::mutex mutex;
    int reusers = 0;
    std::vector<std::pair<void*, size_t>> free;   // mapping, length

    void releaseAll()
    {
        for (const auto& [p, length] : free) ::munmap(p, length);
        free.clear();
    }
};

Kept& kept()
{
    static Kept k;
    return k;
}

} // namespace

void* bulk::map(size_t bytes)
{
    const size_t length = mappedLength(bytes);
    {
        Kept& k = kept();
        const std::lock_guard<std::mutex> lock(k.mutex);
        // The smallest kept mapping that holds the array; when none does, the
        // kept ones too small for it go back, so what is held stays bounded.
        auto best = k.free.end();
        for (auto it = k.free.begin(); it != k.free.end(); ++it)
            if (it->second >= length && (best == k.free.end() || it->second < best->second)) best = it;
        if (best != k.free.end()) {
            void* p = best->first;
            const size_t have = best->second;
            k.free.erase(best);
            if (have > length) ::munmap(static_cast<char*>(p) + length, have - length);
            return p;
        }
        k.releaseAll();
    }
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, length, MADV_HUGEPAGE);  // a hint: without it the pages are small
    return p;
}

void bulk::unmap(void* p, size_t bytes) noexcept
{
    const size_t length = mappedLength(bytes);
    Kept& k = kept();
    {
        const std::lock_guard<std::mutex> lock(k.mutex);
        if (k.reusers > 0) {
            k.free.emplace_back(p, length);
            return;
        }
    }
    ::munmap(p, length);
}

BulkReuse::BulkReuse()
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> lock(k.mutex);
    ++k.reusers;
}

BulkReuse::~BulkReuse()
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> lock(k.mutex);
    if (--k.reusers == 0) k.releaseAll();
}

} // namespace xb
