// xb::BulkAllocator: an allocator for the large arrays of bulk index work
// (keys of every record, sort scratch). Arrays of some megabytes get their
// own mapping, backed by huge pages where the system offers them: filling
// fresh memory 4 KB page by page costs more than the work done in it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace xb {

template <class T>
struct BulkAllocator {
    using value_type = T;
    static constexpr size_t kOwnMapping = size_t(4) << 20;
    static constexpr size_t kHugePage = size_t(2) << 20;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kOwnMapping) return static_cast<T*>(::operator new(bytes));
        const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, length, MADV_HUGEPAGE);  // a hint: without it the pages are small
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kOwnMapping) {
            ::operator delete(p);
            return;
        }
        ::munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    }
    template <class U>
    bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
};

template <class T>
using BulkVector = std::vector<T, BulkAllocator<T>>;
using BulkBytes = std::basic_string<char, std::char_traits<char>, BulkAllocator<char>>;

} // namespace xb
