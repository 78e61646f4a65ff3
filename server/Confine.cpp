#include "Confine.h"

#include "xbase/FileHandle.h"

namespace zv::server {

namespace {

void leaveOut(std::string& text, const std::string& prefix)
{
    if (prefix.empty()) return;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) text.erase(at, prefix.size());
}

} // namespace

std::string stationText(const std::string& text, const std::string& folder, const std::string& root)
{
    std::string out = text;
    if (!folder.empty()) leaveOut(out, folder + "/");
    if (!root.empty()) {
        leaveOut(out, root + "/");
        leaveOut(out, root);
    }
    return out;
}

xb::Error stationError(const xb::Error& e, const std::string& folder, const std::string& root)
{
    return xb::Error(e.kind(), stationText(e.file(), folder, root), stationText(e.operation(), folder, root),
                     stationText(e.detail(), folder, root));
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string readStart(const std::string& path, size_t n)
{
    try {
        const xb::FileHandle file = xb::FileHandle::open(path, xb::FileHandle::Access::ReadOnly);
        std::string bytes(n, '\0');
        bytes.resize(file.readAt(0, bytes.data(), n));
        return bytes;
    } catch (const xb::Error&) {
        return {};
    }
}

} // namespace zv::server
