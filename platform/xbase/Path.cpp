#include "Path.h"

#include "Table.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace xb {

namespace {

void split(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
}

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// The names of a folder as one listing found them, kept for the process
// while the folder looks as it did (every file made, removed or renamed in
// it changes its time): an open looks for files that are seldom there (a
// journal, a memo file spelled otherwise) without listing the folder each
// time. A listing taken within a second of such a change is not kept: a
// change in the same tick of the file system's clock may leave the time as
// it was.
struct Listings {
    struct Listing {
        struct stat folder {};
        std::vector<std::string> names;
    };
    std::mutex lock;
    std::map<std::string, Listing> byFolder;
};

Listings& listings()
{
    static Listings l;
    return l;
}

bool sameFolder(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::string caseless(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (::strcasecmp(n.c_str(), name.c_str()) == 0) return n;
    return {};
}

// The entry of `folder` whose name equals `name` without regard to case; an
// exact match wins over others, then the name in upper case (as this
// engine makes new files).
std::string findInFolder(const std::string& folder, const std::string& name)
{
    if (exists(folder + name)) return name;
    const std::string up = upper(name);
    if (up != name && exists(folder + up)) return up;
    const std::string where = folder.empty() ? "." : folder;
    struct stat before {};
    if (::stat(where.c_str(), &before) != 0) return {};
    Listings& all = listings();
    {
        std::lock_guard<std::mutex> l(all.lock);
        const auto it = all.byFolder.find(where);
        if (it != all.byFolder.end() && sameFolder(it->second.folder, before)) return caseless(it->second.names, name);
    }
    DIR* dir = ::opendir(where.c_str());
    if (!dir) return {};
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat after {};
    if (::stat(where.c_str(), &after) == 0 && sameFolder(before, after) && now.tv_sec > before.st_mtim.tv_sec + 1) {
        std::lock_guard<std::mutex> l(all.lock);
        all.byFolder[where] = {before, names};
    }
    return caseless(names, name);
}

} // namespace

std::string findExisting(const std::string& path)
{
    std::string folder, name;
    split(path, folder, name);
    if (name.empty()) return {};
    const std::string found = findInFolder(folder, name);
    return found.empty() ? std::string() : folder + found;
}

std::string siblingPath(const std::string& path, const std::string& extension)
{
    std::string folder, name;
    split(path, folder, name);
    const size_t dot = name.find_last_of('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string wanted = base + extension;
    const std::string found = findInFolder(folder, wanted);
    return folder + (found.empty() ? base + upper(extension) : found);
}

std::string memoSibling(const std::string& tablePath)
{
    std::string folder, name;
    split(tablePath, folder, name);
    const size_t dot = name.find_last_of('.');
    const bool container = dot != std::string::npos && upper(name.substr(dot)) == ".DBC";
    return siblingPath(tablePath, container ? ".DCT" : ".FPT");
}

std::string upperCaseName(const std::string& path)
{
    std::string folder, name;
    split(path, folder, name);
    return folder + upper(name);
}

std::string tableTitle(const std::string& path)
{
    std::string folder, name;
    split(path, folder, name);
    const size_t dot = name.find_last_of('.');
    return upper(dot == std::string::npos ? name : name.substr(0, dot));
}

std::string privateSibling(const std::string& path, const std::string& extension)
{
    static std::atomic<unsigned> counter{0};
    std::string folder, name;
    split(path, folder, name);
    char host[64] = {};
    ::gethostname(host, sizeof host - 1);
    std::string h;
    for (const char* p = host; *p; ++p)
        h += ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) ? *p : '_';
    return folder + "~ZV" + upper(h) + "_" + std::to_string(::getpid()) + "_" +
           std::to_string(counter.fetch_add(1)) + upper(extension);
}

std::string withTableExtension(const std::string& path)
{
    std::string folder, name;
    split(path, folder, name);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + ".DBF";
}

std::string resolvePath(const std::string& folder, const std::string& name)
{
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string found = findInFolder(dir, name);
    return dir + (found.empty() ? upper(name) : found);
}

} // namespace xb
