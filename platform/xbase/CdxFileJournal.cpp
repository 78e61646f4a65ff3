// CdxFile and its change journal (CdxJournal.h): the old pages a write-back
// is about to overwrite, written first and put back by whoever finds them
// left behind; the intents of writers, handed to the owner's mender; and a
// reader's view of the file with the old pages laid over it.
#include "CdxFileInternal.h"
#include "SharedTrust.h"
#include "SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace xb {

using namespace cdxfile;

namespace {

// Intents that a mend tried and could not finish are kept under a kind of
// their own (lower case): a reader does not take the write lock again for
// them; the next writer tries them again.
char waitingKind(char kind) { return kind >= 'A' && kind <= 'Z' ? char(kind - 'A' + 'a') : kind; }
// Saved pages: 'S' names the file by its identity (kStampOffset); 'P', of
// journals written before there was one, by a device and inode number that
// differ from one workstation to the next: whose file those are, nobody can
// tell.
constexpr char kSaved = 'S';
constexpr char kSavedByInode = 'P';
bool isPages(const CdxJournal::Block& b) { return b.kind == kSaved || b.kind == kSavedByInode; }
constexpr size_t kHeadBytes = 12;   // root, free list, version counter

// The old bytes of one write-back, as an 'S' block holds them.
struct Pages {
    uint64_t stamp = 0, length = 0;
    std::string headAfter;   // the compound header's first bytes the write-back writes
    struct Piece {
        uint32_t start;
        std::string bytes;
    };
    std::vector<Piece> pieces;

    // The header's first bytes before the write-back (empty: unknown).
    std::string headBefore() const
    {
        for (const Piece& p : pieces)
            if (p.start == 0 && p.bytes.size() >= kHeadBytes) return p.bytes.substr(0, kHeadBytes);
        return {};
    }
};

Pages decodePages(const std::string& payload)
{
    Pages p;
    size_t at = 0;
    p.stamp = CdxJournal::take(payload, at, 8);
    p.length = CdxJournal::take(payload, at, 8);
    if (at + kHeadBytes > payload.size()) throw std::runtime_error("kort journalblokk");
    p.headAfter = payload.substr(at, kHeadBytes);
    at += kHeadBytes;
    while (at < payload.size()) {
        const uint32_t start = uint32_t(CdxJournal::take(payload, at, 4));
        const uint32_t n = uint32_t(CdxJournal::take(payload, at, 4));
        if (at + n > payload.size()) throw std::runtime_error("kort journalblokk");
        p.pieces.push_back({start, payload.substr(at, n)});
        at += n;
    }
    return p;
}

uint32_t be32(const std::string& s, size_t at)
{
    return cdx::readBe32(reinterpret_cast<const uint8_t*>(s.data()) + at);
}

} // namespace

// A journal left by others is opened as soon as it is there (looked for
// under each outermost lock); one of our own is made only when there is
// something to put into it (makeJournal), so an index nobody writes leaves
// no file behind.
void CdxFile::openJournal()
{
    if (!journaled_ || readOnly_ || journal_.isOpen()) return;
    journal_.openExistingForWriting(journalPath_);
}

// A reader that may not write looks at the journal only for a moment: it
// keeps no hold on it that would stop the last writer from removing it.
std::vector<CdxJournal::Block> CdxFile::peekJournal() const
{
    CdxJournal journal;
    if (!journaled_ || !journal.openForReading(journalPath_)) return {};
    return journal.read();
}

void CdxFile::makeJournal()
{
    if (!journaled_ || readOnly_ || journal_.isOpen()) return;
    struct stat st {};
    const bool known = ::fstat(fd_, &st) == 0;
    const uint32_t mode = known ? uint32_t(st.st_mode & 07777) : 0666;
    const uint32_t group = known ? uint32_t(st.st_gid) : CdxJournal::kAnyGroup;
    try {
        journal_.openForWriting(journalPath_, mode, group);
        journal_.read();
    } catch (const Error&) {
        // A folder where no file may be made: the index is used without a
        // journal, as before there was one; a crash there leaves no trace.
        journal_.close();
    }
}

void CdxFile::journalIntent(char kind, std::string_view payload)
{
    if (writeDepth_ == 0) throw Error(Error::Kind::Invalid, path_, kOperation, "journal uten skrivelås");
    makeJournal();
    journal_.append(kind, payload);
}

bool CdxFile::recover()
{
    if (readOnly_ || !journaled_) return true;
    openJournal();
    if (!journal_.isOpen()) return true;
    if (!exclusive_) {
        // A look under the read lock first: there is seldom anything, and an
        // open should not wait for the write lock for nothing.
        lockRead();
        const bool empty = journal_.read().empty();
        unlockRead();
        if (empty) return true;
    }
    lockWrite();
    unlockWrite();
    return pending_.empty();
}

// The identity in the file's compound header (0: none yet).
uint64_t CdxFile::fileStamp() const
{
    uint8_t b[8];
    readFileBytes(kStampOffset, b, sizeof b);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

// Gives the file an identity when it has none: written on its own, before
// any saved pages name it (a kill in between leaves only a number nobody
// reads).
uint64_t CdxFile::ensureStamp()
{
    if (const uint64_t v = fileStamp()) return v;
    std::random_device rd;
    uint64_t v = 0;
    while (v == 0) v = (uint64_t(rd()) << 32) ^ rd();
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
    writeBytes(kStampOffset, b, sizeof b);
    return v;
}

// Whether the saved pages in `blocks` are this file's and the file is as
// the cut-off write-back left it: every block names the file's identity,
// and the header holds what the newest block says it held before or wrote
// (or, after a restore that was itself cut off, the old root and free list
// under a higher counter). Anything else (a copy of another file, a file
// written anew, another program's changes since) cannot be put back safely.
bool CdxFile::savedPagesFit(const std::vector<CdxJournal::Block>& blocks) const
{
    const uint64_t stamp = fileStamp();
    if (stamp == 0) return false;
    Pages newest;
    bool any = false;
    for (const CdxJournal::Block& b : blocks) {
        if (!isPages(b)) continue;
        if (b.kind != kSaved) return false;
        try {
            newest = decodePages(b.payload);
        } catch (const std::exception&) {
            return false;
        }
        if (newest.stamp != stamp) return false;
        any = true;
    }
    if (!any) return false;
    const std::string before = newest.headBefore();
    if (before.empty()) return false;
    std::string now(kHeadBytes, '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(now.data()), now.size());
    if (now == before || now == newest.headAfter) return true;
    return now.compare(0, 8, before, 0, 8) == 0 &&
           be32(now, 8) > std::max(be32(before, 8), be32(newest.headAfter, 8));
}

// Before a write-back overwrites anything: the file's identity and length,
// what the header will say, and what each run is about to overwrite.
void CdxFile::journalPages(const std::vector<Run>& runs, uint64_t length)
{
    makeJournal();
    if (!journal_.isOpen() || !journal_.writable()) return;
    const uint64_t stamp = ensureStamp();
    std::string payload;
    size_t size = 16 + kHeadBytes;
    for (const Run& r : runs) size += 8 + r.before.size();
    payload.reserve(size);
    CdxJournal::put(payload, stamp, 8);
    CdxJournal::put(payload, length, 8);
    std::string after(kHeadBytes, '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(after.data()), after.size());
    for (const Run& r : runs)
        for (size_t i = 0; i < r.bytes.size(); ++i)
            if (r.start + i < kHeadBytes) after[r.start + i] = char(r.bytes[i]);
    payload += after;
    for (const Run& r : runs) {
        if (r.before.empty()) continue;   // past the old end: the length takes care of it
        CdxJournal::put(payload, r.start, 4);
        CdxJournal::put(payload, r.before.size(), 4);
        payload.append(reinterpret_cast<const char*>(r.before.data()), r.before.size());
    }
    journal_.append(kSaved, payload);
}

// What is written is whole: the journal keeps only intents no mend finished.
void CdxFile::clearJournal()
{
    if (!journal_.isOpen() || !journal_.writable()) return;
    if (!journalToClear_ && !journal_.holdsBlocks()) return;
    journal_.clear(pending_);
    journalToClear_ = false;
}

// Under the write lock (or in exclusive use): what a dead writer left. The
// old pages go back at once, newest write-back first, so the file is as it
// was before the oldest; the intents are returned for mendIntents(). When
// the pages cannot be told to be this file's, nothing is put back and no
// named key is put into a tree that may be half written: one intent to
// build the index anew takes the place of all of them.
std::vector<CdxJournal::Block> CdxFile::restoreFromJournal()
{
    openJournal();
    if (!journal_.isOpen() || !journal_.writable()) return {};
    std::vector<CdxJournal::Block> blocks = journal_.read();
    if (blocks.empty()) return {};
    journalToClear_ = true;
    if (std::any_of(blocks.begin(), blocks.end(), isPages)) {
        if (!savedPagesFit(blocks)) return {CdxJournal::Block{kRebuildUnknown, {}}};
        restorePages(blocks);
    }
    std::vector<CdxJournal::Block> intents;
    for (CdxJournal::Block& b : blocks)
        if (!isPages(b)) intents.push_back(std::move(b));
    return intents;
}

// The intents go to the mender (with the tags loaded); what it leaves waits.
void CdxFile::mendIntents(std::vector<CdxJournal::Block> intents)
{
    // What waits is written into the journal when the lock goes, also when
    // the mend wrote (and cleared) the journal meanwhile.
    if (!intents.empty()) journalToClear_ = true;
    if (mender_ && !intents.empty()) mender_(intents);
    if (!intents.empty() || !pending_.empty()) journalToClear_ = true;
    for (CdxJournal::Block& b : intents) b.kind = waitingKind(b.kind);
    pending_ = std::move(intents);
}

// The caller has seen that the pages are this file's (savedPagesFit).
void CdxFile::restorePages(const std::vector<CdxJournal::Block>& blocks)
{
    uint8_t head[12];
    readBytes(0, head, sizeof head);
    const uint32_t before = cdx::readBe32(head + 8);
    view_.drop();
    bool restored = false;
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
        if (!isPages(*b)) continue;
        Pages p;
        try {
            p = decodePages(b->payload);
        } catch (const std::exception&) {
            continue;   // the checksum held, so this cannot be; nothing of it is used
        }
        for (const auto& piece : p.pieces)
            writeBytes(piece.start, reinterpret_cast<const uint8_t*>(piece.bytes.data()), piece.bytes.size());
        if (::ftruncate(fd_, off_t(p.length)) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        restored = true;
    }
    if (!restored) return;
    // A counter no process has cached pages under: neither the one before
    // the cut-off write-back nor the one it may have written.
    readBytes(0, head, sizeof head);
    cdx::writeBe32(head + 8, std::max(before, cdx::readBe32(head + 8)) + 1);
    writeBytes(8, head + 8, 4);
    dropCache();
    loadHeader();
    loadTags();
    loaded_ = true;
}

// A reader under the read lock. One that may write mends at once under the
// write lock; one that may not reads through the old pages.
void CdxFile::checkJournalUnderRead()
{
    if (memory_) return;
    if (readOnly_) {
        // A reader looks at most once within the time it trusts what it has
        // read (SharedTrust.h): a journal is rare, the look is not free.
        const int64_t now = shared::nowMs();
        if (!overlay_.empty() || now - journalLookedAt_ >= shared::kTrustMs) {
            journalLookedAt_ = now;
            const std::vector<CdxJournal::Block> blocks = peekJournal();
            if (!blocks.empty() && keySource_) {
                shadowSign_ = journalSign(blocks);
                shadowWanted_ = true;
                return;
            }
            loadOverlay(blocks);
        }
        return;
    }
    openJournal();
    if (!journal_.isOpen()) return;
    const std::vector<CdxJournal::Block> blocks = journal_.read();
    const bool fresh = std::any_of(blocks.begin(), blocks.end(), [](const CdxJournal::Block& b) {
        return b.kind >= 'A' && b.kind <= 'Z';
    });
    if (!fresh) return;
    --readDepth_;
    indexLock(fd_, F_UNLCK);
    lockWrite();
    unlockWrite();
    if (!indexLock(fd_, F_RDLCK)) throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    ++readDepth_;
    checkVersion();
}

void CdxFile::loadOverlay(const std::vector<CdxJournal::Block>& blocks)
{
    if (blocks.empty() && overlay_.empty()) return;
    std::vector<Overlay> overlay;
    const bool fits = savedPagesFit(blocks);
    for (auto b = blocks.rbegin(); b != blocks.rend() && fits; ++b) {
        if (!isPages(*b)) continue;
        try {
            Pages p = decodePages(b->payload);
            for (auto& piece : p.pieces) overlay.push_back({piece.start, std::move(piece.bytes)});
        } catch (const std::exception&) {
        }
    }
    const bool same = overlay.size() == overlay_.size() &&
                      std::equal(overlay.begin(), overlay.end(), overlay_.begin(),
                                 [](const Overlay& a, const Overlay& b) { return a.start == b.start && a.bytes == b.bytes; });
    if (same) return;
    overlay_ = std::move(overlay);
    dropCache();
    loaded_ = false;
    loadHeader();
    loadTags();
    loaded_ = true;
}

// ---------------------------------------------------------------- a reader's own build

void CdxFile::setKeySource(KeySource source)
{
    keySource_ = std::move(source);
    if (!readOnly_ || !journaled_ || !keySource_) return;
    journalLookedAt_ = INT64_MIN / 2;   // the next read looks again, now with a source
    if (exclusive_ && !peekJournal().empty()) {
        // Nobody else writes meanwhile: built now.
        shadowSign_ = journalSign(peekJournal());
        enterShadow();
    }
}

// What a build is made for: the journal's blocks and the file's header and
// length (a writer that wrote since changed one of them).
std::string CdxFile::journalSign(const std::vector<CdxJournal::Block>& blocks) const
{
    std::string sign;
    for (const CdxJournal::Block& b : blocks) {
        sign += b.kind;
        CdxJournal::put(sign, std::hash<std::string>{}(b.payload), 8);
    }
    uint8_t head[kHeadBytes];
    readFileBytes(0, head, sizeof head);
    sign.append(reinterpret_cast<const char*>(head), sizeof head);
    struct stat st {};
    if (::fstat(fd_, &st) == 0) CdxJournal::put(sign, uint64_t(st.st_size), 8);
    return sign;
}

void CdxFile::enterShadow()
{
    wasExclusive_ = exclusive_;
    overlay_.clear();
    view_.drop();
    shadowed_ = true;
    memory_ = true;
    exclusive_ = true;
    journalChecked_ = true;
    try {
        buildShadow();
    } catch (...) {
        leaveShadow();
        throw;
    }
}

// Every tag the file lists, built in memory from the keys of the records.
void CdxFile::buildShadow()
{
    std::vector<CdxTag> specs = tags_;
    rebuildAll(specs, [&](int t, CdxKeys& keys) { keySource_(tags_[size_t(t)], keys); });
}

// Under the index's read lock for a moment: gone back to the file once the
// journal is empty, built anew when it or the file changed.
void CdxFile::checkShadow()
{
    const int64_t now = shared::nowMs();
    if (now - journalLookedAt_ < shared::kTrustMs) return;
    journalLookedAt_ = now;
    const bool lock = !wasExclusive_;
    if (lock && !indexLock(fd_, F_RDLCK)) throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    std::vector<CdxJournal::Block> blocks;
    std::string sign;
    try {
        blocks = peekJournal();
        sign = journalSign(blocks);
    } catch (...) {
        if (lock) indexLock(fd_, F_UNLCK);
        throw;
    }
    if (lock) indexLock(fd_, F_UNLCK);
    if (blocks.empty()) {
        leaveShadow();
        return;
    }
    if (sign == shadowSign_) return;
    shadowSign_ = sign;
    try {
        buildShadow();
    } catch (...) {
        leaveShadow();
        throw;
    }
}

void CdxFile::leaveShadow()
{
    shadowed_ = false;
    memory_ = false;
    exclusive_ = wasExclusive_;
    dropCache();
    loaded_ = false;
    if (exclusive_) {
        loadOverlay(peekJournal());
        if (!loaded_) {
            loadHeader();
            loadTags();
            loaded_ = true;
        }
    }
}

} // namespace xb
