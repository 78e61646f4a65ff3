// Bulk build of CdxFile tags: sorting the keys, then writing packed leaves
// and full interior levels (creating a tag, reindex, a new index file).
#include "CdxFileInternal.h"
#include "SystemText.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <random>
#include <unistd.h>

namespace xb {

using namespace cdxfile;
using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace {

struct Item {
    uint64_t prefix;   // 8 key bytes from the offset being sorted on, as one number
    uint32_t index;

    // Arrays of items are filled before they are read: not cleared first.
    Item() {}
    Item(uint64_t p, uint32_t i) : prefix(p), index(i) {}
};

uint64_t chunkAt(const char* key, int len, int offset)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (offset + 8 <= len) {
            uint64_t w;
            std::memcpy(&w, key + offset, 8);
            return __builtin_bswap64(w);
        }
    }
    uint64_t p = 0;
    const auto* k = reinterpret_cast<const uint8_t*>(key);
    for (int b = offset; b < offset + 8; ++b) p = (p << 8) | (b < len ? k[b] : 0);
    return p;
}

// Stable sort of `run` on its prefixes, most significant byte first: the
// items are spread by the highest byte in which any two differ (the bytes
// above it the same in all), then each group the same way on the bytes
// below, short groups by insertion. After the first spread the groups fit
// in the processor's caches: a few passes over the whole array, where a
// sort from the lowest byte up makes one per byte. `spare` holds as many items.
void radixSort(Item* run, size_t m, Item* spare)
{
    constexpr size_t kShort = 24;
    if (m <= kShort) {
        for (size_t i = 1; i < m; ++i) {
            const Item v = run[i];
            size_t j = i;
            for (; j > 0 && run[j - 1].prefix > v.prefix; --j) run[j] = run[j - 1];
            run[j] = v;
        }
        return;
    }
    uint64_t all = ~uint64_t(0), any = 0;
    for (size_t i = 0; i < m; ++i) {
        all &= run[i].prefix;
        any |= run[i].prefix;
    }
    const uint64_t differ = all ^ any;
    if (differ == 0) return;   // every prefix the same
    const int shift = (63 - __builtin_clzll(differ)) / 8 * 8;
    // The byte lies between its value in `all` and in `any`.
    const unsigned lo = unsigned(all >> shift) & 0xFF, hi = unsigned(any >> shift) & 0xFF;
    size_t counts[256];
    std::fill(counts + lo, counts + hi + 1, size_t(0));
    for (size_t i = 0; i < m; ++i) ++counts[(run[i].prefix >> shift) & 0xFF];
    size_t starts[256];
    size_t at = 0;
    for (unsigned b = lo; b <= hi; ++b) {
        starts[b] = at;
        at += counts[b];
    }
    for (size_t i = 0; i < m; ++i) spare[starts[(run[i].prefix >> shift) & 0xFF]++] = run[i];
    std::copy(spare, spare + m, run);
    if (shift == 0) return;
    at = 0;
    for (unsigned b = lo; b <= hi; ++b) {
        if (counts[b] > 1) radixSort(run + at, counts[b], spare + at);
        at += counts[b];
    }
}

// `items` are sorted on the key bytes before `offset`; sorts each run of
// equal prefixes on the bytes from `offset` on, stably, the same way. The
// keys of a run lie all over the array: those a little ahead are asked for
// early, so the loads overlap.
void refineRuns(Item* items, size_t n, int offset, const char* base, int len, Item* spare)
{
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && items[j].prefix == items[i].prefix) ++j;
        const size_t m = j - i;
        Item* run = items + i;
        if (m > 1) {
            constexpr size_t kAhead = 8;
            for (size_t k = 0; k < m; ++k) {
                if (k + kAhead < m) __builtin_prefetch(base + size_t(run[k + kAhead].index) * len + offset);
                run[k].prefix = chunkAt(base + size_t(run[k].index) * len, len, offset);
            }
            radixSort(run, m, spare);
            if (offset + 8 < len) refineRuns(run, m, offset + 8, base, len, spare);
        }
        i = j;
    }
}

} // namespace

// The first 8 key bytes, taken as one number, are sorted by a stable radix
// sort of entries in record-number order; runs that share them are then
// sorted on the next 8 bytes the same way, and so on (short runs by
// comparison), so equal keys keep record-number order.
BulkVector<uint32_t> cdxfile::sortedOrder(const CdxKeys& keys, bool unique)
{
    const size_t n = keys.size();
    const int len = keys.keyLen;
    const char* base = keys.keys.data();
    BulkVector<uint32_t> byRecno(n);
    for (size_t i = 0; i < n; ++i) byRecno[i] = uint32_t(i);
    if (!std::is_sorted(keys.recnos.begin(), keys.recnos.end()))
        std::stable_sort(byRecno.begin(), byRecno.end(),
                         [&](uint32_t a, uint32_t b) { return keys.recnos[a] < keys.recnos[b]; });
    BulkVector<Item> items(n), spare(n);
    for (size_t i = 0; i < n; ++i) items[i] = {chunkAt(base + size_t(byRecno[i]) * len, len, 0), byRecno[i]};
    BulkVector<uint32_t>().swap(byRecno);
    if (n > 0) radixSort(items.data(), n, spare.data());
    if (len > 8) refineRuns(items.data(), n, 8, base, len, spare.data());
    BulkVector<Item>().swap(spare);
    BulkVector<uint32_t> order;
    order.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (unique && !order.empty() &&
            std::memcmp(base + size_t(order.back()) * len, base + size_t(items[i].index) * len, len) == 0)
            continue;
        order.push_back(items[i].index);
    }
    return order;
}

void CdxFile::build(int t, CdxKeys& keys)
{
    WriteGuard g(*this);
    undo_.possible = false;  // the pages go straight to the file
    CdxTag& tag = tagRef(t);
    if (keys.keyLen != tag.keyLen)
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": feil nøkkellengde");
    const BulkVector<uint32_t> order = sortedOrder(keys, tag.unique());
    freeTree(tag);
    // The new tree goes past the end of the file, never into pages the file
    // still uses (the old tree's among them): until the tag's header is
    // written, what the file holds is the old tree, whole.
    buildingAtEnd_ = !rebuilding_;
    try {
        writeTree(tag, keys, order);
    } catch (...) {
        buildingAtEnd_ = false;
        throw;
    }
    buildingAtEnd_ = false;
}

void CdxFile::rebuildAll(std::vector<CdxTag> specs, std::vector<CdxKeys>& keys)
{
    rebuildAll(std::move(specs), [&](int t, CdxKeys& out) {
        if (size_t(t) < keys.size()) std::swap(out, keys[size_t(t)]);
    });
}

void CdxFile::rebuildAll(std::vector<CdxTag> specs, const std::function<void(int t, CdxKeys& keys)>& keysOf)
{
    const BulkReuse reuse;  // one tag's arrays serve the next
    WriteGuard g(*this);
    // A rebuild cut off leaves a file of no use: the next writer builds it
    // anew (the intent goes once the new file is written whole).
    if (journaled_ && !readOnly_ && !memory_) journalIntent(kRebuildIntent, {});
    undo_.possible = false;  // the file is written anew
    struct Rebuilding {
        bool& flag;
        explicit Rebuilding(bool& f) : flag(f) { flag = true; }
        ~Rebuilding() { flag = false; }
    } rebuilding(rebuilding_);
    view_.drop();
    if (!memory_ && ::ftruncate(fd_, 0) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    dropCache();
    tags_.clear();
    freeHead_ = 0;
    fileEnd_ = CdxTag::kHeaderSize;
    dir_ = CdxTag{};
    dir_.keyLen = CdxTag::kNameLength;
    dir_.options = CdxTag::kCompact | CdxTag::kCompound | CdxTag::kStructure;
    auto root = newNode(dir_, true);
    root->root = true;
    dir_.root = root->offset;
    uint8_t head[CdxTag::kHeaderSize];
    dir_.encode(head);
    if (!memory_) {
        // A file written anew gets an identity of its own.
        std::random_device rd;
        while (identity_ == 0) identity_ = (uint64_t(rd()) << 32) ^ rd();
        for (int i = 0; i < 8; ++i) head[kStampOffset + i] = uint8_t(identity_ >> (8 * i));
    }
    writeBytes(0, head, sizeof head);
    headerDirty_ = true;
    for (size_t i = 0; i < specs.size(); ++i) {
        const int t = addTag(specs[i]);
        // One tag's keys at a time: the memory of a rebuild is that of its largest tag.
        CdxKeys keys;
        keys.keyLen = tags_[size_t(t)].keyLen;
        keysOf(t, keys);
        build(t, keys);
    }
    writeBack();
}

// ---------------------------------------------------------------- bulk write

namespace {

// Encoded pages of a bulk build, written in runs of neighbouring pages.
class PageRun {
public:
    explicit PageRun(std::function<void(uint32_t, const uint8_t*, size_t)> write) : write_(std::move(write)) {}
    void put(const Node& n)
    {
        if (!bytes_.empty() && (start_ + bytes_.size() != n.offset || bytes_.size() >= (1u << 20))) flush();
        if (bytes_.empty()) start_ = n.offset;
        const size_t at = bytes_.size();
        bytes_.resize(at + kPageSize);
        cdx::encodeNode(n, bytes_.data() + at);
    }
    void flush()
    {
        if (!bytes_.empty()) write_(start_, bytes_.data(), bytes_.size());
        bytes_.clear();
    }

private:
    std::function<void(uint32_t, const uint8_t*, size_t)> write_;
    std::vector<uint8_t> bytes_;
    uint32_t start_ = 0;
};

} // namespace

// Packs sorted keys into full leaves, then builds interior levels filled to
// capacity, each level linked left to right. A file's pages go straight to
// disk (a bulk build would otherwise hold the whole tree in the cache); an
// index in memory keeps them in the cache.
void CdxFile::writeTree(CdxTag& tag, const CdxKeys& keys, const BulkVector<uint32_t>& order)
{
    const int len = tag.keyLen;
    struct Child {
        uint32_t page;
        std::string key;
        uint32_t recno;
    };
    PageRun run([this](uint32_t at, const uint8_t* data, size_t n) { writeBytes(at, data, n); });
    auto emit = [&](Node& n) {
        if (memory_) {
            auto p = std::make_shared<Node>(std::move(n));
            cache_.put(p->offset, p);
            markDirty(*p);
        } else {
            cache_.erase(n.offset);
            run.put(n);
        }
    };
    auto fresh = [&](bool leaf, uint32_t left) {
        Node n;
        n.offset = allocPage();
        n.leaf = leaf;
        n.keyLen = len;
        n.fill = tag.fill;
        n.left = left;
        return n;
    };

    std::vector<Child> level;
    Node cur = fresh(true, kNoPage);
    int keyBytes = 0;
    uint32_t maxRecno = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The keys are taken in sorted order from all over the array: the
        // ones a little ahead are asked for early, so the loads overlap.
        constexpr size_t kAhead = 16;
        if (i + kAhead < order.size()) {
            __builtin_prefetch(keys.keys.data() + size_t(order[i + kAhead]) * len);
            __builtin_prefetch(keys.recnos.data() + order[i + kAhead]);
        }
        const uint32_t idx = order[i];
        const std::string_view k(keys.keys.data() + size_t(idx) * len, len);
        const uint32_t r = keys.recnos[idx];
        if (cur.size() > 0) {
            const int bytes = cdx::storedKeyBytes(k, cur.key(cur.size() - 1), tag.fill);
            const uint32_t m = std::max(maxRecno, r);
            if (int(cur.size() + 1) * cdx::leafEntryBytes(len, m) + keyBytes + bytes <= cdx::kLeafSpace) {
                cur.insert(cur.size(), k, r);
                keyBytes += bytes;
                maxRecno = m;
                continue;
            }
            // The next leaf takes the place of this one once it is out (and
            // its arrays, where they stay: no page grows its own anew).
            const uint32_t page = cur.offset, next = allocPage();
            cur.right = next;
            level.push_back({page, std::string(cur.key(cur.size() - 1)), cur.recnos.back()});
            emit(cur);
            cur.keys.clear();
            cur.recnos.clear();
            cur.keyBytes = -1;
            cur.dirty = false;
            cur.root = false;
            cur.offset = next;
            cur.left = page;
            cur.right = kNoPage;
        }
        cur.insert(0, k, r);
        keyBytes = cdx::storedKeyBytes(k, {}, tag.fill);
        maxRecno = r;
    }
    if (cur.size() > 0) level.push_back({cur.offset, std::string(cur.key(cur.size() - 1)), cur.recnos.back()});
    cur.root = level.size() <= 1;
    tag.root = cur.offset;
    emit(cur);

    const size_t capacity = size_t(cdx::interiorCapacity(len));
    while (level.size() > 1) {
        std::vector<Child> up;
        Node n = fresh(false, kNoPage);
        for (size_t i = 0; i < level.size(); i += capacity) {
            if (i > 0) {
                Node next = fresh(false, n.offset);
                n.right = next.offset;
                emit(n);
                n = std::move(next);
            }
            for (size_t j = i; j < std::min(level.size(), i + capacity); ++j)
                n.insert(n.size(), level[j].key, level[j].recno, level[j].page);
            up.push_back({n.offset, std::string(n.key(n.size() - 1)), n.recnos.back()});
        }
        n.root = up.size() == 1;
        if (n.root) tag.root = n.offset;
        emit(n);
        level = std::move(up);
    }
    run.flush();
    dirtyHeaders_[tag.header] = true;
    changed_ = true;
    bumpGeneration();
}

} // namespace xb
