#include "Cursor.h"

#include "CdxFile.h"
#include "Key.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace xb {

namespace {

const char* const kOperation = "Indeks";

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

// The structural index of a table: same folder and base name, extension CDX.
std::string structuralPath(const std::string& dbfPath)
{
    const std::filesystem::path p(dbfPath);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    return resolvePath(folder, upper(p.stem().string()) + ".CDX");
}

char fillOf(Value::Type type) { return type == Value::Type::Char ? ' ' : '\0'; }

int keyLengthOf(const Expression& e)
{
    switch (e.resultType()) {
    case Value::Type::Char: return e.width();
    case Value::Type::Logical: return 1;
    default: return 8;
    }
}

} // namespace

// One tag of an open index file with its compiled expressions.
struct OpenTag {
    TagInfo info;
    Expression key;
    std::optional<Expression> forClause;

    bool included(const RecordContext& rec) const { return !forClause || forClause->test(rec); }
};

struct OpenIndex {
    std::unique_ptr<CdxFile> file;
    std::vector<OpenTag> tags;   // same order as file->tags()
    bool structural = false;
    // A one-tag index in memory, shared by the cursors of the process on
    // the table; it holds the keys of records 1..covered.
    bool temporary = false;
    uint32_t covered = 0;
};

namespace {

// The temporary indexes of one table file, held while any cursor of this
// process has the table open. `visible` are the ones cursors find by name;
// `live` also has those dropped or replaced while some cursor still walks
// them, so they stay up to date until the last such cursor lets go.
struct TemporaryIndexes {
    std::vector<std::shared_ptr<OpenIndex>> visible;
    std::vector<std::weak_ptr<OpenIndex>> live;

    std::vector<std::shared_ptr<OpenIndex>> alive()
    {
        std::vector<std::shared_ptr<OpenIndex>> out;
        for (auto it = live.begin(); it != live.end();) {
            if (auto p = it->lock()) {
                out.push_back(std::move(p));
                ++it;
            } else {
                it = live.erase(it);
            }
        }
        return out;
    }
};

// The temporary indexes of a table file (by device and inode), shared by
// the cursors of this process that have it open.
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

} // namespace

struct Cursor::Impl : IndexHook {
    std::unique_ptr<Table> table;
    std::vector<std::unique_ptr<OpenIndex>> indexes;
    std::shared_ptr<TemporaryIndexes> temps;
    std::shared_ptr<OpenIndex> orderHold;   // keeps a temporary order alive

    // Current order: index file and tag, or none (record order).
    OpenIndex* orderFile = nullptr;
    int orderTag = -1;
    std::string orderName;
    bool reversed = false;              // set by setDescending
    std::optional<std::string> top, bottom;

    std::optional<Record> current;
    CdxPosition pos;
    bool eof = true, bof = true;

    ~Impl() override
    {
        if (table) table->removeIndexHook(this);
    }

    bool exclusive() const { return table->mode() == OpenMode::Exclusive; }
    const OpenTag* tag() const { return orderFile ? &orderFile->tags[size_t(orderTag)] : nullptr; }
    // Walk in descending key order?
    bool backwards() const { return (tag() && tag()->info.descending) != reversed; }

    // ------------------------------------------------------------ index files

    OpenIndex& openFile(const std::string& path, bool structural, bool create)
    {
        for (auto& ix : indexes)
            if (ix->file->path() == path) return *ix;
        auto ix = std::make_unique<OpenIndex>();
        ix->structural = structural;
        const Schema& schema = table->schema();
        const Environment& env = table->environment();
        if (create) {
            ix->file = CdxFile::create(path, exclusive());
        } else {
            ix->file = CdxFile::open(path, exclusive(), table->readOnly(), [&](CdxTag& t) {
                t.fill = fillOf(Expression::compile(t.keyExpression, schema, env).resultType());
                if (!t.forExpression.empty()) Expression::compile(t.forExpression, schema, env);
            });
        }
        loadTags(*ix);
        indexes.push_back(std::move(ix));
        return *indexes.back();
    }

    void loadTags(OpenIndex& ix)
    {
        ix.tags.clear();
        const Schema& schema = table->schema();
        const Environment& env = table->environment();
        for (const CdxTag& t : ix.file->tags()) {
            OpenTag ot;
            ot.info.name = t.name;
            ot.info.keyExpression = t.keyExpression;
            ot.info.forExpression = t.forExpression;
            ot.info.unique = t.unique();
            ot.info.descending = t.descending;
            ot.info.keyLength = t.keyLen;
            ot.info.file = ix.file->path();
            try {
                ot.key = Expression::compile(t.keyExpression, schema, env);
                if (!t.forExpression.empty()) ot.forClause = Expression::compile(t.forExpression, schema, env);
            } catch (const Error& e) {
                throw Error(Error::Kind::Syntax, ix.file->path(), kOperation,
                            "taggen " + t.name + ": uttrykket kan ikke leses: " + e.detail());
            }
            ot.info.keyType = ot.key.resultType();
            ix.tags.push_back(std::move(ot));
        }
    }

    std::pair<OpenIndex*, int> find(const std::string& name)
    {
        const std::string n = normalTagName(name);
        for (auto& ix : indexes)
            for (size_t t = 0; t < ix->tags.size(); ++t)
                if (ix->tags[t].info.name == n) return {ix.get(), int(t)};
        if (const auto tmp = findTemporary(n)) return {tmp.get(), 0};
        return {nullptr, -1};
    }

    std::shared_ptr<OpenIndex> findTemporary(const std::string& normalName) const
    {
        for (const auto& ix : temps->visible)
            if (ix->tags[0].info.name == normalName) return ix;
        return nullptr;
    }

    // Index files of this cursor, then the table's temporary indexes.
    std::vector<OpenIndex*> allIndexes() const
    {
        std::vector<OpenIndex*> out;
        for (const auto& ix : indexes) out.push_back(ix.get());
        for (const auto& ix : temps->visible) out.push_back(ix.get());
        return out;
    }

    // ------------------------------------------------------------ maintenance

    Record recordOf(uint32_t recno, const std::string& bytes) const { return Record(*table, recno, bytes); }

    CdxKeys keysOf(const OpenTag& t)
    {
        CdxKeys keys;
        keys.keyLen = t.info.keyLength;
        const uint32_t n = table->recordCount();
        keys.keys.reserve(size_t(n) * size_t(keys.keyLen));
        keys.recnos.reserve(n);
        std::string key;
        for (uint32_t r = 1; r <= n; ++r) {
            const Record rec = table->read(r);
            if (!t.included(rec)) continue;
            t.key.key(rec, key);
            keys.add(key, r);
        }
        return keys;
    }

    void rebuild(OpenIndex& ix)
    {
        std::vector<CdxTag> specs = ix.file->tags();
        ix.file->rebuildAll(specs, [&](int t, CdxKeys& keys) { keys = keysOf(ix.tags[size_t(t)]); });
        loadTags(ix);
        ix.covered = table->recordCount();
    }

    // A temporary index learns the records appended since it last looked
    // (by this process through other handles, or by other processes).
    void catchUp(OpenIndex& ix, uint32_t upTo)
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
    void freshen()
    {
        if (!orderFile || !orderFile->temporary) return;
        if (table->mode() == OpenMode::Shared) table->refresh();
        catchUp(*orderFile, table->recordCount());
    }

    // A unique tag lost the record that held a key: the lowest other record
    // with that key takes it, so the key stays findable.
    void replaceHolder(OpenIndex& ix, int t, const std::string& key, uint32_t except)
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

    void appendTo(OpenIndex& ix, uint32_t recno, const Record& rec)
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
    void moveEntry(OpenIndex& ix, int t, uint32_t recno, bool wasIn, const std::string& oldKey, const Record& now)
    {
        const OpenTag& tag = ix.tags[size_t(t)];
        const bool isIn = tag.included(now);
        const std::string newKey = isIn ? tag.key.key(now) : std::string();
        if (wasIn == isIn && oldKey == newKey) return;
        if (wasIn && ix.file->remove(t, oldKey, recno) && tag.info.unique) replaceHolder(ix, t, oldKey, recno);
        if (isIn) ix.file->insert(t, newKey, recno);
    }

    void changeIn(OpenIndex& ix, uint32_t recno, const Record& old, const Record& now)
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

    void recordAppended(uint32_t recno, const std::string& bytes) override
    {
        const Record rec = recordOf(recno, bytes);
        for (auto& ix : indexes) appendTo(*ix, recno, rec);
        for (const auto& ix : temps->alive()) appendTo(*ix, recno, rec);
    }

    void recordChanged(uint32_t recno, const std::string& before, const std::string& after) override
    {
        const Record old = recordOf(recno, before);
        const Record now = recordOf(recno, after);
        for (auto& ix : indexes) changeIn(*ix, recno, old, now);
        for (const auto& ix : temps->alive()) changeIn(*ix, recno, old, now);
    }

    void tableRebuilt() override
    {
        for (auto& ix : indexes) rebuild(*ix);
        for (const auto& ix : temps->alive()) rebuild(*ix);
        pos.clear();
    }

    // In a temporary order, an entry whose record another process changed
    // no longer fits the record: the entry is put right, and false tells
    // the walk to go on from where it stood.
    bool entryHolds(const Record& rec)
    {
        if (!orderFile->temporary || table->mode() == OpenMode::Exclusive) return true;
        const OpenTag& tag = orderFile->tags[0];
        if (tag.included(rec) && tag.key.key(rec) == pos.key) return true;
        orderFile->file->lockWrite();
        try {
            moveEntry(*orderFile, 0, rec.recno(), true, pos.key, rec);
        } catch (...) {
            orderFile->file->unlockWrite();
            throw;
        }
        orderFile->file->unlockWrite();
        return false;
    }

    // ------------------------------------------------------------ movement

    bool inScope(const std::string& key) const
    {
        const std::optional<std::string>& low = backwards() ? bottom : top;
        const std::optional<std::string>& high = backwards() ? top : bottom;
        if (low && key.compare(0, low->size(), *low) < 0) return false;
        if (high && key.compare(0, high->size(), *high) > 0) return false;
        return true;
    }

    bool land(uint32_t recno)
    {
        current = table->read(recno);
        eof = bof = false;
        return true;
    }

    bool atEof()
    {
        current.reset();
        pos.clear();
        eof = true;
        return false;
    }

    bool atBof()
    {
        current.reset();
        pos.clear();
        bof = true;
        return false;
    }

    // Index order: from `pos`, moving in storage order (up or down) until an
    // entry in scope whose record passes the filters; false when the scope
    // or the tag ends.
    // A walk in index order reads records all over the table: the records of
    // the entries a few steps ahead are asked for early, so the reads overlap.
    void lookAhead(bool up) const
    {
        constexpr size_t kAhead = 8;
        const std::vector<uint32_t>& r = pos.leaf->recnos;
        const size_t i = pos.index, n = r.size();
        if (up) {
            if (i == 0)
                for (size_t k = 1; k < kAhead && k < n; ++k) table->prefetch(r[k]);
            if (i + kAhead < n) table->prefetch(r[i + kAhead]);
        } else {
            if (i + 1 == n)
                for (size_t k = 1; k < kAhead && k <= i; ++k) table->prefetch(r[i - k]);
            if (i >= kAhead) table->prefetch(r[i - kAhead]);
        }
    }

    bool settleIndex(bool ok, bool up)
    {
        CdxFile& f = *orderFile->file;
        while (ok) {
            if (!inScope(pos.key)) return false;
            lookAhead(up);
            // A key of a record another process appended since the count was read.
            if (pos.recno > table->recordCount()) table->refresh();
            if (pos.recno >= 1 && pos.recno <= table->recordCount()) {
                Record rec = table->read(pos.recno);
                if (!entryHolds(rec)) {
                    ok = up ? f.next(orderTag, pos) : f.prior(orderTag, pos);
                    continue;
                }
                if (table->passes(rec)) {
                    current = std::move(rec);
                    eof = bof = false;
                    return true;
                }
            }
            ok = up ? f.next(orderTag, pos) : f.prior(orderTag, pos);
        }
        return false;
    }

    // Lowest (storage order) entry of the scope, and highest.
    bool lowest()
    {
        CdxFile& f = *orderFile->file;
        const std::optional<std::string>& low = backwards() ? bottom : top;
        const bool ok = low ? f.seek(orderTag, *low, 0, false, pos) : f.first(orderTag, pos);
        return settleIndex(ok, true);
    }

    bool highest()
    {
        CdxFile& f = *orderFile->file;
        const std::optional<std::string>& high = backwards() ? top : bottom;
        bool ok;
        if (high) {
            ok = f.seek(orderTag, *high, 0, true, pos) ? f.prior(orderTag, pos) : f.last(orderTag, pos);
        } else {
            ok = f.last(orderTag, pos);
        }
        return settleIndex(ok, false);
    }

    // Puts `pos` on the current record's entry (after go() or a write);
    // false when the record has none (pos is then on the entry after it).
    bool syncPosition()
    {
        if (pos.valid() && pos.recno == current->recno()) return true;
        const OpenTag& t = *tag();
        if (!t.included(*current)) {
            pos.clear();
            return false;
        }
        const std::string key = t.key.key(*current);
        return orderFile->file->seek(orderTag, key, current->recno(), false, pos) && pos.key == key &&
               pos.recno == current->recno();
    }

    bool step(bool forward)
    {
        if (!orderFile) {
            const uint32_t n = table->recordCount();
            const bool up = forward != reversed;
            uint32_t r = current ? current->recno() : (up ? 0 : n + 1);
            for (r = up ? r + 1 : r - 1; r >= 1 && r <= n; r = up ? r + 1 : r - 1) {
                const Record rec = table->read(r);
                if (table->passes(rec)) return land(r);
            }
            return false;
        }
        const bool up = forward != backwards();
        CdxFile& f = *orderFile->file;
        bool ok;
        if (syncPosition()) {
            ok = up ? f.next(orderTag, pos) : f.prior(orderTag, pos);
        } else if (up) {
            ok = pos.valid();
        } else {
            ok = pos.valid() ? f.prior(orderTag, pos) : f.last(orderTag, pos);
        }
        return settleIndex(ok, up);
    }

    bool firstRecord(bool forward)
    {
        if (!orderFile) {
            current.reset();
            return step(forward);
        }
        freshen();
        return forward != backwards() ? lowest() : highest();
    }
};

// ---------------------------------------------------------------- construction

std::unique_ptr<Cursor> Cursor::open(const std::string& path, OpenMode mode, bool readOnly)
{
    return std::make_unique<Cursor>(Table::open(path, mode, readOnly));
}

Cursor::Cursor(std::unique_ptr<Table> table) : Cursor(std::move(table), true) {}

Cursor::Cursor(std::unique_ptr<Table> table, bool withIndexes) : d_(std::make_unique<Impl>())
{
    d_->table = std::move(table);
    d_->temps = temporaryIndexesOf(d_->table->path());
    const std::string cdx = structuralPath(d_->table->path());
    if (withIndexes && (d_->table->hasStructuralIndex() || std::filesystem::exists(cdx))) {
        if (std::filesystem::exists(cdx)) {
            d_->openFile(cdx, true, false);
        } else if (!d_->table->readOnly()) {
            d_->table->setStructuralIndex(false);  // the mark without a file: FoxPro refuses such a table
        }
    }
    d_->table->addIndexHook(d_.get());
}

std::unique_ptr<Cursor> Cursor::openWithoutIndexes(const std::string& path, OpenMode mode)
{
    return std::unique_ptr<Cursor>(new Cursor(Table::open(path, mode, false), false));
}

std::vector<std::string> Cursor::rebuildIndex(const std::string& dbfPath)
{
    auto cursor = openWithoutIndexes(dbfPath, OpenMode::Exclusive);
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

Cursor::~Cursor() = default;

Table& Cursor::table() { return *d_->table; }
const Table& Cursor::table() const { return *d_->table; }

// ---------------------------------------------------------------- index files

void Cursor::openIndex(const std::string& cdxPath) { d_->openFile(cdxPath, false, false); }

void Cursor::closeIndexes()
{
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

namespace {

// The tag header of a definition; throws on an expression that does not
// compile or a key of impossible length.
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

} // namespace

void Cursor::createTag(const TagDefinition& def, const std::string& cdxPath)
{
    const bool structural = cdxPath.empty();
    const std::string path = structural ? structuralPath(d_->table->path()) : cdxPath;
    const CdxTag tagDef = tagSpec(*d_->table, def, path);
    OpenIndex* ix = nullptr;
    for (auto& i : d_->indexes)
        if (i->file->path() == path) ix = i.get();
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
        ix->file->unlockWrite();
        throw;
    }
    ix->file->unlockWrite();
    if (!d_->orderName.empty()) setOrder(d_->orderName);
}

std::string Cursor::createTemporaryTag(const TagDefinition& def)
{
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

void Cursor::deleteTag(const std::string& name)
{
    auto [ix, t] = d_->find(name);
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

void Cursor::reindex()
{
    for (OpenIndex* ix : d_->allIndexes()) d_->rebuild(*ix);
    d_->pos.clear();
    if (!d_->orderName.empty()) setOrder(d_->orderName);
}

std::vector<std::pair<std::string, uint32_t>> Cursor::tagKeys(const std::string& name)
{
    auto [ix, t] = d_->find(name);
    if (!ix) throw Error(Error::Kind::NotFound, d_->table->path(), kOperation, "taggen " + normalTagName(name) + " finnes ikke");
    std::vector<std::pair<std::string, uint32_t>> keys;
    ix->file->verify(t, [&](std::string_view k, uint32_t r) { keys.emplace_back(std::string(k), r); });
    return keys;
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

// ---------------------------------------------------------------- order

void Cursor::setOrder(const std::string& tag)
{
    if (tag.empty()) {
        d_->orderFile = nullptr;
        d_->orderHold.reset();
        d_->orderTag = -1;
        d_->orderName.clear();
    } else {
        auto [ix, t] = d_->find(tag);
        if (!ix)
            throw Error(Error::Kind::NotFound, d_->table->path(), kOperation,
                        "taggen " + normalTagName(tag) + " finnes ikke");
        d_->orderHold = ix->temporary ? d_->findTemporary(ix->tags[0].info.name) : nullptr;
        d_->orderFile = ix;
        d_->orderTag = t;
        d_->orderName = ix->tags[size_t(t)].info.name;
    }
    d_->pos.clear();
    d_->top.reset();
    d_->bottom.reset();
}

const std::string& Cursor::order() const { return d_->orderName; }
void Cursor::setDescending(bool on) { d_->reversed = on; }
bool Cursor::descending() const { return d_->reversed; }
const TagInfo* Cursor::currentTag() const { return d_->tag() ? &d_->tag()->info : nullptr; }

std::string Cursor::keyOf(const RecordContext& rec) const
{
    const OpenTag* t = d_->tag();
    if (!t) throw Error(Error::Kind::Invalid, d_->table->path(), kOperation, "ingen indeksrekkefølge er valgt");
    return t->key.key(rec);
}

std::string Cursor::keyOf(const Value& v) const
{
    const OpenTag* t = d_->tag();
    if (!t) throw Error(Error::Kind::Invalid, d_->table->path(), kOperation, "ingen indeksrekkefølge er valgt");
    const Value::Type want = t->info.keyType;
    std::string key;
    if (v.isChar() && want == Value::Type::Char) {
        key = v.str.substr(0, size_t(t->info.keyLength));
    } else if (v.isNumber() && want == Value::Type::Number) {
        key = numberKey(v.num);
    } else if (v.isDate() && want == Value::Type::Date) {
        key = dateKey(v.julian);
    } else if (v.isNumber() && want == Value::Type::Date) {
        key = numberKey(v.num);
    } else if (v.isLogical() && want == Value::Type::Logical) {
        key = logicalKey(v.logical);
    } else {
        throw Error(Error::Kind::Type, d_->table->path(), kOperation,
                    "verdien passer ikke til nøkkelen i taggen " + t->info.name);
    }
    return key;
}

void Cursor::setScope(std::optional<Value> top, std::optional<Value> bottom)
{
    d_->top.reset();
    d_->bottom.reset();
    if (top) d_->top = keyOf(*top);
    if (bottom) d_->bottom = keyOf(*bottom);
    d_->pos.clear();
}

void Cursor::clearScope()
{
    d_->top.reset();
    d_->bottom.reset();
}

// ---------------------------------------------------------------- movement

bool Cursor::first()
{
    d_->bof = d_->eof = false;
    return d_->firstRecord(true) || (d_->atEof(), d_->atBof());
}

bool Cursor::last()
{
    d_->bof = d_->eof = false;
    return d_->firstRecord(false) || (d_->atBof(), d_->atEof());
}

bool Cursor::next()
{
    if (d_->eof) return false;
    if (d_->bof && !d_->current) return first();
    d_->bof = false;
    return d_->step(true) || d_->atEof();
}

bool Cursor::prior()
{
    if (d_->bof) return false;
    if (d_->eof && !d_->current) return last();
    d_->eof = false;
    return d_->step(false) || d_->atBof();
}

long Cursor::skip(long n)
{
    long moved = 0;
    for (; moved < n && next(); ++moved) {
    }
    for (; moved > n && prior(); --moved) {
    }
    return moved;
}

bool Cursor::go(uint32_t recno)
{
    if (recno < 1 || recno > d_->table->recordCount()) {
        d_->atEof();
        return false;
    }
    d_->pos.clear();
    return d_->land(recno);
}

bool Cursor::seek(const Value& v, bool soft, bool exact)
{
    std::string key = keyOf(v);
    const OpenTag* t = d_->tag();
    bool partial = true;
    if (t->info.keyType == Value::Type::Char) {
        if (exact) {
            key.resize(size_t(t->info.keyLength), ' ');
            partial = false;
        }
    } else {
        partial = false;
    }
    return seekKey(key, soft, partial);
}

bool Cursor::seekKey(const std::string& keyIn, bool soft, bool partial)
{
    const OpenTag* t = d_->tag();
    if (!t) throw Error(Error::Kind::Invalid, d_->table->path(), kOperation, "ingen indeksrekkefølge er valgt");
    std::string key = keyIn.substr(0, size_t(t->info.keyLength));
    if (!partial) key.resize(size_t(t->info.keyLength), t->info.keyType == Value::Type::Char ? ' ' : '\0');
    d_->freshen();
    CdxFile& f = *d_->orderFile->file;
    const int tag = d_->orderTag;
    const bool down = d_->backwards();
    bool ok;
    if (!down) {
        ok = f.seek(tag, key, 0, false, d_->pos);
        const auto& low = d_->top;
        if (ok && low && d_->pos.key.compare(0, low->size(), *low) < 0) ok = f.seek(tag, *low, 0, false, d_->pos);
    } else {
        ok = f.seek(tag, key, 0, true, d_->pos) ? f.prior(tag, d_->pos) : f.last(tag, d_->pos);
        const auto& high = d_->top;
        if (ok && high && d_->pos.key.compare(0, high->size(), *high) > 0)
            ok = f.seek(tag, *high, 0, true, d_->pos) ? f.prior(tag, d_->pos) : f.last(tag, d_->pos);
    }
    d_->bof = false;
    const bool landed = d_->settleIndex(ok, !down);
    if (landed && d_->pos.key.compare(0, key.size(), key) == 0) return true;
    if (landed && soft) return false;
    d_->atEof();
    return false;
}

bool Cursor::eof() const { return d_->eof; }
bool Cursor::bof() const { return d_->bof; }
uint32_t Cursor::recno() const { return d_->current ? d_->current->recno() : 0; }

const Record& Cursor::record() const
{
    if (!d_->current) throw Error(Error::Kind::Invalid, d_->table->path(), kOperation, "ingen gjeldende post");
    return *d_->current;
}

void Cursor::refreshRecord()
{
    if (d_->current) d_->current = d_->table->read(d_->current->recno());
}

// ---------------------------------------------------------------- counts

uint32_t Cursor::count() const
{
    Impl& d = *d_;
    if (!d.orderFile) return d.table->countPassing();
    d.freshen();
    if (!d.table->hasFilter()) {
        // Straight from the index: the entries between the scope's ends.
        CdxFile& f = *d.orderFile->file;
        const std::optional<std::string>& low = d.backwards() ? d.bottom : d.top;
        const std::optional<std::string>& high = d.backwards() ? d.top : d.bottom;
        CdxPosition from, to;
        f.lockRead();
        const bool any = low ? f.seek(d.orderTag, *low, 0, false, from) : f.first(d.orderTag, from);
        if (high) f.seek(d.orderTag, *high, 0, true, to);
        const uint64_t n = any ? f.count(d.orderTag, from, to) : 0;
        f.unlockRead();
        return uint32_t(n);
    }
    return uint32_t(recnos().size());
}

std::vector<uint32_t> Cursor::recnos() const
{
    Impl& d = *d_;
    std::vector<uint32_t> out;
    if (!d.orderFile) {
        const uint32_t n = d.table->recordCount();
        const bool plain = !d.table->hasFilter();
        for (uint32_t r = 1; r <= n; ++r)
            if (plain || d.table->passes(d.table->read(r))) out.push_back(r);
        if (d.reversed) std::reverse(out.begin(), out.end());
        return out;
    }
    d.freshen();
    CdxFile& f = *d.orderFile->file;
    const std::optional<std::string>& low = d.backwards() ? d.bottom : d.top;
    const bool plain = !d.table->hasFilter();
    CdxPosition p;
    f.lockRead();
    try {
        for (bool ok = low ? f.seek(d.orderTag, *low, 0, false, p) : f.first(d.orderTag, p); ok && d.inScope(p.key);
             ok = f.next(d.orderTag, p)) {
            if (plain || d.table->passes(d.table->read(p.recno))) out.push_back(p.recno);
        }
    } catch (...) {
        f.unlockRead();
        throw;
    }
    f.unlockRead();
    if (d.backwards()) std::reverse(out.begin(), out.end());
    return out;
}

uint32_t Cursor::position() const
{
    if (!d_->current) return 0;
    const std::vector<uint32_t> all = recnos();
    const auto it = std::find(all.begin(), all.end(), d_->current->recno());
    return it == all.end() ? 0 : uint32_t(it - all.begin() + 1);
}

// ---------------------------------------------------------------- writes

void Cursor::write(const Record& rec)
{
    d_->table->write(rec);
    if (d_->current && d_->current->recno() == rec.recno()) d_->current = rec;
    d_->pos.clear();
}

uint32_t Cursor::append(Record& rec)
{
    const uint32_t r = d_->table->append(rec);
    d_->pos.clear();
    // The new record is current as written; reading it back would force the
    // appends that exclusive use holds back out to disk one by one.
    d_->current = rec;
    d_->eof = d_->bof = false;
    return r;
}

void Cursor::setDeleted(uint32_t recno, bool deleted)
{
    d_->table->setDeleted(recno, deleted);
    if (d_->current && d_->current->recno() == recno) d_->current = d_->table->read(recno);
    d_->pos.clear();
}

} // namespace xb
