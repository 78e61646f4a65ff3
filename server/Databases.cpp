#include "Databases.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace zv::server {

namespace {

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// The entry of `folder` whose name equals `name` without regard to case,
// the exact name first. Entries are taken as they lie, links not followed.
std::optional<fs::path> entry(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (upper(it->path().filename().string()) == upper(name)) return it->path();
    return std::nullopt;
}

// A real folder, not a link to one.
bool realFolder(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

bool plainName(const std::string& s)
{
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos
        && s.find('\\') == std::string::npos && s.find('\0') == std::string::npos;
}

} // namespace

Databases::Databases(const std::string& root) : root_(fs::weakly_canonical(fs::absolute(root)).string()) {}

bool Databases::inside(const std::string& path) const
{
    std::error_code ec;
    const std::string real = fs::canonical(path, ec).string();
    if (ec) return false;
    return real == root_ || (real.size() > root_.size() && real.compare(0, root_.size(), root_) == 0
                             && real[root_.size()] == '/');
}

std::optional<std::string> Databases::folder(const std::string& database) const
{
    std::string name = database;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/' || name.size() > 1024) return std::nullopt;
    fs::path at(root_);
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? name.size() + 1 : slash + 1;
        if (part.empty()) continue;
        if (!plainName(part)) return std::nullopt;
        const auto next = entry(at, part);
        // A folder reached through a link is no database of this root,
        // wherever the link leads.
        if (!next || !realFolder(*next)) return std::nullopt;
        at = *next;
    }
    if (at == fs::path(root_) || !inside(at.string())) return std::nullopt;
    return at.string();
}

std::optional<std::string> Databases::table(const std::string& folder, const std::string& name) const
{
    if (!plainName(name) || name.size() > 255) return std::nullopt;
    const auto found = entry(folder, name);
    const fs::path path = found ? *found : fs::path(folder) / upper(name);
    std::error_code ec;
    if (fs::exists(path, ec) && !inside(path.string())) return std::nullopt;
    return path.string();
}

std::vector<std::string> Databases::list() const
{
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !realFolder(it->path())) continue;
        bool tables = false;
        std::error_code ec2;
        for (fs::directory_iterator t(it->path(), ec2), e; !ec2 && t != e && !tables; t.increment(ec2))
            tables = upper(t->path().extension().string()) == ".DBF";
        if (tables) out.push_back(upper(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace zv::server
