// What a station learns of the server's files: tables named by their names
// under the database, never by the server's own paths, and the files of
// every database opened only beneath the root (see xb::Confinement).
#pragma once

#include "xbase/Error.h"

#include <string>

namespace zv::server {

// `text` with the server's paths of `folder` (a database folder) and of
// `root` (the served root) left out: "/srv/zorvo/DEMO/NMK50.DBF" becomes
// "NMK50.DBF", another database's file "ANNEN/NMK50.DBF".
std::string stationText(const std::string& text, const std::string& folder, const std::string& root);
// The error as a station is told it.
xb::Error stationError(const xb::Error& e, const std::string& folder, const std::string& root);
// The folder of a file's path.
std::string folderOf(const std::string& path);
// The bytes [0, n) of a file of a database (all of it up to n), opened
// beneath the root; empty when it cannot be read.
std::string readStart(const std::string& path, size_t n);

} // namespace zv::server
