// Keeping a cursor's indexes in step with the writes of its table: appended
// records, changed records, and a rebuilt table.
#include "CursorImpl.h"
#include "TableSwap.h"

#include <algorithm>

namespace xb {

using namespace cursor;

// A unique tag lost the record that held a key: the lowest other record
// with that key takes it, so the key stays findable.
void Cursor::Impl::replaceHolder(OpenIndex& ix, int t, const std::string& key, uint32_t except)
{
    const OpenTag& tag = ix.tags[size_t(t)];
    const uint32_t n = table->recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        if (r == except) continue;
        const Record rec = table->read(r);
        if (tag.included(rec) && tag.key.key(rec) == key) {
            ix.file->insert(t, key, r);
            return;
        }
    }
}

void Cursor::Impl::appendTo(OpenIndex& ix, uint32_t recno, const Record& rec)
{
    ix.file->lockWrite();
    try {
        if (ix.temporary) catchUp(ix, recno - 1);
        for (size_t t = 0; t < ix.tags.size(); ++t)
            if (ix.tags[t].included(rec)) ix.file->insert(int(t), ix.tags[t].key.key(rec), recno);
        if (ix.temporary) ix.covered = std::max(ix.covered, recno);
    } catch (...) {
        ix.file->unlockWrite();
        throw;
    }
    ix.file->unlockWrite();
}

// Moves the entry of record `recno` in tag `t` from what `oldKey` says
// (none when !wasIn) to what `now` gives.
void Cursor::Impl::moveEntry(OpenIndex& ix, int t, uint32_t recno, bool wasIn, const std::string& oldKey, const Record& now)
{
    const OpenTag& tag = ix.tags[size_t(t)];
    const bool isIn = tag.included(now);
    const std::string newKey = isIn ? tag.key.key(now) : std::string();
    if (wasIn == isIn && oldKey == newKey) return;
    if (wasIn && ix.file->remove(t, oldKey, recno) && tag.info.unique) replaceHolder(ix, t, oldKey, recno);
    if (isIn) ix.file->insert(t, newKey, recno);
}

void Cursor::Impl::changeIn(OpenIndex& ix, uint32_t recno, const Record& old, const Record& now)
{
    if (ix.temporary && recno > ix.covered) return;  // its key comes with the catch-up
    ix.file->lockWrite();
    try {
        for (size_t t = 0; t < ix.tags.size(); ++t) {
            const OpenTag& tag = ix.tags[t];
            const bool wasIn = tag.included(old);
            moveEntry(ix, int(t), recno, wasIn, wasIn ? tag.key.key(old) : std::string(), now);
        }
    } catch (...) {
        ix.file->unlockWrite();
        throw;
    }
    ix.file->unlockWrite();
}

void Cursor::Impl::recordAppended(uint32_t recno, const std::string& bytes)
{
    const Record rec = recordOf(recno, bytes);
    for (auto& ix : indexes) appendTo(*ix, recno, rec);
    for (const auto& ix : temps->alive()) appendTo(*ix, recno, rec);
}

void Cursor::Impl::recordChanged(uint32_t recno, const std::string& before, const std::string& after)
{
    const Record old = recordOf(recno, before);
    const Record now = recordOf(recno, after);
    for (auto& ix : indexes) changeIn(*ix, recno, old, now);
    for (const auto& ix : temps->alive()) changeIn(*ix, recno, old, now);
}

void Cursor::Impl::stageRebuild(TableSwap& swap, const Table& records)
{
    staged.clear();
    for (OpenIndex* ix : swappableIndexes()) {
        writeIndexFile(swap.stage(ix->file->path()), ix->file->tags(), records);
        staged.push_back(ix);
    }
}

void Cursor::Impl::tableRebuilt()
{
    for (auto& ix : indexes) {
        if (std::find(staged.begin(), staged.end(), ix.get()) != staged.end()) reopen(*ix);
        else rebuild(*ix);
    }
    staged.clear();
    for (const auto& ix : temps->alive()) rebuild(*ix);
    pos.clear();
}

} // namespace xb
