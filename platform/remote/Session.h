// What a connection's cursors share: the server's stub, the session and
// whether the connection still holds.
#pragma once

#include "remote/zvremote.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <memory>
#include <string>

namespace zv::remote {

struct Session {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<zvremote::Tables::Stub> stub;
    std::string token;
    std::atomic<bool> broken{false};
    // Round trips of the session's tables so far (for measurements).
    std::atomic<uint64_t> calls{0};

    // A context for one call of this session, with its deadline.
    std::unique_ptr<grpc::ClientContext> context(int seconds = 60) const;
    // Throws the broken-connection failure for a failed call (and marks the
    // session broken when the server cannot be reached).
    [[noreturn]] void failed(const grpc::Status& status);
};

} // namespace zv::remote
