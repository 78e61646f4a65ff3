// The databases a server serves: the folders under its root. A database name
// (a station's ServerDataPath) is found without regard to letter case, one
// folder level at a time; a name that leaves the root (an absolute path,
// "..") or passes a symbolic link, wherever it points, is refused. The files
// of a database are opened beneath the root without following links
// (xb::Confinement, which the server sets on its root).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zv::server {

class Databases {
public:
    explicit Databases(const std::string& root);
    const std::string& root() const { return root_; }

    // The folder of a database, or nothing when it does not exist or lies
    // outside the root.
    std::optional<std::string> folder(const std::string& database) const;
    // The file of a table of a database folder, or nothing when the name is
    // not a plain file name or the file resolves outside the root.
    std::optional<std::string> table(const std::string& folder, const std::string& name) const;
    // The folders directly under the root that hold tables, upper case.
    std::vector<std::string> list() const;

private:
    bool inside(const std::string& path) const;
    std::string root_;
};

} // namespace zv::server
