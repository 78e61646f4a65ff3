// xb::Cursor's index files: opening them, their tags, creating and deleting
// tags, and the keys a tag takes from the table.
#include "CursorImpl.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace xb {

using namespace cursor;

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

int keyLengthOf(const Expression& e)
{
    switch (e.resultType()) {
    case Value::Type::Char: return e.width();
    case Value::Type::Logical: return 1;
    default: return 8;
    }
}

} // namespace

namespace cursor {

std::string structuralPath(const std::string& dbfPath)
{
    const std::filesystem::path p(dbfPath);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    return resolvePath(folder, upper(p.stem().string()) + ".CDX");
}

char fillOf(Value::Type type) { return type == Value::Type::Char ? ' ' : '\0'; }

CdxTag tagSpec(const Table& table, const TagDefinition& def, const std::string& where)
{
    const std::string name = normalTagName(def.name);
    Expression key;
    try {
        key = Expression::compile(def.keyExpression, table.schema(), table.environment());
        if (!def.forExpression.empty()) Expression::compile(def.forExpression, table.schema(), table.environment());
    } catch (const Error& e) {
        throw Error(Error::Kind::Syntax, table.path(), kOperation,
                    "taggen " + name + ": uttrykket kan ikke leses: " + e.detail());
    }
    CdxTag tagDef;
    tagDef.name = name;
    tagDef.keyExpression = def.keyExpression;
    tagDef.forExpression = def.forExpression;
    tagDef.keyLen = keyLengthOf(key);
    tagDef.fill = fillOf(key.resultType());
    tagDef.descending = def.descending;
    if (def.unique) tagDef.options |= CdxTag::kUnique;
    if (tagDef.keyLen < 1 || tagDef.keyLen > cdx::kMaxKeyLength)
        throw Error(Error::Kind::Invalid, where, kOperation,
                    "taggen " + name + ": nøkkelen er " + std::to_string(tagDef.keyLen) + " tegn lang");
    return tagDef;
}

} // namespace cursor

OpenIndex& Cursor::Impl::openFile(const std::string& path, bool structural, bool create)
{
    for (auto& ix : indexes)
        if (ix->file->path() == path) return *ix;
    auto ix = std::make_unique<OpenIndex>();
    ix->structural = structural;
    ix->file = create ? CdxFile::create(path, exclusive(), tableFileMode()) : openCdx(path);
    loadTags(*ix);
    indexes.push_back(std::move(ix));
    recoverIndex(*indexes.back());
    return *indexes.back();
}

std::unique_ptr<CdxFile> Cursor::Impl::openCdx(const std::string& path)
{
    const Schema& schema = table->schema();
    const Environment& env = table->environment();
    const auto resolver = [&](CdxTag& t) {
        t.fill = fillOf(Expression::compile(t.keyExpression, schema, env).resultType());
        if (!t.forExpression.empty()) Expression::compile(t.forExpression, schema, env);
    };
    std::unique_ptr<CdxFile> file;
    try {
        file = CdxFile::open(path, exclusive(), table->readOnly(), resolver);
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::Damaged) throw;
        if (table->readOnly()) {
            // A reader reads the tags the waiting intent names as the
            // records give them, built in memory, until it opens again.
            const std::vector<CdxTag> specs = CdxFile::waitingDefinitions(path);
            if (specs.empty()) throw;
            table->refresh();
            auto own = CdxFile::createInMemory(path);
            for (const CdxTag& tagDef : specs) {
                CdxKeys keys = keysOf(openTag(tagDef, path), *table);
                own->build(own->addTag(tagDef), keys);
            }
            return own;
        }
        if (!rebuildUnopenable(path)) throw;
        file = CdxFile::open(path, exclusive(), table->readOnly(), resolver);
        notice += std::string(notice.empty() ? "" : "\n") + "Indeksen " + path +
                  " er bygd opp på nytt fra tabellen: et program ble avbrutt mens det bygde den opp på nytt, og "
                  "filen kunne ikke åpnes (" + e.detail() + ").";
    }
    CdxFile* raw = file.get();
    file->setMender([this, raw](std::vector<CdxJournal::Block>& intents) { mendJournal(raw, intents); });
    if (table->readOnly()) {
        // A reader that may not write reads its own build of the tags while
        // a dead writer's journal waits for a writer to mend the file.
        file->setKeySource(
            [this, path](const CdxTag& wanted, CdxKeys& keys) {
                table->refresh();
                keys = keysOf(openTag(wanted, path), *table);
            },
            [this] {
                // Any write to the table file shows in its length or time.
                struct stat st {};
                if (::stat(table->path().c_str(), &st) != 0) return std::string();
                return table->path() + "|" + std::to_string(st.st_ino) + "|" + std::to_string(st.st_size) + "|" +
                       std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
            });
        file->setMemoryMend([this, path](const std::vector<CdxJournal::Block>& intents, CdxFile& copy, int t) {
            return mendInMemory(intents, copy, t, path);
        });
    }
    return file;
}

// An index file that cannot be opened while an intent to build it anew
// waits in its journal: built from the definitions the intent holds, with
// nobody changing records meanwhile. False when no intent names them.
bool Cursor::Impl::rebuildUnopenable(const std::string& path)
{
    const std::vector<CdxTag> specs = CdxFile::waitingDefinitions(path);
    if (specs.empty()) return false;
    std::vector<OpenTag> tags;
    for (const CdxTag& t : specs) tags.push_back(openTag(t, path));
    const bool lock = table->mode() == OpenMode::Shared && !table->isRecordLocked(0);
    if (lock && !table->lockFile()) return false;
    bool began = false;
    try {
        const CdxFile::Placement placement = placementForRebuild(began);
        table->refresh();
        CdxFile::rebuildInPlaceOf(
            path, specs, [&](int t, CdxKeys& keys) { keys = keysOf(tags[size_t(t)], *table); }, placement);
    } catch (...) {
        if (began) table->endAlone();
        if (lock) table->unlockFile();
        throw;
    }
    if (began) table->endAlone();
    if (lock) table->unlockFile();
    return true;
}

// What a writer that died left in the index's journal is mended now; when
// some of it cannot be (a record it names is locked by another user), the
// table is used for reading only, and notice() says why.
void Cursor::Impl::recoverIndex(OpenIndex& ix)
{
    if (table->readOnly() || ix.file->inMemory()) return;
    const std::string before = notice;
    if (!ix.file->recover() && !recoverUnderTableLock(ix, before))
        table->refuseWrites("indeksen " + ix.file->path() +
                            " kunne ikke repareres ferdig etter at et program ble avbrutt midt i en endring: en post "
                            "den gjelder, er låst av en annen bruker. Lukk tabellen og åpne den igjen når posten er "
                            "ledig");
}

// A mend tries the table locks it needs (the records it names, or the whole
// table for a rebuild) without waiting, while it holds the index's write
// lock: another writer may hold them and wait for that very index lock (an
// append holds the header and its new record until its keys are in). Once
// the index lock is let go, the table is waited for a moment and the mend
// made again under it: the table first, then the index, the order every
// writer takes them in. Someone else may mend it meanwhile. False when the
// table stays locked (another user keeps a record it names). The open's
// notice says what the last try found (`before`: what it said before the
// first).
bool Cursor::Impl::recoverUnderTableLock(OpenIndex& ix, const std::string& before)
{
    if (table->mode() != OpenMode::Shared || table->isRecordLocked(0)) return false;
    constexpr auto kWait = std::chrono::seconds(2);
    constexpr auto kPause = std::chrono::milliseconds(2);
    constexpr int kLookEvery = 25;   // pauses between looks whether someone else mended it
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    for (int round = 1;; ++round) {
        if (table->lockFile()) {
            bool mended = false;
            notice = before;
            try {
                mended = ix.file->recover();
            } catch (...) {
                table->unlockFile();
                throw;
            }
            table->unlockFile();
            return mended;
        }
        if (round % kLookEvery == 0) {
            notice = before;
            if (ix.file->recover()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPause);
    }
}

OpenTag Cursor::Impl::openTag(const CdxTag& t, const std::string& file) const
{
    OpenTag ot;
    ot.info.name = t.name;
    ot.info.keyExpression = t.keyExpression;
    ot.info.forExpression = t.forExpression;
    ot.info.unique = t.unique();
    ot.info.descending = t.descending;
    ot.info.keyLength = t.keyLen;
    ot.info.file = file;
    try {
        ot.key = Expression::compile(t.keyExpression, table->schema(), table->environment());
        if (!t.forExpression.empty())
            ot.forClause = Expression::compile(t.forExpression, table->schema(), table->environment());
    } catch (const Error& e) {
        throw Error(Error::Kind::Syntax, file, kOperation,
                    "taggen " + t.name + ": uttrykket kan ikke leses: " + e.detail());
    }
    ot.info.keyType = ot.key.resultType();
    return ot;
}

void Cursor::Impl::loadTags(OpenIndex& ix)
{
    ix.tags.clear();
    for (const CdxTag& t : ix.file->tags()) ix.tags.push_back(openTag(t, ix.file->path()));
}

std::pair<OpenIndex*, int> Cursor::Impl::find(const std::string& name)
{
    const std::string n = normalTagName(name);
    for (auto& ix : indexes)
        for (size_t t = 0; t < ix->tags.size(); ++t)
            if (ix->tags[t].info.name == n) return {ix.get(), int(t)};
    if (const auto tmp = findTemporary(n)) return {tmp.get(), 0};
    return {nullptr, -1};
}

std::shared_ptr<OpenIndex> Cursor::Impl::findTemporary(const std::string& normalName) const
{
    for (const auto& ix : temps->visible)
        if (ix->tags[0].info.name == normalName) return ix;
    return nullptr;
}

// Index files of this cursor, then the table's temporary indexes.
std::vector<OpenIndex*> Cursor::Impl::allIndexes() const
{
    std::vector<OpenIndex*> out;
    for (const auto& ix : indexes) out.push_back(ix.get());
    for (const auto& ix : temps->visible) out.push_back(ix.get());
    return out;
}

CdxKeys Cursor::Impl::keysOf(const OpenTag& t, const Table& from) const
{
    CdxKeys keys;
    keys.keyLen = t.info.keyLength;
    const uint32_t n = from.recordCount();
    keys.keys.reserve(size_t(n) * size_t(keys.keyLen));
    keys.recnos.reserve(n);
    std::string key;
    Record rec = from.blank();
    for (uint32_t r = 1; r <= n; ++r) {
        from.read(r, rec);
        if (!t.included(rec)) continue;
        t.key.key(rec, key);
        keys.add(key, r);
    }
    return keys;
}

// ---------------------------------------------------------------- index files

void Cursor::openIndex(const std::string& cdxPath)
{
    d_->settleAppends();
    d_->openFile(cdxPath, false, false);
}

void Cursor::closeIndexes()
{
    d_->settleAppends();
    d_->orderHold.reset();
    d_->orderFile = nullptr;
    d_->orderTag = -1;
    d_->orderName.clear();
    d_->pos.clear();
    d_->indexes.clear();
}

std::vector<TagInfo> Cursor::tags() const
{
    std::vector<TagInfo> out;
    for (const OpenIndex* ix : d_->allIndexes())
        for (const OpenTag& t : ix->tags) out.push_back(t.info);
    return out;
}

bool Cursor::hasTag(const std::string& name) const { return d_->find(name).first != nullptr; }

void Cursor::createTag(const TagDefinition& def, const std::string& cdxPath)
{
    d_->settleAppends();
    const bool structural = cdxPath.empty();
    const std::string path = structural ? structuralPath(d_->table->path()) : cdxPath;
    const CdxTag tagDef = tagSpec(*d_->table, def, path);
    OpenIndex* ix = nullptr;
    for (auto& i : d_->indexes)
        if (i->file->path() == path) ix = i.get();
    // A new structural index appears whole, or not at all.
    if (structural && !ix && !std::filesystem::exists(path)) {
        const std::string order = d_->orderName;
        replaceStructuralIndex({def});
        if (!order.empty()) setOrder(order);
        return;
    }
    if (!ix) ix = &d_->openFile(path, structural, !std::filesystem::exists(path));
    if (structural && !d_->table->hasStructuralIndex()) d_->table->setStructuralIndex(true);
    if (d_->orderFile == ix) {
        d_->orderFile = nullptr;  // indexes of the file shift
        d_->pos.clear();
    }
    ix->file->lockWrite();
    try {
        const int t = ix->file->addTag(tagDef);
        d_->loadTags(*ix);
        CdxKeys keys = d_->keysOf(ix->tags[size_t(t)]);
        ix->file->build(t, keys);
    } catch (...) {
        ix->file->abandonWrite();
        throw;
    }
    ix->file->unlockWrite();
    if (!d_->orderName.empty()) setOrder(d_->orderName);
}

void Cursor::deleteTag(const std::string& name)
{
    d_->settleAppends();
    const auto found = d_->find(name);
    auto* const ix = found.first;
    const auto t = found.second;
    if (!ix) throw Error(Error::Kind::NotFound, d_->table->path(), kOperation, "taggen " + normalTagName(name) + " finnes ikke");
    if (d_->orderFile == ix) {
        d_->orderFile = nullptr;
        d_->orderHold.reset();
        d_->pos.clear();
    }
    if (ix->temporary) {
        // Gone for every cursor of the table; one walking it keeps it until it moves on.
        auto& visible = d_->temps->visible;
        visible.erase(std::find_if(visible.begin(), visible.end(), [&](const auto& p) { return p.get() == ix; }));
    } else {
        ix->file->removeTag(t);
        d_->loadTags(*ix);
    }
    if (!ix->temporary && ix->tags.empty() && ix->structural) {
        const std::string path = ix->file->path();
        d_->indexes.erase(std::find_if(d_->indexes.begin(), d_->indexes.end(),
                                       [&](const auto& p) { return p.get() == ix; }));
        std::filesystem::remove(path);
        d_->table->setStructuralIndex(false);
    }
    if (!d_->orderName.empty() && d_->find(d_->orderName).first) setOrder(d_->orderName);
    else if (!d_->orderName.empty()) setOrder({});
}

std::vector<std::pair<std::string, uint32_t>> Cursor::tagKeys(const std::string& name)
{
    d_->settleAppends();
    auto [ix, t] = d_->find(name);
    if (!ix) throw Error(Error::Kind::NotFound, d_->table->path(), kOperation, "taggen " + normalTagName(name) + " finnes ikke");
    std::vector<std::pair<std::string, uint32_t>> keys;
    ix->file->verify(t, [&](std::string_view k, uint32_t r) { keys.emplace_back(std::string(k), r); });
    return keys;
}

} // namespace xb
