#include "CdxJournal.h"

#include "Error.h"
#include "Path.h"
#include "SystemText.h"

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
constexpr char kMagic[8] = {'Z', 'V', 'I', 'X', 'J', 'R', 'N', '1'};
constexpr char kBlockMagic[4] = {'Z', 'I', 'X', 'B'};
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

// Opened by name and held by the shared byte; a handle that finds the name
// gone meanwhile (its last user removed it) opens it again.
void CdxJournal::openAt(const std::string& path, bool writable, bool create, uint32_t mode, uint32_t group)
{
    close();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int flags = writable ? O_RDWR : O_RDONLY;
        int fd = create ? ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode & 07777)) : -1;
        if (fd >= 0) {
            // Made here: the index's bits and group, not the umask's and the
            // user's own. A bit or group this user may not give stays as the
            // system made it.
            if (::fchmod(fd, mode_t(mode & 07777)) != 0) {
            }
            struct stat st {};
            if (group != kAnyGroup && ::fstat(fd, &st) == 0 && st.st_gid != gid_t(group) &&
                ::fchown(fd, uid_t(-1), gid_t(group)) != 0) {
            }
        } else if (!create || errno == EEXIST) {
            fd = ::open(path.c_str(), flags | O_CLOEXEC);
        }
        if (fd < 0) {
            if (create && errno == ENOENT) continue;   // removed between the two opens
            if (!create && errno == ENOENT) throw Error(Error::Kind::NotFound, path, kOperation, systemText(errno));
            throw Error(Error::Kind::Io, path, kOperation, systemText(errno));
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
                if (read().empty() && stillNamed(fd_, path_)) ::unlink(path_.c_str());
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
    if (fd_ < 0) return blocks;
    char head[kHeadSize + kBlockHead];
    const size_t got = readFully(fd_, 0, head, sizeof head);
    if (got < kHeadSize || std::memcmp(head, kMagic, sizeof kMagic) != 0) {
        // New, or not a journal of ours: it starts afresh.
        end_ = kHeadSize;
        if (writable_) {
            std::random_device rd;
            generation_ = (uint64_t(rd()) << 32) ^ rd();
            writeHead();
        }
        return blocks;
    }
    generation_ = le64(head + 8);
    uint64_t at = kHeadSize;
    std::string blockHead(head + kHeadSize, got - kHeadSize);
    for (;;) {
        if (blockHead.size() < kBlockHead) break;
        const char* b = blockHead.data();
        if (std::memcmp(b, kBlockMagic, sizeof kBlockMagic) != 0 || le64(b + 8) != generation_) break;
        const char kind = b[4];
        const uint32_t length = le32(b + 16);
        if (length > kMaxPayload) break;
        std::string payload(length, '\0');
        if (readFully(fd_, at + kBlockHead, payload.data(), length) != length) break;
        if (checksum(kind, generation_, payload) != le32(b + 20)) break;
        blocks.push_back({kind, std::move(payload)});
        at += kBlockHead + length;
        blockHead.resize(kBlockHead);
        blockHead.resize(readFully(fd_, at, blockHead.data(), kBlockHead));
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

void CdxJournal::append(char kind, std::string_view payload)
{
    if (fd_ < 0 || !writable_) return;
    if (payload.size() > kMaxPayload)
        throw Error(Error::Kind::Invalid, path_, kOperation, "for mye å skrive i journalen på en gang");
    // The head and the payload in one write, without copying the payload
    // (the saved pages of a write-back run to megabytes).
    const std::string head = block(kind, {});
    char* h = const_cast<char*>(head.data());
    putLe32(h + 16, uint32_t(payload.size()));
    putLe32(h + 20, checksum(kind, generation_, payload));
    iovec parts[2] = {{h, head.size()}, {const_cast<char*>(payload.data()), payload.size()}};
    const size_t total = head.size() + payload.size();
    size_t done = 0;
    while (done < total) {
        ssize_t r;
        if (done < head.size()) {
            iovec rest[2] = {{h + done, head.size() - done}, parts[1]};
            r = ::pwritev(fd_, rest, 2, off_t(end_ + done));
        } else {
            r = ::pwrite(fd_, payload.data() + (done - head.size()), total - done, off_t(end_ + done));
        }
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw Error(Error::Kind::Io, path_, kOperation, systemText(errno));
        done += size_t(r);
    }
    end_ += total;
}

void CdxJournal::clear(const std::vector<Block>& keep)
{
    if (fd_ < 0 || !writable_) return;
    ++generation_;
    std::string bytes(kHeadSize, '\0');
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    putLe64(bytes.data() + 8, generation_);
    for (const Block& b : keep) bytes += block(b.kind, b.payload);
    writeAt(0, bytes);
    const uint64_t before = end_;
    end_ = bytes.size();
    if (before > kKeepSize && ::ftruncate(fd_, off_t(end_)) != 0) {
        // Only space is lost: the head says what counts.
    }
}

void CdxJournal::writeHead()
{
    char head[kHeadSize];
    std::memcpy(head, kMagic, sizeof kMagic);
    putLe64(head + 8, generation_);
    writeAt(0, std::string_view(head, sizeof head));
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
