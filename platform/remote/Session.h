// What a connection's cursors share: the server's stub, the session and
// whether the connection still holds.
#pragma once

#include "remote/zvremote.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include "xbase/Cursor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// What the session's TLS connections showed of the server's certificate:
// the fingerprint pinned for it (empty before the first contact is
// accepted) and the one seen last. The channel's own reconnections are
// checked against it too.
struct CertificatePin {
    std::mutex mutex;
    std::string expected;
    std::string seen;
    // A certificate other than the pinned one was shown: its fingerprint
    // (empty when none was).
    std::string changedTo();
};

struct Session {
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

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
    // The server ("host:port") and its certificate's pin.
    std::string where;
    std::shared_ptr<CertificatePin> pin;

    // Throws the broken-connection failure for a failed call (and marks the
    // session broken when the server cannot be reached).
    [[noreturn]] void failed(const grpc::Status& status);
    // The user's text of a failed call: a server that showed another
    // certificate says so, as at start; else a broken connection or an
    // ended session.
    std::string failureText(const grpc::Status& status) const;
    // With ZV_REMOTE_TRACE set, each round trip is written to stderr: what
    // it asked and of which table, or a statement's text (to see where a
    // window's trips go). Values a statement carries are never written.
    static bool tracing();
    void trace(const std::string& what) const;
    // One round trip: the batch's operations run in order on the server,
    // after the closes waiting (which cost no answer here); one answer for
    // each of the batch's operations. `what` names it in the trace. A
    // failure of the call as a whole is thrown: the server's refusal as the
    // engine's failure, anything else as the broken connection's.
    std::vector<zvremote::Answer> run(zvremote::Batch& batch, const std::string& what, int seconds = 60);

    // Closes cost no round trip of their own: a closed cursor's handle goes
    // with the station's next batch, and on its own after kCloseDelay when
    // none comes, so that the table is not held open for others (an
    // exclusive open) for long.
    static constexpr std::chrono::milliseconds kCloseDelay{500};
    void closeLater(uint64_t handle);
    // Sends the waiting closes now (before the session ends).
    void flushCloses();
    // The closes waiting, as the first operations of `batch` (waits while a
    // close of its own is under way, so that the server has closed them
    // before the batch's operations); how many.
    int takeCloses(zvremote::Batch& batch);

private:
    void sendCloses(std::unique_lock<std::mutex>& lock);
    std::mutex closeMutex_;
    std::condition_variable closeWake_;
    std::vector<uint64_t> closing_;
    std::chrono::steady_clock::time_point closingSince_;
    bool closeInFlight_ = false;
    bool closerStop_ = false;
    std::thread closer_;
};

} // namespace zv::remote
