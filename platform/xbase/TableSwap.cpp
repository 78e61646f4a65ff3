#include "TableSwap.h"

#include "Error.h"
#include "Lock.h"
#include "Path.h"
#include "SystemText.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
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
// Seconds after which an intent nobody wrote anything into is taken for the
// leftover of a process killed right after creating it.
constexpr long kUnwrittenIntentAge = 10;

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
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void syncFile(const std::string& path)
{
    FileHandle::open(path, FileHandle::Access::ReadOnly).sync();
}

// An intent as written: its state and its lines.
struct Intent {
    bool committed = false;
    struct Move {
        std::string staged, target;
    };
    std::vector<Move> moves;
    std::vector<std::string> removals;
};

// Only whole lines count: a line cut off by a kill was written before the
// file it names was made, so that file does not exist.
Intent parseIntent(const std::string& text)
{
    Intent intent;
    intent.committed = text.size() > kStateOffset && text.compare(0, kStateOffset, kHeader) == 0 &&
                       text[kStateOffset] == kCommitted;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string word = line.substr(0, tab), rest = line.substr(tab + 1);
        const size_t tab2 = rest.find('\t');
        if (word == "stage" && tab2 != std::string::npos)
            intent.moves.push_back({rest.substr(0, tab2), rest.substr(tab2 + 1)});
        else if (word == "remove")
            intent.removals.push_back(rest);
    }
    return intent;
}

std::string readAll(const FileHandle& f)
{
    std::string text(size_t(f.size()), '\0');
    text.resize(f.readAt(0, text.data(), text.size()));
    return text;
}

// The new DBF is held for exclusive use before it takes the table's name, so
// nobody opens the table while its other files are still the old ones.
FileHandle holdTable(const std::string& path)
{
    FileHandle h = FileHandle::open(path, FileHandle::Access::ReadWrite);
    const LockRange share = LockScheme::share();
    if (!h.lockExclusive(share.offset, share.length))
        throw Error(Error::Kind::Locked, path, kOperation, "den nye tabellfilen er i bruk");
    return h;
}

std::string renameError(const std::string& from, const std::string& to, int err)
{
    return "kunne ikke gi " + from + " navnet " + to + ": " + systemText(err);
}

} // namespace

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

    FileHandle f;
    try {
        f = FileHandle::createNew(intent_);
    } catch (const Error&) {
        if (exists(intent_)) throw Error(Error::Kind::Locked, dbfPath, kOperation, "en annen legger om tabellen nå");
        throw;
    }
    // Locked at once; an opener that looks in between finds it unwritten and
    // young, and leaves it alone (finishAbandonedSwap).
    bool locked = false;
    for (int attempt = 0; attempt < 200 && !locked; ++attempt) {
        locked = f.lockExclusive(0, 1);
        if (!locked) ::usleep(1000);
    }
    char host[64] = {};
    ::gethostname(host, sizeof host - 1);
    try {
        if (!locked) throw Error(Error::Kind::Locked, intent_, kOperation, "kunne ikke låse hensiktsfilen");
        f.writeAt(0, std::string(kHeader) + kPreparing + "\ntable\t" + table_ + "\nprocess\t" + host + " " +
                         std::to_string(::getpid()) + "\n");
        f.sync();
    } catch (...) {
        ::unlink(intent_.c_str());
        throw;
    }
    intentFile_ = std::move(f);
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
    FileHandle table;
    for (const Move& m : moves_) {
        syncFile(folder_ + m.staged);
        if (m.target == table_) table = holdTable(folder_ + m.staged);
    }
    syncFolder(folder_);

    intentFile_.writeAt(kStateOffset, std::string(1, kCommitted));
    intentFile_.sync();
    committed_ = true;

    auto put = [&](const Move& m) {
        if (std::rename((folder_ + m.staged).c_str(), (folder_ + m.target).c_str()) != 0)
            throw Error(Error::Kind::Io, folder_ + table_, kOperation,
                        renameError(m.staged, m.target, errno) + "; den fullføres neste gang tabellen åpnes");
    };
    for (const Move& m : moves_)
        if (m.target != table_) put(m);
    for (const Move& m : moves_)
        if (m.target == table_) put(m);
    for (const std::string& r : removals_)
        if (::unlink((folder_ + r).c_str()) != 0 && errno != ENOENT)
            throw Error(Error::Kind::Io, folder_ + r, kOperation,
                        systemText(errno) + "; den fullføres neste gang tabellen åpnes");
    syncFolder(folder_);
    ::unlink(intent_.c_str());
    syncFolder(folder_);
    intentFile_.close();
    return table;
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

void finishAbandonedSwap(const std::string& dbfPath)
{
    const std::string intentPath = TableSwap::intentPath(dbfPath);
    if (!exists(intentPath)) return;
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
        if (e.kind() == Error::Kind::NotFound) return;   // finished meanwhile by someone else
        throw;
    }
    if (!(writable ? f.lockExclusive(0, 1) : f.lockShared(0, 1))) return;   // its process lives
    // Finished meanwhile by another opener, and perhaps a new swap begun:
    // only the intent that still has the name is acted on.
    struct stat held {}, named {};
    if (::fstat(f.descriptor(), &held) != 0 || ::stat(intentPath.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev)
        return;
    const std::string text = readAll(f);
    if (text.find('\n') == std::string::npos) {
        // Not written yet: its maker is between creating and locking it, or
        // died there. Only an old one is taken away.
        if (std::time(nullptr) - held.st_mtime > kUnwrittenIntentAge) ::unlink(intentPath.c_str());
        return;
    }
    const Intent intent = parseIntent(text);
    auto fail = [&](const std::string& why) {
        throw Error(Error::Kind::Damaged, dbfPath, "fullføre en avbrutt omlegging av tabellen", why);
    };
    if (!writable) {
        if (intent.committed) fail("mangler skrivetilgang til " + intentPath);
        return;
    }
    if (intent.committed) {
        FileHandle held;
        auto put = [&](const Intent::Move& m) {
            const std::string staged = folder + m.staged;
            if (!exists(staged)) return;   // in place already
            if (upperAscii(m.target) == upperAscii(table)) held = holdTable(staged);
            if (std::rename(staged.c_str(), (folder + m.target).c_str()) != 0)
                fail(renameError(m.staged, m.target, errno));
        };
        for (const auto& m : intent.moves)
            if (upperAscii(m.target) != upperAscii(table)) put(m);
        for (const auto& m : intent.moves)
            if (upperAscii(m.target) == upperAscii(table)) put(m);
        for (const std::string& r : intent.removals)
            if (::unlink((folder + r).c_str()) != 0 && errno != ENOENT) fail(r + ": " + systemText(errno));
    } else {
        for (const auto& m : intent.moves) ::unlink((folder + m.staged).c_str());
    }
    syncFolder(folder);
    ::unlink(intentPath.c_str());
    syncFolder(folder);
}

} // namespace xb
