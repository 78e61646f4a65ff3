#include "TableImpl.h"

#include "CodePage.h"
#include "DbfHeader.h"
#include "FieldCodec.h"
#include "FileHandle.h"
#include "Lock.h"
#include "MemoFile.h"
#include "Path.h"
#include "TableCheck.h"
#include "TableSwap.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace xb {

namespace {

// How long a shared open waits for a station that holds the table alone: up
// to a second, in short steps.
constexpr int kSharedOpenRounds = 50;
constexpr int kSharedOpenPauseMs = 20;

// Appends held back before they are written as one batch (their keys go into
// the indexes with them, sorted).
constexpr size_t kBatchBytes = 8u << 20;

} // namespace

int32_t todayJulian(const Environment& env)
{
    if (env.today != 0) return env.today;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

namespace {

bool anyMemo(const std::vector<Field>& fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.isMemo(); });
}

} // namespace

void Table::Impl::loadHeader()
{
    std::string first(DbfHeader::kRecordSize, '\0');
    const size_t got = dbf.readAt(0, first.data(), first.size());
    if (got < DbfHeader::kRecordSize) throw Error(Error::Kind::Damaged, path, "lese tabellhode", "tabellhodet er for kort");
    const uint16_t length = DbfHeader::declaredLength(first);
    std::string all(std::max<size_t>(length, DbfHeader::kRecordSize), '\0');
    all.resize(dbf.readAt(0, all.data(), all.size()));
    // The size is taken after the header: others write a record before the
    // count that includes it, so a count read first never outruns the size.
    const uint64_t size = dbf.size();
    header = DbfHeader::parse(all, size, path);
    knownSize = size;
    schema.fields = header.fields;
    schema.codePage = codePageFromMark(header.codePageMark);
    records.setLayout(header.headerLength, header.recordLength);
    assignNullBits();
    if (lockedRecords.empty() && !fileLocked && !headerLocked)
        scheme.emplace(header.hasStructuralIndex(), header.headerLength, header.recordLength);
}

void Table::Impl::assignNullBits()
{
    nullBit.assign(header.fields.size(), -1);
    nullFlagsField = -1;
    for (size_t i = 0; i < header.fields.size(); ++i)
        if (header.fields[i].type == '0') nullFlagsField = int(i);
    if (nullFlagsField < 0) return;
    int bit = 0;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const Field& f = header.fields[i];
        if (f.type == '0') continue;
        if (f.flags & 0x02) nullBit[i] = bit++;
    }
}

void Table::Impl::flushPending() const
{
    if (pending.empty()) return;
    pending += kEofMark;
    const_cast<FileHandle&>(dbf).writeAt(recordOffset(pendingFirst), pending);
    knownSize = std::max(knownSize, recordOffset(pendingFirst) + pending.size());
    pending.clear();
}

// Gives each autoincrementing field of a new record its next value. Shared
// use reads the next value afresh (under the header lock the caller holds):
// another workstation may have appended since.
void Table::Impl::reloadAutoIncrements()
{
    for (auto& a : header.autoIncrements) {
        char b[4];
        dbf.readExact(DbfHeader::autoIncrementOffset(a.field), b, 4, "feltbeskrivelsen");
        a.next = uint32_t(uint8_t(b[0])) | (uint32_t(uint8_t(b[1])) << 8) | (uint32_t(uint8_t(b[2])) << 16) |
                 (uint32_t(uint8_t(b[3])) << 24);
    }
}

void Table::Impl::assignAutoIncrements(std::string& record)
{
    if (!buffered()) reloadAutoIncrements();
    for (auto& a : header.autoIncrements) {
        const Field& f = header.fields[size_t(a.field)];
        for (int i = 0; i < 4; ++i) record[f.offset + size_t(i)] = char((a.next >> (8 * i)) & 0xFF);
        a.next += a.step ? a.step : 1;
    }
    if (header.autoIncrements.empty()) return;
    if (buffered()) autoIncrementsDirty = true;
    else writeAutoIncrements();
}

void Table::Impl::writeAutoIncrements()
{
    for (const auto& a : header.autoIncrements) {
        char b[4];
        for (int i = 0; i < 4; ++i) b[i] = char((a.next >> (8 * i)) & 0xFF);
        dbf.writeAt(DbfHeader::autoIncrementOffset(a.field), std::string_view(b, 4));
    }
    autoIncrementsDirty = false;
}

// In the order a reader after a crash needs: the memo entries the records
// point at, the records, then the count that takes them in.
void Table::Impl::flushAll()
{
    if (memo.isOpen()) memo.flush();
    flushPending();
    if (autoIncrementsDirty && dbf.isOpen()) writeAutoIncrements();
    if (headerDirty && dbf.isOpen()) writeHeaderCount();
}

// Writes the appends held back, then lets the index hooks put their keys in:
// an index entry never reaches the file before the record it points at. When
// either fails, the appends are undone: the table is as it was before them.
void Table::Impl::flushBatch()
{
    const uint32_t first = batchFirst;
    if (first == 0) {
        flushAll();
        return;
    }
    try {
        for (IndexHook* h : hooks) h->beforeAppends(first, header.recordCount);
        flushAll();
        for (IndexHook* h : hooks) h->appendsWritten();
    } catch (...) {
        undoAppends(first);
        throw;
    }
    batchFirst = 0;
}

// Takes back the appends from record `first` on: the header's count as it
// was, the file cut after the last record that stays, the hooks told. (Memo
// entries already written stay unused in the memo file.)
void Table::Impl::undoAppends(uint32_t first)
{
    pending.clear();
    batchFirst = 0;
    header.recordCount = first - 1;
    invalidateCache();
    try {
        dbf.dropView();
        dbf.truncate(recordOffset(first));
        dbf.writeAt(recordOffset(first), std::string_view(&kEofMark, 1));
        knownSize = recordOffset(first) + 1;
        writeHeaderCount();
    } catch (...) {
        // The count is what tells readers how many records there are; the
        // caller learns of the failure that brought us here.
        headerDirty = true;
    }
    for (IndexHook* h : hooks) h->appendsDropped(first);
}

void Table::Impl::beginBatch()
{
    if (!shared() || batch || readOnly || damaged) return;
    const LockRange h = lockScheme().header();
    const bool ownHeader = !headerLocked;
    if (ownHeader && !dbf.lockExclusive(h.offset, h.length)) return;
    try {
        if (memo.isOpen() && !memo.beginBatch()) {
            if (ownHeader) dbf.unlock(h.offset, h.length);
            return;
        }
        rereadCount();
        reloadAutoIncrements();
    } catch (...) {
        if (memo.isOpen()) memo.endBatch();
        if (ownHeader) dbf.unlock(h.offset, h.length);
        throw;
    }
    batch = true;
    batchHeaderLock = ownHeader;
}

void Table::Impl::endBatch()
{
    if (!batch) return;
    const LockRange h = lockScheme().header();
    try {
        flushBatch();
        batch = false;
        if (memo.isOpen()) memo.endBatch();
    } catch (...) {
        batch = false;
        try {
            if (memo.isOpen()) memo.endBatch();
        } catch (...) {
        }
        if (batchHeaderLock) dbf.unlock(h.offset, h.length);
        batchHeaderLock = false;
        throw;
    }
    if (batchHeaderLock) dbf.unlock(h.offset, h.length);
    batchHeaderLock = false;
}

void Table::Impl::rereadCount()
{
    if (batch) return; // the count is this handle's own until the batch ends
    if (headerDirty || !pending.empty()) flushAll();
    char b[DbfHeader::kRecordSize];
    dbf.readExact(0, b, sizeof b, "tabellhodet");
    const uint32_t count = uint32_t(uint8_t(b[4])) | (uint32_t(uint8_t(b[5])) << 8) |
                           (uint32_t(uint8_t(b[6])) << 16) | (uint32_t(uint8_t(b[7])) << 24);
    const uint64_t needed = uint64_t(header.headerLength) + uint64_t(count) * header.recordLength;
    if (needed > knownSize) knownSize = dbf.size();
    if (needed > knownSize) {
        damaged = true;
        fail(Error::Kind::Damaged, "lese tabellhode",
             "postantallet " + std::to_string(count) + " passer ikke med filstørrelsen");
    }
    header.recordCount = count;
    header.flags = uint8_t(b[28]);
    if (lockedRecords.empty() && !fileLocked && !headerLocked)
        scheme.emplace(header.hasStructuralIndex(), header.headerLength, header.recordLength);
}

void Table::Impl::writeHeaderCount()
{
    // Only the date and the record count change; reserved bytes others wrote stay.
    header.setDate(todayJulian(env));
    const std::string rec = header.encodeRecord();
    dbf.writeAt(1, std::string_view(rec.data() + 1, 7));
    headerDirty = false;
}

void Table::Impl::readRaw(uint32_t recno, std::string& out) const
{
    if (!pending.empty() && recno >= pendingFirst) flushPending();
    const uint32_t len = header.recordLength;
    const uint64_t offset = recordOffset(recno);
    if (!shared()) {
        // Nobody else writes or shortens the file: its pages are read in place
        // (a file too short for the record, or one that cannot be mapped, is
        // read below and judged there).
        if (const char* base = dbf.view(offset + len)) {
            out.assign(base + offset, len);
            return;
        }
        out.resize(len);
        if (dbf.readAt(offset, out.data(), len) == len) return;
    } else if (const char* bytes = records.record(dbf, recno, header.recordCount)) {
        out.assign(bytes, len);
        return;
    } else {
        // Another workstation may have taken back an append it had counted
        // (a failed index write): then the record is gone, not damaged.
        const_cast<Impl&>(*this).rereadCount();
        if (recno > header.recordCount)
            throw Error(Error::Kind::NotFound, path, "lese post", "post " + std::to_string(recno) + " finnes ikke");
    }
    damaged = true;
    throw Error(Error::Kind::Damaged, path, "lese post", "post " + std::to_string(recno) + " er avkortet");
}

std::string Table::Impl::readFresh(uint32_t recno) const
{
    if (!pending.empty() && recno >= pendingFirst) flushPending();
    std::string bytes(header.recordLength, '\0');
    dbf.readExact(recordOffset(recno), bytes.data(), bytes.size(), "posten");
    return bytes;
}

bool Table::Impl::takeHeaderLockWithWait()
{
    // Appends hold the header lock for a few writes only; a short wait for
    // another workstation's append belongs to taking it.
    const LockRange r = lockScheme().header();
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (dbf.lockExclusive(r.offset, r.length)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// ---------------------------------------------------------------------------
// Record

Record::Record(const Table& table, uint32_t recno, std::string bytes)
    : table_(&table), recno_(recno), bytes_(std::move(bytes))
{
}

const Schema& Record::schema() const
{
    return table_->schema();
}

Value Record::fieldValue(int index) const
{
    return table_->fieldValue(*this, index);
}

// ---------------------------------------------------------------------------
// Opening and creating

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}

Table::~Table()
{
    try {
        flush();
    } catch (...) {
        // A failed final write is not thrown from a destructor; the header
        // keeps its last written count.
    }
    try {
        unlockAll();
    } catch (...) {
    }
}

std::unique_ptr<Table> Table::open(const std::string& pathIn, OpenMode mode, bool readOnly)
{
    const std::string path = withTableExtension(pathIn);
    const std::string found = findExisting(path);
    if (found.empty()) throw Error(Error::Kind::NotFound, path, "åpne tabell", "filen finnes ikke");
    // A swap of the table's files that a dead process left is finished first.
    const std::string notice = finishAbandonedSwap(found);
    auto d = std::make_unique<Impl>();
    d->path = found;
    d->notice = notice;
    d->mode = mode;
    d->readOnly = readOnly;
    // Exclusive use needs a handle that may take a write lock. A file this
    // user may only read is used alone when nobody else has it open: its
    // share byte is then held shared, which is all a read-only handle can do.
    bool exclusiveLock = mode == OpenMode::Exclusive;
    if (!readOnly || mode == OpenMode::Exclusive) {
        try {
            d->dbf = FileHandle::open(found, FileHandle::Access::ReadWrite);
        } catch (const Error& e) {
            if (!readOnly || e.kind() != Error::Kind::Io) throw;
            exclusiveLock = false;
        }
    }
    if (!d->dbf.isOpen()) d->dbf = FileHandle::open(found, FileHandle::Access::ReadOnly);
    // Two marks: the share byte, which our own stations hold, and the flock
    // mark the other programs of the family on Linux look for (FileHandle::
    // markOpen). A refusal says which of them stood in the way.
    const LockRange share = LockScheme::share();
    const bool exclusive = mode == OpenMode::Exclusive;
    enum class Refusal { None, Station, Program };
    const auto admit = [&] {
        const bool byte = exclusiveLock ? d->dbf.lockExclusive(share.offset, share.length)
                                        : (!exclusive || !d->dbf.lockedByOther(share.offset, share.length)) &&
                                              d->dbf.lockShared(share.offset, share.length);
        if (!byte) return Refusal::Station;
        if (d->dbf.markOpen(exclusive)) return Refusal::None;
        d->dbf.unlock(share.offset, share.length);
        return Refusal::Program;
    };
    Refusal refusal = admit();
    // Another station may hold the table alone for a moment (to see whether
    // it is alone, or to check its structure and index before first use): a
    // shared open waits for that, as an open over the network would, but not
    // without end.
    for (int round = 0; refusal != Refusal::None && !exclusive && round < kSharedOpenRounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSharedOpenPauseMs));
        refusal = admit();
    }
    if (refusal == Refusal::Station)
        throw Error(Error::Kind::Locked, found, "åpne tabell",
                    exclusive ? "tabellen er i bruk av en annen" : "tabellen er åpnet eksklusivt av en annen");
    if (refusal == Refusal::Program)
        throw Error(Error::Kind::Locked, found, "åpne tabell",
                    tableTitle(found) + (exclusive ? " er i bruk av et annet program"
                                                   : " er åpnet eksklusivt av et annet program"));
    d->loadHeader();
    if (anyMemo(d->header.fields)) {
        const std::string memoPath = findExisting(siblingPath(found, ".FPT"));
        if (memoPath.empty())
            throw Error(Error::Kind::NotFound, found, "åpne tabell", "memofilen (.FPT) mangler");
        d->memo = MemoFile::open(memoPath, readOnly ? FileHandle::Access::ReadOnly : FileHandle::Access::ReadWrite,
                                 mode == OpenMode::Shared);
    }
    return std::unique_ptr<Table>(new Table(std::move(d)));
}

std::unique_ptr<Table> Table::fromHeader(std::string_view bytes, const std::string& path)
{
    std::string header(bytes);
    // The records are elsewhere: a header without them is whole by itself.
    if (header.size() >= DbfHeader::kRecordSize)
        for (size_t i = 4; i < 8; ++i) header[i] = 0;
    auto d = std::make_unique<Impl>();
    d->path = path;
    d->readOnly = true;
    d->header = DbfHeader::parse(header, header.size(), path);
    d->schema.fields = d->header.fields;
    d->schema.codePage = codePageFromMark(d->header.codePageMark);
    d->scheme.emplace(d->header.hasStructuralIndex(), d->header.headerLength, d->header.recordLength);
    d->assignNullBits();
    return std::unique_ptr<Table>(new Table(std::move(d)));
}

void Table::create(const std::string& pathIn, const std::vector<Field>& fieldsIn, const CreateOptions& options)
{
    const std::string path = withTableExtension(pathIn);
    if (!findExisting(path).empty()) throw Error(Error::Kind::Invalid, path, "opprette tabell", "filen finnes allerede");
    const std::string target = upperCaseName(path);
    std::vector<Field> fields = fieldsIn;
    layoutFields(fields, options.visualFoxPro, target);
    const bool memo = anyMemo(fields);

    DbfHeader h;
    h.type = options.visualFoxPro ? 0x30 : (memo ? 0xF5 : 0x03);
    h.flags = (options.visualFoxPro && memo) ? 0x02 : 0x00;
    h.codePageMark = codePageMark(options.codePage);
    h.fields = fields;
    h.recordLength = uint16_t(fields.back().offset + fields.back().width);
    h.headerLength = uint16_t(DbfHeader::kRecordSize * (1 + fields.size()) + 1 +
                              (options.visualFoxPro ? DbfHeader::kBacklinkSize : 1));
    h.setDate(todayJulian({}));

    std::string memoPath;
    if (memo) {
        memoPath = siblingPath(target, ".FPT");
        if (!findExisting(memoPath).empty())
            throw Error(Error::Kind::Invalid, memoPath, "opprette tabell", "memofilen finnes allerede");
        MemoFile::create(memoPath, options.memoBlockSize, options.fileMode);
    }
    try {
        FileHandle f = FileHandle::createNew(target, options.fileMode);
        f.writeAt(0, h.encode() + kEofMark);
    } catch (...) {
        if (!memoPath.empty()) ::unlink(memoPath.c_str());
        throw;
    }
}

std::vector<Field> Table::parseFieldDefinitions(std::string_view defs)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= defs.size()) {
        const size_t comma = defs.find(',', start);
        const size_t end = comma == std::string_view::npos ? defs.size() : comma;
        std::string item(defs.substr(start, end - start));
        while (!item.empty() && item.back() == ' ') item.pop_back();
        while (!item.empty() && item.front() == ' ') item.erase(item.begin());
        items.push_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (items.size() % 4 != 0 || items.empty() || items[0].empty())
        throw Error(Error::Kind::Syntax, {}, "lese feltdefinisjoner", "feltene må angis i grupper på fire");
    auto number = [](const std::string& s, const std::string& field) {
        int v = 0;
        if (s.empty()) v = -1;
        for (char c : s) {
            if (c < '0' || c > '9' || v > 100000) {
                v = -1;
                break;
            }
            v = v * 10 + (c - '0');
        }
        if (v < 0 || v > 255)
            throw Error(Error::Kind::Syntax, {}, "lese feltdefinisjoner",
                        "ugyldig tall \"" + s + "\" i feltet " + field);
        return v;
    };
    std::vector<Field> fields;
    uint32_t offset = 1;
    for (size_t i = 0; i < items.size(); i += 4) {
        Field f;
        f.name = items[i];
        for (char& c : f.name)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (items[i + 1].empty())
            throw Error(Error::Kind::Syntax, {}, "lese feltdefinisjoner", "mangler type for feltet " + f.name);
        f.type = items[i + 1][0];
        f.width = uint16_t(number(items[i + 2], f.name));
        f.decimals = uint8_t(number(items[i + 3], f.name));
        f.offset = offset;
        offset += f.width;
        fields.push_back(std::move(f));
    }
    return fields;
}

// ---------------------------------------------------------------------------
// Properties

const std::string& Table::path() const { return d_->path; }
const Schema& Table::schema() const { return d_->schema; }
OpenMode Table::mode() const { return d_->mode; }
bool Table::readOnly() const { return d_->readOnly; }
uint8_t Table::typeByte() const { return d_->header.type; }
bool Table::hasStructuralIndex() const { return d_->header.hasStructuralIndex(); }

void Table::setStructuralIndex(bool on)
{
    d_->requireWritable("merke strukturell indeks");
    if (d_->header.hasStructuralIndex() == on) return;
    char b;
    d_->dbf.readExact(28, &b, 1, "tabellhodet");
    b = char(on ? (uint8_t(b) | 0x01) : (uint8_t(b) & ~0x01));
    d_->dbf.writeAt(28, std::string_view(&b, 1));
    d_->header.flags = uint8_t(b);
    if (d_->lockedRecords.empty() && !d_->fileLocked && !d_->headerLocked)
        d_->scheme.emplace(on, d_->header.headerLength, d_->header.recordLength);
}

uint32_t Table::recordCount() const { return d_->header.recordCount; }

void Table::refresh()
{
    d_->invalidateCache();
    d_->flushBatch();
    if (d_->shared()) d_->rereadCount();
}

uint32_t Table::countInFile() const
{
    char b[8];
    d_->dbf.readExact(0, b, sizeof b, "tabellhodet");
    return uint32_t(uint8_t(b[4])) | (uint32_t(uint8_t(b[5])) << 8) | (uint32_t(uint8_t(b[6])) << 16) |
           (uint32_t(uint8_t(b[7])) << 24);
}

void Table::refuseWrites(const std::string& why)
{
    d_->readOnly = true;
    d_->refusal = why;
}

namespace {

// Why an open whose flock mark could not be had again writes nothing more.
std::string markLost(const std::string& path)
{
    return tableTitle(path) + " er åpnet eksklusivt av et annet program; lukk tabellen og åpne den igjen når "
                              "programmet er ferdig";
}

} // namespace

void Table::beginAlone(const std::string& op)
{
    Impl& d = *d_;
    if (!d.shared() || d.alone) return;
    const LockRange share = LockScheme::share();
    // The share byte converts in one step: refused, it stays shared.
    if (!d.dbf.lockExclusive(share.offset, share.length))
        d.fail(Error::Kind::Locked, op, tableTitle(d.path) + " er i bruk av en annen");
    bool lost = false;
    if (!d.dbf.markOpen(true, &lost)) {
        d.dbf.lockShared(share.offset, share.length);
        // The flock mark cannot convert in one step; when the shared one
        // could not be had again, another program holds the table alone now
        // and this open writes nothing more.
        if (lost)
            refuseWrites(markLost(d.path));
        d.fail(Error::Kind::Locked, op, tableTitle(d.path) + " er i bruk av et annet program");
    }
    d.alone = true;
}

void Table::endAlone()
{
    Impl& d = *d_;
    if (!d.alone) return;
    d.alone = false;
    const LockRange share = LockScheme::share();
    bool lost = false;
    // From exclusive to shared nobody can come between: nobody else holds
    // any mark of the table.
    d.dbf.markOpen(false, &lost);
    d.dbf.lockShared(share.offset, share.length);
    if (lost)
        refuseWrites(markLost(d.path));
}

bool Table::alone() const { return !d_->shared() || d_->alone; }

const std::string& Table::notice() const { return d_->notice; }

bool Table::holdsAppends() const { return d_->batchFirst != 0; }

void Table::writeAppends() { d_->flushBatch(); }

const Environment& Table::environment() const { return d_->env; }

// ---------------------------------------------------------------------------
// Records

Record Table::read(uint32_t recno) const
{
    Record rec(*this, recno, {});
    read(recno, rec);
    return rec;
}

void Table::read(uint32_t recno, Record& into) const
{
    if (recno == 0 || recno > d_->header.recordCount) {
        if (recno != 0 && d_->shared()) const_cast<Impl&>(*d_).rereadCount();
        if (recno == 0 || recno > d_->header.recordCount)
            throw Error(Error::Kind::NotFound, d_->path, "lese post",
                        "post " + std::to_string(recno) + " finnes ikke (tabellen har " +
                            std::to_string(d_->header.recordCount) + ")");
    }
    d_->readRaw(recno, into.bytes_);
    into.table_ = this;
    into.recno_ = recno;
}

void Table::prefetch(uint32_t recno) const
{
    // Only where the records are read in place; elsewhere a read is a read.
    if (d_->shared() || recno == 0 || recno > d_->header.recordCount) return;
    if (const char* base = d_->dbf.mapped(d_->recordOffset(recno) + d_->header.recordLength))
        __builtin_prefetch(base + d_->recordOffset(recno));
}

Record Table::blank() const
{
    std::string bytes(d_->header.recordLength, ' ');
    for (size_t i = 0; i < d_->header.fields.size(); ++i) {
        const Field& f = d_->header.fields[i];
        char* at = bytes.data() + f.offset;
        switch (f.type) {
        case 'I': case 'B': case 'Y': case 'T': case '0':
            std::memset(at, 0, f.width);
            break;
        case 'M': case 'G': case 'W':
            encodeMemoPointer(0, d_->header.binaryMemoPointers(), at, f.width);
            break;
        default:
            break;
        }
    }
    return Record(*this, 0, std::move(bytes));
}

Value Table::fieldValue(const Record& rec, int index) const
{
    const auto& fields = d_->header.fields;
    if (index < 0 || size_t(index) >= fields.size())
        throw Error(Error::Kind::NotFound, d_->path, "lese felt", "feltnummer " + std::to_string(index) + " finnes ikke");
    const Field& f = fields[size_t(index)];
    const std::string& b = rec.bytes();
    if (b.size() < f.offset + f.width)
        throw Error(Error::Kind::Invalid, d_->path, "lese felt", "posten er for kort");
    if (d_->nullBit[size_t(index)] >= 0) {
        const Field& nf = fields[size_t(d_->nullFlagsField)];
        const int bit = d_->nullBit[size_t(index)];
        if (size_t(bit / 8) < nf.width && (uint8_t(b[nf.offset + size_t(bit / 8)]) >> (bit % 8)) & 1) return Value{};
    }
    if (f.isMemo()) return Value::chars(memo(rec, index));
    return decodeField(f, std::string_view(b).substr(f.offset, f.width));
}

void Table::setValue(Record& rec, int index, const Value& v) const
{
    const auto& fields = d_->header.fields;
    if (index < 0 || size_t(index) >= fields.size())
        throw Error(Error::Kind::NotFound, d_->path, "skrive felt", "feltnummer " + std::to_string(index) + " finnes ikke");
    const Field& f = fields[size_t(index)];
    std::string& b = rec.bytes();
    if (b.size() != d_->header.recordLength) throw Error(Error::Kind::Invalid, d_->path, "skrive felt", "posten har feil lengde");
    if (f.isMemo())
        throw Error(Error::Kind::Invalid, d_->path, "skrive felt", "memofeltet " + f.name + " skrives med setMemo");
    const int bit = d_->nullBit[size_t(index)];
    if (bit >= 0) {
        const Field& nf = fields[size_t(d_->nullFlagsField)];
        char& flags = b[nf.offset + size_t(bit / 8)];
        if (v.type == Value::Type::Null) flags = char(uint8_t(flags) | (1u << (bit % 8)));
        else flags = char(uint8_t(flags) & ~(1u << (bit % 8)));
    }
    encodeField(f, v, b.data() + f.offset, d_->path);
}

std::string Table::memo(const Record& rec, int index) const
{
    const auto& fields = d_->header.fields;
    if (index < 0 || size_t(index) >= fields.size() || !fields[size_t(index)].isMemo())
        throw Error(Error::Kind::Invalid, d_->path, "lese memo", "feltet er ikke et memofelt");
    const Field& f = fields[size_t(index)];
    uint32_t block = 0;
    if (!decodeMemoPointer(std::string_view(rec.bytes()).substr(f.offset, f.width), d_->header.binaryMemoPointers(),
                           block)) {
        d_->damaged = true;
        throw Error(Error::Kind::Damaged, d_->path, "lese memo",
                    "post " + std::to_string(rec.recno()) + " har en ugyldig memopeker i " + f.name);
    }
    if (block == 0) return {};
    try {
        return d_->memo.read(block);
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::Damaged) d_->damaged = true;
        throw;
    }
}

void Table::setMemo(Record& rec, int index, std::string_view text)
{
    const auto& fields = d_->header.fields;
    if (index < 0 || size_t(index) >= fields.size() || !fields[size_t(index)].isMemo())
        throw Error(Error::Kind::Invalid, d_->path, "skrive memo", "feltet er ikke et memofelt");
    d_->requireWritable("skrive memo");
    const Field& f = fields[size_t(index)];
    if (rec.bytes().size() != d_->header.recordLength)
        throw Error(Error::Kind::Invalid, d_->path, "skrive memo", "posten har feil lengde");
    // A changed memo always gets new blocks: the old entry may still belong to
    // the record on disk (the edit may yet be cancelled) or to a copy of it.
    const uint32_t block = text.empty() ? 0 : d_->memo.append(text);
    encodeMemoPointer(block, d_->header.binaryMemoPointers(), rec.bytes().data() + f.offset, f.width);
}

void Table::write(const Record& rec)
{
    d_->requireWritable("skrive post");
    const uint32_t recno = rec.recno();
    if (rec.bytes().size() != d_->header.recordLength)
        throw Error(Error::Kind::Invalid, d_->path, "skrive post", "posten har feil lengde");
    if (recno == 0 || recno > d_->header.recordCount)
        throw Error(Error::Kind::NotFound, d_->path, "skrive post", "post " + std::to_string(recno) + " finnes ikke");
    // Like FoxPro, a write locks its record for the moment when the caller
    // has not locked it.
    const bool autoLock = d_->shared() && !d_->fileLocked && !d_->lockedRecords.count(recno);
    if (autoLock) {
        const LockRange r = d_->lockScheme().record(recno);
        if (!d_->dbf.lockExclusive(r.offset, r.length))
            throw Error(Error::Kind::Locked, d_->path, "skrive post",
                        "post " + std::to_string(recno) + " er låst av en annen bruker");
    }
    try {
        // Appends held back go first: the indexes hold their keys by now.
        if (d_->batchFirst != 0) d_->flushBatch();
        else d_->flushPending();
        const std::string before = d_->hooks.empty() ? std::string() : d_->readFresh(recno);
        try {
            // The indexes lock their files and leave their trace first; the
            // memo entries the record points at, and the memo file's next
            // free block past them, reach the disk before the record does.
            for (IndexHook* h : d_->hooks) h->beforeChange(recno, before, rec.bytes());
            if (d_->memo.isOpen()) d_->memo.flush();
            d_->dbf.writeAt(d_->recordOffset(recno), rec.bytes());
        } catch (...) {
            for (IndexHook* h : d_->hooks) h->writeAbandoned();
            throw;
        }
        d_->records.update(recno, rec.bytes());
        try {
            for (IndexHook* h : d_->hooks) h->recordChanged(recno, before, rec.bytes());
        } catch (...) {
            // An index that could not follow: the record goes back as it was.
            d_->dbf.writeAt(d_->recordOffset(recno), before);
            d_->records.update(recno, before);
            throw;
        }
    } catch (...) {
        if (autoLock) {
            const LockRange r = d_->lockScheme().record(recno);
            d_->dbf.unlock(r.offset, r.length);
        }
        throw;
    }
    if (autoLock) {
        const LockRange r = d_->lockScheme().record(recno);
        d_->dbf.unlock(r.offset, r.length);
    }
}

uint32_t Table::append(Record& rec)
{
    d_->requireWritable("legge til post");
    if (rec.bytes().size() != d_->header.recordLength)
        throw Error(Error::Kind::Invalid, d_->path, "legge til post", "posten har feil lengde");
    if (rec.bytes()[0] != '*') rec.bytes()[0] = ' ';
    if (d_->buffered()) return appendBuffered(rec);
    const bool shared = d_->shared();
    const bool takeHeader = shared && !d_->headerLocked;
    if (takeHeader && !d_->takeHeaderLockWithWait())
        throw Error(Error::Kind::Locked, d_->path, "legge til post", "tabellhodet er låst av en annen bruker");
    const LockRange headerLock = d_->lockScheme().header();
    // The new record's own lock is held until its keys are in: another
    // workstation that changed it in between would find its keys added
    // after its own change. (Without indexes there are no keys to wait for.)
    LockRange recordLock{0, 0};
    auto release = [&] {
        if (recordLock.length) d_->dbf.unlock(recordLock.offset, recordLock.length);
        if (takeHeader) d_->dbf.unlock(headerLock.offset, headerLock.length);
    };
    try {
        if (shared) d_->rereadCount();
        const uint32_t recno = d_->header.recordCount + 1;
        if (recno == 0) throw Error(Error::Kind::Invalid, d_->path, "legge til post", "tabellen er full");
        // A file lock held elsewhere covers the new record too. (A file lock
        // taken after this cannot start a batch while the header lock is
        // held here, so the count stays right.)
        if (shared && !d_->fileLocked && !d_->lockedRecords.count(recno)) {
            const LockRange r = d_->lockScheme().record(recno);
            const bool free = d_->hooks.empty() ? !d_->dbf.lockedByOther(r.offset, r.length)
                                                : d_->dbf.lockExclusive(r.offset, r.length);
            if (!free) throw Error(Error::Kind::Locked, d_->path, "legge til post", "tabellen er låst av en annen bruker");
            if (!d_->hooks.empty()) recordLock = r;
        }
        const uint64_t end = d_->recordOffset(recno) + d_->header.recordLength;
        if (end + 1 > 0x7FFFFFFFull) throw Error(Error::Kind::Invalid, d_->path, "legge til post", "tabellen er full (2 GB)");
        d_->assignAutoIncrements(rec.bytes());
        std::string out;
        out.reserve(rec.bytes().size() + 1);
        out += rec.bytes();
        out += kEofMark;
        try {
            // The indexes leave their trace before the record and the count
            // that takes it in reach the disk; the keys follow them.
            for (IndexHook* h : d_->hooks) h->beforeAppends(recno, recno);
            d_->dbf.writeAt(d_->recordOffset(recno), out);
            d_->knownSize = std::max(d_->knownSize, d_->recordOffset(recno) + out.size());
            d_->header.recordCount = recno;
            if (shared) d_->writeHeaderCount();
            else d_->headerDirty = true;
            rec = Record(*this, recno, std::move(rec.bytes()));
            for (IndexHook* h : d_->hooks) h->recordAppended(recno, rec.bytes(), false);
        } catch (...) {
            d_->undoAppends(recno);
            throw;
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    return rec.recno();
}

uint32_t Table::appendBuffered(Record& rec)
{
    Impl& d = *d_;
    const uint32_t recno = d.header.recordCount + 1;
    if (recno == 0) throw Error(Error::Kind::Invalid, d.path, "legge til post", "tabellen er full");
    const uint64_t end = d.recordOffset(recno) + d.header.recordLength;
    if (end + 1 > 0x7FFFFFFFull) throw Error(Error::Kind::Invalid, d.path, "legge til post", "tabellen er full (2 GB)");
    d.assignAutoIncrements(rec.bytes());
    if (d.pending.empty()) d.pendingFirst = recno;
    if (d.batchFirst == 0) d.batchFirst = recno;
    d.pending += rec.bytes();
    d.header.recordCount = recno;
    d.headerDirty = true;
    rec = Record(*this, recno, std::move(rec.bytes()));
    try {
        for (IndexHook* h : d.hooks) h->recordAppended(recno, rec.bytes(), true);
    } catch (...) {
        // A key that cannot be made: this record is taken back, the batch stays.
        d.pending.resize(d.pending.size() - rec.bytes().size());
        d.header.recordCount = recno - 1;
        if (d.batchFirst == recno) d.batchFirst = 0;
        throw;
    }
    if (size_t(recno - d.batchFirst + 1) * d.header.recordLength >= kBatchBytes) d.flushBatch();
    return recno;
}

void Table::setDeleted(uint32_t recno, bool deleted)
{
    d_->requireWritable("slette post");
    if (recno == 0 || recno > d_->header.recordCount)
        throw Error(Error::Kind::NotFound, d_->path, "slette post", "post " + std::to_string(recno) + " finnes ikke");
    Record rec(*this, recno, d_->readFresh(recno));
    const char mark = deleted ? '*' : ' ';
    if (rec.bytes()[0] == mark) return;
    rec.bytes()[0] = mark;
    write(rec);
}

void Table::flush()
{
    d_->flushBatch();
    for (IndexHook* h : d_->hooks) h->flush();
}

uint32_t Table::takeBackRecordsPastCount()
{
    d_->requireExclusive("ta med poster etter postantallet");
    flush();
    return d_->countInPastCount();
}

uint32_t Table::cutOffUnreportedAppends(const std::function<bool(uint32_t first, uint32_t last)>& cutOff)
{
    Impl& d = *d_;
    if (d.readOnly || d.damaged || !d.dbf.writable()) return 0;
    flush();
    try {
        if (d.shared()) d.rereadCount();
        if (countRecordsPastCount(d.dbf, d.header, d.dbf.size()) == 0) return 0;   // as nearly always
    } catch (const Error&) {
        return 0;   // a table that cannot be read so far is for others to say
    }
    // Someone's append may be under way: looked at again under the header
    // lock, taken once (an append holds it; the next writer comes later).
    const LockRange h = d.lockScheme().header();
    const bool takeHeader = d.shared() && !d.headerLocked && !d.batch;
    if (takeHeader && !d.dbf.lockExclusive(h.offset, h.length)) return 0;
    uint32_t cut = 0;
    try {
        if (d.shared()) d.rereadCount();
        const uint32_t past = countRecordsPastCount(d.dbf, d.header, d.dbf.size());
        const uint32_t first = d.header.recordCount + 1;
        if (past > 0 && cutOff(first, first + past - 1)) {
            d.invalidateCache();
            d.dbf.dropView();
            d.dbf.truncate(d.recordOffset(first));
            d.dbf.writeAt(d.recordOffset(first), std::string_view(&kEofMark, 1));
            d.knownSize = d.recordOffset(first) + 1;
            cut = past;
        }
    } catch (...) {
        if (takeHeader) d.dbf.unlock(h.offset, h.length);
        throw;
    }
    if (takeHeader) d.dbf.unlock(h.offset, h.length);
    d.cutOff += cut;
    return cut;
}

uint32_t Table::recordsCutOff() const { return d_->cutOff; }

uint32_t Table::Impl::countInPastCount()
{
    Impl& d = *this;
    const uint32_t taken = countRecordsPastCount(d.dbf, d.header, d.dbf.size());
    if (taken == 0) return 0;
    const uint32_t first = d.header.recordCount + 1;
    d.header.recordCount += taken;
    // An autoincrementing field goes on after the highest value the records hold.
    for (auto& a : d.header.autoIncrements) {
        const Field& f = d.header.fields[size_t(a.field)];
        for (uint32_t r = first; r <= d.header.recordCount; ++r) {
            char b[4];
            d.dbf.readExact(d.recordOffset(r) + f.offset, b, 4, "posten");
            const uint32_t v = uint32_t(uint8_t(b[0])) | (uint32_t(uint8_t(b[1])) << 8) |
                               (uint32_t(uint8_t(b[2])) << 16) | (uint32_t(uint8_t(b[3])) << 24);
            const uint32_t step = a.step ? a.step : 1;
            if (v >= a.next) a.next = v + step;
        }
    }
    d.writeAutoIncrements();
    const uint64_t end = d.recordOffset(d.header.recordCount + 1);
    d.dbf.truncate(end);
    d.dbf.writeAt(end, std::string(1, kEofMark));
    d.knownSize = end + 1;
    d.writeHeaderCount();
    d.invalidateCache();
    return taken;
}

// ---------------------------------------------------------------------------
// Locks

bool Table::lockRecord(uint32_t recno)
{
    if (recno == 0 || d_->readOnly) return false;
    if (d_->lockedRecords.count(recno)) return true;
    if (d_->shared() && !d_->fileLocked) {
        const LockRange r = d_->lockScheme().record(recno);
        if (!d_->dbf.lockExclusive(r.offset, r.length)) return false;
    }
    d_->lockedRecords.insert(recno);
    // A locked record is read afresh: someone may have changed it just before.
    d_->records.dropRecord(recno);
    return true;
}

void Table::unlockRecord(uint32_t recno)
{
    if (!d_->lockedRecords.erase(recno)) return;
    // Under a file lock the byte belongs to the file lock's range as well.
    if (d_->shared() && !d_->fileLocked) {
        const LockRange r = d_->lockScheme().record(recno);
        d_->dbf.unlock(r.offset, r.length);
    }
}

bool Table::lockHeader()
{
    if (d_->readOnly) return false;
    if (d_->headerLocked) return true;
    if (d_->batch) {
        // The batch holds the byte already; from now on it is the caller's.
        d_->batchHeaderLock = false;
    } else if (d_->shared()) {
        const LockRange r = d_->lockScheme().header();
        if (!d_->dbf.lockExclusive(r.offset, r.length)) return false;
        d_->rereadCount();
    }
    d_->headerLocked = true;
    return true;
}

void Table::unlockHeader()
{
    if (!d_->headerLocked) return;
    d_->headerLocked = false;
    if (d_->batch) {
        // The batch still needs the byte; it lets it go when it ends.
        d_->batchHeaderLock = true;
    } else if (d_->shared()) {
        const LockRange r = d_->lockScheme().header();
        d_->dbf.unlock(r.offset, r.length);
    }
}

bool Table::lockFile()
{
    if (d_->readOnly) return false;
    if (d_->fileLocked) return true;
    if (d_->shared()) {
        const LockRange r = d_->lockScheme().file();
        if (!d_->dbf.lockExclusive(r.offset, r.length)) return false;
        d_->invalidateCache();
        // Others may have appended since the count was last read, and none
        // can now: whatever goes over every record (a rebuild of the
        // indexes) must see theirs too.
        try {
            d_->rereadCount();
        } catch (...) {
            d_->dbf.unlock(r.offset, r.length);
            throw;
        }
    }
    d_->fileLocked = true;
    // Nobody else appends or changes records now: appends may be batched.
    d_->beginBatch();
    return true;
}

void Table::unlockFile()
{
    if (!d_->fileLocked) return;
    d_->endBatch();
    d_->fileLocked = false;
    if (!d_->shared()) return;
    const LockScheme scheme = d_->lockScheme();
    const LockRange r = scheme.file();
    d_->dbf.unlock(r.offset, r.length);
    // Releasing the range released the record locks inside it too: take them
    // again (at once; one taken by someone else meanwhile is no longer ours).
    for (auto it = d_->lockedRecords.begin(); it != d_->lockedRecords.end();) {
        const LockRange rr = scheme.record(*it);
        if (d_->dbf.lockExclusive(rr.offset, rr.length)) ++it;
        else it = d_->lockedRecords.erase(it);
    }
}

void Table::unlockAll()
{
    if (d_->fileLocked) {
        d_->lockedRecords.clear();
        unlockFile();
    }
    while (!d_->lockedRecords.empty()) unlockRecord(*d_->lockedRecords.begin());
    unlockHeader();
}

bool Table::isRecordLocked(uint32_t recno) const
{
    return d_->fileLocked || d_->lockedRecords.count(recno) > 0;
}

std::vector<uint32_t> Table::lockedRecords() const
{
    return {d_->lockedRecords.begin(), d_->lockedRecords.end()};
}

bool Table::fileLocked() const
{
    return d_->fileLocked;
}

// ---------------------------------------------------------------------------
// Index hooks

void Table::addIndexHook(IndexHook* hook)
{
    if (hook && std::find(d_->hooks.begin(), d_->hooks.end(), hook) == d_->hooks.end()) d_->hooks.push_back(hook);
}

void Table::removeIndexHook(IndexHook* hook)
{
    d_->hooks.erase(std::remove(d_->hooks.begin(), d_->hooks.end(), hook), d_->hooks.end());
}

} // namespace xb
