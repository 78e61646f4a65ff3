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
// What each place a write-back wrote holds once it is written ('H', in the
// same write as the 'S' block it follows): the file's length then and a
// hash of every chunk of every run. With it the next writer can tell a file
// only that write-back changed from one another program wrote since.
constexpr char kAfter = 'H';
// A restore of the saved pages under way ('W'): the header it wrote first,
// before any page went back.
constexpr char kRestoring = 'W';
// Blocks about the pages of the file, not intents of its writers.
bool aboutPages(const CdxJournal::Block& b) { return isPages(b) || b.kind == kAfter || b.kind == kRestoring; }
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

// The places a write-back wrote, cut into chunks of a page: a chunk is
// written whole or not at all by a write cut off by a kill (the kernel
// copies whole pages of its cache; a disk writes whole sectors).
constexpr uint32_t kChunk = 512;
// A hash no chunk has: the chunk lay past the end of the file.
constexpr uint64_t kAbsent = 0;

// A hash of `n` bytes of the file at `offset` (the first kHeadBytes of the
// file count as zero: the header's root, free list and counter are proved
// apart). Eight bytes at a time: every write-back hashes what it writes.
uint64_t chunkHash(const uint8_t* data, size_t n, uint64_t offset)
{
    uint8_t masked[kChunk];
    if (offset < kHeadBytes && n <= sizeof masked) {
        std::memcpy(masked, data, n);
        std::memset(masked, 0, std::min<size_t>(n, size_t(kHeadBytes - offset)));
        data = masked;
    }
    uint64_t h = 0xcbf29ce484222325ull ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    h ^= h >> 32;
    return h == kAbsent ? 1 : h;
}

// What an 'H' block says: the file's length once the write-back is done,
// and each run it wrote with the hashes of its chunks.
struct After {
    uint64_t length = 0;
    struct Run {
        uint32_t start = 0, size = 0;
        std::vector<uint64_t> hashes;
    };
    std::vector<Run> runs;
};

After decodeAfter(const std::string& payload)
{
    After a;
    size_t at = 0;
    a.length = CdxJournal::take(payload, at, 8);
    while (at < payload.size()) {
        After::Run r;
        r.start = uint32_t(CdxJournal::take(payload, at, 4));
        r.size = uint32_t(CdxJournal::take(payload, at, 4));
        const size_t chunks = (size_t(r.size) + kChunk - 1) / kChunk;
        if (chunks > (payload.size() - at) / 8) throw std::runtime_error("kort journalblokk");
        for (size_t i = 0; i < chunks; ++i) r.hashes.push_back(CdxJournal::take(payload, at, 8));
        a.runs.push_back(std::move(r));
    }
    return a;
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

namespace {

// What identifies what a journal holds, looked at through a handle of its
// own (no lock: nothing stops its last writer from removing it): its file,
// length, times and head. Every writer's append lengthens it, every
// clearing writes a new generation into its head; so the same look means
// the same blocks. Empty when there is none.
std::string journalLook(int fd)
{
    struct stat st {};
    char head[16] = {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0 || ::pread(fd, head, sizeof head, 0) < 0) return {};
    std::string look(head, sizeof head);   // (one cut shorter than its head is there too)
    for (const uint64_t v : {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), uint64_t(st.st_mtim.tv_sec),
                             uint64_t(st.st_mtim.tv_nsec), uint64_t(st.st_ctim.tv_sec), uint64_t(st.st_ctim.tv_nsec)})
        CdxJournal::put(look, v, 8);
    return look;
}

std::string journalLook(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string look = journalLook(fd);
    ::close(fd);
    return look;
}

// The journals the readers of the process read last, by path: a statement
// that opens a table for each row it looks up reads a long journal once,
// not once a row.
struct JournalViews {
    std::mutex lock;
    std::map<std::string, std::pair<std::string, std::shared_ptr<const CdxFile::JournalView>>> byPath;
};

JournalViews& journalViews()
{
    static JournalViews views;
    return views;
}

} // namespace

// A reader that may not write looks at the journal only for a moment: it
// keeps no hold on it that would stop the last writer from removing it.
// What it read is kept for the process while the journal looks the same.
std::shared_ptr<const CdxFile::JournalView> CdxFile::peekJournal() const
{
    static const auto none = std::make_shared<const JournalView>();
    if (!journaled_) return none;
    const std::string look = journalLook(journalPath_);
    if (look.empty()) return none;
    JournalViews& views = journalViews();
    {
        std::lock_guard<std::mutex> l(views.lock);
        const auto it = views.byPath.find(journalPath_);
        if (it != views.byPath.end() && it->second.first == look) return it->second.second;
    }
    CdxJournal journal;
    if (!journal.openForReading(journalPath_)) return none;
    auto view = std::make_shared<JournalView>();
    view->blocks = journal.read();
    // One that does not read whole counts as holding what it cannot show.
    if (!journal.whole()) view->blocks.push_back({kRebuildDamaged, {}});
    journal.close();
    for (const CdxJournal::Block& b : view->blocks) {
        view->sign += b.kind;
        CdxJournal::put(view->sign, std::hash<std::string>{}(b.payload), 8);
    }
    // Kept only when nobody changed it while it was read.
    if (journalLook(journalPath_) == look) {
        std::lock_guard<std::mutex> l(views.lock);
        views.byPath[journalPath_] = {look, view};
    }
    return view;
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
    CdxJournal::put(payload, fileLength(), 8);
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

// The file's length now (as a copy in memory holds it, for one).
uint64_t CdxFile::fileLength() const
{
    if (image_) return image_->size();
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    return uint64_t(st.st_size);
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

// Whether the saved pages in `blocks` may go back (Restore), need not
// (Written), or must not (Unproven). They may only where the file is one
// the dead writer (and a restore of its pages, cut off in turn) can have
// left, and nobody else has written since: every block names the file's
// identity and comes with its after-state ('H'); the header (root, free
// list, counter) is exactly the one the newest write-back found, or the
// one a restore under way wrote first; each chunk a write-back wrote holds
// what some write-back found there or what the newest one put there, and
// the file is as long as one of them left it. A changed counter proves
// nothing by itself: every program raises it. Where the newest write-back
// wrote its header (the last thing it writes), the file is whole as it
// left it: nothing goes back, and what another program wrote since stays.
CdxFile::PagesState CdxFile::pagesState(const std::vector<CdxJournal::Block>& blocks) const
{
    const uint64_t stamp = fileStamp();
    if (stamp == 0) return PagesState::Unproven;
    struct Written {
        Pages pages;
        After after;
    };
    std::vector<Written> written;
    std::string restoring;   // the header of a restore under way since the newest write-back
    try {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const CdxJournal::Block& b = blocks[i];
            if (b.kind == kRestoring) {
                if (b.payload.size() != kHeadBytes) return PagesState::Unproven;
                restoring = b.payload;
                continue;
            }
            if (!isPages(b)) continue;
            if (b.kind != kSaved || i + 1 >= blocks.size() || blocks[i + 1].kind != kAfter) return PagesState::Unproven;
            Written w{decodePages(b.payload), decodeAfter(blocks[i + 1].payload)};
            if (w.pages.stamp != stamp || w.pages.headBefore().empty()) return PagesState::Unproven;
            written.push_back(std::move(w));
            restoring.clear();
        }
    } catch (const std::exception&) {
        return PagesState::Unproven;
    }
    if (written.empty()) return PagesState::Unproven;
    const Written& newest = written.back();

    // Each chunk: what every write-back found there, and what the newest
    // one to write there put there.
    struct Chunk {
        uint32_t size = 0;
        std::vector<uint64_t> found;
        uint64_t put = kAbsent;
    };
    std::map<uint32_t, Chunk> chunks;
    std::vector<uint64_t> lengths;
    for (const Written& w : written) {
        lengths.push_back(w.pages.length);
        lengths.push_back(w.after.length);
        for (const After::Run& r : w.after.runs) {
            const Pages::Piece* piece = nullptr;
            for (const Pages::Piece& p : w.pages.pieces)   // (the header's own 12 bytes start there too)
                if (p.start == r.start && (!piece || p.bytes.size() > piece->bytes.size())) piece = &p;
            for (size_t i = 0; i < r.hashes.size(); ++i) {
                const uint32_t at = r.start + uint32_t(i) * kChunk;
                const uint32_t n = std::min<uint32_t>(kChunk, r.size - uint32_t(i) * kChunk);
                uint64_t before = kAbsent;
                if (at < w.pages.length) {
                    // What it found is in the piece of the run, up to the file's end then.
                    if (!piece || piece->bytes.size() < size_t(at - r.start) + n) return PagesState::Unproven;
                    before = chunkHash(reinterpret_cast<const uint8_t*>(piece->bytes.data()) + (at - r.start), n, at);
                }
                Chunk& c = chunks[at];
                if (c.size != 0 && c.size != n) return PagesState::Unproven;
                c.size = n;
                c.found.push_back(before);
                c.put = r.hashes[i];
                if (&w == &newest && uint64_t(at) + n > w.pages.length) lengths.push_back(uint64_t(at) + n);
            }
        }
    }

    std::string now(kHeadBytes, '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(now.data()), now.size());
    const uint64_t length = fileLength();
    std::vector<uint8_t> bytes(kChunk);
    // Whether every chunk holds what `holds` allows.
    auto every = [&](auto&& holds) {
        for (const auto& [at, c] : chunks) {
            uint64_t h = kAbsent;
            if (at < length) {
                if (uint64_t(at) + c.size > length) return false;   // cut in the middle: not ours
                readFileBytes(at, bytes.data(), c.size);
                h = chunkHash(bytes.data(), c.size, at);
            }
            if (!holds(c, h)) return false;
        }
        return true;
    };
    auto foundOrPut = [](const Chunk& c, uint64_t h) {
        return h == c.put || std::find(c.found.begin(), c.found.end(), h) != c.found.end();
    };
    const bool knownLength = std::find(lengths.begin(), lengths.end(), length) != lengths.end();
    const std::string before = newest.pages.headBefore();
    if (!restoring.empty())
        return now == restoring && knownLength && every(foundOrPut) ? PagesState::Restore : PagesState::Unproven;
    if (now == newest.pages.headAfter && now != before)
        return length == newest.after.length && every([](const Chunk& c, uint64_t h) { return h == c.put; })
                   ? PagesState::Written
                   : PagesState::Unproven;
    if (now == before) return knownLength && every(foundOrPut) ? PagesState::Restore : PagesState::Unproven;
    return PagesState::Unproven;
}

// Whether what the journal holds was written against this very file as it
// is: saved pages as pagesState() says; intents that name records under
// an identity block only when it names the file's identity, header and
// length as they are (an older copy of the file put back has an older
// header, a file written anew another identity, one another program wrote
// since another counter or length). An intent to build anew needs no proof.
bool CdxFile::journalFits(const std::vector<CdxJournal::Block>& blocks) const
{
    if (std::any_of(blocks.begin(), blocks.end(), isPages)) {
        if (pagesState(blocks) == PagesState::Unproven) return false;
    } else if (!std::any_of(blocks.begin(), blocks.end(), namesRecords)) {
        return true;
    } else {
        // Every writer of this engine names the file first; intents of
        // one that named none (of the first journal layout) are mended as
        // they always were.
        const auto id = std::find_if(blocks.rbegin(), blocks.rend(), isIdentity);
        if (id == blocks.rend()) return true;
        // (Identities written before they named the length have none.)
        if (id->payload.size() != 8 + kHeadBytes && id->payload.size() != 16 + kHeadBytes) return false;
        std::string now(kHeadBytes, '\0');
        readFileBytes(0, reinterpret_cast<uint8_t*>(now.data()), now.size());
        size_t at = 0;
        if (CdxJournal::take(id->payload, at, 8) != fileStamp() || id->payload.substr(8, kHeadBytes) != now) return false;
        at += kHeadBytes;
        if (at < id->payload.size() && CdxJournal::take(id->payload, at, 8) != fileLength()) return false;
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
    // What each run leaves in its place, so that the next writer can tell
    // whether the file is still as this write-back leaves it.
    std::string written;
    uint64_t end = length;
    size = 8;
    for (const Run& r : runs) size += 8 + 8 * ((r.bytes.size() + kChunk - 1) / kChunk);
    written.reserve(size);
    for (const Run& r : runs) end = std::max<uint64_t>(end, uint64_t(r.start) + r.bytes.size());
    CdxJournal::put(written, end, 8);
    for (const Run& r : runs) {
        if (r.start + r.bytes.size() <= kHeadBytes) continue;   // the header: proved by what 'S' holds
        CdxJournal::put(written, r.start, 4);
        CdxJournal::put(written, r.bytes.size(), 4);
        for (size_t at = 0; at < r.bytes.size(); at += kChunk)
            CdxJournal::put(written, chunkHash(r.bytes.data() + at, std::min<size_t>(kChunk, r.bytes.size() - at), r.start + at), 8);
    }
    if (first) {
        const CdxJournal::Block id = identityBlock();
        journal_.append({{id.kind, id.payload}, {kSaved, payload}, {kAfter, written}});
        return;
    }
    journal_.append({{kSaved, payload}, {kAfter, written}});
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
    if (std::any_of(blocks.begin(), blocks.end(), isPages) && pagesState(blocks) == PagesState::Restore)
        restorePages(blocks);
    std::vector<CdxJournal::Block> intents;
    for (CdxJournal::Block& b : blocks)
        if (!aboutPages(b) && !isIdentity(b)) intents.push_back(std::move(b));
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

// The caller has seen that the pages may go back (pagesState). The header
// goes first, with the root and free list the oldest write-back found and
// a counter no process has cached pages under, and the journal says so
// before: a restore cut off is told apart from another program's write
// (which raises the counter again), and the next writer finishes it.
void CdxFile::restorePages(const std::vector<CdxJournal::Block>& blocks)
{
    std::vector<Pages> saved;
    uint32_t counter = 0;
    std::string now(kHeadBytes, '\0');
    readBytes(0, reinterpret_cast<uint8_t*>(now.data()), now.size());
    counter = be32(now, 8);
    for (const CdxJournal::Block& b : blocks) {
        if (b.kind == kRestoring && b.payload.size() == kHeadBytes) counter = std::max(counter, be32(b.payload, 8));
        if (!isPages(b)) continue;
        try {
            saved.push_back(decodePages(b.payload));
        } catch (const std::exception&) {
            return;   // the checksum held, so this cannot be; nothing of it is used
        }
        counter = std::max({counter, be32(saved.back().headBefore(), 8), be32(saved.back().headAfter, 8)});
    }
    if (saved.empty()) return;
    std::string head = saved.front().headBefore();
    uint8_t raised[4];
    cdx::writeBe32(raised, counter + 1);
    head.replace(8, 4, reinterpret_cast<const char*>(raised), 4);
    journal_.append(kRestoring, head);
    view_.drop();
    writeBytes(0, reinterpret_cast<const uint8_t*>(head.data()), head.size());
    for (auto p = saved.rbegin(); p != saved.rend(); ++p) {
        for (const auto& piece : p->pieces) {
            // The header's first bytes stay as written above.
            const size_t skip = piece.start < kHeadBytes ? std::min(piece.bytes.size(), size_t(kHeadBytes - piece.start)) : 0;
            if (skip < piece.bytes.size())
                writeBytes(uint32_t(piece.start + skip), reinterpret_cast<const uint8_t*>(piece.bytes.data()) + skip,
                           piece.bytes.size() - skip);
        }
        if (::ftruncate(fd_, off_t(p->length)) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    }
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
            const std::shared_ptr<const JournalView> view = peekJournal();
            const std::vector<CdxJournal::Block>& blocks = view->blocks;
            journalSeen_ = !blocks.empty();
            if (!blocks.empty() && keySource_) {
                shadowSign_ = journalSign(*view);
                shadowLook_ = shadowLook();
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
    const bool fits = pagesState(blocks) == PagesState::Restore;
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

// Puts the whole file `staged` into the index file open at `fd` where it
// lies, then removes `staged`. Every page after the header goes first and
// is on disk before the header follows: until the header is in, the file
// carries its old identity (so the intent to build anew stays unanswered
// and the next writer builds again); once it is in, the file is whole. The
// header's version counter is raised above both files' so that every
// handle's next look at it sees a change; the length comes last (pages past
// it are no part of either tree).
void copyInto(const std::string& staged, int fd, const std::string& indexPath)
{
    const auto fail = [&](int err) {
        ::unlink(staged.c_str());
        return Error(Error::Kind::Io, indexPath, kOperation, "kunne ikke skrive den nye indeksen inn i filen: " + systemText(err));
    };
    const auto writeAll = [&](const uint8_t* data, size_t n, uint64_t at) {
        for (size_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(fd, data + done, n - done, off_t(at + done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) throw fail(w < 0 ? errno : ENOSPC);
            done += size_t(w);
        }
    };
    FileHandle from;
    try {
        from = FileHandle::open(staged, FileHandle::Access::ReadOnly);
    } catch (const Error&) {
        throw fail(errno);
    }
    const uint64_t length = from.size();
    if (length < CdxTag::kHeaderSize) throw fail(EIO);
    std::vector<uint8_t> chunk(size_t(1) << 20);
    for (uint64_t at = CdxTag::kHeaderSize; at < length;) {
        const size_t n = from.readAt(at, reinterpret_cast<char*>(chunk.data()), size_t(std::min<uint64_t>(chunk.size(), length - at)));
        if (n == 0) throw fail(EIO);
        writeAll(chunk.data(), n, at);
        at += n;
    }
    if (::fdatasync(fd) != 0) throw fail(errno);
    uint8_t head[CdxTag::kHeaderSize];
    uint8_t old[12] = {};
    if (from.readAt(0, reinterpret_cast<char*>(head), sizeof head) != sizeof head) throw fail(EIO);
    if (::pread(fd, old, sizeof old, 0) < 0) throw fail(errno);
    cdx::writeBe32(head + 8, std::max(cdx::readBe32(head + 8), cdx::readBe32(old + 8)) + 1);
    writeAll(head, sizeof head, 0);
    if (::ftruncate(fd, off_t(length)) != 0) throw fail(errno);
    from.close();
    ::unlink(staged.c_str());
}

} // namespace

std::vector<CdxTag> CdxFile::rebuildDefinitions(const CdxJournal::Block& intent)
{
    if (upperKind(intent.kind) != kRebuildIntent) return {};
    const std::optional<Rebuild> r = decodeRebuild(intent.payload);
    return r ? r->specs : std::vector<CdxTag>{};
}

void CdxFile::rebuildReplacing(std::vector<CdxTag> specs, const std::function<void(int t, CdxKeys& keys)>& keysOf,
                               Placement placement)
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
    if (placement == Placement::InPlace) {
        view_.drop();
        overlay_.clear();
        dropCache();
        loaded_ = false;
        try {
            copyInto(staged, fd_, path_);
        } catch (...) {
            // Half copied: the intent stays for the next writer.
            unmended_ = true;
            throw;
        }
        loadHeader();
        loadTags();
        loaded_ = true;
        undo_ = Undo{};
        undo_.possible = false;
        return;
    }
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
    if (memory_ || fd_ < 0 || !journaled_) return false;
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
                               const std::function<void(int t, CdxKeys& keys)>& keysOf, Placement placement)
{
    struct stat st {};
    if (::stat(indexPath.c_str(), &st) != 0) throw Error(Error::Kind::Io, indexPath, kOperation, systemText(errno));
    const std::string staged = privateSibling(indexPath, ".CDX");
    buildStaged(staged, st, newStamp(), std::move(specs), keysOf);
    // Under the write lock of the file that takes the name (the new one,
    // locked before anyone can find it; or the old one, written over): the
    // journal is emptied by its rightful writer.
    const bool inPlace = placement == Placement::InPlace;
    const int fd = openFile(inPlace ? indexPath : staged, O_RDWR | O_CLOEXEC);
    if (fd < 0 || !indexLock(fd, F_WRLCK)) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(staged.c_str());
        throw Error(inPlace ? Error::Kind::Locked : Error::Kind::Io, indexPath, kOperation,
                    inPlace ? indexLockFailure(err) : systemText(err));
    }
    if (inPlace) {
        try {
            copyInto(staged, fd, indexPath);
        } catch (...) {
            ::close(fd);
            throw;
        }
    } else if (std::rename(staged.c_str(), indexPath.c_str()) != 0) {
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
    // The next read looks again, now with a source, when the last look
    // found a journal (one found none a moment ago: trusted as ever).
    if (journalSeen_) journalLookedAt_ = INT64_MIN / 2;
    if (exclusive_ && !peekJournal()->blocks.empty()) {
        // Nobody else writes meanwhile: built now.
        shadowSign_ = journalSign(*peekJournal());
        enterShadow();
    }
}

// What a build is made for: the journal's blocks, the file's header and
// length (a writer that wrote since changed one of them) and the records.
std::string CdxFile::journalSign(const JournalView& journal) const
{
    std::string sign = journal.sign;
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
    // The file's bytes the builds of one tag after another mend copies of,
    // read once for the file and its journal (by the same signs).
    std::map<std::string, std::pair<std::string, std::shared_ptr<const std::string>>> images;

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
            if (tags.empty()) {
                images.erase(f->first);
                f = byFile.erase(f);
            } else {
                ++f;
            }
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
            const std::shared_ptr<const JournalView> view = peekJournal();
            const std::vector<CdxJournal::Block>& blocks = view->blocks;
            if (journalSign(*view) == shadowSign_ && journalFits(blocks)) {
                bool named = true;
                for (const CdxJournal::Block& b : blocks) {
                    if (aboutPages(b) || isIdentity(b)) continue;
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
    ShadowBuilds& builds = shadowBuilds();
    const std::string file = fileKey();
    {
        std::lock_guard<std::mutex> l(builds.lock);
        if (const auto it = builds.images.find(file); it != builds.images.end() && it->second.first == shadowSign_)
            return shadowImage_ = it->second.second;
    }
    constexpr uint64_t kImageLimit = uint64_t(256) << 20;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || uint64_t(st.st_size) > kImageLimit) return nullptr;
    auto image = std::make_shared<std::string>(size_t(st.st_size), '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(image->data()), image->size());
    // Pages a finished write-back wrote stay as they are.
    const bool restore = pagesState(blocks) == PagesState::Restore;
    for (auto b = blocks.rbegin(); b != blocks.rend() && restore; ++b) {
        if (!isPages(*b)) continue;
        for (const Pages::Piece& piece : decodePages(b->payload).pieces) {
            if (piece.start + piece.bytes.size() > image->size()) image->resize(piece.start + piece.bytes.size(), '\0');
            image->replace(piece.start, piece.bytes.size(), piece.bytes);
        }
    }
    shadowImage_ = image;
    std::lock_guard<std::mutex> l(builds.lock);
    builds.images[file] = {shadowSign_, image};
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
    // In shared use a writer may mend the file any moment: each answer
    // looks first (shadowLook), and looks closer only when something changed.
    if (now - journalLookedAt_ < shared::kTrustMs && (wasExclusive_ || shadowLook() == shadowLook_)) return;
    journalLookedAt_ = now;
    const bool lock = !wasExclusive_;
    if (lock && !indexLock(fd_, F_RDLCK)) throw Error(Error::Kind::Locked, path_, kOperation, systemText(errno));
    std::shared_ptr<const JournalView> view;
    std::string sign;
    try {
        if (lock) shadowLook_ = shadowLook();
        view = peekJournal();
        sign = journalSign(*view);
    } catch (...) {
        if (lock) indexLock(fd_, F_UNLCK);
        throw;
    }
    if (lock) indexLock(fd_, F_UNLCK);
    if (view->blocks.empty()) {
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

// What a reader of its own build looks at before each answer: the file's
// header (every write-back raises its counter; a rebuild by rename marks it
// and raises it) and the journal's head, length and presence (a mend clears
// it into a new generation or removes it; an intent lengthens it). A few
// small reads, no lock: a writer's mend is seen at the next answer.
std::string CdxFile::shadowLook()
{
    std::string look(kHeadBytes, '\0');
    readFileBytes(0, reinterpret_cast<uint8_t*>(look.data()), kHeadBytes);
    if (lookFd_ < 0) lookFd_ = ::open(journalPath_.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string journal = journalLook(lookFd_);
    if (journal.empty() && lookFd_ >= 0) {
        // None there (or one removed since): the next look opens what is there then.
        ::close(lookFd_);
        lookFd_ = -1;
    }
    return look + journal;
}

void CdxFile::leaveShadow()
{
    if (lookFd_ >= 0) ::close(lookFd_);
    lookFd_ = -1;
    shadowLook_.clear();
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
        loadOverlay(peekJournal()->blocks);
        if (!loaded_) {
            loadHeader();
            loadTags();
            loaded_ = true;
        }
    }
}

} // namespace xb
