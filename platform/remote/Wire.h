// What both ends of the server protocol convert the same way: engine values,
// tags and the engine's failures, to and from their messages.
#pragma once

#include "xbase/Cursor.h"
#include "xbase/Error.h"

#include "remote/zvremote.pb.h"
#include "sql/Connection.h"

namespace zv::remote {

void toWire(const xb::Value& v, zvremote::Value* out);
xb::Value fromWire(const zvremote::Value& v);
void toWire(const xb::TagInfo& t, zvremote::Tag* out);
xb::TagInfo fromWire(const zvremote::Tag& t);
void toWire(const xb::Error& e, zvremote::CursorReply* out);
// Throws the engine's failure a reply carries; nothing when it carries none.
void throwIfFailed(const zvremote::CursorReply& reply);
// The SQL provider's values and result columns.
void toWire(const sql::Value& v, zvremote::Value* out);
sql::Value sqlValueOf(const zvremote::Value& v);
void toWire(const sql::ColumnInfo& c, zvremote::SqlColumn* out);
sql::ColumnInfo columnOf(const zvremote::SqlColumn& c);

// The port the settings give when they give none.
constexpr int kDefaultPort = 5000;
// Seconds between a session's beats, and the silence after which the server
// ends a session.
constexpr int kBeatSeconds = 2;
constexpr int kSilenceSeconds = 8;
// Tables one OpenAll opens at the most.
constexpr int kMostOpensTogether = 32;
// The operation of a write the server refused by the rules of its table
// (a key taken, a value not in its form, a row others name, bytes that are
// no record): the failure's detail is the text the station shows, as its
// own check would have shown it.
constexpr const char* kRuleRefusal = "tabellens regler";
inline bool isRuleRefusal(const xb::Error& e) { return e.operation() == kRuleRefusal; }

} // namespace zv::remote
