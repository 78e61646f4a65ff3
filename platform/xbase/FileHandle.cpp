#include "FileHandle.h"

#include "Confine.h"
#include "Error.h"
#include "SystemText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace xb {

FileHandle::~FileHandle()
{
    close();
}

FileView::FileView(FileView&& other) noexcept
    : base_(other.base_), length_(other.length_), fileSize_(other.fileSize_)
{
    other.base_ = nullptr;
    other.length_ = other.fileSize_ = 0;
}

FileView& FileView::operator=(FileView&& other) noexcept
{
    if (this != &other) {
        drop();
        base_ = other.base_;
        length_ = other.length_;
        fileSize_ = other.fileSize_;
        other.base_ = nullptr;
        other.length_ = other.fileSize_ = 0;
    }
    return *this;
}

const char* FileView::get(int fd, uint64_t end)
{
    if (base_ && end <= fileSize_) return base_;
    struct stat st{};
    if (::fstat(fd, &st) != 0) return nullptr;
    const uint64_t size = uint64_t(st.st_size);
    if (size < end) return nullptr;
    if (base_ && end <= length_) {
        // Only what lies inside both the file and the mapping may be read.
        fileSize_ = std::min(size, length_);
        return base_;
    }
    drop();
    // Room to grow: a file that is being appended to is mapped again rarely.
    // Pages past the end of the file stay untouched until the file reaches them.
    const uint64_t length = size + size / 4 + (uint64_t(16) << 20);
    void* p = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return nullptr;
    base_ = static_cast<const char*>(p);
    length_ = length;
    fileSize_ = size;
    return base_;
}

void FileView::drop()
{
    if (!base_) return;
    ::munmap(const_cast<char*>(base_), size_t(length_));
    base_ = nullptr;
    length_ = fileSize_ = 0;
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(other.fd_), writable_(other.writable_), mark_(other.mark_), path_(std::move(other.path_)),
      view_(std::move(other.view_))
{
    other.fd_ = -1;
    other.mark_ = Mark::None;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        writable_ = other.writable_;
        mark_ = other.mark_;
        path_ = std::move(other.path_);
        view_ = std::move(other.view_);
        other.fd_ = -1;
        other.mark_ = Mark::None;
    }
    return *this;
}

FileHandle FileHandle::open(const std::string& path, Access access)
{
    const int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    const int fd = openFile(path, flags);
    if (fd < 0) {
        const int err = errno;
        throw Error(err == ENOENT ? Error::Kind::NotFound : Error::Kind::Io, path, "åpne", openErrorText(path, err));
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(Error::Kind::Io, path, "åpne", "ikke en vanlig fil");
    }
    FileHandle h;
    h.fd_ = fd;
    h.writable_ = access == Access::ReadWrite;
    h.path_ = path;
    return h;
}

namespace {
thread_local int exactModes = 0;
} // namespace

FileHandle::ExactModes::ExactModes() { ++exactModes; }
FileHandle::ExactModes::~ExactModes() { --exactModes; }

void FileHandle::ExactModes::apply(int fd, uint32_t mode)
{
    if (exactModes > 0 && ::fchmod(fd, mode_t(mode & 07777)) != 0) {
        // The umask's bits stay; a swap's commit gives them again.
    }
}

FileHandle FileHandle::createNew(const std::string& path, uint32_t mode)
{
    const int fd = openFile(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (fd < 0) {
        const int err = errno;
        throw Error(Error::Kind::Io, path, "opprette", openErrorText(path, err));
    }
    ExactModes::apply(fd, mode);
    FileHandle h;
    h.fd_ = fd;
    h.writable_ = true;
    h.path_ = path;
    return h;
}

uint32_t FileHandle::modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint32_t(st.st_mode & 07777) : 0;
}

void FileHandle::close()
{
    dropView();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    mark_ = Mark::None;
}

uint64_t FileHandle::size() const
{
    struct stat st{};
    if (::fstat(fd_, &st) != 0) throw Error(Error::Kind::Io, path_, "lese filstørrelse", systemText(errno));
    return uint64_t(st.st_size);
}

size_t FileHandle::readAt(uint64_t offset, char* buf, size_t n) const
{
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd_, buf + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw Error(Error::Kind::Io, path_, "lese", systemText(errno));
        }
        if (r == 0) break;
        done += size_t(r);
    }
    return done;
}

void FileHandle::readExact(uint64_t offset, char* buf, size_t n, const char* what) const
{
    if (readAt(offset, buf, n) != n)
        throw Error(Error::Kind::Damaged, path_, "lese", std::string(what) + " slutter før forventet");
}

void FileHandle::writeAt(uint64_t offset, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            throw Error(Error::Kind::Io, path_, "skrive", systemText(errno));
        }
        done += size_t(w);
    }
}

void FileHandle::truncate(uint64_t size)
{
    dropView();
    if (::ftruncate(fd_, off_t(size)) != 0) throw Error(Error::Kind::Io, path_, "kutte fil", systemText(errno));
}

void FileHandle::sync()
{
    if (::fsync(fd_) != 0) throw Error(Error::Kind::Io, path_, "lagre til disk", systemText(errno));
}

bool FileHandle::setLock(short type, uint64_t offset, uint64_t length)
{
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    fl.l_pid = 0; // required by open-file-description locks
    for (;;) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
        const int err = errno;
        if (err == EINTR) continue;
        if (err == EAGAIN || err == EACCES) return false;
        throw Error(Error::Kind::Io, path_, "låse", systemText(err));
    }
}

bool FileHandle::lockShared(uint64_t offset, uint64_t length)
{
    return setLock(F_RDLCK, offset, length);
}

bool FileHandle::lockExclusive(uint64_t offset, uint64_t length)
{
    return setLock(F_WRLCK, offset, length);
}

void FileHandle::unlock(uint64_t offset, uint64_t length)
{
    if (fd_ >= 0) setLock(F_UNLCK, offset, length);
}

bool FileHandle::lockedByOther(uint64_t offset, uint64_t length) const
{
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    fl.l_pid = 0;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) throw Error(Error::Kind::Io, path_, "låsetest", systemText(errno));
    return fl.l_type != F_UNLCK;
}

// ---------------------------------------------------------------- open marks

namespace {

// The documented simulation of another file system for tests (0: none).
long pretendedFileSystem = 0;

} // namespace

void FileHandle::pretendFileSystem(long fileSystemType)
{
    pretendedFileSystem = fileSystemType;
}

bool FileHandle::flockEmulatedOn(long fileSystemType)
{
    switch (static_cast<unsigned long>(fileSystemType) & 0xFFFFFFFFul) {
    case 0x6969ul:       // NFS: a POSIX lock over the whole file (since Linux 2.6.12)
    case 0xFF534D42ul:   // CIFS: an SMB byte-range lock over the whole file (since Linux 5.5)
    case 0xFE534D42ul:   // SMB2/3, the same client
    case 0x517Bul:       // the old smbfs
    case 0x5346414Ful:   // AFS: whole-file locks at the server, by mount option
    case 0x6B414653ul:   // kAFS
        return true;
    default:
        return false;
    }
}

bool FileHandle::marksEmulated() const
{
    if (pretendedFileSystem != 0) return flockEmulatedOn(pretendedFileSystem);
    struct statfs fs {};
    if (::fstatfs(fd_, &fs) != 0) return false;
    return flockEmulatedOn(long(fs.f_type));
}

bool FileHandle::flockNow(Mark kind)
{
    const int op = (kind == Mark::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    for (;;) {
        if (::flock(fd_, op) == 0) return true;
        const int err = errno;
        if (err == EINTR) continue;
        if (err == EWOULDBLOCK) return false;
        throw Error(Error::Kind::Io, path_, "merke filen som åpnet", systemText(err));
    }
}

bool FileHandle::markOpen(bool exclusive, bool* lost)
{
    if (lost) *lost = false;
    const Mark wanted = exclusive ? Mark::Exclusive : Mark::Shared;
    if (mark_ == wanted) return true;
    if (mark_ == Mark::None && marksEmulated()) return true;
    const Mark had = mark_;
    if (flockNow(wanted)) {
        mark_ = wanted;
        return true;
    }
    // A refused conversion has given up the mark held before.
    mark_ = Mark::None;
    if (had != Mark::None) {
        if (flockNow(had)) mark_ = had;
        else if (lost) *lost = true;
    }
    return false;
}

} // namespace xb
