// What both ends of the server protocol convert the same way: engine values,
// tags and the failures, to and from their messages.
#pragma once

#include "xbase/Cursor.h"
#include "xbase/Error.h"

#include "remote/zvremote.pb.h"
#include "sql/Connection.h"

#include <grpcpp/support/status.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv::remote {

void toWire(const xb::Value& v, zvremote::Value* out);
xb::Value fromWire(const zvremote::Value& v);
void toWire(const xb::TagInfo& t, zvremote::Tag* out);
xb::TagInfo fromWire(const zvremote::Tag& t);
// The one shape of a failure: the engine's error as the station is told it,
// with the reason it acts on.
void toWire(const xb::Error& e, zvremote::Failure* out);
xb::Error errorOf(const zvremote::Failure& failure);
// Throws the failure an answer carries; nothing when it carries none.
void throwIfFailed(const zvremote::Answer& answer);
// A failure as the status of a whole call (its details the Failure), and
// back: the Failure a status carries, if any.
grpc::Status statusOf(const zvremote::Failure& failure);
std::optional<zvremote::Failure> failureOf(const grpc::Status& status);
// The SQL provider's values and result columns.
void toWire(const sql::Value& v, zvremote::Value* out);
sql::Value sqlValueOf(const zvremote::Value& v);
void toWire(const sql::ColumnInfo& c, zvremote::SqlColumn* out);
sql::ColumnInfo columnOf(const zvremote::SqlColumn& c);

// The port the settings give when they give none.
constexpr int kDefaultPort = 5000;
// The session's keep-alive, the same at both ends. The station sends a beat
// on the session's stream every `beat`; the server ends a session that sent
// nothing for `silence` (its tables closed, their locks freed), and at once
// one whose connection closed. Besides, each end sends HTTP/2 pings every
// `ping` when nothing else came, and closes a connection whose ping is not
// answered within `pingTimeout`: the station then knows its link is gone
// before a call waits for its deadline, and the server lets go of a dead
// station's connection. Each end accepts the other's pings at that rate, so
// an idle session lasts as long as the link does.
struct KeepAlive {
    std::chrono::milliseconds beat;
    std::chrono::milliseconds silence;
    std::chrono::milliseconds ping;
    std::chrono::milliseconds pingTimeout;
};
// A beat every 2 s, a session ended after 8 s of silence, pings every 10 s
// answered within 10 s; or all of it scaled to a beat of ZV_REMOTE_BEAT_MS
// milliseconds (for tests, set alike for the station and the server).
KeepAlive keepAlive();
// The gRPC channel arguments of that keep-alive at the station's end or the
// server's.
std::vector<std::pair<std::string, int>> keepAliveArguments(bool server);
// Tables one batch opens at the most, and operations it holds at the most.
constexpr int kMostOpensTogether = 32;
constexpr int kMostOperations = 512;
// The operation of a write the server refused by the rules of its table
// (a key taken, a value not in its form, a row others name, bytes that are
// no record): the failure's detail is the text the station shows, as its
// own check would have shown it.
constexpr const char* kRuleRefusal = "tabellens regler";
inline bool isRuleRefusal(const xb::Error& e) { return e.operation() == kRuleRefusal; }
// A record filter's bits (bit r for record r) as the protocol carries them,
// eight to a byte, and back: `size` bits at the most.
std::string packBits(const std::vector<bool>& bits);
std::shared_ptr<std::vector<bool>> unpackBits(const std::string& packed, uint32_t size);
// Whether the server takes an expression of a filter or a tag: not too
// long nor too deeply nested.
bool expressionWithinLimits(const std::string& text);
// The answer of `op` takes the reply of the operation's own kind, empty (the
// field of the answer named as the operation's).
void startReply(const zvremote::Operation& op, zvremote::Answer* answer);
// Where a move's reply (First, Last, Next, Prior, Go, Seek, RefreshRecord)
// left the cursor; an empty position for any other reply.
const zvremote::Position& positionOf(const zvremote::Answer& answer);
// The name of an operation's kind ("seek_many"), for traces and logs.
std::string operationName(const zvremote::Operation& op);

} // namespace zv::remote
