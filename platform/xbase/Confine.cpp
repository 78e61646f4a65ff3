#include "Confine.h"

#include "Error.h"
#include "SystemText.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace xb {

namespace {

struct Confined {
    std::string folder;
    int fd;
};

std::shared_mutex& registryMutex()
{
    static std::shared_mutex m;
    return m;
}

std::vector<Confined>& registry()
{
    static std::vector<Confined> folders;
    return folders;
}

std::atomic<bool> walkComponents{false};

// The confined folder `path` lies in (the deepest), or null. Under the
// registry's lock.
const Confined* folderOf(const std::string& path)
{
    const Confined* best = nullptr;
    for (const Confined& c : registry()) {
        const std::string& f = c.folder;
        const bool inside = path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/';
        if ((inside || path == f) && (!best || f.size() > best->folder.size())) best = &c;
    }
    return best;
}

// The components of `path` under `folder`; false for a ".." among them.
bool componentsUnder(const std::string& path, const std::string& folder, std::vector<std::string>& out)
{
    size_t at = folder.size();
    while (at < path.size()) {
        while (at < path.size() && path[at] == '/') ++at;
        const size_t end = std::min(path.find('/', at), path.size());
        std::string part = path.substr(at, end - at);
        at = end;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        out.push_back(std::move(part));
    }
    return true;
}

// One component at a time, none followed when it is a link.
int walk(int root, const std::vector<std::string>& parts, int flags, unsigned mode)
{
    if (parts.empty()) return ::openat(root, ".", flags | O_CLOEXEC, mode_t(mode));
    int dir = ::openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int err = errno;
        if (next < 0 && err == ENOTDIR) {
            struct stat st {};
            if (::fstatat(dir, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) err = ELOOP;
        }
        ::close(dir);
        if (next < 0) {
            errno = err;
            return -1;
        }
        dir = next;
    }
    const int fd = ::openat(dir, parts.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    const int err = errno;
    ::close(dir);
    errno = err;
    return fd;
}

} // namespace

Confinement::Confinement(const std::string& folder)
{
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) throw Error(Error::Kind::Io, folder, "åpne mappe", systemText(errno));
    folder_ = real;
    std::free(real);
    fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw Error(Error::Kind::Io, folder_, "åpne mappe", systemText(errno));
    std::unique_lock lock(registryMutex());
    registry().push_back({folder_, fd_});
}

Confinement::~Confinement()
{
    {
        std::unique_lock lock(registryMutex());
        auto& all = registry();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->fd == fd_) {
                all.erase(it);
                break;
            }
    }
    ::close(fd_);
}

bool Confinement::confines(const std::string& path)
{
    std::shared_lock lock(registryMutex());
    return folderOf(path) != nullptr;
}

void Confinement::setWalkComponents(bool on)
{
    walkComponents = on;
}

int openFile(const std::string& path, int flags, unsigned mode)
{
    std::shared_lock lock(registryMutex());
    const Confined* confined = folderOf(path);
    if (!confined) return ::open(path.c_str(), flags, mode_t(mode));
    std::vector<std::string> parts;
    if (!componentsUnder(path, confined->folder, parts)) {
        errno = EXDEV;
        return -1;
    }
    if (!walkComponents) {
        std::string relative = ".";
        for (size_t i = 0; i < parts.size(); ++i) relative = (i == 0 ? "" : relative + "/") + parts[i];
        open_how how {};
        how.flags = uint64_t(unsigned(flags | O_CLOEXEC));
        how.mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode & 07777 : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, confined->fd, relative.c_str(), &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return int(fd);
    }
    return walk(confined->fd, parts, flags, mode);
}

bool refusedByConfinement(const std::string& path, int err)
{
    return (err == ELOOP || err == EXDEV) && Confinement::confines(path);
}

std::string openErrorText(const std::string& path, int err)
{
    if (refusedByConfinement(path, err)) return "filen er en lenke eller ligger utenfor databasen og åpnes ikke";
    return systemText(err);
}

} // namespace xb
