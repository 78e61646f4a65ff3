#include "Path.h"

#include "Table.h"

#include <atomic>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The entry of `folder` whose name equals `name` without regard to case; an
// exact match wins over others.
std::string findInFolder(const std::string& folder, const std::string& name)
{
    if (exists(folder + name)) return name;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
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
