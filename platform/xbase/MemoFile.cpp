#include "MemoFile.h"

#include "Error.h"
#include "Lock.h"

#include <chrono>
#include <thread>

namespace xb {

namespace {

uint32_t be32(const char* p)
{
    return (uint32_t(uint8_t(p[0])) << 24) | (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) |
           uint32_t(uint8_t(p[3]));
}

void putBe32(char* p, uint32_t v)
{
    p[0] = char(v >> 24);
    p[1] = char((v >> 16) & 0xFF);
    p[2] = char((v >> 8) & 0xFF);
    p[3] = char(v & 0xFF);
}

constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;

// The allocation lock is held only for the few writes of one entry, so a
// short wait for another writer is part of taking it.
class AllocationLock {
public:
    explicit AllocationLock(FileHandle& f, bool shared) : f_(f), active_(shared)
    {
        if (!active_) return;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (f_.lockExclusive(LockScheme::kMemoLockByte, 1)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        throw Error(Error::Kind::Locked, f_.path(), "skrive memo", "memofilen er låst av en annen bruker");
    }
    ~AllocationLock()
    {
        if (active_) f_.unlock(LockScheme::kMemoLockByte, 1);
    }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;

private:
    FileHandle& f_;
    bool active_;
};

} // namespace

MemoFile MemoFile::open(const std::string& path, FileHandle::Access access, bool shared)
{
    MemoFile m;
    m.file_ = FileHandle::open(path, access);
    m.shared_ = shared;
    char head[8];
    m.file_.readExact(0, head, sizeof head, "memofilens hode");
    uint32_t bs = (uint32_t(uint8_t(head[6])) << 8) | uint8_t(head[7]);
    if (bs == 0) bs = be32(head + 4);
    if (bs == 0 || bs > 0x10000)
        throw Error(Error::Kind::Damaged, path, "åpne memofil", "ugyldig blokkstørrelse " + std::to_string(bs));
    m.blockSize_ = bs;
    m.cachedNextFree_ = m.atLeastFileEnd(be32(head));
    return m;
}

void MemoFile::create(const std::string& path, uint32_t blockSize, uint32_t mode)
{
    if (blockSize == 0 || blockSize > 0xFFFF)
        throw Error(Error::Kind::Invalid, path, "opprette memofil", "ugyldig blokkstørrelse");
    FileHandle f = FileHandle::createNew(path, mode);
    std::string head(kHeaderSize, '\0');
    putBe32(head.data(), (kHeaderSize + blockSize - 1) / blockSize);
    head[6] = char(blockSize >> 8);
    head[7] = char(blockSize & 0xFF);
    f.writeAt(0, head);
}

constexpr size_t kPendingLimit = 1 << 20;

uint32_t MemoFile::readNextFree() const
{
    if (held()) return cachedNextFree_;
    char b[4];
    file_.readExact(0, b, 4, "memofilens hode");
    return atLeastFileEnd(be32(b));
}

// A next-free pointer behind the end of the file would hand out blocks that
// hold entries already; new entries then go after the end instead.
uint32_t MemoFile::atLeastFileEnd(uint32_t next) const
{
    const uint64_t end = (file_.size() + blockSize_ - 1) / blockSize_;
    return end > next && end <= 0xFFFFFFFFu ? uint32_t(end) : next;
}

void MemoFile::writeNextFree(uint32_t next)
{
    cachedNextFree_ = next;
    if (held()) {
        dirty_ = true;
        return;
    }
    char b[4];
    putBe32(b, next);
    file_.writeAt(0, std::string_view(b, 4));
}

std::string MemoFile::read(uint32_t block, uint32_t* type) const
{
    if (type) *type = kTextType;
    if (block == 0) return {};
    if (!pending_.empty() && block >= pendingBlock_) flushPending();
    const uint64_t size = file_.size();
    const uint64_t at = uint64_t(block) * blockSize_;
    auto bad = [&](const std::string& why) {
        return Error(Error::Kind::Damaged, file_.path(), "lese memo",
                     "memopeker " + std::to_string(block) + " " + why);
    };
    if (block < firstBlock()) throw bad("peker inn i memofilens hode");
    if (at + 8 > size) throw bad("peker utenfor memofilen");
    char head[8];
    file_.readExact(at, head, 8, "memoblokken");
    const uint32_t length = be32(head + 4);
    if (type) *type = be32(head);
    if (at + 8 + length > size) throw bad("har en lengde som går utenfor memofilen");
    std::string data(length, '\0');
    file_.readExact(at + 8, data.data(), length, "memoteksten");
    return data;
}

uint32_t MemoFile::append(std::string_view data, uint32_t type)
{
    if (data.size() > kMaxFileSize)
        throw Error(Error::Kind::Invalid, file_.path(), "skrive memo", "memoteksten er for lang");
    AllocationLock lock(file_, !held());
    const uint32_t block = readNextFree();
    if (block < firstBlock())
        throw Error(Error::Kind::Damaged, file_.path(), "skrive memo", "memofilens neste ledige blokk er ugyldig");
    const uint64_t blocks = (8 + uint64_t(data.size()) + blockSize_ - 1) / blockSize_;
    if ((uint64_t(block) + blocks) * blockSize_ > kMaxFileSize)
        throw Error(Error::Kind::Invalid, file_.path(), "skrive memo", "memofilen er full (2 GB)");
    if (held()) {
        if (pending_.empty()) pendingBlock_ = block;
        const size_t at = pending_.size();
        pending_.resize(at + blocks * blockSize_, '\0');
        putBe32(pending_.data() + at, type);
        putBe32(pending_.data() + at + 4, uint32_t(data.size()));
        pending_.replace(at + 8, data.size(), data);
        writeNextFree(uint32_t(block + blocks));
        if (pending_.size() >= kPendingLimit) flushPending();
        return block;
    }
    std::string entry(blocks * blockSize_, '\0');
    putBe32(entry.data(), type);
    putBe32(entry.data() + 4, uint32_t(data.size()));
    entry.replace(8, data.size(), data);
    file_.writeAt(uint64_t(block) * blockSize_, entry);
    writeNextFree(uint32_t(block + blocks));
    return block;
}

void MemoFile::flushPending() const
{
    if (pending_.empty()) return;
    const_cast<FileHandle&>(file_).writeAt(uint64_t(pendingBlock_) * blockSize_, pending_);
    pending_.clear();
}

bool MemoFile::beginBatch()
{
    if (!shared_ || batch_) return true;
    if (!file_.lockExclusive(LockScheme::kMemoLockByte, 1)) return false;
    char b[4];
    try {
        file_.readExact(0, b, 4, "memofilens hode");
    } catch (...) {
        file_.unlock(LockScheme::kMemoLockByte, 1);
        throw;
    }
    try {
        cachedNextFree_ = atLeastFileEnd(be32(b));
    } catch (...) {
        file_.unlock(LockScheme::kMemoLockByte, 1);
        throw;
    }
    batch_ = true;
    return true;
}

void MemoFile::endBatch()
{
    if (!batch_) return;
    try {
        flush();
    } catch (...) {
        batch_ = false;
        file_.unlock(LockScheme::kMemoLockByte, 1);
        throw;
    }
    batch_ = false;
    file_.unlock(LockScheme::kMemoLockByte, 1);
}

void MemoFile::reset()
{
    pending_.clear();
    AllocationLock lock(file_, !held());
    file_.truncate(kHeaderSize);
    dirty_ = false;
    cachedNextFree_ = firstBlock();
    char b[4];
    putBe32(b, cachedNextFree_);
    file_.writeAt(0, std::string_view(b, 4));
}

void MemoFile::flush()
{
    if (!file_.isOpen()) return;
    flushPending();
    if (!dirty_) return;
    char b[4];
    putBe32(b, cachedNextFree_);
    file_.writeAt(0, std::string_view(b, 4));
    dirty_ = false;
}

void MemoFile::close()
{
    if (batch_) endBatch();
    flush();
    file_.close();
}

} // namespace xb
