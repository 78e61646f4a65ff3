#include "TableFiles.h"

#include "CheckHost.h"

#include "xbase/Path.h"
#include "xbase/Table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace zvcheck {

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string resolveExisting(const std::string& path)
{
    const std::string found = xb::findExisting(path);
    return found.empty() ? path : found;
}

std::string companion(const std::string& dbfPath, const std::string& upperExt)
{
    return xb::siblingPath(dbfPath, upperExt);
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

std::string privateTablePath(const std::string& dbfPath)
{
    return xb::privateSibling(dbfPath, ".DBF");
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
    const std::string backup = privateTablePath(old);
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
