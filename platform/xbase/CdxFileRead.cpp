// Reading a CdxFile tag: positions, seeks, walks in both directions, counts,
// and the full walk that checks a tag's structure.
#include "CdxFileInternal.h"

#include <functional>
#include <set>

namespace xb {

using namespace cdxfile;
using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

// Points `pos` at entry `index` of `leaf` and stamps it with the current generation. An index
// equal to the leaf's size is accepted as a past-the-end place; key and recno then keep their old
// values and only index, generation and leaf change.
void CdxFile::setPosition(CdxPosition& pos, std::shared_ptr<Node> leaf, size_t index)
{
    pos.generation = generation_;
    pos.index = index;
    if (index < leaf->size()) {
        pos.key.assign(leaf->key(index));
        pos.recno = leaf->recnos[index];
    }
    pos.leaf = std::move(leaf);
}

// Moves to the next entry: inside the leaf when one follows, otherwise along the right-sibling
// chain, passing over empty leaves. With no entry left, `pos` is cleared and the result is false.
bool CdxFile::stepRight(const CdxTag& tag, CdxPosition& pos)
{
    if (pos.index + 1 < pos.leaf->size()) {
        setPosition(pos, std::const_pointer_cast<Node>(pos.leaf), pos.index + 1);
        return true;
    }
    // `from` is the page just left, so each sibling's left link can be checked against it.
    uint32_t from = pos.leaf->offset;
    uint32_t page = pos.leaf->right;
    while (page != kNoPage) {
        // Changes waiting on that page are applied first. They may empty and free it, so the right
        // link is read again from `from` instead of using `page`.
        if (anyDeferred() && mendDeferred(tag, page)) {
            page = node(tag, from)->right;   // the leaf may have emptied and gone
            continue;
        }
        auto n = node(tag, page);
        // A sibling whose left link does not name the page before it means the chain is broken,
        // and the tag is reported damaged.
        if (n->left != from) damaged(tag, "søskenkjeden henger ikke sammen ved siden " + std::to_string(page));
        if (n->size() > 0) {
            setPosition(pos, n, 0);
            return true;
        }
        from = page;
        page = n->right;
    }
    pos.clear();
    return false;
}

// Mirror of stepRight. The `index <= size` bound lets a past-the-end index step back to the leaf's
// last entry; lastIn relies on this.
bool CdxFile::stepLeft(const CdxTag& tag, CdxPosition& pos)
{
    if (pos.index > 0 && pos.index <= pos.leaf->size()) {
        setPosition(pos, std::const_pointer_cast<Node>(pos.leaf), pos.index - 1);
        return true;
    }
    uint32_t from = pos.leaf->offset;
    uint32_t page = pos.leaf->left;
    while (page != kNoPage) {
        if (anyDeferred() && mendDeferred(tag, page)) {
            page = node(tag, from)->left;   // the leaf may have emptied and gone
            continue;
        }
        auto n = node(tag, page);
        if (n->right != from) damaged(tag, "søskenkjeden henger ikke sammen ved siden " + std::to_string(page));
        if (n->size() > 0) {
            // Lands on the last entry of the nearest non-empty leaf to the left.
            setPosition(pos, n, n->size() - 1);
            return true;
        }
        from = page;
        page = n->left;
    }
    pos.clear();
    return false;
}

// Runs `read` on cached pages alone, without the read lock. It returns false, and the caller takes
// the lock, when the file is held exclusively, a lock or another cache-only read is already
// active, nothing is loaded or cached, or the header shows a change. A NotCached from `read` also
// gives false; any other exception passes on.
template <class Read>
bool CdxFile::readCached(Read&& read)
{
    if (exclusive_ || cachedOnly_ || readDepth_ > 0 || writeDepth_ > 0 || !loaded_) return false;
    if (cache_.empty()) return false;  // nothing to read without the file
    if (!headerUnchanged()) return false;
    // cachedOnly_ is true only while `read` runs and is reset on every way out. A nested
    // readCached therefore returns false at the first check.
    cachedOnly_ = true;
    try {
        read();
    } catch (const NotCached&) {
        cachedOnly_ = false;
        return false;
    } catch (...) {
        cachedOnly_ = false;
        throw;
    }
    cachedOnly_ = false;
    return true;
}

// Places `pos` on the first entry that `target.reached` accepts. When the found leaf holds no such
// entry, the result is the first entry of a later leaf.
bool CdxFile::seekIn(int t, std::string_view key, uint32_t recno, bool after, CdxPosition& pos)
{
    const CdxTag& tag = tagRef(t);
    // A search key longer than the tag's keys is cut to keyLen, so only its leading keyLen bytes
    // are compared.
    if (int(key.size()) > tag.keyLen) key = key.substr(0, tag.keyLen);
    const Target target{key, recno, after};
    const std::shared_ptr<Node> leaf = held(tag, descend(tag, target, readPath_, false));
    const size_t j = lowerBound(*leaf, [&](std::string_view k, uint32_t r) { return target.reached(k, r); });
    setPosition(pos, leaf, j);
    if (j < leaf->size()) return true;
    return stepRight(tag, pos);
}

// Descends with toEnd, so the rightmost child is taken at every level.
bool CdxFile::lastIn(int t, CdxPosition& pos)
{
    const CdxTag& tag = tagRef(t);
    const std::shared_ptr<Node> leaf = held(tag, descend(tag, Target{}, readPath_, true));
    // The past-the-end index comes first so that, on an empty leaf, stepLeft starts from a valid
    // place and walks into the left siblings.
    setPosition(pos, leaf, leaf->size());
    if (leaf->size() > 0) {
        setPosition(pos, leaf, leaf->size() - 1);
        return true;
    }
    return stepLeft(tag, pos);
}

// Finds the entry a stale position stood on again; false when it is gone
// (pos is then on the entry that followed it).
bool CdxFile::relocate(int t, CdxPosition& pos)
{
    // Copied because seekIn overwrites pos.key and pos.recno.
    const std::string key = pos.key;
    const uint32_t recno = pos.recno;
    if (!seekIn(t, key, recno, false, pos)) return false;
    return pos.key == key && pos.recno == recno;
}

bool CdxFile::nextIn(int t, CdxPosition& pos)
{
    // If the stale entry is gone, relocate has already left `pos` on the entry that followed it,
    // and that entry is the next one. The result is false only when nothing followed.
    if (pos.generation != generation_ && !relocate(t, pos)) return pos.valid();
    return stepRight(tagRef(t), pos);
}

bool CdxFile::priorIn(int t, CdxPosition& pos)
{
    // When the entry is gone, stepping left from its follower gives the entry before it. When
    // nothing followed, `pos` is invalid, and the tag's last entry is the one before.
    if (pos.generation != generation_) {
        relocate(t, pos);
        if (!pos.valid()) return lastIn(t, pos);
    }
    return stepLeft(tagRef(t), pos);
}

// A step inside the leaf a position stands on needs nothing from the file
// while the leaf is the one in the cache and, in shared use, was known to be
// the file's a moment ago.
bool CdxFile::stepsInLeaf(const CdxPosition& pos, bool forward) const
{
    // Holds only for a position of the current generation, and only while the file is held
    // exclusively, a read or write lock is active, or trusted() holds.
    if (pos.generation != generation_ || (!exclusive_ && writeDepth_ == 0 && readDepth_ == 0 && !trusted()))
        return false;
    return forward ? pos.index + 1 < pos.leaf->size() : pos.index > 0 && pos.index <= pos.leaf->size();
}

// Tried in order: the shadow file, the cache alone, and then the file under the read lock.
bool CdxFile::seek(int t, std::string_view key, uint32_t recno, bool after, CdxPosition& pos)
{
    bool found = false;
    if (viaShadow(t, [&](CdxFile& s, int st) { found = s.seek(st, key, recno, after, pos); })) return found;
    if (readCached([&] { found = seekIn(t, key, recno, after, pos); })) return found;
    ReadGuard g(*this);
    return seekIn(t, key, recno, after, pos);
}

bool CdxFile::first(int t, CdxPosition& pos) { return seek(t, {}, 0, false, pos); }

bool CdxFile::last(int t, CdxPosition& pos)
{
    bool found = false;
    if (viaShadow(t, [&](CdxFile& s, int st) { found = s.last(st, pos); })) return found;
    if (readCached([&] { found = lastIn(t, pos); })) return found;
    ReadGuard g(*this);
    return lastIn(t, pos);
}

// A step inside the current leaf is taken at once when stepsInLeaf allows it, with no cache check
// and no lock.
bool CdxFile::next(int t, CdxPosition& pos)
{
    if (!pos.valid()) return false;
    bool moved = false;
    if (viaShadow(t, [&](CdxFile& s, int st) { moved = s.next(st, pos); })) return moved;
    if (stepsInLeaf(pos, true)) {
        setPosition(pos, std::const_pointer_cast<Node>(pos.leaf), pos.index + 1);
        return true;
    }
    bool found = false;
    if (readCached([&] { found = nextIn(t, pos); })) return found;
    ReadGuard g(*this);
    return nextIn(t, pos);
}

bool CdxFile::prior(int t, CdxPosition& pos)
{
    if (!pos.valid()) return false;
    bool moved = false;
    if (viaShadow(t, [&](CdxFile& s, int st) { moved = s.prior(st, pos); })) return moved;
    if (stepsInLeaf(pos, false)) {
        setPosition(pos, std::const_pointer_cast<Node>(pos.leaf), pos.index - 1);
        return true;
    }
    bool found = false;
    if (readCached([&] { found = priorIn(t, pos); })) return found;
    ReadGuard g(*this);
    return priorIn(t, pos);
}

// Counts entries from `fromPos` up to but not including `toPos`; an invalid `toPos` counts to the
// tag's end. Waiting changes are applied first so they are counted. Example: `from` at index 7 of
// a 10-entry leaf, one full 20-entry leaf between, and `to` at index 4 gives 3 + 20 + 4 = 27.
uint64_t CdxFile::count(int t, const CdxPosition& fromPos, const CdxPosition& toPos)
{
    uint64_t n = 0;
    if (viaShadow(t, [&](CdxFile& s, int st) { n = s.count(st, fromPos, toPos); })) return n;
    ReadGuard g(*this);
    mendAllDeferred();
    const CdxTag& tag = tagRef(t);
    CdxPosition from = fromPos, to = toPos;
    if (from.valid() && from.generation != generation_) relocate(t, from);
    if (to.valid() && to.generation != generation_) relocate(t, to);
    if (!from.valid()) return 0;
    // Same leaf: the difference of indexes, or 0 when `to` does not lie after `from`.
    if (to.valid() && to.leaf->offset == from.leaf->offset)
        return to.index > from.index ? to.index - from.index : 0;
    uint64_t total = from.leaf->size() - from.index;
    uint32_t page = from.leaf->right;
    for (uint64_t guard = 0; page != kNoPage; ++guard) {
        // The chain can hold at most fileEnd_/kPageSize pages, so a longer walk means it loops.
        if (guard > fileEnd_ / kPageSize) damaged(tag, "søskenkjeden danner en løkke");
        if (to.valid() && page == to.leaf->offset) return total + to.index;
        auto n = node(tag, page);
        total += n->size();
        page = n->right;
    }
    return total;
}

uint64_t CdxFile::keyCount(int t)
{
    uint64_t n = 0;
    if (viaShadow(t, [&](CdxFile& s, int st) { n = s.keyCount(st); })) return n;
    ReadGuard g(*this);
    CdxPosition from;
    if (!first(t, from)) return 0;
    return count(t, from, CdxPosition{});
}

// Walks the whole tree depth first and passes each leaf entry to `fn` in order. On the way it
// checks the depth limit, that no page is used twice, that the root flag is set only at the top
// and that interior pages are not empty. It also checks that all leaves share one depth, that keys
// ascend and that each interior entry equals its child's greatest entry. Sibling links are checked
// level by level afterwards.
void CdxFile::verify(int t, const std::function<void(std::string_view, uint32_t)>& fn)
{
    if (t >= 0 && viaShadow(t, [&](CdxFile& s, int st) { s.verify(st, fn); })) return;
    ReadGuard g(*this);
    mendAllDeferred();
    const CdxTag& tag = tagRef(t);
    std::vector<std::vector<uint32_t>> levels;  // pages of each level, left to right
    std::set<uint32_t> seen;
    std::string lastKey;
    uint32_t lastRecno = 0;
    bool any = false;
    int leafDepth = -1;

    // Returns the greatest key and recno of the subtree under `page`; the parent compares this
    // with its own entry for that child.
    std::function<std::pair<std::string, uint32_t>(uint32_t, int)> visit = [&](uint32_t page, int depth) {
        if (depth > kMaxDepth) damaged(tag, "treet er dypere enn mulig");
        if (!seen.insert(page).second) damaged(tag, "siden " + std::to_string(page) + " er brukt to ganger");
        auto n = node(tag, page);
        if (size_t(depth) >= levels.size()) levels.resize(depth + 1);
        levels[depth].push_back(page);
        if (n->root != (depth == 0)) damaged(tag, "rotmerket stemmer ikke på siden " + std::to_string(page));
        if (!n->leaf) {
            if (n->size() == 0) damaged(tag, "en indre side uten nøkler");
            for (size_t i = 0; i < n->size(); ++i) {
                const auto [k, r] = visit(n->children[i], depth + 1);
                if (k != n->key(i) || r != n->recnos[i])
                    damaged(tag, "en nøkkel på den indre siden " + std::to_string(page) +
                                     " stemmer ikke med siden under");
            }
            return std::make_pair(std::string(n->key(n->size() - 1)), n->recnos.back());
        }
        if (leafDepth < 0) leafDepth = depth;
        if (leafDepth != depth) damaged(tag, "bladsidene ligger på ulike nivåer");
        for (size_t i = 0; i < n->size(); ++i) {
            const std::string_view k = n->key(i);
            const uint32_t r = n->recnos[i];
            if (any) {
                const int c = k.compare(lastKey);
                // Equal keys are damage in a unique tag; otherwise they must have ascending record
                // numbers.
                if (c < 0 || (c == 0 && (tag.unique() || r <= lastRecno)))
                    damaged(tag, "nøklene står ikke i stigende orden på siden " + std::to_string(page));
            }
            lastKey.assign(k);
            lastRecno = r;
            any = true;
            fn(k, r);
        }
        // An empty leaf is allowed only as the root, which is an empty tag.
        if (n->size() == 0) {
            if (depth != 0) damaged(tag, "en tom bladside");
            return std::make_pair(std::string(), uint32_t(0));
        }
        return std::make_pair(std::string(n->key(n->size() - 1)), n->recnos.back());
    };
    visit(tag.root, 0);
    // `levels` holds each depth's pages in visiting order, which is left to right. Each page's
    // links must name exactly its neighbours in that list, with kNoPage at both ends.
    for (const auto& pages : levels) {
        for (size_t i = 0; i < pages.size(); ++i) {
            auto n = node(tag, pages[i]);
            const uint32_t wantLeft = i == 0 ? kNoPage : pages[i - 1];
            const uint32_t wantRight = i + 1 == pages.size() ? kNoPage : pages[i + 1];
            if (n->left != wantLeft || n->right != wantRight)
                damaged(tag, "søskenpekerne på siden " + std::to_string(pages[i]) + " stemmer ikke");
        }
    }
}

} // namespace xb
