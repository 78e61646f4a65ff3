#include "TableFiles.h"

#include "CheckHost.h"

#include "xbase/Table.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace zvcheck {

namespace {

bool isUpperExt(const std::string& path)
{
    const std::string ext = fs::path(path).extension().string();
    for (char c : ext)
        if (std::islower(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string hostTag()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    std::string tag;
    for (const char* p = host; *p && tag.size() < 12; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) tag += char(std::toupper(static_cast<unsigned char>(*p)));
    if (tag.empty()) tag = "HOST";
    return tag;
}

} // namespace

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string resolveExisting(const std::string& path)
{
    if (fileExists(path)) return path;
    const fs::path p(path);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    const std::string found = xb::resolvePath(folder, p.filename().string());
    return fileExists(found) ? found : path;
}

std::string companion(const std::string& dbfPath, const std::string& upperExt)
{
    const fs::path p(dbfPath);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    const std::string stem = p.stem().string();
    const std::string found = xb::resolvePath(folder, stem + upperExt);
    if (fileExists(found)) return found;
    return (fs::path(folder) / (stem + (isUpperExt(dbfPath) ? upperExt : lower(upperExt)))).string();
}

bool removeTable(const std::string& dbfPath)
{
    bool ok = true;
    for (const std::string& f : {dbfPath, companion(dbfPath, ".FPT"), companion(dbfPath, ".CDX")}) {
        std::error_code ec;
        fs::remove(f, ec);
        if (ec) ok = false;
    }
    return ok;
}

std::string privateTablePath(const std::string& dbfPath, const std::string& kind)
{
    const fs::path p(dbfPath);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    const std::string name = "ZV" + kind + "_" + hostTag() + "_" + std::to_string(getpid()) + ".DBF";
    return (fs::path(folder) / name).string();
}

void setCodePageMark(const std::string& dbfPath)
{
    if (!fileExists(dbfPath)) return;
    const int fd = ::open(dbfPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        showMessage("Kunne ikke sette CodePage på " + dbfPath + "\rFeil: " + std::to_string(errno));
        return;
    }
    unsigned char mark = 0;
    const ssize_t got = ::pread(fd, &mark, 1, 29);
    if (got != 1) {
        showMessage("Kunne ikke lese byte 29 fra " + dbfPath);
    } else if (mark != 2) {
        const unsigned char two = 2;
        if (::pwrite(fd, &two, 1, 29) != 1)
            showMessage("Kunne ikke sette CodePage på " + dbfPath + "\rFeil: " + std::to_string(errno));
    }
    ::close(fd);
}

bool replaceTable(const std::string& old, const std::string& fresh, std::string& error)
{
    struct Move { std::string from, to; };
    std::vector<Move> plan;
    const std::string backup = privateTablePath(old, "GML");
    const std::string oldMemo = companion(old, ".FPT");
    const std::string oldIndex = companion(old, ".CDX");
    const std::string freshMemo = companion(fresh, ".FPT");
    const std::string freshIndex = companion(fresh, ".CDX");
    removeTable(backup);

    plan.push_back({old, backup});
    if (fileExists(oldMemo)) plan.push_back({oldMemo, companion(backup, ".FPT")});
    if (fileExists(oldIndex)) plan.push_back({oldIndex, companion(backup, ".CDX")});
    plan.push_back({fresh, old});
    if (fileExists(freshMemo)) plan.push_back({freshMemo, oldMemo});
    if (fileExists(freshIndex)) plan.push_back({freshIndex, oldIndex});

    std::vector<Move> done;
    for (const Move& m : plan) {
        std::error_code ec;
        fs::rename(m.from, m.to, ec);
        if (ec) {
            error = m.from + ": " + ec.message();
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                std::error_code back;
                fs::rename(it->to, it->from, back);
            }
            return false;
        }
        done.push_back(m);
    }
    removeTable(backup);
    return true;
}

} // namespace zvcheck
