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
        ix.file->abandonWrite();
        throw;
    }
    ix.file->unlockWrite();
}

// Takes the entries of records [first, ...) that `keys` holds out of the
// index again (an append taken back after this index had taken it in).
void Cursor::Impl::takeOut(OpenIndex& ix, const std::vector<CdxKeys>& keys)
{
    try {
        ix.file->lockWrite();
    } catch (...) {
        return;
    }
    try {
        for (size_t t = 0; t < keys.size(); ++t) {
            const size_t len = size_t(keys[t].keyLen);
            for (size_t i = 0; i < keys[t].size(); ++i)
                ix.file->remove(int(t), std::string_view(keys[t].keys.data() + i * len, len), keys[t].recnos[i]);
        }
    } catch (...) {
        ix.file->abandonWrite();
        return;
    }
    try {
        ix.file->unlockWrite();
    } catch (...) {
    }
}

// The keys of `rec` in each tag of the index that takes it; all made before
// any is kept, so a key that cannot be made leaves nothing half kept.
std::vector<CdxKeys> Cursor::Impl::keysOfRecord(const OpenIndex& ix, uint32_t recno, const Record& rec) const
{
    std::vector<CdxKeys> out(ix.tags.size());
    std::string key;
    for (size_t t = 0; t < ix.tags.size(); ++t) {
        out[t].keyLen = ix.tags[t].info.keyLength;
        if (!ix.tags[t].included(rec)) continue;
        ix.tags[t].key.key(rec, key);
        out[t].add(key, recno);
    }
    return out;
}

// Puts `keys` (one set per tag) into the index under one write lock, each
// tag's keys in sorted order: other processes see the index before them or
// after them, never in between.
void Cursor::Impl::putIn(OpenIndex& ix, const std::vector<CdxKeys>& keys)
{
    ix.file->lockWrite();
    try {
        for (size_t t = 0; t < keys.size(); ++t)
            if (keys[t].size() > 0) ix.file->insertSorted(int(t), keys[t]);
        // In exclusive use too: the batch is whole on disk when the table
        // goes on (records, count, keys), or none of it is.
        ix.file->writeChanges();
    } catch (...) {
        ix.file->abandonWrite();
        throw;
    }
    ix.file->unlockWrite();
}

// Puts each index file's keys in; when one fails, the files done before it
// lose the keys again, so every file is as it was.
void Cursor::Impl::putInAll(const std::vector<std::vector<CdxKeys>>& keys)
{
    size_t done = 0;
    try {
        for (; done < indexes.size(); ++done) putIn(*indexes[done], keys[done]);
    } catch (...) {
        for (size_t i = 0; i < done; ++i) takeOut(*indexes[i], keys[i]);
        throw;
    }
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
        ix.file->abandonWrite();
        throw;
    }
    ix.file->unlockWrite();
}

void Cursor::Impl::recordAppended(uint32_t recno, const std::string& bytes, bool held)
{
    const Record rec = recordOf(recno, bytes);
    std::vector<std::vector<CdxKeys>> keys;
    keys.reserve(indexes.size());
    for (const auto& ix : indexes) keys.push_back(keysOfRecord(*ix, recno, rec));
    if (held) {
        // Kept until the table has written the records (appendsWritten).
        for (size_t i = 0; i < indexes.size(); ++i) {
            std::vector<CdxKeys>& kept = indexes[i]->held;
            if (kept.empty()) kept = keys[i];
            else
                for (size_t t = 0; t < kept.size(); ++t)
                    if (keys[i][t].size() > 0) kept[t].add(std::string_view(keys[i][t].keys.data(), size_t(kept[t].keyLen)), recno);
        }
    } else {
        putInAll(keys);
        // The keys are written (putIn writes them): letting go only clears
        // the journals, and an intent left by a failure there is harmless.
        releaseHeld(false);
    }
    // Temporary indexes live in memory: no file to keep in order.
    for (const auto& ix : temps->alive()) appendTo(*ix, recno, rec);
}

void Cursor::Impl::appendsWritten()
{
    std::vector<std::vector<CdxKeys>> keys;
    for (const auto& ix : indexes) {
        keys.push_back(std::move(ix->held));
        ix->held.clear();
        keys.back().resize(ix->tags.size());
    }
    putInAll(keys);
    releaseHeld(false);   // as in recordAppended
}

void Cursor::Impl::appendsDropped(uint32_t)
{
    // Whatever was put in for them has been taken out under the held locks.
    releaseHeld(false);
    for (const auto& ix : indexes) ix->held.clear();
    // Entries of records that are gone: the in-memory indexes are made anew.
    for (const auto& ix : temps->alive()) rebuild(*ix);
    pos.clear();
    if (current && current->recno() > table->recordCount()) current.reset();
}

// Appends the table holds back must be in the indexes before this cursor
// reads or changes them.
void Cursor::Impl::settleAppends()
{
    if (table->holdsAppends()) table->writeAppends();
}

void Cursor::Impl::flush()
{
    for (const auto& ix : indexes) ix->file->flush();
}

void Cursor::Impl::recordChanged(uint32_t recno, const std::string& before, const std::string& after)
{
    const Record old = recordOf(recno, before);
    const Record now = recordOf(recno, after);
    size_t done = 0;
    try {
        for (; done < indexes.size(); ++done) {
            changeIn(*indexes[done], recno, old, now);
            releaseHeldFile(*indexes[done]);
        }
    } catch (...) {
        releaseHeld(false);
        // The record goes back as it was: so do the files that followed it.
        for (size_t i = 0; i < done; ++i) {
            try {
                changeIn(*indexes[i], recno, now, old);
            } catch (...) {
            }
        }
        throw;
    }
    for (const auto& ix : temps->alive()) changeIn(*ix, recno, old, now);
}

void Cursor::Impl::stageRebuild(TableSwap& swap, const Table& records)
{
    staged.clear();
    for (OpenIndex* ix : swappableIndexes()) {
        writeIndexFile(swap.stage(ix->file->path()), ix->file->tags(), records, swap.modeFor(ix->file->path()));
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
