// CdxFile itself: opening and closing, the index lock and the check for
// another process's changes, raw I/O and write-back, the page cache and the
// free-page list, and the tag directory.
#include "CdxFileInternal.h"
#include "Confine.h"
#include "LockWait.h"
#include "SharedTrust.h"
#include "SystemText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace xb {

using namespace cdxfile;
using cdx::kNoPage;
using cdx::kPageSize;
using cdx::Node;

namespace {

// Decoded pages kept in memory before the clean ones are dropped.
constexpr size_t kCacheLimit = 65536;
// Changed pages held in exclusive use before they are written out (the cache
// writes them sooner when it is full of them).
constexpr size_t kDirtyLimit = kCacheLimit / 2;

} // namespace

namespace {

std::atomic<int64_t> lockWaitMs{30000};

} // namespace

std::chrono::milliseconds lockWaitLimit()
{
    return std::chrono::milliseconds(lockWaitMs.load(std::memory_order_relaxed));
}

void setLockWaitLimit(std::chrono::milliseconds limit)
{
    lockWaitMs.store(std::max<int64_t>(0, limit.count()), std::memory_order_relaxed);
}

bool cdxfile::indexLock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    // Polled: the holder may be another program or a station on a share
    // that hangs, and the caller must come back to its user in the end.
    const auto deadline = std::chrono::steady_clock::now() + lockWaitLimit();
    int pauseUs = 200;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EACCES) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EAGAIN;
            return false;
        }
        ::usleep(useconds_t(pauseUs));
        pauseUs = std::min(pauseUs * 2, 20000);
    }
    return true;
}

std::string cdxfile::indexLockFailure(int err)
{
    return err == EAGAIN || err == EACCES ? std::string("indeksen er låst av en annen bruker") : systemText(err);
}

// ---------------------------------------------------------------- open/close

CdxFile::CdxFile(std::string path, int fd, bool exclusive, bool readOnly, KeyTypeResolver resolver)
    : path_(std::move(path)), fd_(fd), exclusive_(exclusive), readOnly_(readOnly),
      resolver_(std::move(resolver))
{
}

std::unique_ptr<CdxFile> CdxFile::open(const std::string& path, bool exclusive, bool readOnly,
                                       KeyTypeResolver resolver)
{
    const int fd = openFile(path, (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw Error(err == ENOENT ? Error::Kind::NotFound : Error::Kind::Io, path, kOperation,
                    openErrorText(path, err));
    }
    std::unique_ptr<CdxFile> f(new CdxFile(path, fd, exclusive, readOnly, std::move(resolver)));
    f->journaled_ = true;
    f->journalPath_ = CdxJournal::pathFor(path);
    f->openJournal();
    if (exclusive) {
        // Nobody else uses the file: what a dead writer left is put right
        // before anything is read (its intents wait for the first write lock).
        if (readOnly) f->loadOverlay(f->peekJournal()->blocks);
        else f->restoreFromJournal();
        if (!f->loaded_) {
            f->loadHeader();
            f->loadTags();
            f->loaded_ = true;
        }
    } else {
        f->lockRead();  // loads the header and tags
        f->unlockRead();
    }
    return f;
}

std::unique_ptr<CdxFile> CdxFile::openWithoutJournal(const std::string& path, KeyTypeResolver resolver)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw Error(errno == ENOENT ? Error::Kind::NotFound : Error::Kind::Io, path, kOperation, systemText(errno));
    std::unique_ptr<CdxFile> f(new CdxFile(path, fd, false, false, std::move(resolver)));
    f->lockRead();  // loads the header and tags
    f->unlockRead();
    return f;
}

std::unique_ptr<CdxFile> CdxFile::create(const std::string& path, bool exclusive, uint32_t mode, uint64_t identity)
{
    const int fd = openFile(path, O_RDWR | O_CREAT | O_CLOEXEC, mode & 07777);
    if (fd < 0) {
        const int err = errno;
        throw Error(Error::Kind::Io, path, kOperation, openErrorText(path, err));
    }
    FileHandle::ExactModes::apply(fd, mode);
    std::unique_ptr<CdxFile> f(new CdxFile(path, fd, exclusive, false, {}));
    f->loaded_ = true;  // nothing to read: the file is written from scratch
    f->identity_ = identity;
    std::vector<CdxKeys> none;
    f->rebuildAll({}, none);
    return f;
}

std::unique_ptr<CdxFile> CdxFile::createInMemory(const std::string& name)
{
    std::unique_ptr<CdxFile> f(new CdxFile(name, -1, true, false, {}));
    f->memory_ = true;
    f->loaded_ = true;
    std::vector<CdxKeys> none;
    f->rebuildAll({}, none);
    return f;
}

CdxFile::~CdxFile()
{
    try {
        if (!readOnly_ && !memory_) writeBack();
    } catch (...) {
        // A destructor cannot report; an explicit flush() does.
    }
    journal_.close();
    if (lookFd_ >= 0) ::close(lookFd_);
    if (fd_ >= 0) ::close(fd_);
}

void CdxFile::damaged(const CdxTag& tag, const std::string& what) const
{
    const std::string where = tag.header == 0 ? std::string("tagkatalogen") : "taggen " + tag.name;
    throw Error(Error::Kind::Damaged, path_, kOperation, "skadet indeks, " + where + ": " + what);
}

void CdxFile::loadHeader()
{
    uint8_t buf[CdxTag::kHeaderSize];
    struct stat st {};
    if (image_) st.st_size = off_t(image_->size());
    else if (fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    fileEnd_ = (uint64_t(st.st_size) + kPageSize - 1) / kPageSize * kPageSize;
    if (fileEnd_ < CdxTag::kHeaderSize + kPageSize)
        throw Error(Error::Kind::Damaged, path_, kOperation, "filen er for kort til å være en indeks");
    readBytes(0, buf, sizeof buf);
    try {
        dir_ = CdxTag::decode(buf, 0);
    } catch (const std::exception& e) {
        throw Error(Error::Kind::Damaged, path_, kOperation, std::string("ikke en sammensatt indeks: ") + e.what());
    }
    if (dir_.keyLen != CdxTag::kNameLength)
        throw Error(Error::Kind::Damaged, path_, kOperation, "ikke en sammensatt indeks");
    dir_.fill = ' ';
    freeHead_ = cdx::readLe32(buf + 4);
    version_ = cdx::readBe32(buf + 8);
}

void CdxFile::loadTags()
{
    std::vector<std::pair<std::string, uint32_t>> entries;
    verify(-1, [&](std::string_view key, uint32_t header) { entries.emplace_back(normalTagName(key), header); });
    std::vector<CdxTag> tags;
    for (const auto& [name, header] : entries) {
        if (header % kPageSize != 0 || header < CdxTag::kHeaderSize || header + CdxTag::kHeaderSize > fileEnd_)
            damaged(dir_, "taghodet til " + name + " ligger utenfor filen");
        uint8_t buf[CdxTag::kHeaderSize];
        readBytes(header, buf, sizeof buf);
        CdxTag t;
        try {
            t = CdxTag::decode(buf, header);
        } catch (const std::exception& e) {
            CdxTag named;
            named.name = name;
            named.header = header;
            damaged(named, e.what());
        }
        t.name = name;
        if (resolver_) {
            try {
                resolver_(t);
            } catch (const std::exception& e) {
                throw Error(Error::Kind::Syntax, path_, kOperation,
                            "taggen " + name + ": nøkkeluttrykket \"" + t.keyExpression +
                                "\" kan ikke leses: " + e.what());
            }
        }
        tags.push_back(std::move(t));
    }
    std::sort(tags.begin(), tags.end(), [](const CdxTag& a, const CdxTag& b) { return a.header < b.header; });
    tags_ = std::move(tags);
}

void CdxFile::dropCache()
{
    cache_.clear();
    for (Recent& r : recent_) r.node.reset();   // nothing of the dropped pages is held on to
    dirty_.clear();
    freed_.clear();
    dirtyHeaders_.clear();
    headerDirty_ = false;
    changed_ = false;
    bumpGeneration();
}

// Another process may have changed the file since we last held the lock.
void CdxFile::checkVersion()
{
    uint8_t buf[12];
    readBytes(0, buf, sizeof buf);
    const bool same = loaded_ && cdx::readLe32(buf) == dir_.root && cdx::readLe32(buf + 4) == freeHead_ &&
                      cdx::readBe32(buf + 8) == version_;
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    const uint64_t end = (uint64_t(st.st_size) + kPageSize - 1) / kPageSize * kPageSize;
    checkedAt_ = shared::nowMs();
    if (same && end == fileEnd_) return;
    if (followReplacement()) {
        checkVersion();
        return;
    }
    dropCache();
    loadHeader();
    loadTags();
    loaded_ = true;
}

// Shared use, without the lock: the header says nobody changed the file
// since its pages were cached. A writer raises the version counter when it
// is done, so cached pages with an unchanged header are the index as it was
// before any write still under way: a consistent one.
bool CdxFile::headerUnchanged()
{
    uint8_t buf[12];
    readBytes(0, buf, sizeof buf);
    if (cdx::readLe32(buf) != dir_.root || cdx::readLe32(buf + 4) != freeHead_ || cdx::readBe32(buf + 8) != version_)
        return false;
    checkedAt_ = shared::nowMs();
    return true;
}

bool CdxFile::trusted() const { return shared::nowMs() - checkedAt_ < shared::kTrustMs; }

// ---------------------------------------------------------------- locking

// Called before an outermost lock, when no page is in use: a full cache
// loses a quarter of its pages, clean leaves first (the interior pages are
// on every path; dropping everything would have every following step read
// its page again). Changed pages are written first when too few are clean.
void CdxFile::trimCache()
{
    if (memory_ || cache_.size() < kCacheLimit) return;
    size_t drop = kCacheLimit / 4;
    auto sweep = [&](bool leavesOnly) {
        const size_t gone = cache_.dropWhere([&](const Node& n) { return !n.dirty && (n.leaf || !leavesOnly); }, drop);
        drop -= gone;
        if (gone > 0) bumpGeneration();  // what peek() remembers may be gone
    };
    sweep(true);
    if (drop > 0) sweep(false);
    if (drop > 0 && exclusive_ && !readOnly_) {
        writeBack();
        sweep(true);
    }
}

void CdxFile::lockRead()
{
    if (readDepth_ == 0 && writeDepth_ == 0) {
        trimCache();
        if (shadowed_) checkShadow();
    }
    if (exclusive_ || readDepth_ > 0 || writeDepth_ > 0) {
        ++readDepth_;
        return;
    }
    if (!indexLock(fd_, F_RDLCK)) throw Error(Error::Kind::Locked, path_, kOperation, indexLockFailure(errno));
    ++readDepth_;
    try {
        checkJournalUnderRead();
        checkVersion();
    } catch (...) {
        unlockRead();
        throw;
    }
    if (shadowWanted_) {
        // Built without the lock: writers need not wait for it.
        shadowWanted_ = false;
        --readDepth_;
        indexLock(fd_, F_UNLCK);
        enterShadow();
        ++readDepth_;
    }
}

void CdxFile::unlockRead()
{
    if (--readDepth_ > 0 || writeDepth_ > 0 || exclusive_) return;
    indexLock(fd_, F_UNLCK);
}

void CdxFile::lockWrite()
{
    if (readOnly_ && !memory_) throw Error(Error::Kind::Invalid, path_, kOperation, "indeksen er åpnet bare for lesing");
    if (readDepth_ == 0 && writeDepth_ == 0) trimCache();
    if (exclusive_ || writeDepth_ > 0) {
        if (writeDepth_++ > 0) return;
        if (exclusive_ && !journalChecked_) {
            try {
                mendIntents(restoreFromJournal());
            } catch (const Error& e) {
                // What the mend changed in memory goes; the journal stays.
                --writeDepth_;
                unmended_ = true;
                dropCache();
                view_.drop();
                loaded_ = false;
                try {
                    loadHeader();
                    loadTags();
                    loaded_ = true;
                } catch (...) {
                }
                throw mendFailed(e);
            }
            journalChecked_ = true;
        }
        beginUndo();
        return;
    }
    if (!indexLock(fd_, F_WRLCK)) throw Error(Error::Kind::Locked, path_, kOperation, indexLockFailure(errno));
    ++writeDepth_;
    undo_.possible = true;
    try {
        // What a writer that died left: its old pages go back before the
        // file is looked at, its intents are mended with the tags loaded.
        std::vector<CdxJournal::Block> intents = restoreFromJournal();
        if (readDepth_ == 0) checkVersion();
        mendIntents(std::move(intents));
    } catch (const Error& e) {
        const bool mending = journalToClear_;
        abandonWrite();
        if (mending) throw mendFailed(e);
        throw;
    } catch (...) {
        abandonWrite();
        throw;
    }
}

// A mend cut off by an error (a full disk, no access): the journal is kept
// for the next writer, and the user learns that too.
Error CdxFile::mendFailed(const Error& e) const
{
    if (e.detail().find(kMendKept) != std::string::npos) return e;
    return Error(e.kind(), e.file(), e.operation(), e.detail() + kMendKept);
}

void CdxFile::unlockWrite()
{
    if (writeDepth_ == 1 && failed_) {
        abandonWrite();
        throw Error(Error::Kind::Io, path_, kOperation, "endringene i indeksen ble ikke skrevet etter en feil");
    }
    if (--writeDepth_ > 0) return;
    if (exclusive_) {
        try {
            if (dirty_.size() > kDirtyLimit) writeBack();
        } catch (...) {
            ++writeDepth_;
            abandonWrite();
            throw;
        }
        undo_ = Undo{};
        return;
    }
    try {
        writeBack();
    } catch (const Error& e) {
        // Nothing of it reached the file: the pages are read again from
        // there, and a mend made under this lock is made again next time.
        const bool mending = journalToClear_;
        if (mending) unmended_ = true;
        dropCache();
        loaded_ = false;
        indexLock(fd_, readDepth_ > 0 ? F_RDLCK : F_UNLCK);
        if (mending) throw mendFailed(e);
        throw;
    } catch (...) {
        if (journalToClear_) unmended_ = true;
        dropCache();
        loaded_ = false;
        indexLock(fd_, readDepth_ > 0 ? F_RDLCK : F_UNLCK);
        throw;
    }
    indexLock(fd_, readDepth_ > 0 ? F_RDLCK : F_UNLCK);
}

void CdxFile::abandonWrite()
{
    if (--writeDepth_ > 0) {
        failed_ = true;
        return;
    }
    failed_ = false;
    // In shared use, what a mend under this lock changed is given up with
    // the rest (in exclusive use the mend came before what an undo goes
    // back to).
    if (journalToClear_ && !exclusive_) unmended_ = true;
    if (exclusive_) {
        if (undo_.possible) {
            undo();
        } else {
            try {
                writeBack();  // a bulk build's pages are in the file already
            } catch (...) {
            }
        }
        undo_ = Undo{};
        return;
    }
    // The file holds the index as it was when the lock was taken (nothing is
    // written before the lock is released): the pages are read again from it.
    if (undo_.possible) {
        dropCache();
        loaded_ = false;
    } else {
        try {
            writeBack();
        } catch (...) {
        }
        undo_.possible = true;
    }
    indexLock(fd_, readDepth_ > 0 ? F_RDLCK : F_UNLCK);
}

void CdxFile::beginUndo()
{
    undo_ = Undo{};
    if (!memory_ && dirty_.empty() && freed_.empty() && dirtyHeaders_.empty() && !headerDirty_ && !changed_) {
        // A batch written at once (writeChanges) keeps no copies of the
        // pages it changes: what it goes back to is in the file.
        undo_.fromFile = true;
        return;
    }
    undo_.active = true;
    undo_.dir = dir_;
    undo_.tags = tags_;
    undo_.freeHead = freeHead_;
    undo_.fileEnd = fileEnd_;
    undo_.freed = freed_;
    undo_.dirtyHeaders = dirtyHeaders_;
    undo_.headerDirty = headerDirty_;
    undo_.changed = changed_;
}

// Keeps the page as it is before its first change under the current write lock.
void CdxFile::keepForUndo(uint32_t page)
{
    if (!undo_.active || undo_.pages.count(page)) return;
    const std::shared_ptr<Node>* held = cache_.find(page);
    undo_.pages.emplace(page, held ? *held : nullptr);
}

void CdxFile::undo()
{
    if (undo_.fromFile) {
        view_.drop();
        dropCache();
        loadHeader();
        loadTags();
        loaded_ = true;
        return;
    }
    for (auto& [page, before] : undo_.pages) {
        if (before) cache_.put(page, std::move(before));
        else cache_.erase(page);
    }
    dir_ = std::move(undo_.dir);
    tags_ = std::move(undo_.tags);
    freeHead_ = undo_.freeHead;
    fileEnd_ = undo_.fileEnd;
    freed_ = std::move(undo_.freed);
    dirtyHeaders_ = std::move(undo_.dirtyHeaders);
    headerDirty_ = undo_.headerDirty;
    changed_ = undo_.changed;
    dirty_.clear();
    cache_.forEach([&](uint32_t page, const std::shared_ptr<Node>& n) {
        if (n->dirty) dirty_.push_back(page);
    });
    bumpGeneration();
}

void CdxFile::writeChanges()
{
    if (writeDepth_ == 0) throw Error(Error::Kind::Invalid, path_, kOperation, "skriving uten skrivelås");
    writeBack();
    if (undo_.active || undo_.fromFile) beginUndo();  // what is in the file now is what a failure goes back to
}

void CdxFile::flush()
{
    // Shared use writes as each write lock ends; nothing is held back.
    if (readOnly_ || memory_ || !exclusive_) return;
    WriteGuard g(*this);
    writeBack();
}

// ---------------------------------------------------------------- raw I/O

void CdxFile::readBytes(uint32_t offset, uint8_t* data, size_t n) const
{
    if (memory_ && !image_) {
        std::memset(data, 0, n);  // every page in use is in the cache
        return;
    }
    readFileBytes(offset, data, n);
    // A reader that may not write sees the old pages of a write-back a dead
    // writer cut off, the oldest last.
    for (const Overlay& o : overlay_) {
        const uint64_t from = std::max<uint64_t>(offset, o.start);
        const uint64_t to = std::min<uint64_t>(uint64_t(offset) + n, uint64_t(o.start) + o.bytes.size());
        if (from < to) std::memcpy(data + (from - offset), o.bytes.data() + (from - o.start), size_t(to - from));
    }
}

void CdxFile::readFileBytes(uint32_t offset, uint8_t* data, size_t n) const
{
    if (image_) {
        const size_t have = offset < image_->size() ? std::min(n, image_->size() - offset) : 0;
        if (have > 0) std::memcpy(data, image_->data() + offset, have);
        std::memset(data + have, 0, n - have);  // past the end of a short last page
        return;
    }
    // Nobody else writes or shortens the file in exclusive use: its pages
    // are read in place (writes go through the same page cache).
    if (exclusive_ && !shadowed_) {
        if (const char* base = view_.get(fd_, uint64_t(offset) + n)) {
            std::memcpy(data, base + offset, n);
            return;
        }
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd_, data + done, n - done, off_t(offset) + off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        if (r == 0) {
            std::memset(data + done, 0, n - done);  // past the end of a short last page
            return;
        }
        done += size_t(r);
    }
}

void CdxFile::writeBytes(uint32_t offset, const uint8_t* data, size_t n)
{
    if (memory_) return;
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(fd_, data + done, n - done, off_t(offset) + off_t(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        done += size_t(r);
    }
}

// Writes changed pages, freed pages, tag headers and the compound header.
// Neighbouring pages go out in one write.
void CdxFile::writeBack()
{
    if (!changed_ && dirty_.empty() && freed_.empty() && dirtyHeaders_.empty() && !headerDirty_) {
        clearJournal();   // every change is in the file
        return;
    }
    if (memory_) {
        // The cache is the index; freed pages keep their links in freed_.
        dirty_.clear();
        dirtyHeaders_.clear();
        headerDirty_ = false;
        changed_ = false;
        return;
    }
    // Every block to write, encoded into one buffer, then written in runs
    // of neighbouring offsets.
    struct Block {
        uint32_t offset;
        size_t at;
        size_t size;
    };
    std::vector<Block> blocks;
    std::vector<uint8_t> bytes;
    auto add = [&](uint32_t offset, size_t size) {
        blocks.push_back({offset, bytes.size(), size});
        bytes.resize(bytes.size() + size);
        return bytes.data() + blocks.back().at;
    };
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    bytes.reserve((dirty_.size() + freed_.size()) * kPageSize + dirtyHeaders_.size() * CdxTag::kHeaderSize);
    for (const uint32_t page : dirty_) {
        const std::shared_ptr<Node>* held = cache_.find(page);
        if (!held || !(*held)->dirty) continue;
        cdx::encodeNode(**held, add(page, kPageSize));
    }
    for (const auto& [page, next] : freed_) cdx::writeLe32(add(page, kPageSize), next);
    for (const auto& entry : dirtyHeaders_) {
        const uint32_t header = entry.first;
        auto it = std::find_if(tags_.begin(), tags_.end(), [&](const CdxTag& t) { return t.header == header; });
        if (it == tags_.end()) continue;
        it->encode(add(header, CdxTag::kHeaderSize));
    }
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.offset < b.offset; });
    std::vector<Run> runs;
    for (const Block& b : blocks) {
        if (runs.empty() || runs.back().start + runs.back().bytes.size() != b.offset) runs.push_back({b.offset, {}, {}});
        runs.back().bytes.insert(runs.back().bytes.end(), bytes.begin() + long(b.at), bytes.begin() + long(b.at + b.size));
    }
    std::vector<uint8_t>().swap(bytes);
    uint8_t head[12];
    cdx::writeLe32(head, dir_.root);
    cdx::writeLe32(head + 4, freeHead_);
    // Every write-back that changes the index raises the counter, in
    // exclusive use too: the journal knows the file by it (an older copy
    // put back has a lower one).
    cdx::writeBe32(head + 8, changed_ ? version_ + 1 : version_);
    runs.push_back({0, std::vector<uint8_t>(head, head + sizeof head), {}});
    writeRuns(runs);
    for (const uint32_t page : dirty_)
        if (const std::shared_ptr<Node>* held = cache_.find(page)) (*held)->dirty = false;
    if (changed_) ++version_;
    dirty_.clear();
    freed_.clear();
    dirtyHeaders_.clear();
    headerDirty_ = false;
    changed_ = false;
    clearJournal();
}

// Writes the runs in order, the compound header last. What the file held in
// each place is read first: when a write fails, the runs written so far are
// put back (and the file cut back to its length), so the index on disk is the
// one it was, never a mix of old and new pages.
void CdxFile::writeRuns(std::vector<Run>& runs)
{
    struct stat st {};
    if (fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
    const uint64_t length = uint64_t(st.st_size);
    for (Run& r : runs) {
        if (r.start >= length) continue;
        r.before.resize(std::min<uint64_t>(r.bytes.size(), length - r.start));
        readBytes(r.start, r.before.data(), r.before.size());
    }
    // A kill from here on leaves these old bytes in the journal for the next
    // writer to put back.
    journalPages(runs, length);
    size_t done = 0;
    try {
        for (; done < runs.size(); ++done) writeBytes(runs[done].start, runs[done].bytes.data(), runs[done].bytes.size());
    } catch (...) {
        for (size_t i = 0; i <= done && i < runs.size(); ++i) {
            try {
                if (!runs[i].before.empty()) writeBytes(runs[i].start, runs[i].before.data(), runs[i].before.size());
            } catch (...) {
            }
        }
        view_.drop();
        if (::ftruncate(fd_, off_t(length)) != 0) {
            // The pages past the old end are no part of the index: only the
            // file's length is off, and the next write-back writes there again.
        }
        throw;
    }
}

// ---------------------------------------------------------------- pages

void CdxFile::checkPointer(const CdxTag& tag, uint32_t page) const
{
    if (page % kPageSize != 0 || page < CdxTag::kHeaderSize || uint64_t(page) + kPageSize > fileEnd_)
        damaged(tag, "sidepekeren " + std::to_string(page) + " peker utenfor filen");
}

std::shared_ptr<Node> CdxFile::node(const CdxTag& tag, uint32_t page)
{
    if (const std::shared_ptr<Node>* held = cache_.find(page)) return *held;
    if (cachedOnly_) throw NotCached{};
    checkPointer(tag, page);
    if (memory_ && !image_) damaged(tag, "siden " + std::to_string(page) + " finnes ikke");
    uint8_t buf[kPageSize];
    readBytes(page, buf, sizeof buf);
    auto n = std::make_shared<Node>();
    try {
        cdx::decodeNode(buf, page, tag.keyLen, tag.fill, *n);
    } catch (const std::runtime_error& e) {
        damaged(tag, e.what());
    }
    cache_.put(page, n);
    return n;
}

const Node* CdxFile::peek(const CdxTag& tag, uint32_t page) { return held(tag, page).get(); }

const std::shared_ptr<Node>& CdxFile::held(const CdxTag& tag, uint32_t page)
{
    Recent& r = recent_[(page / kPageSize) % recent_.size()];
    if (r.node && r.page == page && r.generation == generation_) return r.node;
    std::shared_ptr<Node> n = node(tag, page);
    r = {page, generation_, std::move(n)};
    return r.node;
}

// The node of `page`, to be changed: copied first when a position still
// shows the old one, and written back at the end of the write lock.
Node& CdxFile::writable(const CdxTag& tag, uint32_t page)
{
    if (!cache_.find(page)) node(tag, page);
    keepForUndo(page);
    // What peek() remembers is no position: it goes (the change makes it stale).
    if (Recent& r = recent_[(page / kPageSize) % recent_.size()]; r.page == page) r.node.reset();
    std::shared_ptr<Node>& sp = *cache_.find(page);
    if (sp.use_count() > 1) sp = std::make_shared<Node>(*sp);
    markDirty(*sp);
    changed_ = true;
    bumpGeneration();
    return *sp;
}

void CdxFile::markDirty(Node& n)
{
    if (n.dirty) return;
    n.dirty = true;
    dirty_.push_back(n.offset);
}

std::shared_ptr<Node> CdxFile::newNode(const CdxTag& tag, bool leaf)
{
    const uint32_t page = allocPage();
    keepForUndo(page);
    auto n = std::make_shared<Node>();
    n->offset = page;
    n->leaf = leaf;
    n->keyLen = tag.keyLen;
    n->fill = tag.fill;
    cache_.put(page, n);
    markDirty(*n);
    changed_ = true;
    bumpGeneration();
    return n;
}

uint32_t CdxFile::allocPage()
{
    if (!isNoPage(freeHead_) && !buildingAtEnd_) {
        const uint32_t page = freeHead_;
        if (page % kPageSize != 0 || page < CdxTag::kHeaderSize || uint64_t(page) + kPageSize > fileEnd_)
            damaged(dir_, "listen over ledige sider peker utenfor filen");
        uint32_t next;
        if (auto it = freed_.find(page); it != freed_.end()) {
            next = it->second;
            freed_.erase(it);
        } else {
            uint8_t buf[4];
            readBytes(page, buf, 4);
            next = cdx::readLe32(buf);
        }
        freeHead_ = next;
        headerDirty_ = true;
        changed_ = true;
        return page;
    }
    const uint32_t page = uint32_t(fileEnd_);
    if (fileEnd_ + kPageSize >= uint64_t(kLockOffset))
        throw Error(Error::Kind::Invalid, path_, kOperation, "indeksfilen er full");
    fileEnd_ += kPageSize;
    return page;
}

uint32_t CdxFile::allocHeader()
{
    const uint32_t header = uint32_t(fileEnd_);
    if (fileEnd_ + CdxTag::kHeaderSize >= uint64_t(kLockOffset))
        throw Error(Error::Kind::Invalid, path_, kOperation, "indeksfilen er full");
    fileEnd_ += CdxTag::kHeaderSize;
    return header;
}

void CdxFile::freePage(uint32_t page)
{
    keepForUndo(page);
    cache_.erase(page);
    freed_[page] = isNoPage(freeHead_) ? 0 : freeHead_;
    freeHead_ = page;
    headerDirty_ = true;
    changed_ = true;
    bumpGeneration();
}

void CdxFile::freeTree(const CdxTag& tag)
{
    std::vector<uint32_t> pages;
    std::set<uint32_t> seen;
    std::vector<uint32_t> todo{tag.root};
    while (!todo.empty()) {
        const uint32_t p = todo.back();
        todo.pop_back();
        if (!seen.insert(p).second) damaged(tag, "en side er brukt to ganger");
        auto n = node(tag, p);
        pages.push_back(p);
        if (!n->leaf) todo.insert(todo.end(), n->children.begin(), n->children.end());
    }
    for (uint32_t p : pages) freePage(p);
}

// ---------------------------------------------------------------- tags

const std::vector<CdxTag>& CdxFile::tags()
{
    // Read a moment ago (as by the open), with no journal to look at again:
    // trusted as the pages are.
    if (loaded_ && !exclusive_ && !journalSeen_ && !shadowed_ && readDepth_ == 0 && writeDepth_ == 0 && trusted())
        return tags_;
    ReadGuard g(*this);
    return tags_;
}

int CdxFile::findTag(std::string_view name)
{
    ReadGuard g(*this);
    const std::string n = normalTagName(name);
    for (size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i].name == n) return int(i);
    return -1;
}

const CdxTag& CdxFile::tag(int t) { return tagRef(t); }

CdxTag& CdxFile::tagRef(int t)
{
    if (t == -1) return dir_;
    if (t < 0 || size_t(t) >= tags_.size())
        throw Error(Error::Kind::NotFound, path_, kOperation, "ukjent tag nummer " + std::to_string(t));
    return tags_[size_t(t)];
}

int CdxFile::addTag(CdxTag tagDef)
{
    WriteGuard g(*this);
    tagDef.name = normalTagName(tagDef.name);
    if (tagDef.name.empty()) throw Error(Error::Kind::Invalid, path_, kOperation, "taggen mangler navn");
    if (tagDef.keyLen < 1 || tagDef.keyLen > cdx::kMaxKeyLength)
        throw Error(Error::Kind::Invalid, path_, kOperation,
                    "taggen " + tagDef.name + ": nøkkellengden " + std::to_string(tagDef.keyLen) + " er ikke tillatt");
    if (const int old = findTag(tagDef.name); old >= 0) removeTag(old);
    tagDef.options = uint8_t(CdxTag::kCompact | CdxTag::kCompound | (tagDef.unique() ? CdxTag::kUnique : 0) |
                           (tagDef.forExpression.empty() ? 0 : CdxTag::kHasFor));
    tagDef.header = allocHeader();
    auto root = newNode(tagDef, true);
    root->root = true;
    tagDef.root = root->offset;
    dirtyHeaders_[tagDef.header] = true;
    insertInto(dir_, paddedName(tagDef.name), tagDef.header);
    tags_.push_back(std::move(tagDef));
    return int(tags_.size() - 1);
}

void CdxFile::removeTag(int t)
{
    WriteGuard g(*this);
    CdxTag tag = tagRef(t);
    freeTree(tag);
    removeFrom(dir_, paddedName(tag.name), tag.header);
    freePage(tag.header + kPageSize);
    freePage(tag.header);
    dirtyHeaders_.erase(tag.header);
    tags_.erase(tags_.begin() + t);
}

} // namespace xb
