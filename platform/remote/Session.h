// What a connection's cursors share: the server's stub, the session and
// whether the connection still holds.
#pragma once

#include "remote/zvremote.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include "xbase/Cursor.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv::remote {

// The temporary tags this station made on the tables it has open, by the
// table's path on the server: they live in the server's memory only, so a
// table opened again in a new session (after the server restarted) gets
// them made again. A table's entry goes when its last cursor closes.
struct TemporaryTags {
    std::mutex mutex;
    struct Table {
        int open = 0;
        std::vector<xb::TagDefinition> tags;
    };
    std::map<std::string, Table> tables;
};

struct Session {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<zvremote::Tables::Stub> stub;
    std::string token;
    std::atomic<bool> broken{false};
    // Round trips of the session's tables so far (for measurements).
    std::atomic<uint64_t> calls{0};
    // Writes made through the session's tables so far: rows a table read
    // ahead before another table of the station wrote are read again.
    std::atomic<uint64_t> writes{0};
    // Kept from one session of the connection to the next.
    std::shared_ptr<TemporaryTags> temporaryTags = std::make_shared<TemporaryTags>();

    // A context for one call of this session, with its deadline.
    std::unique_ptr<grpc::ClientContext> context(int seconds = 60) const;
    // Throws the broken-connection failure for a failed call (and marks the
    // session broken when the server cannot be reached).
    [[noreturn]] void failed(const grpc::Status& status);
    // With ZV_REMOTE_TRACE set, each round trip is written to stderr: what
    // it asked and of which table (to see where a window's trips go).
    static bool tracing();
    void trace(const std::string& what) const;
};

} // namespace zv::remote
