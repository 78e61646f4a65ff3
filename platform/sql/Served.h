// Statements of a folder whose tables another process holds: a station in
// server mode names the server's database where it would name a folder, and
// its statements run on the server, over the server's files, with the
// server's limits. Connection::open and openFolder ask servedFolder() first;
// what they give back works as a local connection does for its callers.
#pragma once

#include "Connection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::sql {

// One run (or only the reading) of a statement, as it goes to the server:
// the statement's text and its values, nothing else.
struct ServedRun {
    std::string statement;
    std::vector<std::pair<int, Value>> byIndex;
    std::vector<std::pair<std::string, Value>> byName;
    // Columns and parameters only, no rows.
    bool describeOnly = false;
    // The caller's own limit (zero: the server's alone).
    std::chrono::milliseconds timeLimit{0};
    bool hideDeleted = true;
    int32_t today = 0;
    int centuryStart = 0;
};

struct ServedResult {
    std::vector<ColumnInfo> columns;
    std::vector<std::string> parameters;
    // The rows' values, row after row.
    std::vector<Value> values;
    // Records the server's scans stepped onto.
    uint64_t rowsRead = 0;
};

class StatementServer {
public:
    virtual ~StatementServer() = default;
    // Runs `run` on the server and gives every row. `keepGoing` is asked
    // about ten times a second while it runs; false stops it. Throws
    // zv::sql::Error with the server's (Norwegian) text.
    virtual ServedResult run(const ServedRun& run, const std::function<bool()>& keepGoing) = 0;
};

// One statement handed between two copies of this provider in one process:
// the printing libraries hold their own copy and ask the program's, which
// holds the server connection, to run their statements (ZorvPrint.h). Both
// are built from this header; `version` and `size` catch one that is not.
struct ServedCall {
    static constexpr uint32_t kVersion = 1;
    uint32_t version = kVersion;
    uint32_t size = sizeof(ServedCall);
    std::string folder;
    ServedRun run;
    std::function<bool()> keepGoing;
    // Set by the side that ran it.
    ServedResult result;
    std::string error;

    bool fits() const { return version == kVersion && size == sizeof(ServedCall); }
};

// The server of a folder name, or null for a folder of this machine.
using ServedFolders = std::function<std::shared_ptr<StatementServer>(const std::string& folder)>;

// Set by the layer that holds the server connection; an empty one: none.
void setServedFolders(ServedFolders resolver);
std::shared_ptr<StatementServer> servedFolder(const std::string& folder);

} // namespace zv::sql
