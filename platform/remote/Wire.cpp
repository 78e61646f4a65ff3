/*
 * Converts engine values, tags and errors, and the SQL provider's values and columns, to and from
 * their protocol messages, the same way at the station and at the server. A failure travels either
 * inside one answer or as the details of a whole call's gRPC status, and errorOf turns it back
 * into an engine error either way. Both ends get their keep-alive timings from one function, so
 * they derive matching channel arguments. The remaining helpers are shared protocol rules: filter
 * bit packing, an expression size check, and lookups over the Operation and Answer oneofs, which
 * pair an operation with its reply by field name.
 */
#include "Wire.h"

#include <grpc/grpc.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zv::remote {

// Only the field of the value's own type is set besides the type; a Null sets the type alone.
void toWire(const xb::Value& v, zvremote::Value* out)
{
    switch (v.type) {
    case xb::Value::Type::Null: out->set_type(zvremote::Value::NULL_VALUE); break;
    case xb::Value::Type::Char:
        out->set_type(zvremote::Value::CHAR);
        out->set_text(v.str);
        break;
    case xb::Value::Type::Number:
        out->set_type(zvremote::Value::NUMBER);
        out->set_number(v.num);
        break;
    case xb::Value::Type::Date:
        out->set_type(zvremote::Value::DATE);
        out->set_julian(v.julian);
        break;
    case xb::Value::Type::Logical:
        out->set_type(zvremote::Value::LOGICAL);
        out->set_logical(v.logical);
        break;
    }
}

// Any type other than the four handled here, NULL_VALUE included, gives the default-constructed
// engine value.
xb::Value fromWire(const zvremote::Value& v)
{
    switch (v.type()) {
    case zvremote::Value::CHAR: return xb::Value::chars(v.text());
    case zvremote::Value::NUMBER: return xb::Value::number(v.number());
    case zvremote::Value::DATE: return xb::Value::date(v.julian());
    case zvremote::Value::LOGICAL: return xb::Value::boolean(v.logical());
    default: return xb::Value();
    }
}

void toWire(const xb::TagInfo& t, zvremote::Tag* out)
{
    out->set_name(t.name);
    out->set_key_expression(t.keyExpression);
    out->set_for_expression(t.forExpression);
    out->set_unique(t.unique);
    out->set_descending(t.descending);
    out->set_key_type(int(t.keyType));
    out->set_key_length(t.keyLength);
    out->set_file(t.file);
}

xb::TagInfo fromWire(const zvremote::Tag& t)
{
    xb::TagInfo out;
    out.name = t.name();
    out.keyExpression = t.key_expression();
    out.forExpression = t.for_expression();
    out.unique = t.unique();
    out.descending = t.descending();
    const int type = t.key_type();
    // A key type number outside 0..Logical falls back to Char rather than being cast to an
    // out-of-range enum; a negative number, for example, reads as Char.
    out.keyType = type >= 0 && type <= int(xb::Value::Type::Logical) ? xb::Value::Type(type) : xb::Value::Type::Char;
    out.keyLength = t.key_length();
    out.file = t.file();
    return out;
}

namespace {

using Reason = zvremote::Failure::Reason;

// The engine's kinds and the reasons, side by side.
constexpr std::pair<xb::Error::Kind, Reason> kReasons[] = {
    {xb::Error::Kind::Io, zvremote::Failure::IO},
    {xb::Error::Kind::Damaged, zvremote::Failure::DAMAGED},
    {xb::Error::Kind::Locked, zvremote::Failure::LOCKED},
    {xb::Error::Kind::Syntax, zvremote::Failure::SYNTAX},
    {xb::Error::Kind::Type, zvremote::Failure::TYPE},
    {xb::Error::Kind::NotFound, zvremote::Failure::NOT_FOUND},
    {xb::Error::Kind::Invalid, zvremote::Failure::INVALID},
};

} // namespace

void toWire(const xb::Error& e, zvremote::Failure* out)
{
    // A kind missing from kReasons stays INVALID. A rule refusal is recognised by its operation
    // text and overrides whatever reason its kind gave.
    Reason reason = zvremote::Failure::INVALID;
    for (const auto& [kind, r] : kReasons)
        if (kind == e.kind()) reason = r;
    if (isRuleRefusal(e)) reason = zvremote::Failure::REFUSED_BY_RULE;
    out->set_reason(reason);
    out->set_file(e.file());
    out->set_operation(e.operation());
    out->set_detail(e.detail());
}

xb::Error errorOf(const zvremote::Failure& failure)
{
    xb::Error::Kind kind = xb::Error::Kind::Invalid;
    // This is the reverse lookup: a reason with no engine kind, such as REFUSED_BY_RULE or
    // NO_SESSION, leaves Invalid.
    for (const auto& [k, r] : kReasons)
        if (r == failure.reason()) kind = k;
    // The station tells a rule's refusal by its operation.
    const std::string operation = failure.reason() == zvremote::Failure::REFUSED_BY_RULE ? std::string(kRuleRefusal)
                                                                                         : failure.operation();
    return xb::Error(kind, failure.file(), operation, failure.detail());
}

void throwIfFailed(const zvremote::Answer& answer)
{
    if (answer.has_failure()) throw errorOf(answer.failure());
}

grpc::Status statusOf(const zvremote::Failure& failure)
{
    // Reasons not listed, such as IO and DAMAGED, stay INTERNAL. The whole Failure is serialized
    // into the details so that failureOf returns it intact, while the status message carries
    // errorOf's text.
    grpc::StatusCode code = grpc::StatusCode::INTERNAL;
    switch (failure.reason()) {
    case zvremote::Failure::LOCKED: code = grpc::StatusCode::ABORTED; break;
    case zvremote::Failure::NOT_FOUND: code = grpc::StatusCode::NOT_FOUND; break;
    case zvremote::Failure::REFUSED_BY_RULE: code = grpc::StatusCode::FAILED_PRECONDITION; break;
    case zvremote::Failure::NO_SESSION: code = grpc::StatusCode::UNAUTHENTICATED; break;
    case zvremote::Failure::SYNTAX:
    case zvremote::Failure::TYPE:
    case zvremote::Failure::INVALID: code = grpc::StatusCode::INVALID_ARGUMENT; break;
    default: break;
    }
    return grpc::Status(code, errorOf(failure).what(), failure.SerializeAsString());
}

std::optional<zvremote::Failure> failureOf(const grpc::Status& status)
{
    zvremote::Failure failure;
    // No Failure comes back for a success, for a status without details, or for details that do
    // not parse as a Failure.
    if (status.ok() || status.error_details().empty() || !failure.ParseFromString(status.error_details()))
        return std::nullopt;
    return failure;
}

std::string operationName(const zvremote::Operation& op)
{
    // A protobuf oneof's case value equals the number of the field it holds, so the descriptor
    // yields that field's name; the unset case (0) matches no field and gives "none".
    const google::protobuf::FieldDescriptor* field =
        zvremote::Operation::descriptor()->FindFieldByNumber(int(op.kind_case()));
    return field ? field->name() : std::string("none");
}

void toWire(const sql::Value& v, zvremote::Value* out)
{
    switch (v.type) {
    case sql::Value::Type::Null: out->set_type(zvremote::Value::NULL_VALUE); break;
    case sql::Value::Type::Char:
        out->set_type(zvremote::Value::CHAR);
        out->set_text(v.text);
        break;
    case sql::Value::Type::Number:
        out->set_type(zvremote::Value::NUMBER);
        out->set_number(v.number);
        break;
    case sql::Value::Type::Date:
        out->set_type(zvremote::Value::DATE);
        out->set_julian(v.julian);
        break;
    case sql::Value::Type::Logical:
        out->set_type(zvremote::Value::LOGICAL);
        out->set_logical(v.logical);
        break;
    }
}

sql::Value sqlValueOf(const zvremote::Value& v)
{
    switch (v.type()) {
    case zvremote::Value::CHAR: return sql::Value::chars(v.text());
    case zvremote::Value::NUMBER: return sql::Value::num(v.number());
    case zvremote::Value::DATE: return sql::Value::date(v.julian());
    case zvremote::Value::LOGICAL: return sql::Value::boolean(v.logical());
    default: return sql::Value::null();
    }
}

void toWire(const sql::ColumnInfo& c, zvremote::SqlColumn* out)
{
    out->set_name(c.name);
    out->set_type(int(c.type));
    out->set_width(c.width);
    out->set_decimals(c.decimals);
}

sql::ColumnInfo columnOf(const zvremote::SqlColumn& c)
{
    sql::ColumnInfo out;
    out.name = c.name();
    const int type = c.type();
    // A column type outside Char..Unknown becomes Unknown.
    out.type = type >= int(sql::ColumnType::Char) && type <= int(sql::ColumnType::Unknown) ? sql::ColumnType(type)
                                                                                         : sql::ColumnType::Unknown;
    out.width = c.width();
    out.decimals = c.decimals();
    return out;
}

KeepAlive keepAlive()
{
    using std::chrono::milliseconds;
    // The default beat is 2000 ms; silence is four beats and ping and its timeout five each,
    // giving 8 s, 10 s and 10 s. ZV_REMOTE_BEAT_MS=500 gives 2 s, 2.5 s and 2.5 s. A value that is
    // non-numeric, zero or negative is ignored.
    milliseconds beat(2000);
    if (const char* v = std::getenv("ZV_REMOTE_BEAT_MS"); v && std::atoi(v) > 0) beat = milliseconds(std::atoi(v));
    return {beat, 4 * beat, 5 * beat, 5 * beat};
}

std::vector<std::pair<std::string, int>> keepAliveArguments(bool server)
{
    const KeepAlive k = keepAlive();
    // Durations are clamped to INT_MAX milliseconds because channel arguments are ints; five times
    // a large beat could otherwise exceed that range.
    const auto ms = [](std::chrono::milliseconds d) { return int(std::min<int64_t>(d.count(), INT_MAX)); };
    std::vector<std::pair<std::string, int>> out = {
        {GRPC_ARG_KEEPALIVE_TIME_MS, ms(k.ping)},
        {GRPC_ARG_KEEPALIVE_TIMEOUT_MS, ms(k.pingTimeout)},
        {GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1},
        // An idle session carries no data the other way (the server answers
        // no beat): pings go on without it.
        {GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0},
    };
    if (server) {
        // The station's pings come every `ping` at the most; half of that
        // is still no abuse, and none ever closes its connection.
        out.emplace_back(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, ms(k.ping / 2));
        out.emplace_back(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    }
    return out;
}

std::string packBits(const std::vector<bool>& bits)
{
    // Bit i goes to byte i/8 at position i%8, lowest bit first. For example, bits
    // 1,0,1,1,0,0,0,0,1 pack to two bytes, 0x0D and 0x01.
    std::string packed((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) packed[i / 8] = char(uint8_t(packed[i / 8]) | (1u << (i % 8)));
    return packed;
}

std::shared_ptr<std::vector<bool>> unpackBits(const std::string& packed, uint32_t size)
{
    // At most `size` bits are read, and never more than the bytes hold: two bytes with size 20
    // give 16 bits, so a short string yields a shorter vector.
    const size_t n = std::min<size_t>(size, packed.size() * 8);
    auto bits = std::make_shared<std::vector<bool>>(n, false);
    for (size_t i = 0; i < n; ++i) (*bits)[i] = (uint8_t(packed[i / 8]) >> (i % 8)) & 1;
    return bits;
}

bool expressionWithinLimits(const std::string& text)
{
    // Depth counts every '(' and ')' in the text, including those inside quotes, and can go
    // negative on a stray ')'. Only the deepest level (at most 64) and the byte length (at most
    // 2048) are judged; "((a))" has depth 2.
    int depth = 0, deepest = 0;
    for (const char ch : text) {
        if (ch == '(') deepest = std::max(deepest, ++depth);
        else if (ch == ')') --depth;
    }
    return text.size() <= 2048 && deepest <= 64;
}

void startReply(const zvremote::Operation& op, zvremote::Answer* answer)
{
    // An operation whose name has no matching answer field leaves the answer untouched; otherwise
    // MutableMessage sets the answer's oneof to that empty reply.
    const google::protobuf::FieldDescriptor* reply =
        zvremote::Answer::descriptor()->FindFieldByName(operationName(op));
    if (reply) answer->GetReflection()->MutableMessage(answer, reply);
}

const zvremote::Position& positionOf(const zvremote::Answer& answer)
{
    using A = zvremote::Answer;
    // Only these move replies carry a position; any other kind returns the shared default
    // instance, so the returned reference always stays valid.
    switch (answer.kind_case()) {
    case A::kFirst: return answer.first().position();
    case A::kLast: return answer.last().position();
    case A::kNext: return answer.next().position();
    case A::kPrior: return answer.prior().position();
    case A::kGo: return answer.go().position();
    case A::kSeek: return answer.seek().position();
    case A::kRefreshRecord: return answer.refresh_record().position();
    default: return zvremote::Position::default_instance();
    }
}

} // namespace zv::remote
