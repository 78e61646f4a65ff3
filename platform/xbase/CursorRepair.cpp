// Reindex, rebuilding a damaged structural index from its tag definitions,
// and the check that compares every tag with the keys of the records.
#include "CursorImpl.h"
#include "TableSwap.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <map>

namespace xb {

using namespace cursor;

namespace {

// Hands a rebuild each tag's keys in turn. The next tag's keys are made on a
// second thread while the index file sorts and writes the current one's: the
// table is read by that thread alone meanwhile (sorting and writing do not
// read it), and an expression may be evaluated by several threads at once.
// The memory of a rebuild is then that of two tags' keys at most.
class KeysInTurn {
public:
    KeysInTurn(std::function<CdxKeys(size_t t)> keysOf, size_t tags) : keysOf_(std::move(keysOf)), tags_(tags) {}
    KeysInTurn(const KeysInTurn&) = delete;
    KeysInTurn& operator=(const KeysInTurn&) = delete;

    CdxKeys take(size_t t)
    {
        CdxKeys keys = next_.valid() ? next_.get() : keysOf_(t);
        if (t + 1 < tags_) next_ = std::async(std::launch::async, keysOf_, t + 1);
        return keys;
    }

private:
    std::function<CdxKeys(size_t)> keysOf_;
    size_t tags_;
    std::future<CdxKeys> next_;   // waited for when it goes, also after a failure
};

} // namespace

void Cursor::Impl::rebuild(OpenIndex& ix, CdxFile::Placement placement, std::vector<CdxTag> specs)
{
    if (specs.empty()) specs = ix.file->tags();
    std::vector<OpenTag> tags;
    for (const CdxTag& t : specs) tags.push_back(openTag(t, ix.file->path()));
    KeysInTurn keys([&](size_t t) { return keysOf(tags[t], *table); }, tags.size());
    const auto keysOf = [&](int t, CdxKeys& out) { out = keys.take(size_t(t)); };
    // A file others may hold is built beside it and put in place in one step.
    if (ix.file->inMemory()) ix.file->rebuildAll(specs, keysOf);
    else ix.file->rebuildReplacing(specs, keysOf, placement);
    loadTags(ix);
    ix.covered = table->recordCount();
}

std::vector<OpenIndex*> Cursor::Impl::swappableIndexes() const
{
    const std::filesystem::path folder = std::filesystem::path(table->path()).parent_path();
    std::vector<OpenIndex*> out;
    for (const auto& ix : indexes)
        if (std::filesystem::path(ix->file->path()).parent_path() == folder) out.push_back(ix.get());
    return out;
}

void Cursor::Impl::writeIndexFile(const std::string& path, const std::vector<CdxTag>& specs, const Table& records,
                                  uint32_t mode, const std::function<void(size_t)>& beforeTag) const
{
    std::vector<OpenTag> tags;
    for (const CdxTag& t : specs) tags.push_back(openTag(t, path));
    auto file = CdxFile::create(path, true, mode);
    KeysInTurn keys([&](size_t t) { return keysOf(tags[t], records); }, tags.size());
    file->rebuildAll(specs, [&](int t, CdxKeys& out) {
        if (beforeTag) beforeTag(size_t(t));
        out = keys.take(size_t(t));
    });
    file->flush();
}

void Cursor::Impl::reopen(OpenIndex& ix)
{
    const std::string path = ix.file->path();
    ix.file.reset();
    ix.file = openCdx(path);
    loadTags(ix);
    ix.covered = table->recordCount();
    recoverIndex(ix);
}

std::unique_ptr<Cursor> Cursor::openWithoutIndexes(const std::string& path, OpenMode mode)
{
    return std::unique_ptr<Cursor>(new Cursor(Table::open(path, mode, false), false));
}

std::vector<std::string> Cursor::rebuildIndex(const std::string& dbfPath)
{
    auto cursor = openWithoutIndexes(dbfPath, OpenMode::Exclusive);
    cursor->table().takeBackRecordsPastCount();
    const std::string path = structuralPath(cursor->table().path());
    std::vector<CdxTag> defs;
    try {
        auto old = CdxFile::open(path, true, true);
        defs = old->tags();
    } catch (const Error& e) {
        // A file a rebuild cut off: the definitions wait in its journal.
        defs = CdxFile::waitingDefinitions(path);
        if (defs.empty()) throw;
    }
    // Every tag that can still be built is; the old file stays until the new one is whole.
    std::vector<TagDefinition> kept;
    std::vector<std::string> dropped;
    for (const CdxTag& t : defs) {
        const TagDefinition def{t.name, t.keyExpression, t.forExpression, t.unique(), t.descending};
        try {
            (void)tagSpec(cursor->table(), def, path);
            kept.push_back(def);
        } catch (const Error&) {
            dropped.push_back(t.name);
        }
    }
    cursor->replaceStructuralIndex(kept);
    return dropped;
}

void Cursor::replaceStructuralIndex(const std::vector<TagDefinition>& defs, const std::function<void(size_t)>& beforeTag)
{
    d_->installStructuralIndex(defs, beforeTag, true);
}

void Cursor::writeStructuralIndex(const std::vector<TagDefinition>& defs, const std::function<void(size_t)>& beforeTag)
{
    d_->installStructuralIndex(defs, beforeTag, false);
}

void Cursor::Impl::installStructuralIndex(const std::vector<TagDefinition>& defs,
                                          const std::function<void(size_t)>& beforeTag, bool throughSwap)
{
    if (table->readOnly()) throw Error(Error::Kind::Invalid, table->path(), kOperation, "tabellen er åpnet bare for lesing");
    const std::string path = structuralPath(table->path());
    std::vector<CdxTag> specs;
    for (const TagDefinition& def : defs) specs.push_back(tagSpec(*table, def, path));
    const auto open = std::find_if(indexes.begin(), indexes.end(), [&](const auto& ix) { return ix->file->path() == path; });
    if (open != indexes.end() && orderFile == open->get()) {
        orderFile = nullptr;
        pos.clear();
    }
    if (throughSwap) {
        TableSwap swap(table->path());
        if (!specs.empty()) writeIndexFile(swap.stage(path), specs, *table, swap.modeFor(path), beforeTag);
        else if (std::filesystem::exists(path)) swap.removeOnCommit(path);
        // The header's mark comes before a new index and goes after an old
        // one: a mark without its file is dropped when the table opens.
        if (!specs.empty()) table->setStructuralIndex(true);
        swap.rememberTableAsItIs();
        swap.commit();
    } else {
        if (open != indexes.end()) open->get()->file.reset();
        std::filesystem::remove(path);
        if (!specs.empty()) writeIndexFile(path, specs, *table, tableFileMode(), beforeTag);
    }
    if (open != indexes.end()) indexes.erase(open);
    table->setStructuralIndex(!specs.empty());
    if (!specs.empty()) openFile(path, true, false);
}

void Cursor::reindex()
{
    d_->settleAppends();
    Impl& d = *d_;
    const bool alone = d.table->mode() == OpenMode::Exclusive && !d.table->readOnly();
    // Records an append wrote before it was cut off belong to the table again.
    if (alone) d.table->takeBackRecordsPastCount();
    // Index files are written anew under private names and put in place in
    // one swap: a kill leaves the old files or the new ones, tags and all.
    std::vector<OpenIndex*> swapped;
    if (alone) swapped = d.swappableIndexes();
    if (!swapped.empty()) {
        {
            TableSwap swap(d.table->path());
            for (OpenIndex* ix : swapped)
                d.writeIndexFile(swap.stage(ix->file->path()), ix->file->tags(), *d.table, swap.modeFor(ix->file->path()));
            swap.commit();
        }
        for (OpenIndex* ix : swapped) d.reopen(*ix);
    }
    // In shared use an index file is built anew beside the old one and
    // renamed over it. Our own stations follow the new file; other programs
    // of the family would go on writing into the old one, their keys lost.
    // So it is done only when nobody else has the table open.
    const std::vector<OpenIndex*> all = d.allIndexes();
    const bool renames = !alone && !d.table->readOnly() && std::any_of(all.begin(), all.end(), [](OpenIndex* ix) {
        return !ix->file->inMemory();
    });
    if (renames) d.table->beginAlone("bygge indeksen på nytt");
    try {
        // Every record others appended until now is built in.
        if (!alone) d.table->refresh();
        for (OpenIndex* ix : all)
            if (std::find(swapped.begin(), swapped.end(), ix) == swapped.end()) d.rebuild(*ix);
    } catch (...) {
        if (renames) d.table->endAlone();
        throw;
    }
    if (renames) d.table->endAlone();
    d.pos.clear();
    if (!d.orderName.empty()) setOrder(d.orderName);
}

namespace {

// The first entry where the stored keys and the computed ones part, named by
// its record. `keysOnly`: entries are the same when their keys are (a unique
// tag, where any record with the key may hold it).
std::string describeDifference(const std::vector<std::pair<std::string, uint32_t>>& stored,
                               const std::vector<std::pair<std::string, uint32_t>>& computed, bool keysOnly = false)
{
    const auto same = [&](const auto& a, const auto& b) { return keysOnly ? a.first == b.first : a == b; };
    const auto before = [&](const auto& a, const auto& b) { return keysOnly ? a.first < b.first : a < b; };
    size_t i = 0;
    while (i < stored.size() && i < computed.size() && same(stored[i], computed[i])) ++i;
    if (i < computed.size() && (i >= stored.size() || before(computed[i], stored[i])))
        return "nøkkelen til post " + std::to_string(computed[i].second) + " mangler";
    return "nøkkelen til post " + std::to_string(stored[i].second) + " hører ikke hjemme der";
}

} // namespace

std::vector<TagProblem> Cursor::checkIndexes()
{
    d_->settleAppends();
    std::vector<TagProblem> problems;
    for (OpenIndex* ix : d_->allIndexes()) {
        if (ix->temporary) d_->catchUp(*ix, d_->table->recordCount());
        for (size_t t = 0; t < ix->tags.size(); ++t) {
            const OpenTag& tag = ix->tags[t];
            std::vector<std::pair<std::string, uint32_t>> stored;
            try {
                ix->file->verify(int(t), [&](std::string_view k, uint32_t r) { stored.emplace_back(std::string(k), r); });
            } catch (const Error& e) {
                problems.push_back({tag.info.name, ix->file->path(), e.detail()});
                continue;
            }
            CdxKeys keys = d_->keysOf(tag);
            std::vector<std::pair<std::string, uint32_t>> computed;
            computed.reserve(keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                computed.emplace_back(std::string(keys.keys.data() + i * size_t(keys.keyLen), size_t(keys.keyLen)), keys.recnos[i]);
            std::sort(computed.begin(), computed.end());
            if (tag.info.unique) {
                // Any record with the key may hold it; each key once.
                std::map<uint32_t, std::string> keyOfRecord;
                for (const auto& [k, r] : computed) keyOfRecord[r] = k;
                computed.erase(std::unique(computed.begin(), computed.end(),
                                           [](const auto& a, const auto& b) { return a.first == b.first; }),
                               computed.end());
                std::vector<std::pair<std::string, uint32_t>> holders;
                for (const auto& [k, r] : stored) {
                    const auto it = keyOfRecord.find(r);
                    if (it == keyOfRecord.end() || it->second != k) {
                        holders.clear();
                        problems.push_back({tag.info.name, ix->file->path(),
                                            "nøkkelen til post " + std::to_string(r) + " hører ikke hjemme der"});
                        break;
                    }
                    holders.emplace_back(k, r);
                }
                if (holders.size() != stored.size()) continue;
                const bool sameKeys = holders.size() == computed.size() &&
                                      std::equal(holders.begin(), holders.end(), computed.begin(),
                                                 [](const auto& a, const auto& b) { return a.first == b.first; });
                if (!sameKeys)
                    problems.push_back({tag.info.name, ix->file->path(), describeDifference(holders, computed, true)});
                continue;
            }
            if (stored != computed) problems.push_back({tag.info.name, ix->file->path(), describeDifference(stored, computed)});
        }
    }
    return problems;
}

} // namespace xb
