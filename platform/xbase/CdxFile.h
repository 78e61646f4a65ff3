// xb::CdxFile: one compound index file (.cdx): its tag directory and the
// B-tree of each tag. Reads, seeks and walks keys; inserts and removes keys
// with page splits and the free-page list; adds, removes and bulk-builds tags.
//
// Keys are byte strings of the tag's key length compared with memcmp; equal
// keys are ordered by record number. Descending tags are stored ascending
// (the reader walks them backwards). A unique tag holds each key once: an
// insert of a key already present is ignored (the first record keeps it).
//
// Shared use: changes run under the index's write lock; cached pages are
// dropped when another process has changed the file (its header's version
// counter, root or free list differ), and every write-back raises the version
// counter so that other processes drop theirs. Reads take the read lock
// whenever they need a page that is not cached; a seek or a walk over cached
// pages only reads the header, without a lock, to see that they are still
// the file's, and steps inside the leaf it stands on without asking again for
// a moment (SharedTrust.h). Changed pages are written when the outermost write lock
// is released (exclusive use: on flush() and close, or sooner when many are
// held; the file's pages are then also read in place). An index in memory
// (createInMemory) has no file and no lock: its cache is the index.
//
// Failures: a write lock left with abandonWrite() (after an insert or a
// removal failed) writes none of what changed under it, and the index in
// memory is as it was before the outermost write lock. A write-back that fails
// puts back what it had written of the pages, so the file stays as it was.
//
// Kills: a file opened for writing has a change journal (CdxJournal.h). A
// write-back puts what it is about to overwrite into it first, named by the
// identity the file carries in its compound header (kStampOffset), and
// clears it once the pages and the header are written; writers add intents
// naming the records whose keys are about to change. Whoever takes the
// write lock next and finds a journal left behind puts the old pages back
// (the index is then as it was before that write-back, whole) and hands the
// intents to the mender its owner set, which computes those records' keys
// again. Pages it cannot tell to be this file's, as the dead writer left it
// (what it found or wrote in every place it wrote, by hash; a counter that
// moved on says only that someone wrote), are never put back, nor are
// intents mended into another state of the file than the one they were
// written against (the identity block each journal starts with names it:
// an older copy put back differs): the mender is then told to build every
// tag anew (kRebuildUnknown); so it is when the journal does not read whole
// (kRebuildDamaged). Intents the mender cannot mend now (a record locked by
// someone) stay in the journal for the next writer; a mend that fails keeps
// the whole journal. A reader that may not write reads the file as if the
// old pages were back.
#pragma once

#include "BulkAllocator.h"
#include "CdxJournal.h"
#include "CdxPage.h"
#include "CdxTag.h"
#include "Error.h"
#include "FileHandle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xb {

// A place in a tag: one entry of a leaf, or past the end when !valid().
struct CdxPosition {
    std::shared_ptr<const cdx::Node> leaf;
    size_t index = 0;
    uint64_t generation = 0;
    std::string key;
    uint32_t recno = 0;

    bool valid() const { return leaf != nullptr; }
    void clear() { leaf.reset(); key.clear(); recno = 0; }
};

// Keys of one tag gathered for a bulk build: n keys of keyLen bytes each.
struct CdxKeys {
    int keyLen = 0;
    BulkBytes keys;
    BulkVector<uint32_t> recnos;

    void add(std::string_view key, uint32_t recno) { keys.append(key.data(), keyLen); recnos.push_back(recno); }
    size_t size() const { return recnos.size(); }
};

class CdxFile {
public:
    // Called for each tag while the file opens: sets tag.fill from its key
    // expression (blank for a character key, NUL otherwise). Throwing names
    // the tag in the error. Without one every tag counts as a character key.
    using KeyTypeResolver = std::function<void(CdxTag& tag)>;

    static std::unique_ptr<CdxFile> open(const std::string& path, bool exclusive, bool readOnly,
                                         KeyTypeResolver resolver = {});
    // Shared use for writing as the other programs of the family write the
    // file: under the index lock, with no change journal read or written,
    // and blind to a new file renamed into the index's place (it reads and
    // writes the file it opened until it opens again), as those programs
    // are (the test program that plays such a program uses it).
    static std::unique_ptr<CdxFile> openWithoutJournal(const std::string& path, KeyTypeResolver resolver = {});
    // Creates (or empties) a compound index with no tags; a new file gets
    // the permission bits `mode` (the user's umask applies).
    // `identity` (0: a new random one) goes into its header (kStampOffset).
    static std::unique_ptr<CdxFile> create(const std::string& path, bool exclusive, uint32_t mode = 0666,
                                           uint64_t identity = 0);
    // A compound index with no tags that lives in memory only: its pages are
    // never written anywhere and it needs no lock. `name` stands for its path.
    static std::unique_ptr<CdxFile> createInMemory(const std::string& name);
    ~CdxFile();
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;

    const std::string& path() const { return path_; }
    bool inMemory() const { return memory_; }
    bool exclusive() const { return exclusive_; }

    // Tags in creation order.
    const std::vector<CdxTag>& tags();
    int findTag(std::string_view name);          // -1 when none
    const CdxTag& tag(int t);

    // Adds an empty tag (replacing one of the same name); returns its index.
    int addTag(CdxTag tagDef);
    void removeTag(int t);
    // Replaces the keys of a tag by `keys` (sorted here; unique tags keep the
    // lowest record number of each key), written as packed pages.
    void build(int t, CdxKeys& keys);
    // Rewrites the whole file with the given tags and keys, where it lies
    // (a new file, an index in memory).
    void rebuildAll(std::vector<CdxTag> specs, std::vector<CdxKeys>& keys);
    // The same, asking for each tag's keys just before it is written.
    void rebuildAll(std::vector<CdxTag> specs, const std::function<void(int t, CdxKeys& keys)>& keysOf);
    // The same for an index file others may hold open (reindex in shared
    // use, a mend): the new file is built under a private name beside it
    // and renamed over it in one step, so a kill leaves the old file or the
    // new one, never a file half written. The tag definitions go into the
    // journal first (an intent to build anew), so they outlive any kill.
    //
    // Other handles on the old file (other processes, other cursors) learn
    // of it under the index lock: before the rename, the old file's header
    // gets the new file's identity (kReplacedOffset) and a raised version
    // counter, so a handle's next look at the header sees a change; it then
    // finds another file under the name and opens that one (a mark whose
    // rename never came names a file that is not there, and is passed by).
    // The write lock on the old file is held until the new one is locked:
    // nobody writes into the old file after the rename. Programs of other
    // families that hold the old file open would read and write it until
    // they open the table again: so the caller renames only while nobody
    // else has the table open.
    //
    // InPlace instead copies the new file into the old one where it lies
    // (every page first, then the header with a raised version counter,
    // then the length), under the write lock: every handle, ours or
    // another program's, sees the new index at its next look at the
    // header. A kill before the header is in leaves the intent (with the
    // tag definitions), and the next writer builds anew again.
    enum class Placement { Rename, InPlace };
    void rebuildReplacing(std::vector<CdxTag> specs, const std::function<void(int t, CdxKeys& keys)>& keysOf,
                          Placement placement = Placement::Rename);
    // The tag definitions an intent to build anew names (empty: none, or
    // not such an intent).
    static std::vector<CdxTag> rebuildDefinitions(const CdxJournal::Block& intent);
    // The tag definitions an intent to build the index at `indexPath` anew
    // holds in its journal (empty: none waits, or it names none).
    static std::vector<CdxTag> waitingDefinitions(const std::string& indexPath);
    // Builds a whole index file at `indexPath` from `specs` (keys from
    // `keysOf`) under a private name and puts it in place, when the file
    // there cannot be opened while an intent to build it anew waits; the
    // journal is then emptied (everything in it is in the new build). The
    // caller keeps the records from changing meanwhile. `placement` as for
    // rebuildReplacing().
    static void rebuildInPlaceOf(const std::string& indexPath, std::vector<CdxTag> specs,
                                 const std::function<void(int t, CdxKeys& keys)>& keysOf,
                                 Placement placement = Placement::Rename);
    // false when a unique tag already holds the key (nothing changes).
    bool insert(int t, std::string_view key, uint32_t recno);
    // Inserts many keys at once, in key order (so that each page is changed
    // while it is at hand), as insert() would one by one.
    void insertSorted(int t, const CdxKeys& keys);
    // false when the entry is not there.
    bool remove(int t, std::string_view key, uint32_t recno);
    // A copy in memory: the entry goes in (out) only once a read comes to
    // the leaf it falls in. An insert is filed under the leaf it reaches in
    // the tree as it stands; a removal waits by its entry (finding its leaf
    // would read the leaf) until a read comes to the leaf whose first and
    // last entries hold it between them. A leaf's changes all go in before
    // anything reads the leaf, its inserts first (so that none lands in a
    // leaf beside it), and a walk over the whole tag puts in every change
    // first. Not for a unique tag (whether a key goes in depends on the
    // leaves beside it).
    void deferInsert(int t, std::string_view key, uint32_t recno);
    void deferRemove(int t, std::string_view key, uint32_t recno);

    // Positions on the first entry whose first key.size() bytes compare
    // >= key (and, when key is a whole key, with record number >= recno);
    // with `after`, on the first entry whose first key.size() bytes are > key.
    bool seek(int t, std::string_view key, uint32_t recno, bool after, CdxPosition& pos);
    bool first(int t, CdxPosition& pos);
    bool last(int t, CdxPosition& pos);
    bool next(int t, CdxPosition& pos);
    bool prior(int t, CdxPosition& pos);
    // Entries from `from` up to (not including) `to`; an invalid `to` means the end.
    uint64_t count(int t, const CdxPosition& from, const CdxPosition& to);
    uint64_t keyCount(int t);

    // Walks every page of a tag, checking links, order and counts; calls `fn`
    // for each key in order. Throws Error(Damaged) naming the tag.
    void verify(int t, const std::function<void(std::string_view key, uint32_t recno)>& fn);

    // The index lock (re-entrant). Public so a caller can group operations.
    // unlockWrite() writes what changed (shared use) when it releases the
    // outermost write lock; abandonWrite() releases a write lock after a
    // failure instead: what changed under the outermost one is undone and not
    // written (an outer unlockWrite() then throws, as its changes are gone).
    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();
    void abandonWrite();
    // Writes what changed so far under the write lock held now, in exclusive
    // use too (which otherwise writes at flush() and close). When it fails,
    // nothing of it is in the file; the caller then abandons the lock.
    void writeChanges();
    void flush();

    // Called under the write lock with the intents a dead writer (or an
    // earlier mend that could not finish) left in the journal; it mends what
    // it can and removes those from the list. What stays is kept.
    // Among them, in place of all a dead writer left, kRebuildUnknown when
    // its saved pages cannot be told to be this file's (a copy, a file
    // written anew, another program's changes since): nothing was put back,
    // and every tag is to be built anew from the records.
    static constexpr char kRebuildUnknown = 'U';
    // An intent to build every tag anew (a rebuild or a swap under way).
    static constexpr char kRebuildIntent = 'R';
    // In place of all a dead writer left when the journal does not read
    // whole (cut short, a byte changed): every tag is built anew.
    static constexpr char kRebuildDamaged = 'J';
    using Mender = std::function<void(std::vector<CdxJournal::Block>& intents)>;
    void setMender(Mender mender) { mender_ = std::move(mender); }
    // Adds an intent to the journal (under the write lock): it lasts until
    // the changes made under the outermost lock are written.
    void journalIntent(char kind, std::string_view payload);
    // Takes the write lock for a moment so that whatever the journal holds
    // is mended (a file opened read-only does nothing). False when intents
    // are left that could not be mended now.
    // Throws when the mend fails (a full disk, no access): the journal is
    // then left as it was for the next writer, and the error says so.
    bool recover();
    bool journalPending() const { return !pending_.empty(); }
    // What the error of such a failed mend ends with.
    static constexpr const char* kMendKept =
        "; det som må rettes i indeksen etter et program som ble avbrutt, er tatt vare på og rettes neste gang "
        "tabellen åpnes for skriving";

    // A reader that may not write and finds a dead writer's journal (saved
    // pages, intents) reads no page of the half-mended file: it reads each
    // tag it uses from a build in memory of the keys `source` gives for it
    // (computed from the records), until a writer has mended the file (the
    // journal is empty again). A tag is built when it is first used, once
    // for the whole process: every reader of the same file that finds the
    // same journal reads the same build (a statement that opens the table
    // again and again pays once). It looks again within the time it trusts
    // what it read (SharedTrust.h) and builds anew when the journal or the
    // file changed. Without a source it lays the saved pages over the file.
    // `recordsState` tells the state of the records the keys come from (a
    // build made for other records is not read).
    using KeySource = std::function<void(const CdxTag& tag, CdxKeys& keys)>;
    void setKeySource(KeySource source, std::function<std::string()> recordsState = {});
    // True while such a reader reads the tags it built in memory.
    bool readsOwnBuild() const { return shadowed_; }
    // Where the journal reads whole, was written against this very file and
    // holds only intents that name records: instead of building a tag, such
    // a reader mends a copy of the file in memory (the saved pages laid over
    // it) as the next writer will mend the file, by `mend` (the intents, the
    // copy, the tag's number in it). `mend` returns false where it cannot
    // (too many records, a unique key to be given to another record); the
    // tag is then built from the records.
    using MemoryMend = std::function<bool(const std::vector<CdxJournal::Block>& intents, CdxFile& copy, int t)>;
    void setMemoryMend(MemoryMend mend) { memoryMend_ = std::move(mend); }

    uint32_t freeListHead() const { return freeHead_; }

    // One tag of a reader's build in memory, shared by the readers of the
    // process (CdxFileJournal.cpp); its lock is held while one reads it.
    struct ShadowTag;

    // What a reader read of the journal: its blocks and a short sign of them.
    struct JournalView {
        std::vector<CdxJournal::Block> blocks;
        std::string sign;
    };

private:
    CdxFile(std::string path, int fd, bool exclusive, bool readOnly, KeyTypeResolver resolver);

    struct Target {
        std::string_view key;
        uint32_t recno = 0;
        bool after = false;
        bool reached(std::string_view k, uint32_t r) const;
    };
    struct Step {
        uint32_t page;
        size_t index;
    };

    // What the index in memory was when the outermost write lock was taken
    // (exclusive use and memory: nothing else holds it). `pages` has each page
    // changed since as it was then (null: not in the cache).
    struct Undo {
        bool active = false;
        bool possible = true;   // false once a bulk build wrote pages directly
        // Nothing was held back when the lock was taken: the file is the
        // index as it was, and an undo reads it again (no page is kept).
        bool fromFile = false;
        std::unordered_map<uint32_t, std::shared_ptr<cdx::Node>> pages;
        CdxTag dir;
        std::vector<CdxTag> tags;
        uint32_t freeHead = 0;
        uint64_t fileEnd = 0;
        std::map<uint32_t, uint32_t> freed;
        std::map<uint32_t, bool> dirtyHeaders;
        bool headerDirty = false;
        bool changed = false;
    };
    // A page not in the cache while a read runs without the lock.
    struct NotCached {};

    CdxTag& tagRef(int t);
    void beginUndo();
    void keepForUndo(uint32_t page);
    void undo();
    // Runs `read` on the cached pages without the lock when the file's
    // header says they are still its pages; false when it could not.
    template <class Read>
    bool readCached(Read&& read);
    bool headerUnchanged();
    bool trusted() const;
    [[noreturn]] void damaged(const CdxTag& tag, const std::string& what) const;
    void loadHeader();
    void loadTags();
    void checkVersion();
    void dropCache();
    void trimCache();

    std::shared_ptr<cdx::Node> node(const CdxTag& tag, uint32_t page);
    // The node of `page` for a look only: valid until the index in memory
    // next changes (found without hashing while nothing did).
    const cdx::Node* peek(const CdxTag& tag, uint32_t page);
    // The same, held: valid until the next peek() or held().
    const std::shared_ptr<cdx::Node>& held(const CdxTag& tag, uint32_t page);
    cdx::Node& writable(const CdxTag& tag, uint32_t page);
    void markDirty(cdx::Node& n);
    std::shared_ptr<cdx::Node> newNode(const CdxTag& tag, bool leaf);
    void checkPointer(const CdxTag& tag, uint32_t page) const;
    uint32_t allocPage();
    uint32_t allocHeader();
    void freePage(uint32_t page);
    void freeTree(const CdxTag& tag);

    // Finds the leaf for `target`; `path` gets the interior steps taken.
    uint32_t descend(const CdxTag& tag, const Target& target, std::vector<Step>& path, bool toEnd);
    // Changes deferred (deferInsert): those of `page` go in (true when
    // there were any), or all of them.
    struct Deferred {
        int tag = 0;
        std::vector<std::pair<std::string, uint32_t>> inserts, removes;
    };
    Deferred& deferredFor(int t, std::string_view key, uint32_t recno);
    bool mendDeferred(const CdxTag& tag, uint32_t page);
    bool anyDeferred() const { return !deferred_.empty() || !removals_.entries.empty(); }
    void mendAllDeferred();
    void settle(CdxTag& tag, std::vector<Step>& path, uint32_t page, bool appendedAtEnd);
    enum class Inserted { No, InPlace, Split };
    bool insertInto(CdxTag& tag, std::string_view key, uint32_t recno);
    Inserted insertAt(CdxTag& tag, std::vector<Step>& path, uint32_t page, std::string_view key, uint32_t recno);
    bool removeFrom(CdxTag& tag, std::string_view key, uint32_t recno);
    void writeTree(CdxTag& tag, const CdxKeys& keys, const BulkVector<uint32_t>& order);
    void setPosition(CdxPosition& pos, std::shared_ptr<cdx::Node> leaf, size_t index);
    bool seekIn(int t, std::string_view key, uint32_t recno, bool after, CdxPosition& pos);
    bool lastIn(int t, CdxPosition& pos);
    bool nextIn(int t, CdxPosition& pos);
    bool priorIn(int t, CdxPosition& pos);
    bool stepsInLeaf(const CdxPosition& pos, bool forward) const;
    bool relocate(int t, CdxPosition& pos);
    bool stepRight(const CdxTag& tag, CdxPosition& pos);
    bool stepLeft(const CdxTag& tag, CdxPosition& pos);

    // Bytes to write at one place of the file, and what it held there before.
    struct Run {
        uint32_t start;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> before;
    };
    void writeRuns(std::vector<Run>& runs);
    void writeBytes(uint32_t offset, const uint8_t* data, size_t n);
    void readBytes(uint32_t offset, uint8_t* data, size_t n) const;
    void readFileBytes(uint32_t offset, uint8_t* data, size_t n) const;
    void writeBack();
    // The journal (CdxFileJournal.cpp).
    void openJournal();
    void makeJournal();
    std::shared_ptr<const JournalView> peekJournal() const;
    void journalPages(const std::vector<Run>& runs, uint64_t length);
    CdxJournal::Block identityBlock();
    uint64_t fileStamp() const;
    uint64_t ensureStamp();
    uint64_t fileLength() const;
    enum class PagesState { Unproven, Written, Restore };
    PagesState pagesState(const std::vector<CdxJournal::Block>& blocks) const;
    bool journalFits(const std::vector<CdxJournal::Block>& blocks) const;
    bool followReplacement();
    Error mendFailed(const Error& e) const;
    void dropRebuildsDone(std::vector<CdxJournal::Block>& intents);
    void clearJournal();
    std::vector<CdxJournal::Block> restoreFromJournal();
    void mendIntents(std::vector<CdxJournal::Block> intents);
    void restorePages(const std::vector<CdxJournal::Block>& blocks);
    void checkJournalUnderRead();
    void loadOverlay(const std::vector<CdxJournal::Block>& blocks);
    std::string journalSign(const JournalView& journal) const;
    void enterShadow();
    void buildShadow();
    void checkShadow();
    std::string shadowLook();
    void leaveShadow();
    std::shared_ptr<ShadowTag> shadowTag(int t);
    bool mendShadow(ShadowTag& built, int t);
    std::shared_ptr<const std::string> shadowImage(const std::vector<CdxJournal::Block>& blocks);
    std::string fileKey() const;
    // Runs `read` on the build of tag `t` (its file and the tag's number in
    // it) when this reader reads its own build (true), after the look at the
    // journal that may end it.
    template <class Read>
    bool viaShadow(int t, Read&& read);
    void bumpGeneration() { ++generation_; }

    std::string path_;
    int fd_ = -1;
    bool exclusive_;
    bool readOnly_;
    bool memory_ = false;         // pages live in cache_ only
    mutable FileView view_;       // exclusive use: the file's pages read in place
    KeyTypeResolver resolver_;

    CdxTag dir_;                  // the compound header and its tree of tag names
    std::vector<CdxTag> tags_;    // creation order
    uint32_t freeHead_ = 0;
    uint32_t version_ = 0;
    uint64_t fileEnd_ = 0;
    uint64_t generation_ = 1;

    cdx::PageCache cache_;
    std::vector<uint32_t> dirty_;                     // pages marked dirty since the last write-back
    std::map<uint32_t, uint32_t> freed_;              // freed pages -> next free page
    std::map<uint32_t, bool> dirtyHeaders_;           // tag header offsets to write back
    bool headerDirty_ = false;
    bool changed_ = false;                            // written under the current lock
    bool loaded_ = false;

    int readDepth_ = 0;
    int writeDepth_ = 0;
    bool failed_ = false;                             // an inner write lock was abandoned
    Undo undo_;
    bool cachedOnly_ = false;                         // node() may not read the file
    bool buildingAtEnd_ = false;                      // a bulk build takes no page off the free list
    bool rebuilding_ = false;                         // rebuildAll(): the whole file is written anew
    // An index opened from the folder has a journal; one made new (create(),
    // a file nobody else sees yet) or in memory has none.
    bool journaled_ = false;
    std::string journalPath_;
    uint64_t identity_ = 0;                           // a new file's identity, written by rebuildAll()
    // A mend of what the journal holds did not finish (it failed, or what
    // it changed was given up): the journal stays as it is for the next
    // writer, until a mend starts again.
    bool unmended_ = false;
    std::vector<Step> readPath_;                      // the steps of the last seek (kept for its buffer)
    // Pages looked at lately, by page number modulo its size; an entry holds
    // while generation_ is what it was (every change of the cache raises it).
    struct Recent {
        uint32_t page = 0;
        uint64_t generation = 0;
        std::shared_ptr<cdx::Node> node;
    };
    std::array<Recent, 1024> recent_{};
    int64_t checkedAt_ = 0;                           // when the pages were last known to be the file's (ms)

    CdxJournal journal_;
    Mender mender_;
    // Intents read from the journal that no mend has finished: written back
    // into it whenever it is cleared.
    std::vector<CdxJournal::Block> pending_;
    bool journalToClear_ = false;                     // the journal held blocks when the lock was taken
    bool journalChecked_ = false;                     // exclusive use: looked at once, at the first write lock
    // A reader that may not write: the old pages of a write-back a dead
    // writer cut off, laid over what the file holds.
    struct Overlay {
        uint32_t start;
        std::string bytes;
    };
    std::vector<Overlay> overlay_;
    int64_t journalLookedAt_ = INT64_MIN / 2;         // when a reader last looked for a journal (ms)
    bool journalSeen_ = false;                        // and whether it found one
    // A reader's tags built in memory (setKeySource): while shadowed_, the
    // file is used as an index in memory (memory_, and exclusive_ for the
    // lock it needs no more); wasExclusive_ is what exclusive_ was.
    KeySource keySource_;
    std::function<std::string()> recordsState_;
    bool shadowed_ = false;
    bool shadowWanted_ = false;                       // the journal asks for it; built once the lock is let go
    bool wasExclusive_ = false;
    std::string shadowSign_;                          // the journal and file the build was made for
    std::string shadowLook_;                          // what shadowLook() found when the build was last looked at
    int lookFd_ = -1;                                 // the journal, held open for those looks
    std::vector<std::shared_ptr<ShadowTag>> shadowTags_;   // by tag, once used
    MemoryMend memoryMend_;
    // The file's bytes as shadowSign_ found them, the saved pages laid over
    // them: what the copies mended in memory read.
    std::shared_ptr<const std::string> shadowImage_;
    // A copy in memory that reads its pages from such bytes (no file).
    std::shared_ptr<const std::string> image_;
    // Its changes deferred to the first read of their leaf, by leaf page.
    std::unordered_map<uint32_t, Deferred> deferred_;
    // Removals of one tag waiting by their entries (deferRemove).
    struct Removals {
        int tag = 0;
        bool sorted = true;
        std::vector<std::pair<std::string, uint32_t>> entries;
    };
    Removals removals_;
};

} // namespace xb
