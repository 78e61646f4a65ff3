// The files of one table (DBF, its FPT memo and CDX index) and the file work
// the checks do on them: finding them without regard to case, private
// temporary names, the code-page mark and the exchange of a renewed table for
// the old one.
#pragma once

#include <string>

namespace zvcheck {

bool fileExists(const std::string& path);
// The existing file of that path found without regard to case, else the path.
std::string resolveExisting(const std::string& path);
// The companion of a table with another extension (".FPT", ".CDX"): the
// existing file when there is one, else the name with that extension.
std::string companion(const std::string& dbfPath, const std::string& upperExt);
// Removes the table with its memo and index; false when one would not go.
bool removeTable(const std::string& dbfPath);
// A new name in the table's folder that belongs to this host and process only.
std::string privateTablePath(const std::string& dbfPath);

// Sets byte 29 of the DBF header to 2 (code page 850); shows what failed.
void setCodePageMark(const std::string& dbfPath);

// Puts the table `fresh` (with its memo and index) in place of `old` in one
// step that either completes or leaves `old` as it was. `error` says why not.
bool replaceTable(const std::string& old, const std::string& fresh, std::string& error);

} // namespace zvcheck
