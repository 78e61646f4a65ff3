// xb::CdxJournal: the change journal of one index file, <INDEX>.ZIX beside
// it. It holds what a writer of the index is in the middle of, so that a
// writer that dies (kill -9, a crash, a station switched off) leaves a trace
// the next one mends from:
//
// - intents ('A' appends, 'E' edits, 'R' every tag built anew, by a swap
//   or a rebuild under way): written before the records they name go to the
//   table (before a rebuild writes the file), cleared once the index holds
//   their keys on disk. The next writer computes those records' keys again
//   (Cursor::Impl::mendJournal).
// - saved pages ('S'): before a write-back puts changed pages into the index
//   file, what those places held before, the file's length and the first
//   bytes of the header it is about to write, named by the identity the
//   index file carries in its header (CdxFileInternal.h, kStampOffset): the
//   same for every workstation of a shared folder and in a copy of it, and
//   ('H', in the same write) a hash of every chunk the write-back is about
//   to write and the file's length after it. The next writer puts them back
//   only where the file is provably as the cut-off write-back (or a restore
//   of it, which says so first with a 'W' block) left it: the header as it
//   found it, each chunk as one of them found or wrote it. So a write-back
//   cut off in the middle never leaves a tree of old and new pages: the
//   index is as it was before it, whole; one that wrote its header (its
//   last write) left the index whole, and nothing is put back. Pages it
//   cannot tell to be the file's as it left it (another identity, a header
//   or a page another program changed since, an older copy put back, 'S'
//   blocks without their 'H', or 'P' blocks of older journals, which named
//   the file by device and inode) are never put back: the index is built
//   anew instead.
//
// Only the holder of the index's write lock (or of exclusive use) writes the
// journal; readers look at it under the read lock (and, while it holds
// anything, read tags they build themselves: CdxFile::setKeySource). Nothing
// in it changes the index or the table format: other programs never look at
// it, and the identity sits in header bytes they leave reserved.
//
// The file is made when a writer first has something to put into it, and
// removed when the last of our processes that has it open closes it with
// nothing left in it. Each
// handle holds a shared lock on a byte of it while it has it open; a closer
// that gets that byte exclusively is alone and may remove it.
//
// Layout: a 16-byte head ("ZVIXJRN2", the current generation), then blocks
// of that generation, each a 24-byte head ("ZIXB", kind, generation, length,
// checksum) and its payload, then an end mark ("ZIXE", the generation, its
// own offset): each append writes its block and a new end mark in one write
// over the old mark. Clearing writes a new generation into the head: the
// blocks of older ones no longer count, whatever stays of them. A journal
// whose blocks do not lead to the end mark (cut short, a byte changed, a
// head that is not ours) does not read whole (whole()): what it held cannot
// be known, and it stays until a writer has built the index anew. Journals
// of the first layout ("ZVIXJRN1", no end mark) are read as they were
// written, and written in this layout from their next clearing on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

class CdxJournal {
public:
    struct Block {
        char kind = 0;
        std::string payload;
    };
    // Payloads are made of little-endian numbers of 2, 4 or 8 bytes: added
    // to the end of `out`, and taken from `in` at `at` (which moves on;
    // std::runtime_error when the payload is too short).
    static void put(std::string& out, uint64_t value, int bytes);
    static uint64_t take(const std::string& in, size_t& at, int bytes);

    CdxJournal() = default;
    ~CdxJournal();
    CdxJournal(const CdxJournal&) = delete;
    CdxJournal& operator=(const CdxJournal&) = delete;

    // The journal's file name for an index file (found without regard to
    // case; the index's own spelling with .ZIX when there is none yet).
    static std::string pathFor(const std::string& indexPath);

    // Whether the journal at `path` holds an intent of appends that names
    // any of the records first..last (read without a lock: the caller holds
    // what keeps writers of the index out meanwhile).
    static bool namesAppends(const std::string& path, uint32_t first, uint32_t last);

    // A writer opens the journal at `path` (pathFor()), making it when
    // missing with the permission bits `mode` (whatever the umask says) and
    // the group `group` (when it is not kAnyGroup and this user may give
    // it): those of its index file, so that everyone who may write the index
    // may write its journal. Throws Error(Io) when it cannot.
    static constexpr uint32_t kAnyGroup = 0xFFFFFFFFu;
    void openForWriting(const std::string& path, uint32_t mode, uint32_t group = kAnyGroup);
    // A writer opens the journal when it is there; false when it is not.
    bool openExistingForWriting(const std::string& path);
    // A reader opens it when it is there; false when it is not.
    bool openForReading(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    // Closes it; removes the file when nothing is left in it and no other
    // handle has it open.
    void close();

    // The blocks of the current generation (empty: nothing unfinished).
    // Called with the index locked; later appends go after them.
    std::vector<Block> read();
    // Whether the last read() found the journal whole: its blocks in order
    // up to the end mark. When not, the blocks it returned are those up to
    // the damage, and no append is taken until clear().
    bool whole() const { return whole_; }
    // Adds a block after the ones in the file (written at once).
    void append(char kind, std::string_view payload);
    // Adds blocks after the ones in the file, in one write.
    void append(std::initializer_list<std::pair<char, std::string_view>> blocks);
    // A new generation with only `keep` in it.
    void clear(const std::vector<Block>& keep = {});
    // True while blocks of the current generation are in the file, as far
    // as this handle knows (read(), append() and clear() keep it).
    bool holdsBlocks() const { return end_ > kHeadSize; }

private:
    static constexpr uint64_t kHeadSize = 16;
    static constexpr uint64_t kPresenceByte = 0x7FFFFFF0;

    void openAt(const std::string& path, bool writable, bool create, uint32_t mode, uint32_t group);
    int makeWhole(const std::string& path, uint32_t mode, uint32_t group);
    static bool journalHead(int fd);
    void writeHead();
    void writeAt(uint64_t offset, std::string_view bytes);
    std::string block(char kind, std::string_view payload) const;
    std::string endMark(uint64_t at) const;

    std::string path_;
    int fd_ = -1;
    bool writable_ = false;
    uint64_t generation_ = 0;
    uint64_t end_ = kHeadSize;   // where the next block goes
    bool whole_ = true;
    bool madeHere_ = false;      // made by this handle, nothing in it yet
};

} // namespace xb
