// xb::FileHandle: one open file of the engine with positioned reads and
// writes and open-file-description byte-range locks. Locks taken through one
// handle belong to that handle alone: a second handle on the same file, in
// this process or another, conflicts with them, and closing some other handle
// never releases them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

// A read-only mapping of the start of an open file, grown on demand. Only
// for a file nobody else may shorten meanwhile (exclusive use): touching a
// mapped page past the end of the file is fatal.
class FileView {
public:
    FileView() = default;
    ~FileView() { drop(); }
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // The bytes [0, end) of the file, or null when the file is shorter
    // than `end`. Valid until the next get() that needs more, or drop().
    const char* get(int fd, uint64_t end);
    // The mapping when it already holds [0, end); null otherwise.
    const char* mapped(uint64_t end) const { return base_ && end <= fileSize_ ? base_ : nullptr; }
    void drop();

private:
    const char* base_ = nullptr;
    uint64_t length_ = 0;     // bytes mapped
    uint64_t fileSize_ = 0;   // bytes of them known to be in the file
};

class FileHandle {
public:
    enum class Access { ReadOnly, ReadWrite };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Throws Error(NotFound) for a missing file, Error(Io) otherwise.
    static FileHandle open(const std::string& path, Access access);
    // Creates the file, or fails with Error(Io) when it already exists.
    // `mode` is the permission bits asked for (the user's umask applies,
    // unless an ExactModes lives on this thread).
    static FileHandle createNew(const std::string& path, uint32_t mode = 0666);
    // While one lives on this thread, a file made new (createNew(), a new
    // index file) gets exactly the bits it is made with, whatever the
    // umask says: the staged files of a swap have the table's bits from
    // their first byte, so that whoever may write the table may finish or
    // undo the swap a dead process left.
    class ExactModes {
    public:
        ExactModes();
        ~ExactModes();
        ExactModes(const ExactModes&) = delete;
        ExactModes& operator=(const ExactModes&) = delete;
        // Gives a descriptor just made the bits asked for when one lives.
        static void apply(int fd, uint32_t mode);
    };
    // The permission bits of the file at `path`; 0 when there is none.
    static uint32_t modeOf(const std::string& path);

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }
    void close();

    uint64_t size() const;
    // Reads up to `n` bytes at `offset`; returns the number read (short at end of file).
    size_t readAt(uint64_t offset, char* buf, size_t n) const;
    // Reads exactly `n` bytes or throws Error(Damaged) naming `what`.
    void readExact(uint64_t offset, char* buf, size_t n, const char* what) const;
    void writeAt(uint64_t offset, std::string_view bytes);
    // The file's bytes [0, end) mapped for reading, or null when the file is
    // shorter than `end`. Valid until the next view() that needs more, a
    // truncate() or close(). Only for a file nobody else may shorten meanwhile
    // (exclusive use): touching a mapped page past the end of the file is fatal.
    const char* view(uint64_t end) const { return view_.get(fd_, end); }
    void dropView() const { view_.drop(); }
    // The current view when it already holds [0, end); null otherwise.
    const char* mapped(uint64_t end) const { return view_.mapped(end); }
    void truncate(uint64_t size);
    void sync();

    // Byte-range locks; answer at once. False when another handle holds a
    // conflicting lock.
    bool lockShared(uint64_t offset, uint64_t length);
    bool lockExclusive(uint64_t offset, uint64_t length);
    void unlock(uint64_t offset, uint64_t length);
    // True when some other handle holds a lock that would conflict with an
    // exclusive lock on the range.
    bool lockedByOther(uint64_t offset, uint64_t length) const;

    // The mark of an open that the other FoxPro-family programs on Linux
    // look for: flock() on the whole file, shared for an open in shared use,
    // exclusive for exclusive use, taken at once or not at all. It belongs
    // to this handle alone (another handle on the file, in this process or
    // another, conflicts with it) and goes with close(). On a file system
    // that turns flock() into byte-range locks over the whole file
    // (marksEmulated()) none is taken and the answer is true: there such a
    // lock would collide with every record lock, and the share byte marks
    // the open alone. Asked again with the other kind, it converts the mark:
    // shared to exclusive gives up the shared mark first (flock() cannot do
    // otherwise); when the exclusive one is refused, the shared one is taken
    // again, and `lost` (when given) tells whether that failed too.
    bool markOpen(bool exclusive, bool* lost = nullptr);
    bool marked() const { return mark_ != Mark::None; }
    // Whether the file system under the open file emulates flock() with
    // byte-range locks (NFS, SMB/CIFS, AFS): then no mark is taken.
    bool marksEmulated() const;
    static bool flockEmulatedOn(long fileSystemType);
    // For tests: every file system counts as the one given (0: as it is),
    // the documented simulation of an emulating one (e.g. NFS's magic).
    static void pretendFileSystem(long fileSystemType);

private:
    enum class Mark { None, Shared, Exclusive };
    bool setLock(short type, uint64_t offset, uint64_t length);
    bool flockNow(Mark kind);

    int fd_ = -1;
    bool writable_ = false;
    Mark mark_ = Mark::None;
    std::string path_;
    mutable FileView view_;
};

} // namespace xb
