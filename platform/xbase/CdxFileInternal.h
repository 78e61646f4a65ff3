// Pieces shared by the files that implement xb::CdxFile (the file and its
// cache, the bulk build, tree changes, reading). Not part of the engine's
// interface.
#pragma once

#include "CdxFile.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace xb::cdxfile {

// The index lock: one byte far past the data, as FoxPro-family programs use it.
constexpr off_t kLockOffset = 0x7FFFFFFE;
constexpr int kMaxDepth = 64;
// The identity of an index file: 8 bytes of the compound header that
// FoxPro, Visual FoxPro and Harbour leave reserved (zero in a file they
// wrote). A writer puts a random number there before its first write-back
// and the change journal names the file by it, so every workstation of a
// shared folder, and a copy of the folder, agrees on which file the saved
// pages belong to. A file written anew (reindex, another program) has none
// until its next write-back.
constexpr uint32_t kStampOffset = 464;
// The identity of the file that took this file's name (rebuildReplacing),
// written before the rename: 8 more reserved bytes, zero otherwise.
constexpr uint32_t kReplacedOffset = 472;

inline const char* const kOperation = "Indeks";

// Takes (F_RDLCK, F_WRLCK) or lets go of (F_UNLCK) the index lock, waiting
// for it at most lockWaitLimit(); false on an error or when the wait ran out
// (errno EAGAIN).
bool indexLock(int fd, short type);
// The reason a failed indexLock() gives the user.
std::string indexLockFailure(int err);

inline bool isNoPage(uint32_t p) { return p == 0 || p == cdx::kNoPage; }

inline std::string paddedName(const std::string& name)
{
    std::string n = name;
    n.resize(CdxTag::kNameLength, ' ');
    return n;
}

// Guards of the re-entrant index lock.
struct ReadGuard {
    CdxFile& f;
    explicit ReadGuard(CdxFile& file) : f(file) { f.lockRead(); }
    ~ReadGuard() { f.unlockRead(); }
};
struct WriteGuard {
    CdxFile& f;
    explicit WriteGuard(CdxFile& file) : f(file) { f.lockWrite(); }
    // Releasing writes the changed pages; a failure there is reported unless
    // another error is already on its way.
    ~WriteGuard() noexcept(false)
    {
        if (std::uncaught_exceptions() == 0) {
            f.unlockWrite();
            return;
        }
        try {
            f.unlockWrite();
        } catch (...) {
        }
    }
};

// Sort order of a bulk build or a batch of inserts: by key, equal keys by
// record number; a unique tag keeps the first of each key.
BulkVector<uint32_t> sortedOrder(const CdxKeys& keys, bool unique);

// memcmp's order of `n` bytes, taken 8 at a time: the keys an index
// compares are short, and a call of memcmp for each costs more than the look.
inline int compareKeyBytes(const char* a, const char* b, size_t n)
{
    constexpr bool little = std::endian::native == std::endian::little;
    const auto high = [](auto v) {
        if constexpr (!little) return v;
        else if constexpr (sizeof v == 8) return __builtin_bswap64(v);
        else return __builtin_bswap32(v);
    };
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return high(x) < high(y) ? -1 : 1;
    }
    if (n >= 4) {
        uint32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        if (x != y) return high(x) < high(y) ? -1 : 1;
        a += 4, b += 4, n -= 4;
    }
    for (; n > 0; ++a, ++b, --n)
        if (*a != *b) return uint8_t(*a) < uint8_t(*b) ? -1 : 1;
    return 0;
}

// The first entry of a page that `reached` accepts (its size when none).
template <class Reached>
size_t lowerBound(const cdx::Node& n, const Reached& reached)
{
    size_t lo = 0, hi = n.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (reached(n.key(mid), n.recnos[mid])) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

} // namespace xb::cdxfile

namespace xb {

inline bool CdxFile::Target::reached(std::string_view k, uint32_t r) const
{
    const int c = key.empty() ? 0 : cdxfile::compareKeyBytes(k.data(), key.data(), key.size());
    if (c != 0) return c > 0;
    if (after) return false;
    if (key.size() < k.size()) return true;
    return r >= recno;
}

struct CdxFile::ShadowTag {
    std::mutex lock;
    std::unique_ptr<CdxFile> file;   // in memory: a build of the one tag, or a mended copy of the file
    int tag = 0;                     // the tag's number in it
    int64_t usedAt = 0;              // when a reader last asked for it (ms; under the builds' lock)
};

template <class Read>
bool CdxFile::viaShadow(int t, Read&& read)
{
    if (!shadowed_) return false;
    cdxfile::ReadGuard g(*this);   // may find the journal empty and end the build
    if (!shadowed_) return false;
    const std::shared_ptr<ShadowTag> s = shadowTag(t);
    std::lock_guard<std::mutex> l(s->lock);
    read(*s->file, s->tag);
    return true;
}

} // namespace xb
