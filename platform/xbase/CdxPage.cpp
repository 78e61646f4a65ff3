#include "CdxPage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace xb::cdx {

namespace {

struct LeafLayout {
    int entryBytes;  // S
    int recBits;     // RB
    int countBits;   // DB == TB
};

// Dup and trail counts get the bits needed to hold the key length; the record
// number gets the rest of a 3-byte entry, and the entry grows while the
// largest record number of the page does not fit.
LeafLayout leafLayout(int keyLen, uint32_t maxRecno)
{
    LeafLayout l;
    l.countBits = std::bit_width(unsigned(keyLen));
    l.entryBytes = 3;
    l.recBits = 24 - 2 * l.countBits;
    while (l.recBits < 32 && (maxRecno >> l.recBits) != 0) {
        l.entryBytes += 1;
        l.recBits += 8;
    }
    return l;
}

// Both count 8 bytes at a time where a word holds them in the order of the
// key (little endian): the last byte of a word is its highest.
constexpr bool kLittle = std::endian::native == std::endian::little;

int trailing(std::string_view key, char fill)
{
    size_t i = key.size();
    if constexpr (kLittle) {
        const uint64_t all = 0x0101010101010101ull * uint8_t(fill);
        for (; i >= 8; i -= 8) {
            uint64_t w;
            std::memcpy(&w, key.data() + i - 8, 8);
            if (w != all) return int(key.size() - i) + std::countl_zero(w ^ all) / 8;
        }
    }
    while (i > 0 && key[i - 1] == fill) --i;
    return int(key.size() - i);
}

int common(std::string_view a, std::string_view b, int limit)
{
    int n = 0;
    if constexpr (kLittle) {
        for (; n + 8 <= limit; n += 8) {
            uint64_t x, y;
            std::memcpy(&x, a.data() + n, 8);
            std::memcpy(&y, b.data() + n, 8);
            if (x != y) return n + std::countr_zero(x ^ y) / 8;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

[[noreturn]] void bad(const std::string& what, uint32_t offset)
{
    throw std::runtime_error(what + " (side " + std::to_string(offset) + ")");
}

} // namespace

int storedKeyBytes(std::string_view key, std::string_view prev, char fill);

void Node::insert(size_t at, std::string_view key, uint32_t recno, uint32_t child)
{
    if (leaf && keyBytes >= 0) {
        const std::string_view prev = at > 0 ? this->key(at - 1) : std::string_view();
        int delta = storedKeyBytes(key, prev, fill);
        if (at < size()) {
            const std::string_view next = this->key(at);
            delta += storedKeyBytes(next, key, fill) - storedKeyBytes(next, prev, fill);
        }
        keyBytes += delta;
    }
    keys.insert(at * keyLen, key.data(), keyLen);
    recnos.insert(recnos.begin() + long(at), recno);
    if (!leaf) children.insert(children.begin() + long(at), child);
}

void Node::erase(size_t at)
{
    if (leaf && keyBytes >= 0) {
        const std::string_view prev = at > 0 ? key(at - 1) : std::string_view();
        const std::string_view gone = key(at);
        int delta = -storedKeyBytes(gone, prev, fill);
        if (at + 1 < size()) {
            const std::string_view next = key(at + 1);
            delta += storedKeyBytes(next, prev, fill) - storedKeyBytes(next, gone, fill);
        }
        keyBytes += delta;
    }
    keys.erase(at * keyLen, keyLen);
    recnos.erase(recnos.begin() + long(at));
    if (!leaf) children.erase(children.begin() + long(at));
}

void Node::moveTail(size_t from, Node& other)
{
    keyBytes = -1;
    other.keyBytes = -1;
    other.keys.append(keys, from * keyLen, std::string::npos);
    keys.resize(from * keyLen);
    other.recnos.insert(other.recnos.end(), recnos.begin() + long(from), recnos.end());
    recnos.resize(from);
    if (!leaf) {
        other.children.insert(other.children.end(), children.begin() + long(from), children.end());
        children.resize(from);
    }
}

int leafEntryBytes(int keyLen, uint32_t maxRecno) { return leafLayout(keyLen, maxRecno).entryBytes; }

int storedKeyBytes(std::string_view key, std::string_view prev, char fill)
{
    const int keyLen = int(key.size());
    const int trl = trailing(key, fill);
    const int dup = prev.empty() ? 0 : common(key, prev, keyLen - trl);
    return keyLen - trl - dup;
}

int interiorCapacity(int keyLen) { return 500 / (keyLen + 8); }

int leafBytes(const Node& node, size_t first, size_t last)
{
    if (first >= last) return 0;
    uint32_t maxRecno = 0;
    if (first == 0 && last == node.size() && node.keyBytes >= 0) {
        for (size_t i = 0; i < last; ++i) maxRecno = std::max(maxRecno, node.recnos[i]);
        return int(last) * leafLayout(node.keyLen, maxRecno).entryBytes + node.keyBytes;
    }
    int keyBytes = 0;
    for (size_t i = first; i < last; ++i) {
        maxRecno = std::max(maxRecno, node.recnos[i]);
        const std::string_view k = node.key(i);
        const int trl = trailing(k, node.fill);
        const int dup = i == first ? 0 : common(k, node.key(i - 1), node.keyLen - trl);
        keyBytes += node.keyLen - trl - dup;
    }
    if (first == 0 && last == node.size()) node.keyBytes = keyBytes;
    const LeafLayout l = leafLayout(node.keyLen, maxRecno);
    return int(last - first) * l.entryBytes + keyBytes;
}

bool fits(const Node& node)
{
    if (node.leaf) return leafBytes(node, 0, node.size()) <= kLeafSpace;
    return int(node.size()) <= interiorCapacity(node.keyLen);
}

void decodeNode(const uint8_t* page, uint32_t offset, int keyLen, char fill, Node& out)
{
    out = Node{};
    out.offset = offset;
    out.keyLen = keyLen;
    out.fill = fill;
    const uint16_t attr = readLe16(page);
    if (attr > 3) bad("ukjent sidetype " + std::to_string(attr), offset);
    out.root = attr & kRootBit;
    out.leaf = attr & kLeafBit;
    const size_t n = readLe16(page + 2);
    out.left = readLe32(page + 4);
    out.right = readLe32(page + 8);
    out.keys.resize(n * keyLen);
    out.recnos.resize(n);
    if (!out.leaf) {
        if (int(n) > interiorCapacity(keyLen)) bad(std::to_string(n) + " nøkler får ikke plass", offset);
        out.children.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* e = page + 12 + i * (keyLen + 8);
            std::memcpy(out.keys.data() + i * keyLen, e, keyLen);
            out.recnos[i] = readBe32(e + keyLen);
            out.children[i] = readBe32(e + keyLen + 4);
        }
        return;
    }
    const int s = page[23];
    const int rb = page[20], db = page[21], tb = page[22];
    if (s < 1 || s > 8 || rb + db + tb > 8 * s || rb > 32 || db > 16 || tb > 16)
        bad("oppsettet av bladsiden kan ikke leses", offset);
    if (int(n) * s > kLeafSpace) bad(std::to_string(n) + " nøkler får ikke plass", offset);
    const uint64_t recMask = rb >= 32 ? 0xFFFFFFFFu : (uint64_t(1) << rb) - 1;
    const uint64_t dupMask = (uint64_t(1) << db) - 1;
    const uint64_t trlMask = (uint64_t(1) << tb) - 1;
    size_t keyPos = kPageSize;
    const size_t entriesEnd = 24 + n * s;
    const std::string blank(size_t(keyLen), fill);
    const char* prev = blank.data();   // the key before, as decoded
    for (size_t i = 0; i < n; ++i) {
        uint64_t v = 0;
        for (int b = s - 1; b >= 0; --b) v = (v << 8) | page[24 + i * s + b];
        const uint32_t recno = uint32_t(v & recMask);
        const int dup = int((v >> rb) & dupMask);
        const int trl = int((v >> (rb + db)) & trlMask);
        if (dup + trl > keyLen) bad("nøkkel " + std::to_string(i) + " er lengre enn nøkkellengden", offset);
        const int fresh = keyLen - dup - trl;
        if (keyPos < entriesEnd + fresh) bad("nøkkelbytene overlapper postene", offset);
        keyPos -= fresh;
        char* k = out.keys.data() + i * keyLen;
        std::memcpy(k, prev, dup);
        std::memcpy(k + dup, page + keyPos, fresh);
        std::memset(k + dup + fresh, fill, trl);
        prev = k;
        out.recnos[i] = recno;
    }
}

void encodeNode(const Node& node, uint8_t* page)
{
    std::memset(page, 0, kPageSize);
    writeLe16(page, uint16_t((node.root ? kRootBit : 0) | (node.leaf ? kLeafBit : 0)));
    writeLe16(page + 2, uint16_t(node.size()));
    writeLe32(page + 4, node.left);
    writeLe32(page + 8, node.right);
    const int keyLen = node.keyLen;
    if (!node.leaf) {
        for (size_t i = 0; i < node.size(); ++i) {
            uint8_t* e = page + 12 + i * (keyLen + 8);
            std::memcpy(e, node.keys.data() + i * keyLen, keyLen);
            writeBe32(e + keyLen, node.recnos[i]);
            writeBe32(e + keyLen + 4, node.children[i]);
        }
        return;
    }
    uint32_t maxRecno = 0;
    for (uint32_t r : node.recnos) maxRecno = std::max(maxRecno, r);
    const LeafLayout l = leafLayout(keyLen, maxRecno);
    const int rb = l.recBits, cb = l.countBits;
    const uint32_t recMask = rb >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << rb) - 1;
    writeLe32(page + 14, recMask);
    page[18] = uint8_t((1u << cb) - 1);
    page[19] = uint8_t((1u << cb) - 1);
    page[20] = uint8_t(rb);
    page[21] = uint8_t(cb);
    page[22] = uint8_t(cb);
    page[23] = uint8_t(l.entryBytes);
    size_t keyPos = kPageSize;
    for (size_t i = 0; i < node.size(); ++i) {
        const std::string_view k = node.key(i);
        const int trl = trailing(k, node.fill);
        const int dup = i == 0 ? 0 : common(k, node.key(i - 1), keyLen - trl);
        const int fresh = keyLen - dup - trl;
        keyPos -= fresh;
        std::memcpy(page + keyPos, k.data() + dup, fresh);
        const uint64_t v = uint64_t(node.recnos[i]) | uint64_t(dup) << rb | uint64_t(trl) << (rb + cb);
        for (int b = 0; b < l.entryBytes; ++b) page[24 + i * l.entryBytes + b] = uint8_t(v >> (8 * b));
    }
    const int used = int(node.size()) * l.entryBytes + int(kPageSize - keyPos);
    writeLe16(page + 12, uint16_t(kLeafSpace - used));
}

} // namespace xb::cdx
