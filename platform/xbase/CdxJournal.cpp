#include "CdxJournal.h"
#include "Confine.h"

#include "Error.h"
#include "Path.h"
#include "SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace xb {

namespace {

const char* const kOperation = "Indeksjournal";
// A journal of this layout ends its blocks with an end mark; one of the first
// layout (no mark) is still read, as it was written.
constexpr char kMagic[8] = {'Z', 'V', 'I', 'X', 'J', 'R', 'N', '2'};
constexpr char kOldMagic[8] = {'Z', 'V', 'I', 'X', 'J', 'R', 'N', '1'};
constexpr char kBlockMagic[4] = {'Z', 'I', 'X', 'B'};
constexpr char kEndMagic[4] = {'Z', 'I', 'X', 'E'};
constexpr size_t kBlockHead = 24;
// No block of ours comes near this; a larger length is no block of ours.
constexpr uint32_t kMaxPayload = 1u << 30;
// A journal grown past this is cut back when it is cleared.
constexpr uint64_t kKeepSize = 4u << 20;

void putLe32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

void putLe64(char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

uint32_t le32(const char* p)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
    return v;
}

uint64_t le64(const char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
    return v;
}

// FNV-1a over what a block says: a block cut off or written over by another
// generation does not check out.
uint32_t checksum(char kind, uint64_t generation, std::string_view payload)
{
    uint32_t h = 2166136261u;
    auto add = [&](uint8_t b) {
        h ^= b;
        h *= 16777619u;
    };
    add(uint8_t(kind));
    for (int i = 0; i < 8; ++i) add(uint8_t(generation >> (8 * i)));
    for (char c : payload) add(uint8_t(c));
    return h;
}

bool setLock(int fd, short type, uint64_t offset)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool stillNamed(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

size_t readFully(int fd, uint64_t offset, char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, buf + done, n - done, off_t(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += size_t(r);
    }
    return done;
}

// Reads a file front to back through a window of at most a megabyte: a
// journal of thousands of small blocks is read in a few calls, not two a
// block. Bytes past the length the file had when the reader was made are
// read directly (the window never holds more than the file did).
class WindowReader {
public:
    explicit WindowReader(int fd) : fd_(fd)
    {
        struct stat st {};
        size_ = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    }
    size_t read(uint64_t offset, char* buf, size_t n)
    {
        if (n > kWindow || offset + n > size_) return readFully(fd_, offset, buf, n);
        if (offset < start_ || offset + n > start_ + window_.size()) {
            const size_t want = size_t(std::min<uint64_t>(kWindow, size_ - offset));
            window_.resize(want);
            window_.resize(readFully(fd_, offset, window_.data(), want));
            start_ = offset;
        }
        const size_t have = offset - start_ < window_.size() ? std::min(n, size_t(window_.size() - (offset - start_))) : 0;
        if (have > 0) std::memcpy(buf, window_.data() + (offset - start_), have);
        return have;
    }

private:
    static constexpr size_t kWindow = size_t(1) << 20;
    int fd_;
    uint64_t size_ = 0;
    uint64_t start_ = 0;
    std::string window_;
};

} // namespace

CdxJournal::~CdxJournal()
{
    try {
        close();
    } catch (...) {
    }
}

void CdxJournal::put(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

uint64_t CdxJournal::take(const std::string& in, size_t& at, int bytes)
{
    if (at + size_t(bytes) > in.size()) throw std::runtime_error("kort journalblokk");
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(in[at + size_t(i)]);
    at += size_t(bytes);
    return v;
}

bool CdxJournal::namesAppends(const std::string& path, uint32_t first, uint32_t last)
{
    CdxJournal journal;
    if (!journal.openForReading(path)) return false;
    for (const Block& b : journal.read()) {
        if (b.kind != 'A' && b.kind != 'a') continue;
        size_t at = 0;
        try {
            const uint64_t from = take(b.payload, at, 4), to = take(b.payload, at, 4);
            if (from <= last && to >= first) return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

std::string CdxJournal::pathFor(const std::string& indexPath) { return siblingPath(indexPath, ".ZIX"); }

void CdxJournal::openForWriting(const std::string& path, uint32_t mode, uint32_t group)
{
    openAt(path, true, true, mode, group);
}

bool CdxJournal::openExistingForWriting(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0) return false;
    try {
        openAt(path, true, false, 0, kAnyGroup);
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::NotFound) return false;
        throw;
    }
    return true;
}

bool CdxJournal::openForReading(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0) return false;
    try {
        openAt(path, false, false, 0, kAnyGroup);
    } catch (const Error&) {
        return false;
    }
    return true;
}

// A new journal appears under its name with its head and end mark in it,
// never empty: it is written as a file without a name and then linked in
// (where the folder's file system cannot, it is made by name and written at
// once, and an empty one a kill left in between counts as damaged). The
// index's bits and group, whatever the umask says. -1 with errno EEXIST
// when one is there already.
int CdxJournal::makeWhole(const std::string& path, uint32_t mode, uint32_t group)
{
#ifdef O_TMPFILE
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const int fd = openFile(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode & 07777);
    if (fd < 0) {
        errno = 0;
        return -1;
    }
    if (::fchmod(fd, mode_t(mode & 07777)) != 0) {
        // The bits the system gave stay.
    }
    struct stat st {};
    if (group != kAnyGroup && ::fstat(fd, &st) == 0 && st.st_gid != gid_t(group) &&
        ::fchown(fd, uid_t(-1), gid_t(group)) != 0) {
        // Only a member of the group may give it.
    }
    std::random_device rd;
    generation_ = (uint64_t(rd()) << 32) ^ rd();
    fd_ = fd;
    try {
        writeHead();
    } catch (const Error&) {
        fd_ = -1;
        ::close(fd);
        errno = 0;
        return -1;
    }
    fd_ = -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err == EEXIST ? EEXIST : 0;
        return -1;
    }
    return fd;
#else
    (void)path;
    (void)mode;
    (void)group;
    errno = 0;
    return -1;
#endif
}

// Whether the file starts with a journal's head.
bool CdxJournal::journalHead(int fd)
{
    char head[sizeof kMagic];
    return readFully(fd, 0, head, sizeof head) == sizeof head && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

// Opened by name and held by the shared byte; a handle that finds the name
// gone meanwhile (its last user removed it) opens it again.
void CdxJournal::openAt(const std::string& path, bool writable, bool create, uint32_t mode, uint32_t group)
{
    close();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int flags = writable ? O_RDWR : O_RDONLY;
        int fd = -1;
        bool exists = false;
        if (create && writable) {
            fd = makeWhole(path, mode, group);
            exists = fd < 0 && errno == EEXIST;
        }
        if (fd < 0 && create && !exists)
            fd = openFile(path, flags | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
        madeHere_ = fd >= 0 && !journalHead(fd);
        if (madeHere_) {
            // Made here: the index's bits and group, not the umask's and the
            // user's own. A bit or group this user may not give stays as the
            // system made it.
            if (::fchmod(fd, mode_t(mode & 07777)) != 0) {
            }
            struct stat st {};
            if (group != kAnyGroup && ::fstat(fd, &st) == 0 && st.st_gid != gid_t(group) &&
                ::fchown(fd, uid_t(-1), gid_t(group)) != 0) {
            }
        } else if (fd < 0 && (!create || exists || errno == EEXIST)) {
            fd = openFile(path, flags | O_CLOEXEC);
        }
        if (fd < 0) {
            if (create && errno == ENOENT) continue;   // removed between the two opens
            if (!create && errno == ENOENT) throw Error(Error::Kind::NotFound, path, kOperation, systemText(errno));
            throw Error(Error::Kind::Io, path, kOperation, openErrorText(path, errno));
        }
        if (setLock(fd, F_RDLCK, kPresenceByte) && stillNamed(fd, path)) {
            fd_ = fd;
            path_ = path;
            writable_ = writable;
            end_ = kHeadSize;
            return;
        }
        ::close(fd);
        if (!create && ::access(path.c_str(), F_OK) != 0)
            throw Error(Error::Kind::NotFound, path, kOperation, "journalen finnes ikke lenger");
        ::usleep(1000);
    }
    throw Error(Error::Kind::Locked, path, kOperation, "journalen kunne ikke åpnes");
}

void CdxJournal::close()
{
    if (fd_ < 0) return;
    if (writable_) {
        setLock(fd_, F_UNLCK, kPresenceByte);
        // Alone with it (nobody else holds the byte) and nothing in it: gone.
        if (setLock(fd_, F_WRLCK, kPresenceByte)) {
            try {
                if (read().empty() && whole_ && stillNamed(fd_, path_)) ::unlink(path_.c_str());
            } catch (const Error&) {
                // A journal that cannot be read stays for the next writer.
            }
        }
    }
    ::close(fd_);
    fd_ = -1;
}

std::vector<CdxJournal::Block> CdxJournal::read()
{
    std::vector<Block> blocks;
    whole_ = true;
    if (fd_ < 0) return blocks;
    char head[kHeadSize + kBlockHead];
    const size_t got = readFully(fd_, 0, head, sizeof head);
    const bool current = got >= kHeadSize && std::memcmp(head, kMagic, sizeof kMagic) == 0;
    const bool old = got >= kHeadSize && std::memcmp(head, kOldMagic, sizeof kOldMagic) == 0;
    if (!current && !old) {
        // A journal is never left without its head and end mark (both go
        // in one write) once it has been made: anything else in the file
        // (nothing, a part of a head, other bytes) is a journal cut short
        // or written over, and what it held cannot be known.
        end_ = kHeadSize;
        whole_ = madeHere_ && got == 0;
        if (whole_ && writable_) {
            std::random_device rd;
            generation_ = (uint64_t(rd()) << 32) ^ rd();
            writeHead();
        }
        madeHere_ = false;
        return blocks;
    }
    madeHere_ = false;
    generation_ = le64(head + 8);
    WindowReader file(fd_);
    uint64_t at = kHeadSize;
    std::string blockHead(head + kHeadSize, got - kHeadSize);
    for (;;) {
        if (blockHead.size() < kBlockHead) {
            whole_ = old;   // the end mark is missing: cut short
            break;
        }
        const char* b = blockHead.data();
        if (current && std::memcmp(b, kEndMagic, sizeof kEndMagic) == 0) {
            whole_ = le64(b + 8) == generation_ && le64(b + 16) == (at ^ generation_);
            break;
        }
        // (Bytes 5 to 7 are always zero: a changed one is damage too.)
        if (std::memcmp(b, kBlockMagic, sizeof kBlockMagic) != 0 || le64(b + 8) != generation_ ||
            (current && (b[5] | b[6] | b[7]) != 0)) {
            whole_ = old;
            break;
        }
        const char kind = b[4];
        const uint32_t length = le32(b + 16);
        if (length > kMaxPayload) {
            whole_ = old;
            break;
        }
        std::string payload(length, '\0');
        if (file.read(at + kBlockHead, payload.data(), length) != length ||
            checksum(kind, generation_, payload) != le32(b + 20)) {
            whole_ = old;
            break;
        }
        blocks.push_back({kind, std::move(payload)});
        at += kBlockHead + length;
        blockHead.resize(kBlockHead);
        blockHead.resize(file.read(at, blockHead.data(), kBlockHead));
    }
    end_ = at;
    return blocks;
}

std::string CdxJournal::block(char kind, std::string_view payload) const
{
    std::string out(kBlockHead, '\0');
    std::memcpy(out.data(), kBlockMagic, sizeof kBlockMagic);
    out[4] = kind;
    putLe64(out.data() + 8, generation_);
    putLe32(out.data() + 16, uint32_t(payload.size()));
    putLe32(out.data() + 20, checksum(kind, generation_, payload));
    out.append(payload);
    return out;
}

std::string CdxJournal::endMark(uint64_t at) const
{
    std::string out(kBlockHead, '\0');
    std::memcpy(out.data(), kEndMagic, sizeof kEndMagic);
    putLe64(out.data() + 8, generation_);
    putLe64(out.data() + 16, at ^ generation_);
    return out;
}

void CdxJournal::append(char kind, std::string_view payload) { append({{kind, payload}}); }

void CdxJournal::append(std::initializer_list<std::pair<char, std::string_view>> blocks)
{
    if (fd_ < 0 || !writable_) return;
    if (!whole_) throw Error(Error::Kind::Damaged, path_, kOperation, "journalen kan ikke leses hel");
    // The heads and the payloads in one write, without copying a payload
    // (the saved pages of a write-back run to megabytes), and the end mark
    // after them, over the one before.
    std::vector<std::string> heads;
    std::vector<std::string_view> pieces;
    heads.reserve(blocks.size() + 1);
    uint64_t at = end_;
    for (const auto& [kind, payload] : blocks) {
        if (payload.size() > kMaxPayload)
            throw Error(Error::Kind::Invalid, path_, kOperation, "for mye å skrive i journalen på en gang");
        heads.push_back(block(kind, {}));
        char* h = heads.back().data();
        putLe32(h + 16, uint32_t(payload.size()));
        putLe32(h + 20, checksum(kind, generation_, payload));
        at += heads.back().size() + payload.size();
    }
    heads.push_back(endMark(at));
    size_t k = 0;
    for (const auto& b : blocks) {
        pieces.push_back(heads[k++]);
        pieces.push_back(b.second);
    }
    pieces.push_back(heads.back());
    size_t total = 0;
    for (std::string_view p : pieces) total += p.size();
    size_t done = 0;
    std::vector<iovec> parts;
    while (done < total) {
        parts.clear();
        size_t skip = done;
        for (std::string_view piece : pieces) {
            if (skip >= piece.size()) {
                skip -= piece.size();
                continue;
            }
            parts.push_back({const_cast<char*>(piece.data() + skip), piece.size() - skip});
            skip = 0;
        }
        const ssize_t r = ::pwritev(fd_, parts.data(), int(parts.size()), off_t(end_ + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        done += size_t(r);
    }
    end_ = at;
}

void CdxJournal::clear(const std::vector<Block>& keep)
{
    if (fd_ < 0 || !writable_) return;
    ++generation_;
    std::string bytes(kHeadSize, '\0');
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    putLe64(bytes.data() + 8, generation_);
    for (const Block& b : keep) bytes += block(b.kind, b.payload);
    const uint64_t before = end_;
    end_ = bytes.size();
    bytes += endMark(end_);
    writeAt(0, bytes);
    whole_ = true;
    if (before > kKeepSize && ::ftruncate(fd_, off_t(bytes.size())) != 0) {
        // Only space is lost: the head says what counts.
    }
}

void CdxJournal::writeHead()
{
    std::string head(kHeadSize, '\0');
    std::memcpy(head.data(), kMagic, sizeof kMagic);
    putLe64(head.data() + 8, generation_);
    head += endMark(kHeadSize);
    writeAt(0, head);
}

void CdxJournal::writeAt(uint64_t offset, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        done += size_t(r);
    }
}

} // namespace xb
