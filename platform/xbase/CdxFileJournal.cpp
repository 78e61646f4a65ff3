// CdxFile and its change journal (CdxJournal.h): the old pages a write-back
// is about to overwrite, written first and put back by whoever finds them
// left behind; the intents of writers, handed to the owner's mender; and a
// reader's view of the file with the old pages laid over it.
#include "CdxFileInternal.h"
#include "Confine.h"
#include "FileHandle.h"
#include "Path.h"
#include "SharedTrust.h"
#include "SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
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
// The file the blocks after it were written against: its identity and the
// first bytes of its header then (root, free list, version counter, which
// every write-back raises). Written first into each new generation of the
// journal, so that an intent is mended only in the very file it was
// written for, not in an older copy put back since.
constexpr char kIdentity = 'F';
bool isIdentity(const CdxJournal::Block& b) { return b.kind == kIdentity; }
char upperKind(char kind) { return kind >= 'a' && kind <= 'z' ? char(kind - 'a' + 'A') : kind; }
// Intents that name records whose keys the file is to hold: mended only in
// the file they were written for.
bool namesRecords(const CdxJournal::Block& b) { return upperKind(b.kind) == 'A' || upperKind(b.kind) == 'E'; }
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

// An intent to build every tag anew: the identity the new file gets, its
// private name while it is built, and the definition of every tag.
struct Rebuild {
    uint64_t stamp = 0;
    std::string staged;
    std::vector<CdxTag> specs;
};

void putText(std::string& out, const std::string& text)
{
    CdxJournal::put(out, text.size(), 2);
    out += text;
}

std::string takeText(const std::string& in, size_t& at)
{
    const size_t n = size_t(CdxJournal::take(in, at, 2));
    if (at + n > in.size()) throw std::runtime_error("kort journalblokk");
    std::string text = in.substr(at, n);
    at += n;
    return text;
}

std::string encodeRebuild(const Rebuild& r)
{
    std::string out;
    CdxJournal::put(out, r.stamp, 8);
    putText(out, r.staged);
    CdxJournal::put(out, r.specs.size(), 2);
    for (const CdxTag& t : r.specs) {
        putText(out, t.name);
        putText(out, t.keyExpression);
        putText(out, t.forExpression);
        CdxJournal::put(out, uint64_t(t.keyLen), 2);
        CdxJournal::put(out, t.options, 1);
        CdxJournal::put(out, t.descending ? 1 : 0, 1);
        CdxJournal::put(out, uint8_t(t.fill), 1);
    }
    return out;
}

// Empty when the intent holds no definitions (one of a swap: the file's own tags).
std::optional<Rebuild> decodeRebuild(const std::string& payload)
{
    if (payload.empty()) return std::nullopt;
    try {
        Rebuild r;
        size_t at = 0;
        r.stamp = CdxJournal::take(payload, at, 8);
        r.staged = takeText(payload, at);
        const size_t n = size_t(CdxJournal::take(payload, at, 2));
        for (size_t i = 0; i < n; ++i) {
            CdxTag t;
            t.name = takeText(payload, at);
            t.keyExpression = takeText(payload, at);
            t.forExpression = takeText(payload, at);
            t.keyLen = int(CdxJournal::take(payload, at, 2));
            t.options = uint8_t(CdxJournal::take(payload, at, 1));
            t.descending = CdxJournal::take(payload, at, 1) != 0;
            t.fill = char(CdxJournal::take(payload, at, 1));
            if (t.keyLen < 1 || t.keyLen > cdx::kMaxKeyLength) return std::nullopt;
            r.specs.push_back(std::move(t));
        }
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

uint64_t newStamp()
{
    std::random_device rd;
    uint64_t v = 0;
    while (v == 0) v = (uint64_t(rd()) << 32) ^ rd();
    return v;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file of a rebuild left behind by a kill: a private name of ours (never
// the index's own).
void removeLeftover(const std::string& indexPath, const std::string& staged)
{
    if (staged.empty() || staged.find('/') != std::string::npos || staged.rfind("~ZV", 0) != 0) return;
    ::unlink((folderOf(indexPath) + staged).c_str());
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
    std::vector<CdxJournal::Block> blocks = journal.read();
    // One that does not read whole counts as holding what it cannot show.
    if (!journal.whole()) blocks.push_back({kRebuildDamaged, {}});
    return blocks;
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
    if (journal_.isOpen() && journal_.writable() && !journal_.whole()) {
        // What a journal that does not read whole held is given up for
        // this intent in one write (a rebuild's: it covers all of it).
        journal_.clear({CdxJournal::Block{kind, std::string(payload)}});
        return;
    }
    if (journal_.isOpen() && journal_.writable() && !journal_.holdsBlocks()) {
        // The first of a generation goes with the file it is written against.
        const CdxJournal::Block id = identityBlock();
        journal_.append({{id.kind, id.payload}, {kind, payload}});
        return;
    }
    journal_.append(kind, payload);
}

// The file as it is now, with its identity (given it when it has none).
CdxJournal::Block CdxFile::identityBlock()
{
    std::string payload;
    CdxJournal::put(payload, ensureStamp(), 8);
    std::string head(kHeadBytes, '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(head.data()), head.size());
    payload += head;
    return {kIdentity, std::move(payload)};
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
        const bool empty = journal_.read().empty() && journal_.whole();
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

// Whether what the journal holds was written against this very file as it
// is: saved pages as savedPagesFit() says; intents that name records under
// an identity block only when it names the file's identity and header as
// they are (an older copy of the file put back has an older header, a file
// written anew another identity). An intent to build anew needs no proof.
bool CdxFile::journalFits(const std::vector<CdxJournal::Block>& blocks) const
{
    if (std::any_of(blocks.begin(), blocks.end(), isPages)) {
        if (!savedPagesFit(blocks)) return false;
    } else if (!std::any_of(blocks.begin(), blocks.end(), namesRecords)) {
        return true;
    } else {
        // Every writer of this engine names the file first; intents of
        // one that named none (of the first journal layout) are mended as
        // they always were.
        const auto id = std::find_if(blocks.rbegin(), blocks.rend(), isIdentity);
        if (id == blocks.rend()) return true;
        if (id->payload.size() != 8 + kHeadBytes) return false;
        std::string now(kHeadBytes, '\0');
        readFileBytes(0, reinterpret_cast<uint8_t*>(now.data()), now.size());
        size_t at = 0;
        if (CdxJournal::take(id->payload, at, 8) != fileStamp() || id->payload.substr(8) != now) return false;
    }
    // Every identity block names this file.
    const uint64_t stamp = fileStamp();
    for (const CdxJournal::Block& b : blocks) {
        if (!isIdentity(b)) continue;
        size_t at = 0;
        try {
            if (CdxJournal::take(b.payload, at, 8) != stamp) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

// Before a write-back overwrites anything: the file's identity and length,
// what the header will say, and what each run is about to overwrite.
void CdxFile::journalPages(const std::vector<Run>& runs, uint64_t length)
{
    makeJournal();
    if (!journal_.isOpen() || !journal_.writable()) return;
    const uint64_t stamp = ensureStamp();
    const bool first = !journal_.holdsBlocks();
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
    if (first) {
        const CdxJournal::Block id = identityBlock();
        journal_.append({{id.kind, id.payload}, {kSaved, payload}});
        return;
    }
    journal_.append(kSaved, payload);
}

// What is written is whole: the journal keeps only intents no mend finished.
void CdxFile::clearJournal()
{
    if (!journal_.isOpen() || !journal_.writable() || unmended_) return;
    if (!journalToClear_ && !journal_.holdsBlocks()) return;
    std::vector<CdxJournal::Block> keep;
    if (!pending_.empty()) {
        // What waits is mended in this file as it is now, and no other.
        keep.push_back(identityBlock());
        keep.insert(keep.end(), pending_.begin(), pending_.end());
    }
    journal_.clear(keep);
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
    unmended_ = false;
    std::vector<CdxJournal::Block> blocks = journal_.read();
    if (blocks.empty() && journal_.whole()) return {};
    // Another process may have put a new file in place of ours since we
    // last looked: the journal is that file's.
    if (!exclusive_ && followReplacement()) {
        blocks = journal_.read();
        if (blocks.empty() && journal_.whole()) return {};
    }
    journalToClear_ = true;
    // Nothing of it can be trusted: the index is built anew (the intent to
    // do so then takes the place of what cannot be read).
    if (!journal_.whole()) return {CdxJournal::Block{kRebuildDamaged, {}}};
    if (!journalFits(blocks)) return {CdxJournal::Block{kRebuildUnknown, {}}};
    if (std::any_of(blocks.begin(), blocks.end(), isPages)) restorePages(blocks);
    std::vector<CdxJournal::Block> intents;
    for (CdxJournal::Block& b : blocks)
        if (!isPages(b) && !isIdentity(b)) intents.push_back(std::move(b));
    return intents;
}

// The intents go to the mender (with the tags loaded); what it leaves waits.
void CdxFile::mendIntents(std::vector<CdxJournal::Block> intents)
{
    // What waits is written into the journal when the lock goes, also when
    // the mend wrote (and cleared) the journal meanwhile.
    if (!intents.empty()) journalToClear_ = true;
    dropRebuildsDone(intents);
    if (mender_ && !intents.empty()) mender_(intents);
    if (!intents.empty() || !pending_.empty()) journalToClear_ = true;
    for (CdxJournal::Block& b : intents) b.kind = waitingKind(b.kind);
    pending_ = std::move(intents);
}

// Intents to build anew whose new file took the index's name before their
// writer died (the file carries the identity they name) are done; the
// private file of one cut off before is removed.
void CdxFile::dropRebuildsDone(std::vector<CdxJournal::Block>& intents)
{
    if (intents.empty() || memory_) return;
    const uint64_t stamp = fileStamp();
    for (auto it = intents.begin(); it != intents.end();) {
        const std::optional<Rebuild> r =
            upperKind(it->kind) == kRebuildIntent ? decodeRebuild(it->payload) : std::nullopt;
        if (r) removeLeftover(path_, r->staged);
        if (r && r->stamp == stamp) it = intents.erase(it);
        else ++it;
    }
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
    const bool fresh = !journal_.whole() || std::any_of(blocks.begin(), blocks.end(), [](const CdxJournal::Block& b) {
        return b.kind >= 'A' && b.kind <= 'Z' && b.kind != kIdentity;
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

// ---------------------------------------------------------------- building anew beside the file

namespace {

// A new index file under a private name beside `indexPath`, with the
// permission bits and group of the file it is to replace.
std::unique_ptr<CdxFile> createBeside(const std::string& staged, const struct stat& like, uint64_t identity)
{
    auto fresh = CdxFile::create(staged, true, uint32_t(like.st_mode & 07777), identity);
    if (::chmod(staged.c_str(), like.st_mode & 07777) != 0) {
        // The umask's bits stay; the commit below still puts the file in place.
    }
    struct stat now {};
    if (::stat(staged.c_str(), &now) == 0 && now.st_gid != like.st_gid && ::chown(staged.c_str(), uid_t(-1), like.st_gid) != 0) {
        // Only a member of the group may give it.
    }
    return fresh;
}

void buildStaged(const std::string& staged, const struct stat& like, uint64_t identity, std::vector<CdxTag> specs,
                 const std::function<void(int t, CdxKeys& keys)>& keysOf)
{
    try {
        auto fresh = createBeside(staged, like, identity);
        fresh->rebuildAll(std::move(specs), keysOf);
        fresh->flush();
        fresh.reset();
        // Whole on disk before it takes the name.
        FileHandle::open(staged, FileHandle::Access::ReadOnly).sync();
    } catch (...) {
        ::unlink(staged.c_str());
        throw;
    }
}

} // namespace

void CdxFile::rebuildReplacing(std::vector<CdxTag> specs, const std::function<void(int t, CdxKeys& keys)>& keysOf)
{
    if (memory_ || !journaled_ || readOnly_) {
        rebuildAll(std::move(specs), keysOf);
        return;
    }
    WriteGuard g(*this);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    Rebuild r;
    r.stamp = newStamp();
    const std::string staged = privateSibling(path_, ".CDX");
    r.staged = nameOf(staged);
    r.specs = specs;
    journalIntent(kRebuildIntent, encodeRebuild(r));
    buildStaged(staged, st, r.stamp, std::move(specs), keysOf);
    // The old file names the new one and shows a change before the rename
    // (see the header).
    uint8_t mark[8];
    for (int i = 0; i < 8; ++i) mark[i] = uint8_t(r.stamp >> (8 * i));
    uint8_t head[12];
    try {
        writeBytes(kReplacedOffset, mark, sizeof mark);
        readFileBytes(0, head, sizeof head);
        cdx::writeBe32(head + 8, cdx::readBe32(head + 8) + 1);
        writeBytes(8, head + 8, 4);
    } catch (...) {
        ::unlink(staged.c_str());
        throw;
    }
    view_.drop();
    if (std::rename(staged.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(staged.c_str());
        throw Error(Error::Kind::Io, path_, kOperation, "kunne ikke legge den nye indeksen på plass: " + systemText(err));
    }
    const int fd = openFile(path_, O_RDWR | O_CLOEXEC);
    if (fd < 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    // The new file's write lock before the old one's goes.
    if (!exclusive_ && !indexLock(fd, F_WRLCK)) {
        ::close(fd);
        throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    }
    if (!exclusive_) indexLock(fd_, F_UNLCK);
    ::close(fd_);
    fd_ = fd;
    overlay_.clear();
    dropCache();
    loadHeader();
    loadTags();
    loaded_ = true;
    undo_ = Undo{};
    undo_.possible = false;
}

// Under an index lock: when another file has taken this one's name since
// it was opened (the header names it), that file is opened instead and
// the lock taken there. True when it was.
bool CdxFile::followReplacement()
{
    if (memory_ || fd_ < 0) return false;
    uint8_t mark[8];
    readFileBytes(kReplacedOffset, mark, sizeof mark);
    if (std::all_of(mark, mark + sizeof mark, [](uint8_t b) { return b == 0; })) return false;
    struct stat held {}, named {};
    if (::fstat(fd_, &held) != 0 || ::stat(path_.c_str(), &named) != 0) return false;
    if (held.st_ino == named.st_ino && held.st_dev == named.st_dev) return false;   // the rename never came
    const int fd = openFile(path_, (readOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    const short type = writeDepth_ > 0 ? F_WRLCK : readDepth_ > 0 ? F_RDLCK : F_UNLCK;
    // The old file's lock goes first: its holder may wait for ours there.
    if (!exclusive_ && type != F_UNLCK) indexLock(fd_, F_UNLCK);
    ::close(fd_);
    fd_ = fd;
    view_.drop();
    if (!exclusive_ && type != F_UNLCK && !indexLock(fd_, type))
        throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    overlay_.clear();
    dropCache();
    loaded_ = false;
    return true;
}

std::vector<CdxTag> CdxFile::waitingDefinitions(const std::string& indexPath)
{
    CdxJournal journal;
    if (!journal.openForReading(CdxJournal::pathFor(indexPath))) return {};
    const std::vector<CdxJournal::Block> blocks = journal.read();
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
        if (upperKind(b->kind) != kRebuildIntent) continue;
        if (const std::optional<Rebuild> r = decodeRebuild(b->payload); r && !r->specs.empty()) return r->specs;
    }
    return {};
}

void CdxFile::rebuildInPlaceOf(const std::string& indexPath, std::vector<CdxTag> specs,
                               const std::function<void(int t, CdxKeys& keys)>& keysOf)
{
    struct stat st {};
    if (::stat(indexPath.c_str(), &st) != 0) throw Error(Error::Kind::Io, indexPath, kOperation, systemText(errno));
    const std::string staged = privateSibling(indexPath, ".CDX");
    buildStaged(staged, st, newStamp(), std::move(specs), keysOf);
    // Under the new file's write lock, taken before anyone can find it: the
    // journal is emptied by its rightful writer.
    const int fd = openFile(staged, O_RDWR | O_CLOEXEC);
    if (fd < 0 || !indexLock(fd, F_WRLCK)) {
        if (fd >= 0) ::close(fd);
        ::unlink(staged.c_str());
        throw Error(Error::Kind::Io, indexPath, kOperation, systemText(errno));
    }
    if (std::rename(staged.c_str(), indexPath.c_str()) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(staged.c_str());
        throw Error(Error::Kind::Io, indexPath, kOperation, "kunne ikke legge den nye indeksen på plass: " + systemText(err));
    }
    CdxJournal journal;
    try {
        if (journal.openExistingForWriting(CdxJournal::pathFor(indexPath))) {
            for (const CdxJournal::Block& b : journal.read())
                if (upperKind(b.kind) == kRebuildIntent)
                    if (const std::optional<Rebuild> r = decodeRebuild(b.payload)) removeLeftover(indexPath, r->staged);
            journal.clear();
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    journal.close();
    ::close(fd);
}

// ---------------------------------------------------------------- a reader's own build

void CdxFile::setKeySource(KeySource source, std::function<std::string()> recordsState)
{
    keySource_ = std::move(source);
    recordsState_ = std::move(recordsState);
    if (!readOnly_ || !journaled_ || !keySource_) return;
    journalLookedAt_ = INT64_MIN / 2;   // the next read looks again, now with a source
    if (exclusive_ && !peekJournal().empty()) {
        // Nobody else writes meanwhile: built now.
        shadowSign_ = journalSign(peekJournal());
        enterShadow();
    }
}

// What a build is made for: the journal's blocks, the file's header and
// length (a writer that wrote since changed one of them) and the records.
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
    if (recordsState_) sign += recordsState_();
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

namespace {

// The builds of the process, by file, journal and tag: the newest journal
// of a file only (a build for an older one is let go when a newer one is
// made, or when a reader finds the journal empty). A build no reader holds
// stays a while, so that a statement that opens the table for each row it
// looks up builds once; one nobody has asked for in that while goes.
struct ShadowBuilds {
    std::mutex lock;
    std::map<std::string, std::pair<std::string, std::map<std::string, std::shared_ptr<CdxFile::ShadowTag>>>> byFile;

    static constexpr int64_t kKeepMs = 60000;

    // Under the lock.
    void sweep(int64_t now)
    {
        for (auto f = byFile.begin(); f != byFile.end();) {
            auto& tags = f->second.second;
            for (auto t = tags.begin(); t != tags.end();) {
                if (t->second.use_count() == 1 && now - t->second->usedAt > kKeepMs) t = tags.erase(t);
                else ++t;
            }
            if (tags.empty()) f = byFile.erase(f);
            else ++f;
        }
    }
};

ShadowBuilds& shadowBuilds()
{
    static ShadowBuilds builds;
    return builds;
}

std::string tagSign(const CdxTag& t)
{
    return t.name + '\0' + t.keyExpression + '\0' + t.forExpression + '\0' + char(t.options) + char(t.descending) +
           std::to_string(t.keyLen);
}

} // namespace

// The build of one tag, made when it is first asked for (by any reader of
// the process for the same file and journal).
std::shared_ptr<CdxFile::ShadowTag> CdxFile::shadowTag(int t)
{
    if (t < 0 || size_t(t) >= tags_.size())
        throw Error(Error::Kind::NotFound, path_, kOperation, "ukjent tag nummer " + std::to_string(t));
    shadowTags_.resize(tags_.size());
    if (shadowTags_[size_t(t)]) return shadowTags_[size_t(t)];
    const CdxTag& stored = tags_[size_t(t)];
    const std::string tagKey = tagSign(stored);
    const std::string file = fileKey();
    ShadowBuilds& builds = shadowBuilds();
    const int64_t now = shared::nowMs();
    {
        std::lock_guard<std::mutex> l(builds.lock);
        builds.sweep(now);
        auto& [sign, tags] = builds.byFile[file];
        if (sign == shadowSign_) {
            if (const auto it = tags.find(tagKey); it != tags.end()) {
                it->second->usedAt = now;
                return shadowTags_[size_t(t)] = it->second;
            }
        }
    }
    auto built = std::make_shared<ShadowTag>();
    if (!mendShadow(*built, t)) {
        built->file = createInMemory(path_);
        built->tag = 0;
        CdxKeys keys;
        keys.keyLen = stored.keyLen;
        keySource_(stored, keys);
        CdxTag def = stored;
        built->file->build(built->file->addTag(def), keys);
    }
    built->usedAt = shared::nowMs();
    {
        std::lock_guard<std::mutex> l(builds.lock);
        auto& [sign, tags] = builds.byFile[file];
        if (sign != shadowSign_) {
            sign = shadowSign_;
            tags.clear();
        }
        const auto [it, added] = tags.emplace(tagKey, built);
        return shadowTags_[size_t(t)] = it->second;
    }
}

// A copy of the file in memory with tag `t` mended as the next writer will
// mend it, when the journal allows it and the mend can (true): the journal
// and the file are still what shadowSign_ was made for, the journal reads
// whole, was written against this very file and holds only intents that
// name records. Costs what the intents name, not what the table holds.
bool CdxFile::mendShadow(ShadowTag& built, int t)
{
    if (!memoryMend_) return false;
    std::vector<CdxJournal::Block> intents;
    std::shared_ptr<const std::string> image;
    {
        const bool lock = !wasExclusive_;
        if (lock && !indexLock(fd_, F_RDLCK)) return false;
        try {
            const std::vector<CdxJournal::Block> blocks = peekJournal();
            if (journalSign(blocks) == shadowSign_ && journalFits(blocks)) {
                bool named = true;
                for (const CdxJournal::Block& b : blocks) {
                    if (isPages(b) || isIdentity(b)) continue;
                    if (!namesRecords(b)) named = false;
                    intents.push_back(b);
                }
                if (named && !intents.empty()) image = shadowImage(blocks);
            }
        } catch (...) {
            if (lock) indexLock(fd_, F_UNLCK);
            throw;
        }
        if (lock) indexLock(fd_, F_UNLCK);
    }
    if (!image) return false;
    std::map<std::string, char> fills;
    for (const CdxTag& tag : tags_) fills[tag.name] = tag.fill;
    std::unique_ptr<CdxFile> copy(new CdxFile(path_, -1, true, false, [fills](CdxTag& tag) {
        if (const auto it = fills.find(tag.name); it != fills.end()) tag.fill = it->second;
    }));
    copy->memory_ = true;
    copy->image_ = std::move(image);
    copy->journalChecked_ = true;
    try {
        copy->loadHeader();
        copy->loadTags();
        copy->loaded_ = true;
        const int ct = copy->findTag(tags_[size_t(t)].name);
        if (ct < 0 || tagSign(copy->tags_[size_t(ct)]) != tagSign(tags_[size_t(t)])) return false;
        if (!memoryMend_(intents, *copy, ct)) return false;
        built.tag = ct;
    } catch (const std::exception&) {
        return false;   // a file that does not read as it should: the tag is built from the records
    }
    built.file = std::move(copy);
    return true;
}

// Under the read lock: the file's bytes with the saved pages laid over them
// (the oldest last), once per journal (null when the file is too large to
// hold).
std::shared_ptr<const std::string> CdxFile::shadowImage(const std::vector<CdxJournal::Block>& blocks)
{
    if (shadowImage_) return shadowImage_;
    constexpr uint64_t kImageLimit = uint64_t(256) << 20;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || uint64_t(st.st_size) > kImageLimit) return nullptr;
    auto image = std::make_shared<std::string>(size_t(st.st_size), '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(image->data()), image->size());
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) {
        if (!isPages(*b)) continue;
        for (const Pages::Piece& piece : decodePages(b->payload).pieces) {
            if (piece.start + piece.bytes.size() > image->size()) image->resize(piece.start + piece.bytes.size(), '\0');
            image->replace(piece.start, piece.bytes.size(), piece.bytes);
        }
    }
    shadowImage_ = image;
    return image;
}

// The file the builds are for, however its name was spelled.
std::string CdxFile::fileKey() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return path_;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Tags are built as they are used; what was built for another journal goes.
void CdxFile::buildShadow()
{
    shadowTags_.clear();
    shadowImage_.reset();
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
    shadowTags_.clear();
    shadowImage_.reset();
    {
        ShadowBuilds& builds = shadowBuilds();
        std::lock_guard<std::mutex> l(builds.lock);
        builds.byFile.erase(fileKey());
    }
    // A position taken in a build is never taken for one in the file.
    generation_ += uint64_t(1) << 40;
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
