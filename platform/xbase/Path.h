// File names inside a data folder are found without regard to letter case
// (NMK50.DBF, nmk50.dbf and Nmk50.Dbf are one file); new files get upper-case
// names. resolvePath() itself is declared in Table.h.
#pragma once

#include <string>

namespace xb {

// The existing file `path` names, its last component matched without regard
// to case; "" when there is none.
std::string findExisting(const std::string& path);
// `path` with its extension replaced by `extension` (".FPT"), found without
// regard to case; when none exists, the name with an upper-case extension.
std::string siblingPath(const std::string& path, const std::string& extension);
// The memo file of a table: .DCT beside a database container (.DBC), .FPT
// beside any other table; found as siblingPath() finds it.
std::string memoSibling(const std::string& tablePath);
// `path` with its last component upper-cased.
std::string upperCaseName(const std::string& path);
// How a message names a table: its file name without folder and extension,
// in upper case ("/data/nmk50.dbf" -> "NMK50").
std::string tableTitle(const std::string& path);
// A name beside `path`, unique to this host and process, for temporary files.
std::string privateSibling(const std::string& path, const std::string& extension);

} // namespace xb
