// Changes to a CdxFile tag's tree: inserting and removing one entry, and
// restoring the B-tree's invariants upward (splits, emptied pages, parent keys).
#include "CdxFileInternal.h"

#include <algorithm>
#include <cstring>

namespace xb {

using namespace cdxfile;
using cdx::kNoPage;
using cdx::Node;

// Walks from the root to a leaf and records each interior page and the chosen child index in
// `path` for settle. At each page a binary search picks the first entry that `target` reaches, or
// the last entry when none does or `toEnd` is set. Example: entries C, F, K and a target of E give
// lo = 1; a target past K gives lo = 3, which keeps i = 2.
uint32_t CdxFile::descend(const CdxTag& tag, const Target& target, std::vector<Step>& path, bool toEnd)
{
    path.clear();
    uint32_t page = tag.root;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) damaged(tag, "treet er dypere enn mulig (sidene danner en løkke)");
        // Applying waiting changes can rewrite pages and move the root. Depth is set to -1 so the
        // loop increment restarts it at 0.
        if (anyDeferred() && mendDeferred(tag, page)) {
            // The tree above may have changed: down again from the top.
            path.clear();
            page = tag.root;
            depth = -1;
            continue;
        }
        const Node* n = peek(tag, page);
        if (n->leaf) return page;
        if (n->size() == 0) damaged(tag, "en indre side uten nøkler");
        size_t i = n->size() - 1;
        if (!toEnd) {
            size_t lo = 0, hi = n->size();
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                if (target.reached(n->key(mid), n->recnos[mid])) hi = mid;
                else lo = mid + 1;
            }
            if (lo < n->size()) i = lo;
        }
        path.push_back({page, i});
        page = n->children[i];
    }
}

// The changes wait under the leaf the entry reaches; finding it reads the
// pages above the leaves only (the leaf is told by its page's first bytes).
CdxFile::Deferred& CdxFile::deferredFor(int t, std::string_view key, uint32_t recno)
{
    const CdxTag& tag = tagRef(t);
    if (int(key.size()) != tag.keyLen || tag.unique())
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": kan ikke endres senere");
    const Target target{key, recno, false};
    uint32_t page = tag.root;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) damaged(tag, "treet er dypere enn mulig (sidene danner en løkke)");
        bool leaf = false;
        if (const std::shared_ptr<Node>* in = cache_.find(page)) {
            leaf = (*in)->leaf;
        } else {
            checkPointer(tag, page);
            uint8_t attr[2];
            readBytes(page, attr, sizeof attr);
            leaf = cdx::readLe16(attr) & cdx::kLeafBit;
        }
        if (leaf) {
            Deferred& d = deferred_[page];
            d.tag = t;
            return d;
        }
        const Node* n = peek(tag, page);
        if (n->leaf || n->size() == 0) damaged(tag, "en indre side uten nøkler");
        size_t lo = 0, hi = n->size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (target.reached(n->key(mid), n->recnos[mid])) hi = mid;
            else lo = mid + 1;
        }
        // Clamped to the last child when the entry lies past every key of the page.
        page = n->children[std::min(lo, n->size() - 1)];
    }
}

void CdxFile::deferInsert(int t, std::string_view key, uint32_t recno)
{
    deferredFor(t, key, recno).inserts.emplace_back(key, recno);
}

// A removal waits by its entry, not under a leaf (finding the leaf would
// read it): it goes when a read first comes to the leaf whose first and last
// entries hold it between them, which is the leaf that holds the entry.
void CdxFile::deferRemove(int t, std::string_view key, uint32_t recno)
{
    const CdxTag& tag = tagRef(t);
    if (int(key.size()) != tag.keyLen || tag.unique())
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": kan ikke endres senere");
    if (!removals_.entries.empty() && removals_.tag != t) {
        deferredFor(t, key, recno).removes.emplace_back(key, recno);   // one tag waits by entry
        return;
    }
    removals_.tag = t;
    removals_.sorted = removals_.sorted && (removals_.entries.empty() ||
                                            removals_.entries.back() < std::make_pair(std::string(key), recno));
    removals_.entries.emplace_back(key, recno);
}

// Applies changes that wait for `page` and returns true when any were applied, because the tree
// may then have changed. A per-page queue is moved out and erased before it is applied. Inserting
// and removing descend again and call back into this method, so the queue is never applied twice.
bool CdxFile::mendDeferred(const CdxTag& at, uint32_t page)
{
    const auto it = deferred_.find(page);
    if (it != deferred_.end()) {
        const Deferred d = std::move(it->second);
        deferred_.erase(it);
        WriteGuard g(*this);
        CdxTag& tag = tagRef(d.tag);
        for (const auto& [key, recno] : d.inserts) insertInto(tag, key, recno);
        for (const auto& [key, recno] : d.removes) removeFrom(tag, key, recno);
        return true;
    }
    // Removals by entry apply only for the same tag and a non-empty leaf. They take those entries
    // that lie between the leaf's first and last entries. Example: a leaf spanning (B,3)..(D,9)
    // with (A,1), (C,2) and (E,5) waiting removes only (C,2).
    if (removals_.entries.empty() || &tagRef(removals_.tag) != &at) return false;
    const Node* n = peek(at, page);
    if (!n->leaf || n->size() == 0) return false;
    if (!removals_.sorted) {
        std::sort(removals_.entries.begin(), removals_.entries.end());
        removals_.sorted = true;
    }
    auto& entries = removals_.entries;
    const std::pair<std::string, uint32_t> lowest(n->key(0), n->recnos[0]);
    const std::pair<std::string, uint32_t> highest(n->key(n->size() - 1), n->recnos.back());
    const auto from = std::lower_bound(entries.begin(), entries.end(), lowest);
    const auto to = std::upper_bound(from, entries.end(), highest);
    if (from == to) return false;
    // These are taken out of the list before removal for the same re-entry reason.
    const std::vector<std::pair<std::string, uint32_t>> here(std::make_move_iterator(from), std::make_move_iterator(to));
    entries.erase(from, to);
    WriteGuard g(*this);
    CdxTag& tag = tagRef(removals_.tag);
    for (const auto& [key, recno] : here) removeFrom(tag, key, recno);
    return true;
}

void CdxFile::mendAllDeferred()
{
    // Each pass takes the first page again, because mendDeferred erases the entry it applies.
    while (!deferred_.empty()) {
        const auto& [page, d] = *deferred_.begin();
        mendDeferred(tagRef(d.tag), page);
    }
    if (removals_.entries.empty()) return;
    // Moved out and cleared before removal so the descents inside removeFrom find no entries left
    // to apply.
    const std::vector<std::pair<std::string, uint32_t>> all = std::move(removals_.entries);
    removals_.entries.clear();
    WriteGuard g(*this);
    CdxTag& tag = tagRef(removals_.tag);
    for (const auto& [key, recno] : all) removeFrom(tag, key, recno);
}

bool CdxFile::insertInto(CdxTag& tag, std::string_view key, uint32_t recno)
{
    std::vector<Step> path;
    const uint32_t page = descend(tag, Target{key, recno, false}, path, false);
    return insertAt(tag, path, page, key, recno) != Inserted::No;
}

// Inserts into `page`, the leaf `path` leads to for the key.
CdxFile::Inserted CdxFile::insertAt(CdxTag& tag, std::vector<Step>& path, uint32_t page, std::string_view key,
                                    uint32_t recno)
{
    const Target t{key, recno, false};
    {
        const auto found = node(tag, page);
        const size_t j = lowerBound(*found, [&](std::string_view k, uint32_t r) { return t.reached(k, r); });
        if (j < found->size() && found->key(j) == key && (tag.unique() || found->recnos[j] == recno))
            return Inserted::No;
        if (tag.unique()) {
            // Entries of one key stand together: one is there when the
            // entry just before the place is one of them (on this page or
            // at the end of the page before).
            if (j > 0 && found->key(j - 1) == key) return Inserted::No;
            if (j == 0 && found->left != kNoPage) {
                const auto before = node(tag, found->left);
                if (before->size() > 0 && before->key(before->size() - 1) == key) return Inserted::No;
            }
            if (j == found->size() && found->right != kNoPage) {
                const auto after = node(tag, found->right);
                if (after->size() > 0 && after->key(0) == key) return Inserted::No;
            }
        }
    }
    // The index is found again on the writable copy, because the read-only node from above is not
    // assumed to be the same object.
    Node& leaf = writable(tag, page);
    const size_t j = lowerBound(leaf, [&](std::string_view k, uint32_t r) { return t.reached(k, r); });
    leaf.insert(j, key, recno);
    const bool fitted = cdx::fits(leaf);
    // appendedAtEnd is true when the entry went last into the rightmost leaf. Settle then splits
    // near the end instead of in the middle.
    settle(tag, path, page, j + 1 == leaf.size() && leaf.right == kNoPage);
    return fitted ? Inserted::InPlace : Inserted::Split;
}

// Returns false unless exactly this key and record number are present.
bool CdxFile::removeFrom(CdxTag& tag, std::string_view key, uint32_t recno)
{
    const Target t{key, recno, false};
    std::vector<Step> path;
    const uint32_t page = descend(tag, t, path, false);
    auto leaf = node(tag, page);
    const size_t j = lowerBound(*leaf, [&](std::string_view k, uint32_t r) { return t.reached(k, r); });
    if (j >= leaf->size() || leaf->key(j) != key || leaf->recnos[j] != recno) return false;
    // The read handle is dropped before the page is asked for as writable.
    leaf.reset();
    writable(tag, page).erase(j);
    settle(tag, path, page, false);
    return true;
}

// Restores the tree's invariants upward from a changed page: splits a page
// that overflows, drops a page that emptied, and carries a changed greatest
// key into the parent entries above it.
void CdxFile::settle(CdxTag& tag, std::vector<Step>& path, uint32_t page, bool appendedAtEnd)
{
    uint32_t cur = page;
    for (size_t level = path.size();; --level) {
        Node& n = writable(tag, cur);
        if (!cdx::fits(n)) {
            const size_t size = n.size();
            // Example: 60 entries overflowing give a split at 30, or at 59 for an append at the
            // end. For leaves the split point then shifts until the left part fits kLeafSpace, and
            // then until the right part fits as well.
            size_t s = appendedAtEnd ? size - 1 : size / 2;
            if (n.leaf) {
                while (s > 1 && cdx::leafBytes(n, 0, s) > cdx::kLeafSpace) --s;
                while (s + 1 < size && cdx::leafBytes(n, s, size) > cdx::kLeafSpace) ++s;
            }
            auto right = newNode(tag, n.leaf);
            Node& left = writable(tag, cur);
            left.moveTail(s, *right);
            right->right = left.right;
            right->left = left.offset;
            if (left.right != kNoPage) writable(tag, left.right).left = right->offset;
            left.right = right->offset;
            // When the root splits, a new root is made with one entry for each half: the greatest
            // entry of each. The changed root page is marked in the directory's or the tag's
            // header.
            if (left.root) {
                left.root = false;
                auto top = newNode(tag, false);
                top->root = true;
                top->insert(0, left.key(left.size() - 1), left.recnos.back(), left.offset);
                top->insert(1, right->key(right->size() - 1), right->recnos.back(), right->offset);
                tag.root = top->offset;
                if (&tag == &dir_) headerDirty_ = true;
                else dirtyHeaders_[tag.header] = true;
                return;
            }
            const Step step = path[level - 1];
            Node& parent = writable(tag, step.page);
            // The parent's entry for the left page takes its new greatest entry, and an entry for
            // the right page goes after it. The parent may now overflow, so the loop continues
            // with it.
            std::memcpy(parent.keys.data() + step.index * tag.keyLen, left.key(left.size() - 1).data(), tag.keyLen);
            parent.recnos[step.index] = left.recnos.back();
            parent.insert(step.index + 1, right->key(right->size() - 1), right->recnos.back(), right->offset);
            // Stays true only if the new entry is the parent's last and the parent is rightmost on
            // its level.
            appendedAtEnd = appendedAtEnd && step.index + 2 == parent.size() && parent.right == kNoPage;
            cur = step.page;
            continue;
        }
        // A root that fits: with no entries it becomes an empty leaf. An interior root with one
        // child hands the root role to that child and is freed, which lowers the tree by one
        // level.
        if (n.root) {
            if (!n.leaf && n.size() == 0) {
                n.leaf = true;
                n.children.clear();
            } else if (!n.leaf && n.size() == 1) {
                const uint32_t child = n.children[0];
                freePage(cur);
                writable(tag, child).root = true;
                tag.root = child;
                if (&tag == &dir_) headerDirty_ = true;
                else dirtyHeaders_[tag.header] = true;
            }
            return;
        }
        const Step step = path[level - 1];
        // An emptied page below the root is unlinked from its siblings and freed, and its parent
        // entry is erased. The parent is settled next.
        if (n.size() == 0) {
            const uint32_t l = n.left, r = n.right;
            if (l != kNoPage) writable(tag, l).right = r;
            if (r != kNoPage) writable(tag, r).left = l;
            freePage(cur);
            writable(tag, step.page).erase(step.index);
            cur = step.page;
            continue;
        }
        const std::string_view last = n.key(n.size() - 1);
        const uint32_t lastRecno = n.recnos.back();
        auto p = node(tag, step.page);
        // The parent entry already matches the page's greatest entry, so nothing above can change
        // and the walk stops.
        if (p->key(step.index) == last && p->recnos[step.index] == lastRecno) return;
        // Copied because the view points into the page that is about to be released.
        const std::string lastKey(last);
        p.reset();
        Node& parent = writable(tag, step.page);
        std::memcpy(parent.keys.data() + step.index * tag.keyLen, lastKey.data(), tag.keyLen);
        parent.recnos[step.index] = lastRecno;
        appendedAtEnd = false;
        cur = step.page;
    }
}

// Throws on a wrong key length; returns false when insertAt refuses a duplicate.
bool CdxFile::insert(int t, std::string_view key, uint32_t recno)
{
    WriteGuard g(*this);
    CdxTag& tag = tagRef(t);
    if (int(key.size()) != tag.keyLen)
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": feil nøkkellengde");
    return insertInto(tag, key, recno);
}

void CdxFile::insertSorted(int t, const CdxKeys& keys)
{
    WriteGuard g(*this);
    CdxTag& tag = tagRef(t);
    if (keys.keyLen != tag.keyLen)
        throw Error(Error::Kind::Invalid, path_, kOperation, "taggen " + tag.name + ": feil nøkkellengde");
    const size_t len = size_t(keys.keyLen);
    // The keys come in ascending order: while no page splits, a key no
    // greater than the last one of the leaf the previous key went to goes to
    // that leaf as well, down the same path, so the tree is not descended
    // for every key.
    std::vector<Step> path;
    uint32_t leafPage = kNoPage;
    // The shortcut reuses the previous `path` unchanged.
    for (const uint32_t i : sortedOrder(keys, false)) {
        const std::string_view key(keys.keys.data() + i * len, len);
        const uint32_t recno = keys.recnos[i];
        bool inLeaf = false;
        if (leafPage != kNoPage) {
            const auto leaf = node(tag, leafPage);
            if (leaf->size() > 0) {
                const int c = std::memcmp(key.data(), leaf->key(leaf->size() - 1).data(), len);
                inLeaf = c < 0 || (c == 0 && recno <= leaf->recnos.back());
            }
        }
        if (!inLeaf) leafPage = descend(tag, Target{key, recno, false}, path, false);
        // A split may move entries to a new page and change the parents, so the next key descends
        // again.
        if (insertAt(tag, path, leafPage, key, recno) == Inserted::Split) leafPage = kNoPage;
    }
}

bool CdxFile::remove(int t, std::string_view key, uint32_t recno)
{
    WriteGuard g(*this);
    CdxTag& tag = tagRef(t);
    // A wrong key length gives false here, where insert throws.
    if (int(key.size()) != tag.keyLen) return false;
    return removeFrom(tag, key, recno);
}

} // namespace xb
