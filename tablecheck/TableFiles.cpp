#include "TableFiles.h"

#include "CheckHost.h"

#include "xbase/Path.h"
#include "xbase/Table.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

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

} // namespace zvcheck
