// xb::BulkAllocator: an allocator for the large arrays of bulk index work
// (keys of every record, sort scratch). Arrays of some megabytes get their
// own mapping, backed by huge pages where the system offers them: filling
// fresh memory 4 KB page by page costs more than the work done in it.
//
// xb::BulkReuse: while one lives (a rebuild of many tags), such mappings are
// not given back when freed but kept for the next array that fits in one, so
// that each tag does not have the system hand out and clear the same
// megabytes again. They go back to the system when the last BulkReuse ends.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace xb {

namespace bulk {
void* map(size_t bytes);
void unmap(void* p, size_t bytes) noexcept;
} // namespace bulk

class BulkReuse {
public:
    BulkReuse();
    ~BulkReuse();
    BulkReuse(const BulkReuse&) = delete;
    BulkReuse& operator=(const BulkReuse&) = delete;
};

template <class T>
struct BulkAllocator {
    using value_type = T;
    static constexpr size_t kOwnMapping = size_t(4) << 20;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kOwnMapping) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(bulk::map(bytes));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kOwnMapping) {
            ::operator delete(p);
            return;
        }
        bulk::unmap(p, bytes);
    }
    template <class U>
    bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
};

template <class T>
using BulkVector = std::vector<T, BulkAllocator<T>>;
using BulkBytes = std::basic_string<char, std::char_traits<char>, BulkAllocator<char>>;

} // namespace xb
