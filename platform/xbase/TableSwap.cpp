#include "TableSwap.h"

#include "CdxJournal.h"
#include "Confine.h"
#include "DbfHeader.h"
#include "Error.h"
#include "FieldCodec.h"
#include "Lock.h"
#include "MemoFile.h"
#include "Path.h"
#include "SystemText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xb {

namespace {

const char* const kOperation = "legge om tabellen";
constexpr char kHeader[] = "ZVSWAP ";
constexpr uint64_t kStateOffset = sizeof kHeader - 1;   // the byte after "ZVSWAP "
constexpr char kPreparing = 'P';
constexpr char kCommitted = 'C';
constexpr char kUndoing = 'U';

void splitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string upperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

std::string extensionOf(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : upperAscii(name.substr(dot));
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names created, renamed and removed in a folder last through a power cut
// only once the folder itself is synced.
void syncFolder(const std::string& folder)
{
    const int fd = openFile(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void syncFile(const std::string& path)
{
    FileHandle::open(path, FileHandle::Access::ReadOnly).sync();
}

// What a table file looked like at a moment: which file, how long, when last
// written, how many records its header counted. Another program's append or
// change since shows in one of them.
struct FileState {
    bool known = false;
    uint64_t device = 0, inode = 0, size = 0, modified = 0;
    uint32_t count = 0;

    std::string text() const
    {
        return std::to_string(device) + "\t" + std::to_string(inode) + "\t" + std::to_string(size) + "\t" +
               std::to_string(modified) + "\t" + std::to_string(count);
    }
    static FileState parse(const std::string& text)
    {
        FileState s;
        unsigned long long v[5];
        if (std::sscanf(text.c_str(), "%llu\t%llu\t%llu\t%llu\t%llu", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
            return s;
        s = {true, v[0], v[1], v[2], v[3], uint32_t(v[4])};
        return s;
    }
    bool operator==(const FileState& o) const
    {
        return known == o.known && device == o.device && inode == o.inode && size == o.size &&
               modified == o.modified && count == o.count;
    }
};

FileState stateOf(const std::string& path)
{
    FileState s;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.known = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.modified = uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
    const int fd = openFile(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        unsigned char b[8] = {};
        if (::pread(fd, b, sizeof b, 0) == ssize_t(sizeof b))
            s.count = uint32_t(b[4]) | (uint32_t(b[5]) << 8) | (uint32_t(b[6]) << 16) | (uint32_t(b[7]) << 24);
        ::close(fd);
    }
    return s;
}

// The memo file's next free block (0 when it cannot be read).
uint32_t nextFreeOf(const std::string& path)
{
    unsigned char b[4] = {};
    const int fd = openFile(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const bool read = ::pread(fd, b, sizeof b, 0) == ssize_t(sizeof b);
    ::close(fd);
    return read ? (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]) : 0;
}

// An intent as written: its state and its lines.
struct Intent {
    char state = kPreparing;
    struct Move {
        std::string staged, target;
    };
    std::vector<Move> moves;
    std::vector<std::string> removals;
    FileState old;             // the table file when the swap began
    FileState fresh;           // the new table file when the swap was committed
    uint32_t freshNextFree = 0;   // the new memo file's next free block then
    std::string backup;        // a second name for the old table file while it is replaced
};

// Only whole lines count: a line cut off by a kill was written before the
// file it names was made, so that file does not exist.
Intent parseIntent(const std::string& text)
{
    Intent intent;
    if (text.size() > kStateOffset && text.compare(0, kStateOffset, kHeader) == 0) intent.state = text[kStateOffset];
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string word = line.substr(0, tab), rest = line.substr(tab + 1);
        const size_t tab2 = rest.find('\t');
        if (word == "stage" && tab2 != std::string::npos) {
            intent.moves.push_back({rest.substr(0, tab2), rest.substr(tab2 + 1)});
        } else if (word == "remove") {
            intent.removals.push_back(rest);
        } else if (word == "old") {
            intent.old = FileState::parse(rest);   // the last one counts
        } else if (word == "new") {
            const size_t last = rest.find_last_of('\t');
            if (last != std::string::npos) {
                intent.fresh = FileState::parse(rest.substr(0, last));
                intent.freshNextFree = uint32_t(std::strtoul(rest.c_str() + last + 1, nullptr, 10));
            }
        } else if (word == "backup") {
            intent.backup = rest;
        }
    }
    return intent;
}

std::string readAll(const FileHandle& f)
{
    std::string text(size_t(f.size()), '\0');
    text.resize(f.readAt(0, text.data(), text.size()));
    return text;
}

// The new DBF is held for exclusive use (both marks) before it takes the
// table's name, so nobody opens the table while its other files are still
// the old ones.
FileHandle holdTable(const std::string& path)
{
    FileHandle h = FileHandle::open(path, FileHandle::Access::ReadWrite);
    const LockRange share = LockScheme::share();
    if (!h.lockExclusive(share.offset, share.length) || !h.markOpen(true))
        throw Error(Error::Kind::Locked, path, kOperation, "den nye tabellfilen er i bruk");
    return h;
}

// The staged file gets the permission bits and the group of what it replaces
// (or of the table's DBF); the owner is the user who swaps, as with any write.
void takeOverMode(const std::string& staged, const std::string& like, const std::string& table)
{
    struct stat st {};
    if (::stat(like.c_str(), &st) != 0 && ::stat(table.c_str(), &st) != 0) return;
    if (::chmod(staged.c_str(), st.st_mode & 07777) != 0)
        throw Error(Error::Kind::Io, staged, kOperation, "kunne ikke sette filrettighetene: " + systemText(errno));
    struct stat now {};
    if (::stat(staged.c_str(), &now) == 0 && now.st_gid != st.st_gid) {
        // Only a member of the group may give it; the bits above still hold.
        if (::chown(staged.c_str(), uid_t(-1), st.st_gid) != 0) {
        }
    }
}

// The same for a file made here and still open.
void takeOverMode(const FileHandle& f, const std::string& like)
{
    struct stat st {}, now {};
    if (::stat(like.c_str(), &st) != 0 || ::fstat(f.descriptor(), &now) != 0) return;
    if ((now.st_mode & 07777) != (st.st_mode & 07777) && ::fchmod(f.descriptor(), st.st_mode & 07777) != 0) {
        // Only the owner may; a file made here is ours.
    }
    if (now.st_gid != st.st_gid && ::fchown(f.descriptor(), uid_t(-1), st.st_gid) != 0) {
        // Only a member of the group may give it.
    }
}

// True while `path` names the file `f` has open.
bool stillNamed(const FileHandle& f, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(f.descriptor(), &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

std::string renameError(const std::string& from, const std::string& to, int err)
{
    return "kunne ikke gi " + from + " navnet " + to + ": " + systemText(err);
}

bool isIndex(const std::string& name) { return extensionOf(name) == ".CDX"; }
bool isMemo(const std::string& name) { return extensionOf(name) == ".FPT"; }

// Memo entries another program wrote for the new table while its memo file
// was still the old one (a kill between the renames left them so): each is
// copied from the old memo file into the new one and its record points at
// it there. Ours lie below the new file's next free block as the swap left
// it; a record past the count we wrote is another program's altogether.
// Returns how many were copied.
uint32_t carryForeignMemos(const std::string& tablePath, const std::string& oldMemoPath,
                           const std::string& newMemoPath, uint32_t ourNextFree, uint32_t ourCount)
{
    FileHandle dbf = FileHandle::open(tablePath, FileHandle::Access::ReadWrite);
    std::string head(DbfHeader::kRecordSize, '\0');
    dbf.readExact(0, head.data(), head.size(), "tabellhodet");
    head.resize(std::max<size_t>(DbfHeader::declaredLength(head), DbfHeader::kRecordSize));
    dbf.readExact(0, head.data(), head.size(), "tabellhodet");
    const DbfHeader h = DbfHeader::parse(head, dbf.size(), tablePath);
    std::vector<const Field*> memoFields;
    for (const Field& f : h.fields)
        if (f.isMemo()) memoFields.push_back(&f);
    if (memoFields.empty() || !exists(oldMemoPath)) return 0;
    MemoFile from = MemoFile::open(oldMemoPath, FileHandle::Access::ReadOnly, false);
    MemoFile to = MemoFile::open(newMemoPath, FileHandle::Access::ReadWrite, false);
    uint32_t carried = 0;
    std::string rec(h.recordLength, '\0');
    for (uint32_t r = 1; r <= h.recordCount; ++r) {
        const uint64_t at = uint64_t(h.headerLength) + uint64_t(r - 1) * h.recordLength;
        dbf.readExact(at, rec.data(), rec.size(), "posten");
        bool changed = false;
        for (const Field* f : memoFields) {
            uint32_t block = 0;
            if (!decodeMemoPointer(std::string_view(rec).substr(f->offset, f->width), h.binaryMemoPointers(), block) ||
                block == 0 || (r <= ourCount && block < ourNextFree))
                continue;
            try {
                uint32_t type = MemoFile::kTextType;
                const std::string text = from.read(block, &type);
                encodeMemoPointer(to.append(text, type), h.binaryMemoPointers(), rec.data() + f->offset, f->width);
                changed = true;
                ++carried;
            } catch (const Error&) {
                // Nothing readable there: the record keeps what it had.
            }
        }
        if (changed) dbf.writeAt(at, rec);
    }
    to.close();
    return carried;
}

// The indexes of the table are built anew at the next open: the table
// changed while they were being replaced (an intent in each one's journal).
void rebuildIndexesLater(const std::string& folder, const std::vector<Intent::Move>& moves, uint32_t mode)
{
    for (const auto& m : moves) {
        if (!isIndex(m.target)) continue;
        CdxJournal journal;
        struct stat st {};
        const bool there = ::stat((folder + m.target).c_str(), &st) == 0;
        journal.openForWriting(CdxJournal::pathFor(folder + m.target), there ? uint32_t(st.st_mode & 07777) : mode,
                               there ? uint32_t(st.st_gid) : CdxJournal::kAnyGroup);
        journal.read();
        journal.append('R', {});
        journal.close();
    }
}

} // namespace

// ---------------------------------------------------------------- carrying out

namespace {

// Puts a committed swap's files in place from wherever it stands: the first
// time (commit()) or after its process died (finishAbandonedSwap()). The
// table file goes first, under a second name kept for the old one until
// it is in place; a table another program changed meanwhile is dealt with
// on the way (see TableSwap.h).
class CarryOut {
public:
    CarryOut(std::string folder, std::string table, const Intent& intent, FileHandle& intentFile, bool live)
        : folder_(std::move(folder)), table_(std::move(table)), intent_(intent), intentFile_(intentFile), live_(live)
    {
        for (const auto& m : intent_.moves)
            if (same(m.target, table_)) tableMove_ = &m;
    }

    struct Outcome {
        bool undone = false;   // the table is as before the swap
        std::string notice;    // what the user is told (empty: nothing)
        FileHandle held;       // the new table file, held for exclusive use
    };

    Outcome run()
    {
        Outcome out;
        if (intent_.state == kUndoing) {
            undo(out);
            return out;
        }
        if (tableMove_ && exists(folder_ + tableMove_->staged)) {
            if (intent_.old.known && !(stateOf(folder_ + table_) == intent_.old)) {
                // Another program wrote to the table since the swap began
                // and nothing is in place yet: the table stays as it is.
                undo(out);
                return out;
            }
            if (!intent_.backup.empty() && exists(folder_ + table_) && !exists(folder_ + intent_.backup) &&
                ::link((folder_ + table_).c_str(), (folder_ + intent_.backup).c_str()) != 0)
                fail(renameError(table_, intent_.backup, errno));
            out.held = holdTable(folder_ + tableMove_->staged);
            put(*tableMove_);
        }
        if (tableMove_ && !intent_.backup.empty() && exists(folder_ + intent_.backup)) {
            // Written to through a handle opened before the swap, between the
            // last look and the rename: while nothing else is in place yet,
            // the old table takes its name back.
            if (intent_.old.known && !(stateOf(folder_ + intent_.backup) == intent_.old) && nothingElseInPlace() &&
                (!intent_.fresh.known || stateOf(folder_ + table_) == intent_.fresh)) {
                undo(out);
                return out;
            }
            ::unlink((folder_ + intent_.backup).c_str());
        }
        followForeignWrites(out);
        for (const auto& m : intent_.moves)
            if (&m != tableMove_ && exists(folder_ + m.staged)) put(m);
        for (const std::string& r : intent_.removals)
            if (::unlink((folder_ + r).c_str()) != 0 && errno != ENOENT) fail(r + ": " + systemText(errno));
        return out;
    }

private:
    static bool same(const std::string& a, const std::string& b) { return upperAscii(a) == upperAscii(b); }

    [[noreturn]] void fail(const std::string& why) const
    {
        if (live_)
            throw Error(Error::Kind::Io, folder_ + table_, kOperation, why + "; den fullføres neste gang tabellen åpnes");
        throw Error(Error::Kind::Damaged, folder_ + table_, "fullføre en avbrutt omlegging av tabellen", why);
    }

    void put(const Intent::Move& m)
    {
        if (std::rename((folder_ + m.staged).c_str(), (folder_ + m.target).c_str()) != 0)
            fail(renameError(m.staged, m.target, errno));
    }

    bool nothingElseInPlace() const
    {
        for (const auto& m : intent_.moves)
            if (&m != tableMove_ && !exists(folder_ + m.staged)) return false;
        return true;
    }

    // Back to the table as it was: its old file under its name, the new
    // files gone. Marked first, so a kill on the way is undone the same way.
    void undo(Outcome& out)
    {
        if (intentFile_.writable()) {
            intentFile_.writeAt(kStateOffset, std::string(1, kUndoing));
            intentFile_.sync();
        }
        if (!intent_.backup.empty() && exists(folder_ + intent_.backup)) {
            // Still the table's own file (the rename never came): only the
            // second name goes.
            const FileState backup = stateOf(folder_ + intent_.backup), named = stateOf(folder_ + table_);
            if (named.known && backup.device == named.device && backup.inode == named.inode)
                ::unlink((folder_ + intent_.backup).c_str());
            else if (std::rename((folder_ + intent_.backup).c_str(), (folder_ + table_).c_str()) != 0)
                fail(renameError(intent_.backup, table_, errno));
        }
        for (const auto& m : intent_.moves) ::unlink((folder_ + m.staged).c_str());
        out.held.close();
        out.undone = true;
        out.notice = "Tabellen " + table_ + " ble endret av et annet program mens filene ble lagt om. "
                     "Omleggingen er ikke gjort; tabellen er som før.";
    }

    // The new table file changed after it took the table's name (another
    // program wrote while the other files were still the old ones): memos
    // it wrote to the old memo file move to the new one, and the indexes
    // are built anew at the next open. An index-only swap of a table that
    // changed meanwhile gets the same.
    void followForeignWrites(Outcome& out)
    {
        const FileState& then = tableMove_ ? intent_.fresh : intent_.old;
        if (!then.known || stateOf(folder_ + table_) == then) return;
        uint32_t carried = 0;
        for (const auto& m : intent_.moves)
            if (tableMove_ && isMemo(m.target) && exists(folder_ + m.staged))
                carried += carryForeignMemos(folder_ + table_, folder_ + m.target, folder_ + m.staged,
                                             intent_.freshNextFree, intent_.fresh.count);
        rebuildIndexesLater(folder_, intent_.moves, FileHandle::modeOf(folder_ + table_));
        const uint32_t count = stateOf(folder_ + table_).count;
        out.notice = "Et annet program skrev i tabellen " + table_ + " mens filene ble lagt om";
        if (tableMove_ && count > then.count)
            out.notice += "; de " + std::to_string(count - then.count) + " postene det la til, er tatt med";
        if (carried) out.notice += "; " + std::to_string(carried) + " memoer er flyttet til den nye memofilen";
        out.notice += ". Indeksene bygges på nytt neste gang tabellen åpnes.";
    }

    std::string folder_, table_;
    const Intent& intent_;
    FileHandle& intentFile_;
    bool live_;
    const Intent::Move* tableMove_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------- TableSwap

std::string TableSwap::intentPath(const std::string& dbfPath)
{
    std::string folder, name;
    splitPath(dbfPath, folder, name);
    const size_t dot = name.find_last_of('.');
    return folder + upperAscii(dot == std::string::npos ? name : name.substr(0, dot)) + ".ZSW";
}

TableSwap::TableSwap(const std::string& dbfPath)
{
    splitPath(dbfPath, folder_, table_);
    intent_ = intentPath(dbfPath);
    finishAbandonedSwap(dbfPath);
    std::string dummy;
    splitPath(privateSibling(dbfPath, ""), dummy, base_);

    // An intent is locked before it is written, and an unwritten one nobody
    // holds is the leftover of a process killed between the two: an opener
    // removes it at once (finishAbandonedSwap). When that happens to ours
    // before we hold it, our lock lands on a file that has lost its name, and
    // the intent is made again.
    for (int round = 0;; ++round) {
        FileHandle f;
        try {
            f = FileHandle::createNew(intent_, modeFor(dbfPath));
        } catch (const Error&) {
            if (exists(intent_)) throw Error(Error::Kind::Locked, dbfPath, kOperation, "en annen legger om tabellen nå");
            throw;
        }
        // Whoever may write the table may finish or undo the swap when its
        // maker dies: the intent gets the table's bits and group, whatever
        // the umask says.
        takeOverMode(f, folder_ + table_);
        bool locked = false;
        for (int attempt = 0; attempt < 200 && !locked; ++attempt) {
            locked = f.lockExclusive(0, 1);
            if (!locked) ::usleep(1000);
        }
        char host[64] = {};
        ::gethostname(host, sizeof host - 1);
        try {
            if (!locked) throw Error(Error::Kind::Locked, intent_, kOperation, "kunne ikke låse hensiktsfilen");
            // The table file as the swap finds it: another program's write
            // from now on shows against it.
            const FileState old = stateOf(folder_ + table_);
            f.writeAt(0, std::string(kHeader) + kPreparing + "\ntable\t" + table_ + "\nprocess\t" + host + " " +
                             std::to_string(::getpid()) + "\n" + (old.known ? "old\t" + old.text() + "\n" : ""));
            f.sync();
        } catch (...) {
            if (stillNamed(f, intent_)) ::unlink(intent_.c_str());
            throw;
        }
        if (stillNamed(f, intent_)) {
            intentFile_ = std::move(f);
            break;
        }
        if (round == 10) throw Error(Error::Kind::Locked, dbfPath, kOperation, "en annen legger om tabellen nå");
    }
    syncFolder(folder_);
}

TableSwap::~TableSwap()
{
    if (!intentFile_.isOpen()) return;
    if (!committed_) {
        // Undone: the table's own files were never touched.
        for (const Move& m : moves_) ::unlink((folder_ + m.staged).c_str());
        ::unlink(intent_.c_str());
        syncFolder(folder_);
    }
    // A commit cut short keeps its intent: the next open finishes it.
    intentFile_.close();
}

void TableSwap::record(const std::string& line)
{
    intentFile_.writeAt(intentFile_.size(), line + "\n");
    intentFile_.sync();
}

void TableSwap::rememberTableAsItIs()
{
    const FileState now = stateOf(folder_ + table_);
    if (now.known) record("old\t" + now.text());
}

std::string TableSwap::stage(const std::string& target)
{
    std::string folder, name;
    splitPath(target, folder, name);
    std::string staged = base_ + extensionOf(name);
    for (int k = 2;; ++k) {
        bool taken = false;
        for (const Move& m : moves_) taken = taken || m.staged == staged;
        if (!taken) break;
        staged = base_ + "_" + std::to_string(k) + extensionOf(name);
    }
    record("stage\t" + staged + "\t" + name);
    moves_.push_back({staged, name});
    return folder_ + staged;
}

uint32_t TableSwap::modeFor(const std::string& target) const
{
    std::string folder, name;
    splitPath(target, folder, name);
    if (const uint32_t mode = FileHandle::modeOf(folder_ + name)) return mode;
    if (const uint32_t mode = FileHandle::modeOf(folder_ + table_)) return mode;
    return 0666;
}

void TableSwap::removeOnCommit(const std::string& target)
{
    std::string folder, name;
    splitPath(target, folder, name);
    record("remove\t" + name);
    removals_.push_back(name);
}

FileHandle TableSwap::commit()
{
    // What can go wrong is found before the point of no return.
    for (const Move& m : moves_) {
        if (!exists(folder_ + m.staged))
            throw Error(Error::Kind::Invalid, folder_ + m.staged, kOperation, "den nye filen ble aldri skrevet");
        if (isFolder(folder_ + m.target))
            throw Error(Error::Kind::Io, folder_ + m.target, kOperation, "kan ikke erstattes: det er en mappe");
    }
    for (const std::string& r : removals_)
        if (isFolder(folder_ + r))
            throw Error(Error::Kind::Io, folder_ + r, kOperation, "kan ikke fjernes: det er en mappe");
    const Move* tableMove = nullptr;
    for (const Move& m : moves_) {
        takeOverMode(folder_ + m.staged, folder_ + m.target, folder_ + table_);
        syncFile(folder_ + m.staged);
        if (m.target == table_) tableMove = &m;
    }
    if (tableMove) {
        // The new files as they are now, and a second name the old table
        // file keeps until the new one is in place.
        std::string nextFree = "0";
        for (const Move& m : moves_)
            if (isMemo(m.target)) nextFree = std::to_string(nextFreeOf(folder_ + m.staged));
        record("new\t" + stateOf(folder_ + tableMove->staged).text() + "\t" + nextFree);
        record("backup\t" + base_ + ".ZSB");
    }
    syncFolder(folder_);
    Intent intent = parseIntent(readAll(intentFile_));
    if (intent.old.known && !(stateOf(folder_ + table_) == intent.old))
        throw Error(Error::Kind::Locked, folder_ + table_, kOperation,
                    "et annet program har endret tabellen mens den ble lagt om; ingenting er endret, prøv igjen");

    intentFile_.writeAt(kStateOffset, std::string(1, kCommitted));
    intentFile_.sync();
    committed_ = true;
    intent.state = kCommitted;

    CarryOut::Outcome out = CarryOut(folder_, table_, intent, intentFile_, true).run();
    syncFolder(folder_);
    ::unlink(intent_.c_str());
    syncFolder(folder_);
    intentFile_.close();
    if (out.undone) throw Error(Error::Kind::Locked, folder_ + table_, kOperation, out.notice);
    notice_ = out.notice;
    return std::move(out.held);
}

SwapState swapState(const std::string& dbfPath)
{
    const std::string intent = TableSwap::intentPath(dbfPath);
    if (!exists(intent)) return SwapState::None;
    try {
        const FileHandle f = FileHandle::open(intent, FileHandle::Access::ReadOnly);
        return f.lockedByOther(0, 1) ? SwapState::Running : SwapState::Abandoned;
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::NotFound) return SwapState::None;
        throw;
    }
}

std::string finishAbandonedSwap(const std::string& dbfPath)
{
    const std::string intentPath = TableSwap::intentPath(dbfPath);
    if (!exists(intentPath)) return {};
    std::string folder, table;
    splitPath(dbfPath, folder, table);
    FileHandle f;
    bool writable = true;
    try {
        try {
            f = FileHandle::open(intentPath, FileHandle::Access::ReadWrite);
        } catch (const Error& e) {
            if (e.kind() != Error::Kind::Io) throw;
            f = FileHandle::open(intentPath, FileHandle::Access::ReadOnly);
            writable = false;
        }
    } catch (const Error& e) {
        if (e.kind() == Error::Kind::NotFound) return {};   // finished meanwhile by someone else
        throw;
    }
    if (!(writable ? f.lockExclusive(0, 1) : f.lockShared(0, 1))) return {};   // its process lives
    // Finished meanwhile by another opener, and perhaps a new swap begun:
    // only the intent that still has the name is acted on.
    if (!stillNamed(f, intentPath)) return {};
    const std::string text = readAll(f);
    if (text.find('\n') == std::string::npos) {
        // Never written: its maker died before it held it, or is about to
        // take it and then finds it gone and makes it again. Nothing was
        // staged under it.
        if (writable) ::unlink(intentPath.c_str());
        return {};
    }
    const Intent intent = parseIntent(text);
    if (!writable) {
        if (intent.state != kPreparing)
            throw Error(Error::Kind::Damaged, dbfPath, "fullføre en avbrutt omlegging av tabellen",
                        "mangler skrivetilgang til " + intentPath);
        return {};
    }
    std::string notice;
    if (intent.state == kPreparing) {
        for (const auto& m : intent.moves) ::unlink((folder + m.staged).c_str());
    } else {
        // The table file's own name, as the intent gives it.
        CarryOut::Outcome out = CarryOut(folder, table, intent, f, false).run();
        notice = out.notice;
    }
    syncFolder(folder);
    ::unlink(intentPath.c_str());
    syncFolder(folder);
    return notice;
}

} // namespace xb
