// xb::Cursor: construction, order and scope, movement, counts and writes.
#include "CursorImpl.h"

#include "Key.h"

#include <algorithm>
#include <filesystem>

namespace xb {

using namespace cursor;

bool Cursor::Impl::inScope(const std::string& key) const
{
    const std::optional<std::string>& low = backwards() ? bottom : top;
    const std::optional<std::string>& high = backwards() ? top : bottom;
    if (low && key.compare(0, low->size(), *low) < 0) return false;
    if (high && key.compare(0, high->size(), *high) > 0) return false;
    return true;
}

bool Cursor::Impl::land(uint32_t recno)
{
    current = table->read(recno);
    eof = bof = false;
    return true;
}

bool Cursor::Impl::atEof()
{
    current.reset();
    pos.clear();
    eof = true;
    return false;
}

bool Cursor::Impl::atBof()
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
void Cursor::Impl::lookAhead(bool up) const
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

bool Cursor::Impl::settleIndex(bool ok, bool up)
{
    CdxFile& f = *orderFile->file;
    while (ok) {
        if (!inScope(pos.key)) return false;
        lookAhead(up);
        // A key of a record another process appended since the count was read.
        if (pos.recno > table->recordCount()) table->refresh();
        if (pos.recno >= 1 && pos.recno <= table->recordCount()) {
            Record& rec = spareRecord();
            table->read(pos.recno, rec);
            if (!entryHolds(rec)) {
                ok = up ? f.next(orderTag, pos) : f.prior(orderTag, pos);
                continue;
            }
            if (table->passes(rec)) {
                takeSpare();
                return true;
            }
        }
        ok = up ? f.next(orderTag, pos) : f.prior(orderTag, pos);
    }
    return false;
}

// Lowest (storage order) entry of the scope, and highest.
bool Cursor::Impl::lowest()
{
    CdxFile& f = *orderFile->file;
    const std::optional<std::string>& low = backwards() ? bottom : top;
    const bool ok = low ? f.seek(orderTag, *low, 0, false, pos) : f.first(orderTag, pos);
    return settleIndex(ok, true);
}

bool Cursor::Impl::highest()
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
bool Cursor::Impl::syncPosition()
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

bool Cursor::Impl::step(bool forward)
{
    if (!orderFile) {
        const uint32_t n = table->recordCount();
        const bool up = forward != reversed;
        uint32_t r = current ? current->recno() : (up ? 0 : n + 1);
        for (r = up ? r + 1 : r - 1; r >= 1 && r <= n; r = up ? r + 1 : r - 1) {
            Record& rec = spareRecord();
            table->read(r, rec);
            if (table->passes(rec)) {
                takeSpare();
                return true;
            }
        }
        return false;
    }
    settleAppends();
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

bool Cursor::Impl::firstRecord(bool forward)
{
    if (!orderFile) {
        current.reset();
        return step(forward);
    }
    freshen();
    return forward != backwards() ? lowest() : highest();
}

// ---------------------------------------------------------------- construction

std::unique_ptr<Cursor> Cursor::open(const std::string& path, OpenMode mode, bool readOnly)
{
    return std::make_unique<Cursor>(Table::open(path, mode, readOnly));
}

Cursor::Cursor(std::unique_ptr<Table> table) : Cursor(std::move(table), true) {}

Cursor::Cursor(std::unique_ptr<Table> table, bool withIndexes) : d_(std::make_unique<Impl>())
{
    d_->table = std::move(table);
    d_->notice = d_->table->notice();
    d_->temps = temporaryIndexesOf(d_->table->path());
    const std::string cdx = structuralPath(d_->table->path());
    // Whole records an append wrote before it was cut off, never reported
    // written, are cut off by the first writer after it, before the index
    // is mended: the index's journal names them.
    // (The journal is looked for only when there are such records.)
    if (withIndexes) {
        d_->table->cutOffUnreportedAppends([&](uint32_t first, uint32_t last) {
            return CdxJournal::namesAppends(CdxJournal::pathFor(cdx), first, last);
        });
    }
    const bool there = withIndexes && std::filesystem::exists(cdx);
    if (withIndexes && (d_->table->hasStructuralIndex() || there)) {
        if (there) {
            d_->openFile(cdx, true, false);
        } else if (!d_->table->readOnly()) {
            d_->table->setStructuralIndex(false);  // the mark without a file: FoxPro refuses such a table
        }
    }
    d_->table->addIndexHook(d_.get());
}

Cursor::~Cursor() = default;

const std::string& Cursor::notice() const { return d_->notice; }

Table& Cursor::table() { return *d_->table; }
const Table& Cursor::table() const { return *d_->table; }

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

bool Cursor::shows(uint32_t recno) const
{
    if (recno < 1 || recno > d_->table->recordCount()) return false;
    const Record rec = d_->table->read(recno);
    if (!d_->table->passes(rec)) return false;
    return !d_->tag() || d_->inScope(keyOf(rec));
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
