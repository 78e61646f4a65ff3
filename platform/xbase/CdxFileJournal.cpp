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
#include <sys/stat.h>
#include <unistd.h>

namespace xb {

using namespace cdxfile;

namespace {

// Intents that a mend tried and could not finish are kept under a kind of
// their own (lower case): a reader does not take the write lock again for
// them; the next writer tries them again.
char waitingKind(char kind) { return kind >= 'A' && kind <= 'Z' ? char(kind - 'A' + 'a') : kind; }
bool isPages(const CdxJournal::Block& b) { return b.kind == 'P'; }

// The old bytes of one write-back, as a 'P' block holds them.
struct Pages {
    uint64_t device = 0, inode = 0, length = 0;
    struct Piece {
        uint32_t start;
        std::string bytes;
    };
    std::vector<Piece> pieces;
};

Pages decodePages(const std::string& payload)
{
    Pages p;
    size_t at = 0;
    p.device = CdxJournal::take(payload, at, 8);
    p.inode = CdxJournal::take(payload, at, 8);
    p.length = CdxJournal::take(payload, at, 8);
    while (at < payload.size()) {
        const uint32_t start = uint32_t(CdxJournal::take(payload, at, 4));
        const uint32_t n = uint32_t(CdxJournal::take(payload, at, 4));
        if (at + n > payload.size()) throw std::runtime_error("kort journalblokk");
        p.pieces.push_back({start, payload.substr(at, n)});
        at += n;
    }
    return p;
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
    const uint32_t mode = ::fstat(fd_, &st) == 0 ? uint32_t(st.st_mode & 07777) : 0666;
    try {
        journal_.openForWriting(journalPath_, mode);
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

// Before a write-back overwrites anything: the file's identity and length,
// and what each run is about to overwrite.
void CdxFile::journalPages(const std::vector<Run>& runs, uint64_t length)
{
    makeJournal();
    if (!journal_.isOpen() || !journal_.writable()) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    std::string payload;
    size_t size = 24;
    for (const Run& r : runs) size += 8 + r.before.size();
    payload.reserve(size);
    CdxJournal::put(payload, uint64_t(st.st_dev), 8);
    CdxJournal::put(payload, uint64_t(st.st_ino), 8);
    CdxJournal::put(payload, length, 8);
    for (const Run& r : runs) {
        if (r.before.empty()) continue;   // past the old end: the length takes care of it
        CdxJournal::put(payload, r.start, 4);
        CdxJournal::put(payload, r.before.size(), 4);
        payload.append(reinterpret_cast<const char*>(r.before.data()), r.before.size());
    }
    journal_.append('P', payload);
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
// was before the oldest; the intents are returned for mendIntents().
std::vector<CdxJournal::Block> CdxFile::restoreFromJournal()
{
    openJournal();
    if (!journal_.isOpen() || !journal_.writable()) return {};
    std::vector<CdxJournal::Block> blocks = journal_.read();
    if (blocks.empty()) return {};
    journalToClear_ = true;
    if (std::any_of(blocks.begin(), blocks.end(), isPages)) restorePages(blocks);
    std::vector<CdxJournal::Block> intents;
    for (CdxJournal::Block& b : blocks)
        if (!isPages(b)) intents.push_back(std::move(b));
    return intents;
}

// The intents go to the mender (with the tags loaded); what it leaves waits.
void CdxFile::mendIntents(std::vector<CdxJournal::Block> intents)
{
    if (mender_ && !intents.empty()) mender_(intents);
    for (CdxJournal::Block& b : intents) b.kind = waitingKind(b.kind);
    pending_ = std::move(intents);
}

void CdxFile::restorePages(const std::vector<CdxJournal::Block>& blocks)
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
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
        // Pages of another file of that name (one a swap has put in place
        // since) are not this file's old pages.
        if (p.device != uint64_t(st.st_dev) || p.inode != uint64_t(st.st_ino)) continue;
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
            loadOverlay(peekJournal());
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
    struct stat st {};
    const bool known = ::fstat(fd_, &st) == 0;
    for (auto b = blocks.rbegin(); b != blocks.rend() && known; ++b) {
        if (!isPages(*b)) continue;
        try {
            Pages p = decodePages(b->payload);
            if (p.device != uint64_t(st.st_dev) || p.inode != uint64_t(st.st_ino)) continue;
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

} // namespace xb
