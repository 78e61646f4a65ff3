// xb::cdx::Node: one 512-byte page of a compact compound index, decoded.
// Interior pages hold full keys with their record number and child page;
// leaf pages hold keys compressed against the previous key (shared prefix
// and trailing fill bytes left out) with entries packed into 3 to 6 bytes.
// Invariant of a decoded node: keys.size() == recnos.size() * keyLen, and
// for an interior node children.size() == recnos.size().
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xb::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kNoPage = 0xFFFFFFFF;
constexpr int kMaxKeyLength = 240;
// Bytes of a leaf page that hold entries and key bytes.
constexpr int kLeafSpace = 488;

enum NodeAttribute : uint16_t { kRootBit = 1, kLeafBit = 2 };

struct Node {
    uint32_t offset = 0;
    bool leaf = true;
    bool root = false;
    uint32_t left = kNoPage;
    uint32_t right = kNoPage;
    int keyLen = 0;
    char fill = ' ';                 // byte that pads keys: blank for text, NUL otherwise
    std::string keys;                // size() * keyLen bytes
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children;  // interior nodes only
    // Leaves: the key bytes the page stores for its keys, or -1 when not
    // counted yet; kept by insert() and erase() so a leaf is not measured
    // anew for every key it takes.
    mutable int keyBytes = -1;
    // Changed since the page was last written (kept by the index file).
    bool dirty = false;

    size_t size() const { return recnos.size(); }
    std::string_view key(size_t i) const { return std::string_view(keys).substr(i * keyLen, keyLen); }
    void insert(size_t at, std::string_view key, uint32_t recno, uint32_t child = 0);
    void erase(size_t at);
    // Moves entries [from, size()) to the end of `other` (same key length).
    void moveTail(size_t from, Node& other);
};

// Entries an interior node of this key length holds.
int interiorCapacity(int keyLen);

// Bytes a leaf with entries [first, last) of `node` needs (entry array and key
// bytes); fits when <= kLeafSpace.
int leafBytes(const Node& node, size_t first, size_t last);
bool fits(const Node& node);

// Bytes per leaf entry for a page whose largest record number is `maxRecno`.
int leafEntryBytes(int keyLen, uint32_t maxRecno);
// Key bytes a leaf stores for `key` after `prev` ("" for the first key of a page).
int storedKeyBytes(std::string_view key, std::string_view prev, char fill);

// Decodes `page`; throws std::runtime_error describing what is inconsistent.
void decodeNode(const uint8_t* page, uint32_t offset, int keyLen, char fill, Node& out);
// Encodes `node` into 512 bytes; the node must fit.
void encodeNode(const Node& node, uint8_t* page);

inline uint32_t readLe32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t readLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t readBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
inline void writeLe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
inline void writeLe16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void writeBe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i)); }

// Decoded pages of one index file by offset: a look is two loads, not a
// hash and a chain (a seek looks up a page at each level, the leaf seldom
// the same twice). The slots come in groups made when a page of theirs is
// first held, so an open that reads a few pages of a large file (a lookup
// reads the root near its end) makes a few small groups, not a slot for
// every page of the file.
class PageCache {
public:
    using Ptr = std::shared_ptr<Node>;
    // The page held at `page`; null when none.
    Ptr* find(uint32_t page)
    {
        const size_t i = page / kPageSize;
        const size_t g = i >> kGroupBits;
        if (g >= groups_.size() || !groups_[g]) return nullptr;
        Ptr& p = (*groups_[g])[i & kGroupMask];
        return p ? &p : nullptr;
    }
    void put(uint32_t page, Ptr node)
    {
        const size_t i = page / kPageSize;
        const size_t g = i >> kGroupBits;
        if (g >= groups_.size()) groups_.resize(g + 1 + g / 2);
        if (!groups_[g]) groups_[g] = std::make_unique<Group>();
        Ptr& p = (*groups_[g])[i & kGroupMask];
        count_ += (node != nullptr) - (p != nullptr);
        p = std::move(node);
    }
    void erase(uint32_t page)
    {
        if (Ptr* p = find(page)) {
            p->reset();
            --count_;
        }
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear()
    {
        std::vector<std::unique_ptr<Group>>().swap(groups_);
        count_ = 0;
    }
    // f(offset, node) for each page held, in the order of the file.
    template <class F>
    void forEach(F&& f) const
    {
        for (size_t g = 0; g < groups_.size(); ++g) {
            if (!groups_[g]) continue;
            for (size_t j = 0; j <= kGroupMask; ++j)
                if (const Ptr& p = (*groups_[g])[j]) f(uint32_t(((g << kGroupBits) + j) * kPageSize), p);
        }
    }
    // Lets go of up to `most` pages `drop(node)` accepts; how many went.
    template <class Drop>
    size_t dropWhere(Drop&& drop, size_t most)
    {
        size_t gone = 0;
        for (size_t g = 0; g < groups_.size() && gone < most; ++g) {
            if (!groups_[g]) continue;
            for (size_t j = 0; j <= kGroupMask && gone < most; ++j) {
                Ptr& p = (*groups_[g])[j];
                if (!p || !drop(*p)) continue;
                p.reset();
                --count_;
                ++gone;
            }
        }
        return gone;
    }

private:
    static constexpr size_t kGroupBits = 7;
    static constexpr size_t kGroupMask = (size_t(1) << kGroupBits) - 1;
    using Group = std::array<Ptr, size_t(1) << kGroupBits>;
    std::vector<std::unique_ptr<Group>> groups_;
    size_t count_ = 0;
};

} // namespace xb::cdx
