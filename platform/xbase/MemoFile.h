// xb::MemoFile: the FPT file of a table. Memo entries live in blocks of a
// fixed size; a record points at the first block of its entry. New entries
// always go to the block the header names as next free, which then advances
// (under the memo file's allocation lock when the file is shared), so an entry
// another record or another workstation still reads is never overwritten.
#pragma once

#include "FileHandle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

class MemoFile {
public:
    static constexpr uint32_t kHeaderSize = 512;
    static constexpr uint32_t kTextType = 1;

    MemoFile() = default;
    // Opens an existing memo file; throws Error(Damaged) on a header that
    // cannot be right.
    static MemoFile open(const std::string& path, FileHandle::Access access, bool shared);
    // Writes a new, empty memo file (fails when the file exists); `mode` as
    // FileHandle::createNew takes it.
    static void create(const std::string& path, uint32_t blockSize, uint32_t mode = 0666);

    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return file_.path(); }
    uint32_t blockSize() const { return blockSize_; }
    // First block after the header.
    uint32_t firstBlock() const { return (kHeaderSize + blockSize_ - 1) / blockSize_; }

    // The data of the entry at `block` (0 = empty). Throws Error(Damaged) when
    // the entry lies outside the file.
    std::string read(uint32_t block, uint32_t* type = nullptr) const;
    // Stores a new entry and returns its first block.
    uint32_t append(std::string_view data, uint32_t type = kTextType);
    // Empties the file (every entry gone).
    void reset();
    // Writes what is held back: buffered entries and the header's next-free
    // pointer (exclusive use, or a batch).
    void flush();
    void close();

    // A batch holds the allocation lock of a shared file across many appends,
    // so they are buffered like in exclusive use. False when another writer
    // holds the lock now.
    bool beginBatch();
    void endBatch();
    bool inBatch() const { return batch_; }

private:
    bool held() const { return !shared_ || batch_; }
    uint32_t readNextFree() const;
    uint32_t atLeastFileEnd(uint32_t next) const;
    void writeNextFree(uint32_t next);
    void flushPending() const;

    FileHandle file_;
    uint32_t blockSize_ = 64;
    bool shared_ = true;
    bool batch_ = false;
    // While held, the next free block is kept here and written on flush(),
    // and new entries (consecutive blocks from pendingBlock_) wait in pending_.
    uint32_t cachedNextFree_ = 0;
    bool dirty_ = false;
    mutable std::string pending_;
    uint32_t pendingBlock_ = 0;
};

} // namespace xb
