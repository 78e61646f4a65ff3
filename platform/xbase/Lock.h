// xb::LockScheme: where FoxPro-family programs lock a table. All locks lie past
// the data they guard, so locked records stay readable by everyone. A table
// with a structural index counts down from 2 GB; one without counts up from
// 1 GB, and the record locks there follow the records' own file positions.
//
// One further byte, above every FoxPro lock, stands for the file's share mode:
// each handle that uses the table holds it shared, and exclusive use holds it
// exclusively, so exclusive use and shared use exclude each other the way
// Windows share modes do.
#pragma once

#include <cstdint>

namespace xb {

struct LockRange {
    uint64_t offset;
    uint64_t length;
};

class LockScheme {
public:
    static constexpr uint64_t kStructuralBase = 0x7FFFFFFE;
    static constexpr uint64_t kPlainBase = 0x40000000;
    static constexpr uint64_t kShareByte = 0x7FFFFFFF;
    // The memo file's allocation lock.
    static constexpr uint64_t kMemoLockByte = 0;

    LockScheme(bool structuralIndex, uint32_t headerLength, uint32_t recordLength)
        : structural_(structuralIndex), headerLength_(headerLength), recordLength_(recordLength) {}

    LockRange header() const { return {base(), 1}; }
    LockRange record(uint32_t recno) const
    {
        if (structural_) return {kStructuralBase - recno, 1};
        return {kPlainBase + headerLength_ + uint64_t(recno - 1) * recordLength_, 1};
    }
    LockRange file() const
    {
        if (structural_) return {kStructuralBase - 0x07FFFFFF, 0x07FFFFFF};
        return {kPlainBase + 1, 0x3FFFFFFD};
    }
    static LockRange share() { return {kShareByte, 1}; }

private:
    uint64_t base() const { return structural_ ? kStructuralBase : kPlainBase; }

    bool structural_;
    uint32_t headerLength_;
    uint32_t recordLength_;
};

} // namespace xb
