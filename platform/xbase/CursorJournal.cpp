// A cursor's trace in the journals of its index files (CdxJournal.h): before
// the table writes a record whose keys change, or appended records, each
// index file's write lock is taken and an intent naming the records goes
// into its journal; the lock is held until the keys are in and written, and
// the write-back clears the journal. A writer that dies in between leaves the
// intent; whoever takes the write lock next mends it here: the old keys the
// intent names go, each named record's keys are computed again from the
// record on disk and put in. A record somebody else has locked is left for
// later (the intent stays), and an open that could not mend says so. When
// the index file could not tell whether a dead writer's saved pages were its
// own, no named key is put into it: every tag is built anew, and the open
// says so.
#include "CursorImpl.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace xb {

using namespace cursor;

namespace {

constexpr char kAppends = 'A';
constexpr char kEdit = 'E';
constexpr char kRebuild = CdxFile::kRebuildIntent;

char upperKind(char kind) { return kind >= 'a' && kind <= 'z' ? char(kind - 'a' + 'A') : kind; }

// One record an intent names, with the keys the index may still hold for it
// (by tag name) that are no longer its keys.
struct Named {
    uint32_t recno = 0;
    bool edit = false;   // named by an edit (else by an append)
    std::vector<std::pair<std::string, std::string>> oldKeys;
};

// The records an intent names; throws on one that cannot be read.
std::vector<Named> namedRecords(const CdxJournal::Block& intent)
{
    std::vector<Named> out;
    size_t at = 0;
    const char kind = upperKind(intent.kind);
    if (kind == kAppends) {
        const uint32_t first = CdxJournal::take(intent.payload, at, 4), last = CdxJournal::take(intent.payload, at, 4);
        if (last < first || last - first > 100000000u) throw std::runtime_error("ugyldig intensjon");
        for (uint32_t r = first; r <= last; ++r) out.push_back({r, false, {}});
    } else if (kind == kEdit) {
        Named n;
        n.edit = true;
        n.recno = CdxJournal::take(intent.payload, at, 4);
        while (at < intent.payload.size()) {
            if (at + CdxTag::kNameLength > intent.payload.size()) throw std::runtime_error("kort intensjon");
            const std::string tag = normalTagName(intent.payload.substr(at, CdxTag::kNameLength));
            at += CdxTag::kNameLength;
            const uint32_t len = CdxJournal::take(intent.payload, at, 2);
            if (at + len > intent.payload.size()) throw std::runtime_error("kort intensjon");
            n.oldKeys.emplace_back(tag, intent.payload.substr(at, len));
            at += len;
        }
        out.push_back(std::move(n));
    } else {
        throw std::runtime_error("ukjent intensjon");
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- the trace

void Cursor::Impl::holdForWrite(OpenIndex& ix)
{
    ix.file->lockWrite();
    heldFiles.push_back(&ix);
}

// The index files in the order every process takes their write locks in
// when it holds several at once (by path): two writers never wait for each
// other's.
std::vector<OpenIndex*> Cursor::Impl::inLockOrder() const
{
    std::vector<OpenIndex*> files;
    for (const auto& ix : indexes) files.push_back(ix.get());
    std::sort(files.begin(), files.end(),
              [](const OpenIndex* a, const OpenIndex* b) { return a->file->path() < b->file->path(); });
    return files;
}

void Cursor::Impl::beforeChange(uint32_t recno, const std::string& before, const std::string& after)
{
    const Record old = recordOf(recno, before);
    const Record now = recordOf(recno, after);
    for (OpenIndex* ix : inLockOrder()) {
        // The keys the index may hold for the record until its change is in.
        std::string payload;
        bool changes = false;
        for (const OpenTag& tag : ix->tags) {
            const bool wasIn = tag.included(old), isIn = tag.included(now);
            const std::string oldKey = wasIn ? tag.key.key(old) : std::string();
            if (wasIn == isIn && (!wasIn || oldKey == tag.key.key(now))) continue;
            changes = true;
            if (!wasIn) continue;
            std::string name = tag.info.name;
            name.resize(CdxTag::kNameLength, ' ');
            payload += name;
            CdxJournal::put(payload, uint32_t(oldKey.size()), 2);
            payload += oldKey;
        }
        if (!changes) continue;
        std::string intent;
        CdxJournal::put(intent, recno, 4);
        holdForWrite(*ix);
        ix->file->journalIntent(kEdit, intent + payload);
    }
}

void Cursor::Impl::beforeAppends(uint32_t first, uint32_t last)
{
    std::string intent;
    CdxJournal::put(intent, first, 4);
    CdxJournal::put(intent, last, 4);
    for (OpenIndex* ix : inLockOrder()) {
        holdForWrite(*ix);
        ix->file->journalIntent(kAppends, intent);
    }
}

void Cursor::Impl::writeAbandoned() { releaseHeld(false); }

// The one file's lock, once its part of the write is done: its changes are
// written now (a failure is thrown; the file is as it was).
void Cursor::Impl::releaseHeldFile(OpenIndex& ix)
{
    const auto it = std::find(heldFiles.begin(), heldFiles.end(), &ix);
    if (it == heldFiles.end()) return;
    heldFiles.erase(it);
    ix.file->unlockWrite();
}

// Lets go of the write locks held across a table write. `ok`: what changed
// under them is written (a failure is thrown once all are let go); else
// the write failed and every error here is quiet.
void Cursor::Impl::releaseHeld(bool ok)
{
    std::exception_ptr failure;
    while (!heldFiles.empty()) {
        OpenIndex* ix = heldFiles.back();
        heldFiles.pop_back();
        try {
            ix->file->unlockWrite();
        } catch (...) {
            if (ok && !failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- mending

void Cursor::Impl::mendJournal(CdxFile* file, std::vector<CdxJournal::Block>& intents)
{
    OpenIndex* ix = nullptr;
    for (const auto& i : indexes)
        if (i->file.get() == file) ix = i.get();
    if (!ix) return;   // not loaded yet: recover() comes once it is
    const uint32_t count = table->countInFile();
    std::vector<CdxJournal::Block> waiting;
    for (CdxJournal::Block& intent : intents) {
        const char kind = upperKind(intent.kind);
        if (kind == CdxFile::kRebuildUnknown || kind == CdxFile::kRebuildDamaged) {
            if (!rebuildForJournal(*ix)) {
                waiting.push_back(std::move(intent));
            } else {
                // The user learns why an open took longer, and support finds it in the trace.
                const std::string why =
                    kind == CdxFile::kRebuildDamaged
                        ? "et program ble avbrutt mens det skrev i den, og journalen over det som var tatt vare på "
                          "for å rette den, kunne ikke leses hel (den er avkortet eller skadet)."
                        : "et program ble avbrutt mens det skrev i den, og det som var tatt vare på for å rette den, "
                          "kunne ikke sikkert knyttes til denne filen (den kan være kopiert, lagt på plass på nytt "
                          "eller endret av et annet program siden).";
                notice += std::string(notice.empty() ? "" : "\n") + "Indeksen " + file->path() +
                          " er bygd opp på nytt fra tabellen: " + why;
            }
            continue;
        }
        if (upperKind(intent.kind) == kRebuild) {
            // The definitions it names: a rebuild in place cut off may have
            // left the file's own half written.
            if (!rebuildForJournal(*ix, CdxFile::rebuildDefinitions(intent))) waiting.push_back(std::move(intent));
            continue;
        }
        std::vector<Named> records;
        try {
            records = namedRecords(intent);
        } catch (const std::exception&) {
            continue;   // nothing it names can be known: it goes
        }
        std::vector<uint32_t> locked;
        bool all = true;
        for (const Named& n : records) {
            if (n.recno > count || table->isRecordLocked(n.recno)) continue;
            if (!table->lockRecord(n.recno)) {
                all = false;
                break;
            }
            locked.push_back(n.recno);
        }
        if (all)
            for (const Named& n : records) mendRecord(*ix, n.recno <= count ? n.recno : 0, n.recno, n.oldKeys);
        for (const uint32_t r : locked) table->unlockRecord(r);
        if (!all) waiting.push_back(std::move(intent));
    }
    intents = std::move(waiting);
    if (!intents.empty() && notice.find(file->path()) == std::string::npos)
        notice += std::string(notice.empty() ? "" : "\n") + "Indeksen " + file->path() + " kunne ikke repareres ferdig etter at et program ble avbrutt midt i "
                 "en endring: en post den gjelder, er låst av en annen bruker. Tabellen er åpnet bare for lesing. "
                 "Lukk den og åpne den igjen når posten er ledig.";
}

// A reader's mend of tag `t` of a copy of the index in memory, the very
// mend the next writer makes in the file: the old keys the intents name go,
// the named records' keys as the records now give them are put in, each
// when a read first comes to the leaf it falls in (a statement that looks
// up a few keys pays for the leaves it reads, not for every record the
// journal names; a unique tag's at once). False
// where the writer would look through the table for the record that is to
// hold a unique key that went, and for intents that name more records than
// a build of the tag would cost (a key put in or taken out of a tree costs
// several times what one key of a build does).
bool Cursor::Impl::mendInMemory(const std::vector<CdxJournal::Block>& intents, CdxFile& copy, int t,
                                const std::string& path)
{
    table->refresh();
    const uint32_t count = table->recordCount();
    const uint64_t kMostRecords = std::max<uint64_t>(4096, count / 8);
    const CdxTag def = copy.tag(t);
    std::vector<Named> records;
    uint64_t named = 0;
    for (const CdxJournal::Block& intent : intents) {
        try {
            if (upperKind(intent.kind) == kAppends) {
                // Counted before they are listed: an append may name millions.
                size_t at = 0;
                const uint64_t first = CdxJournal::take(intent.payload, at, 4);
                const uint64_t last = CdxJournal::take(intent.payload, at, 4);
                named += last >= first ? last - first + 1 : 0;
            } else {
                ++named;
            }
            if (named > kMostRecords) return false;
            std::vector<Named> some = namedRecords(intent);
            std::move(some.begin(), some.end(), std::back_inserter(records));
        } catch (const std::exception&) {
            return false;
        }
    }
    const OpenTag tag = openTag(def, path);
    Record rec = table->blank();
    std::string key;
    // One change of the copy for all of it: a page is set aside for undoing
    // once, not at every key (nothing is undone in a copy that goes when
    // its mend fails).
    struct Batch {
        CdxFile& file;
        explicit Batch(CdxFile& f) : file(f) { file.lockWrite(); }
        ~Batch()
        {
            try {
                file.unlockWrite();
            } catch (...) {
            }
        }
    } batch(copy);
    // Filed in key order: consecutive entries reach the same pages, and a
    // leaf's page is looked at once for all of its entries.
    std::vector<std::pair<std::string, uint32_t>> removes, inserts;
    removes.reserve(records.size());
    inserts.reserve(records.size());
    for (const Named& n : records) {
        // An edit names every tag whose key it changes: one that holds
        // every record and is not named has the record's key already.
        if (n.edit && !tag.forClause &&
            std::none_of(n.oldKeys.begin(), n.oldKeys.end(), [&](const auto& k) { return k.first == def.name; }))
            continue;
        bool in = false;
        if (n.recno != 0 && n.recno <= count) {
            table->read(n.recno, rec);
            in = tag.included(rec);
            if (in) tag.key.key(rec, key);
        }
        for (const auto& [name, old] : n.oldKeys) {
            if (name != def.name) continue;
            // The record still has the key the intent names (its writer
            // died before the record was written): taking the entry out to
            // put it back in changes nothing.
            if (in && !def.unique() && old == key) continue;
            if (!def.unique()) removes.emplace_back(old, n.recno);
            else if (copy.remove(t, old, n.recno)) return false;
        }
        if (!in) continue;
        if (!def.unique()) inserts.emplace_back(key, n.recno);
        else copy.insert(t, key, n.recno);
    }
    std::sort(removes.begin(), removes.end());
    std::sort(inserts.begin(), inserts.end());
    for (const auto& [k, r] : removes) copy.deferRemove(t, k, r);
    for (const auto& [k, r] : inserts) copy.deferInsert(t, k, r);
    return true;
}

// Every tag built anew from the records (the table changed while it was not
// ours to follow), with nobody changing records meanwhile.
bool Cursor::Impl::rebuildForJournal(OpenIndex& ix, const std::vector<CdxTag>& defs)
{
    // (No record 0 is ever locked: only the file lock covers it.)
    const bool lock = table->mode() == OpenMode::Shared && !table->isRecordLocked(0);
    if (lock && !table->lockFile()) return false;
    bool began = false;
    try {
        rebuild(ix, placementForRebuild(began), defs);
    } catch (...) {
        if (began) table->endAlone();
        if (lock) table->unlockFile();
        throw;
    }
    if (began) table->endAlone();
    if (lock) table->unlockFile();
    return true;
}

CdxFile::Placement Cursor::Impl::placementForRebuild(bool& began)
{
    began = false;
    if (!table->alone()) {
        try {
            table->beginAlone("bygge indeksen på nytt");
            began = true;
        } catch (const Error& e) {
            // Another station or program has the table open: it sees the
            // new index only in the file it already holds.
            if (e.kind() != Error::Kind::Locked) throw;
            return CdxFile::Placement::InPlace;
        }
    }
    return CdxFile::Placement::Rename;
}

// Record `recno` (`present` = recno when it lies in the table, 0 when the
// append that would have made it never counted it): the old keys go, the
// record's own keys are put in where they are missing.
void Cursor::Impl::mendRecord(OpenIndex& ix, uint32_t present, uint32_t recno,
                              const std::vector<std::pair<std::string, std::string>>& oldKeys)
{
    for (const auto& [name, key] : oldKeys) {
        for (size_t t = 0; t < ix.tags.size(); ++t) {
            if (ix.tags[t].info.name != name) continue;
            if (ix.file->remove(int(t), key, recno) && ix.tags[t].info.unique) replaceHolder(ix, int(t), key, recno);
        }
    }
    if (present == 0) return;
    const Record rec = table->read(present);
    for (size_t t = 0; t < ix.tags.size(); ++t)
        if (ix.tags[t].included(rec)) ix.file->insert(int(t), ix.tags[t].key.key(rec), present);
}

} // namespace xb
