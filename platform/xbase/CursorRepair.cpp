// Reindex, rebuilding a damaged structural index from its tag definitions,
// and the check that compares every tag with the keys of the records.
#include "CursorImpl.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace xb {

using namespace cursor;

void Cursor::Impl::rebuild(OpenIndex& ix)
{
    std::vector<CdxTag> specs = ix.file->tags();
    ix.file->rebuildAll(specs, [&](int t, CdxKeys& keys) { keys = keysOf(ix.tags[size_t(t)]); });
    loadTags(ix);
    ix.covered = table->recordCount();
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
    {
        auto old = CdxFile::open(path, true, true);
        defs = old->tags();
    }
    std::filesystem::remove(path);
    cursor->table().setStructuralIndex(false);
    std::vector<std::string> dropped;
    for (const CdxTag& t : defs) {
        try {
            cursor->createTag({t.name, t.keyExpression, t.forExpression, t.unique(), t.descending});
        } catch (const Error&) {
            dropped.push_back(t.name);
        }
    }
    return dropped;
}

void Cursor::reindex()
{
    d_->settleAppends();
    // Records an append wrote before it was cut off belong to the table again.
    if (d_->table->mode() == OpenMode::Exclusive && !d_->table->readOnly()) d_->table->takeBackRecordsPastCount();
    for (OpenIndex* ix : d_->allIndexes()) d_->rebuild(*ix);
    d_->pos.clear();
    if (!d_->orderName.empty()) setOrder(d_->orderName);
}

namespace {

std::string describeDifference(const std::vector<std::pair<std::string, uint32_t>>& stored,
                               const std::vector<std::pair<std::string, uint32_t>>& computed)
{
    size_t i = 0;
    while (i < stored.size() && i < computed.size() && stored[i] == computed[i]) ++i;
    if (i < computed.size() && (i >= stored.size() || computed[i] < stored[i]))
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
                    holders.emplace_back(k, 0);
                }
                if (holders.size() != stored.size()) continue;
                for (auto& c : computed) c.second = 0;
                if (holders != computed) problems.push_back({tag.info.name, ix->file->path(), describeDifference(holders, computed)});
                continue;
            }
            if (stored != computed) problems.push_back({tag.info.name, ix->file->path(), describeDifference(stored, computed)});
        }
    }
    return problems;
}

} // namespace xb
