// The turns of the stations' requests on the tables. The requests on one
// table file take turns: the engine's cursors of one file in this process
// share what the process knows of it (its temporary indexes, a mended index
// being built), and one cursor is never used by two requests at once. The
// requests on other tables never wait for them, so one table's lock, mend,
// rebuild or slow request holds no station working elsewhere. A turn waited
// for too long ends in the busy error a station shows for a table another
// holds, never in a request that waits without end.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace zv::server {

class TableGates {
public:
    class Gate {
    public:
        // The table's turn, waited for at most `limit`; throws
        // xb::Error(Locked) naming `table` and `operation` after that.
        std::unique_lock<std::recursive_timed_mutex> enter(std::chrono::milliseconds limit, const std::string& table,
                                                 const std::string& operation);
        // The turn, however long it takes (to close a cursor: the request
        // that holds it ends within its own limits). A thread that has the
        // turn may enter again.
        std::unique_lock<std::recursive_timed_mutex> enter();

    private:
        std::recursive_timed_mutex mutex_;
    };

    // The gate of the table file at `path`: one a file, found by its device
    // and inode so that other spellings and links of the name share it (by
    // the name when there is no such file). Kept while anyone holds it.
    std::shared_ptr<Gate> of(const std::string& path);

private:
    void sweep();

    std::mutex mutex_;
    std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Gate>> byFile_;
    std::map<std::string, std::weak_ptr<Gate>> byName_;
};

} // namespace zv::server
