// Temporary indexes: one-tag indexes in memory over any expression, shared
// by the cursors of this process on one table file.
#include "CursorImpl.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace xb {

using namespace cursor;

std::shared_ptr<TemporaryIndexes> temporaryIndexesOf(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TemporaryIndexes>> tables;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::make_shared<TemporaryIndexes>();
    const std::lock_guard<std::mutex> lock(mutex);
    for (auto it = tables.begin(); it != tables.end();) {
        if (it->second.expired()) it = tables.erase(it);
        else ++it;
    }
    std::weak_ptr<TemporaryIndexes>& slot = tables[{st.st_dev, st.st_ino}];
    auto shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<TemporaryIndexes>();
        slot = shared;
    }
    return shared;
}

// A temporary index learns the records appended since it last looked
// (by this process through other handles, or by other processes).
void Cursor::Impl::catchUp(OpenIndex& ix, uint32_t upTo)
{
    if (ix.covered >= upTo) return;
    const OpenTag& tag = ix.tags[0];
    for (uint32_t r = ix.covered + 1; r <= upTo; ++r) {
        const Record rec = table->read(r);
        if (tag.included(rec)) ix.file->insert(0, tag.key.key(rec), r);
        ix.covered = r;
    }
}

// Before a walk or seek in a temporary order: records others appended
// meanwhile get their keys.
void Cursor::Impl::freshen()
{
    settleAppends();
    if (!orderFile || !orderFile->temporary) return;
    if (table->mode() == OpenMode::Shared) table->refresh();
    catchUp(*orderFile, table->recordCount());
}

// In a temporary order, an entry whose record another process changed
// no longer fits the record: the entry is put right, and false tells
// the walk to go on from where it stood.
bool Cursor::Impl::entryHolds(const Record& rec)
{
    if (!orderFile->temporary || table->mode() == OpenMode::Exclusive) return true;
    const OpenTag& tag = orderFile->tags[0];
    if (tag.included(rec) && tag.key.key(rec) == pos.key) return true;
    orderFile->file->lockWrite();
    try {
        moveEntry(*orderFile, 0, rec.recno(), true, pos.key, rec);
    } catch (...) {
        orderFile->file->abandonWrite();
        throw;
    }
    orderFile->file->unlockWrite();
    return false;
}

std::string Cursor::createTemporaryTag(const TagDefinition& def)
{
    d_->settleAppends();
    Impl& d = *d_;
    const CdxTag tagDef = tagSpec(*d.table, def, d.table->path());
    auto& visible = d.temps->visible;
    const auto same = std::find_if(visible.begin(), visible.end(), [&](const auto& ix) {
        return ix->tags[0].info.name == tagDef.name;
    });
    if (same != visible.end()) {
        const CdxTag& held = (*same)->file->tag(0);
        if (held.keyExpression == tagDef.keyExpression && held.forExpression == tagDef.forExpression &&
            held.unique() == tagDef.unique() && held.descending == tagDef.descending)
            return tagDef.name;  // built already: it has been kept up to date
        // Replaced: cursors walking the old one keep it until they move on.
        visible.erase(same);
    }
    auto ix = std::make_shared<OpenIndex>();
    ix->temporary = true;
    ix->file = CdxFile::createInMemory(d.table->path() + " (" + tagDef.name + ")");
    const int t = ix->file->addTag(tagDef);
    d.loadTags(*ix);
    for (OpenTag& tag : ix->tags) tag.info.file.clear();
    if (d.table->mode() == OpenMode::Shared) d.table->refresh();
    CdxKeys keys = d.keysOf(ix->tags[size_t(t)]);
    ix->file->build(t, keys);
    ix->covered = d.table->recordCount();
    visible.push_back(ix);
    d.temps->live.push_back(ix);
    if (!d.orderName.empty() && d.orderFile && d.orderFile->temporary && d.orderName == tagDef.name)
        setOrder(d.orderName);
    return tagDef.name;
}

} // namespace xb
