// The files of one table (DBF, its FPT memo and CDX index) and the file work
// the checks do on them: finding them without regard to case and the
// code-page mark. A renewed table takes the old one's place through the
// engine's TableSwap.
#pragma once

#include <string>

namespace zvcheck {

bool fileExists(const std::string& path);
// The existing file of that path found without regard to case, else the path.
std::string resolveExisting(const std::string& path);
// The companion of a table with another extension (".FPT", ".CDX"): the
// existing file when there is one, else the name with that extension.
std::string companion(const std::string& dbfPath, const std::string& upperExt);

// Sets byte 29 of the DBF header to 2 (code page 850); shows what failed.
void setCodePageMark(const std::string& dbfPath);

} // namespace zvcheck
