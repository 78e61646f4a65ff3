#include "Server.h"
#include "AppendNotes.h"
#include "Certificate.h"
#include "Confine.h"
#include "Databases.h"
#include "ServerRules.h"
#include "Users.h"

#include "remote/Connection.h"
#include "remote/Wire.h"
#include "remote/zvremote.grpc.pb.h"

#include "sql/Connection.h"
#include "sql/Error.h"
#include "xbase/Confine.h"
#include "xbase/Expression.h"
#include "xbase/TableCursor.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/security/server_credentials.h>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace zv::server {

namespace {

using SteadyClock = std::chrono::steady_clock;
// Bytes of a list's first rows sent with its record numbers.
constexpr size_t kFirstRowsBytes = 32 * 1024;
// Requests of other cursors that go with one call at the most.
constexpr int kMostAlong = 16;
// Records and bytes of them that come along with a NEXT at the most.
constexpr uint32_t kAheadRows = 64;
constexpr size_t kAheadBytes = 16 * 1024;
// Bytes of a memo text that comes along with a move at the most.
constexpr size_t kMemoAlongBytes = 16 * 1024;
// Bytes of rows a statement's reply carries at the most.
constexpr size_t kStatementBatchBytes = 64 * 1024;
// Statements run at once; more wait for their turn.
constexpr int kStatementsAtOnce = 4;

// The connection string of a database folder for the SQL provider (its
// free tables), quoted as the provider reads it.
std::string folderConnection(const std::string& folder, bool hideDeleted)
{
    std::string quoted;
    for (char c : folder) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return "Provider=VFPOLEDB.1;Data Source=\"" + quoted + "\";Collating Sequence=MACHINE;Deleted="
        + (hideDeleted ? "True" : "False");
}

struct SessionState {
    std::string user;
    std::map<uint64_t, std::unique_ptr<xb::LocalTableCursor>> cursors;
    std::map<uint64_t, std::string> folders;
    SteadyClock::time_point lastSeen = SteadyClock::now();
    bool attached = false;
};

// A table's header (or a memo file's), read as the engine opens files.
std::string readHeader(const std::string& path, bool memo)
{
    const size_t wanted = memo ? 512 : 32;
    const std::string head = readStart(path, wanted);
    if (head.size() != wanted) return {};
    if (memo) return head;
    const size_t length = uint8_t(head[8]) | (size_t(uint8_t(head[9])) << 8);
    if (length < 32) return {};
    std::string all = readStart(path, length);
    return all.size() == length ? all : std::string();
}

// An expression a station sends is read by the engine's recursive parser:
// its length and nesting are bounded before it is.
void checkExpression(const std::string& text, const std::string& path)
{
    int depth = 0, deepest = 0;
    for (const char ch : text) {
        if (ch == '(') deepest = std::max(deepest, ++depth);
        else if (ch == ')') --depth;
    }
    if (text.size() > 2048 || deepest > 64)
        throw xb::Error(xb::Error::Kind::Syntax, path, "uttrykk", "uttrykket er for langt eller for dypt nøstet");
}

// The memo fields a write gives new texts.
std::vector<int> memoFieldsOf(const zvremote::CursorRequest& in)
{
    std::vector<int> fields;
    for (const zvremote::MemoWrite& m : in.memos()) fields.push_back(m.field());
    return fields;
}

std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name;
}

} // namespace

struct Server::Impl final : public zvremote::Tables::Service {
    ServerOptions options;
    // Every file the engine opens under the root, for any station and by
    // any path (cursors, statements, companions, journals, swaps), is
    // opened beneath it without following links.
    xb::Confinement confinement;
    Databases databases;
    Users users;
    Identity identity;
    std::string fingerprint;
    std::unique_ptr<grpc::Server> server;
    int port = 0;

    // Every engine call runs under this lock: the engine shares some state
    // among the cursors of one process (temporary indexes).
    std::mutex engine;
    std::mutex sessionsMutex;
    std::map<std::string, std::shared_ptr<SessionState>> sessions;
    std::atomic<uint64_t> nextHandle{1};
    std::mutex failuresMutex;
    std::map<std::string, std::pair<int, SteadyClock::time_point>> failures;

    // Statements running now. They run beside the cursors' calls, not under
    // `engine`: each opens its tables read-only on a connection of its own,
    // as another station would, and what the engine shares among a
    // process's tables (shadow tag builds, its allocator) has locks of its
    // own. A statement may run for its whole time limit; the cursors' calls
    // do not wait for it.
    std::mutex statementsMutex;
    std::condition_variable statementTurn;
    int statementsRunning = 0;

    std::mutex reaperMutex;
    std::condition_variable reaperStop;
    bool stopping = false;
    std::thread reaper;

    // The appends made under the stations' request ids (used under `engine`).
    std::unique_ptr<AppendNotes> appendNotes;

    explicit Impl(const ServerOptions& o)
        : options(o), confinement(o.root), databases(o.root), users(o.stateFolder + "/users"),
          appendNotes(std::make_unique<AppendNotes>(o.stateFolder + "/appends"))
    {
    }

    std::shared_ptr<SessionState> find(grpc::ServerContext* ctx, std::string* token = nullptr)
    {
        const auto& md = ctx->client_metadata();
        const auto it = md.find("zv-session");
        if (it == md.end()) return nullptr;
        const std::string t(it->second.data(), it->second.size());
        std::lock_guard lock(sessionsMutex);
        const auto s = sessions.find(t);
        if (s == sessions.end()) return nullptr;
        s->second->lastSeen = SteadyClock::now();
        if (token) *token = t;
        return s->second;
    }

    void endSession(const std::string& token)
    {
        std::shared_ptr<SessionState> s;
        {
            std::lock_guard lock(sessionsMutex);
            const auto it = sessions.find(token);
            if (it == sessions.end()) return;
            s = it->second;
            sessions.erase(it);
        }
        std::lock_guard lock(engine);
        s->cursors.clear();
    }

    void reap()
    {
        std::unique_lock lock(reaperMutex);
        while (!stopping) {
            reaperStop.wait_for(lock, std::chrono::milliseconds(500));
            std::vector<std::string> silent;
            {
                std::lock_guard l(sessionsMutex);
                const auto now = SteadyClock::now();
                for (const auto& [token, s] : sessions)
                    if (now - s->lastSeen > std::chrono::seconds(zv::remote::kSilenceSeconds)) silent.push_back(token);
            }
            for (const std::string& t : silent) endSession(t);
        }
    }

    grpc::Status Login(grpc::ServerContext* ctx, const zvremote::LoginRequest* in, zvremote::LoginReply* out) override
    {
        const std::string peer = ctx->peer().substr(0, ctx->peer().rfind(':'));
        if (in->user().size() > 256 || in->password().size() > 4096 || !users.verify(in->user(), in->password())) {
            int count = 0;
            {
                std::lock_guard lock(failuresMutex);
                auto& f = failures[peer];
                if (SteadyClock::now() - f.second > std::chrono::minutes(15)) f.first = 0;
                count = ++f.first;
                f.second = SteadyClock::now();
            }
            const int factor = 1 << std::min(count - 1, 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(options.failedLoginDelayMs * factor));
            return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "feil brukernavn eller passord");
        }
        {
            std::lock_guard lock(failuresMutex);
            failures.erase(peer);
        }
        unsigned char raw[32];
        randombytes_buf(raw, sizeof raw);
        char hex[65];
        sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
        auto s = std::make_shared<SessionState>();
        s->user = in->user();
        {
            std::lock_guard lock(sessionsMutex);
            sessions[hex] = s;
        }
        out->set_session(hex);
        out->set_server(options.host);
        return grpc::Status::OK;
    }

    grpc::Status Attach(grpc::ServerContext* ctx, grpc::ServerReaderWriter<zvremote::Beat, zvremote::Beat>* stream) override
    {
        std::string token;
        auto s = find(ctx, &token);
        if (!s) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        zvremote::Beat beat;
        while (stream->Read(&beat)) {
            std::lock_guard lock(sessionsMutex);
            if (!sessions.count(token)) break;
            s->lastSeen = SteadyClock::now();
        }
        endSession(token);
        return grpc::Status::OK;
    }

    grpc::Status ListDatabases(grpc::ServerContext* ctx, const zvremote::Empty*, zvremote::DatabaseList* out) override
    {
        if (!find(ctx)) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        for (const std::string& name : databases.list()) out->add_names(name);
        return grpc::Status::OK;
    }

    grpc::Status Open(grpc::ServerContext* ctx, const zvremote::OpenRequest* in, zvremote::OpenReply* out) override
    {
        auto s = find(ctx);
        if (!s) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        return open(*s, in, out);
    }

    grpc::Status OpenAll(grpc::ServerContext* ctx, const zvremote::OpenBatch* in, zvremote::OpenBatchReply* out) override
    {
        auto s = find(ctx);
        if (!s) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        if (in->opens_size() > zv::remote::kMostOpensTogether)
            return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "for mange tabeller i én åpning");
        for (const zvremote::OpenRequest& request : in->opens()) {
            zvremote::OpenOutcome* outcome = out->add_outcomes();
            const grpc::Status status = open(*s, &request, outcome->mutable_reply());
            outcome->set_code(int(status.error_code()));
            outcome->set_message(status.error_message());
            if (!status.ok()) outcome->clear_reply();
        }
        return grpc::Status::OK;
    }

    grpc::Status open(SessionState& session, const zvremote::OpenRequest* in, zvremote::OpenReply* out)
    {
        SessionState* s = &session;
        if (!in->close().empty()) {
            std::lock_guard lock(engine);
            closeCursors(session, in->close());
        }
        const auto folder = databases.folder(in->database());
        if (!folder)
            return grpc::Status(grpc::StatusCode::PERMISSION_DENIED,
                                "Databasen " + in->database() + " finnes ikke på serveren");
        const auto path = databases.table(*folder, in->table());
        if (!path)
            return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "Tabellen " + in->table() + " kan ikke åpnes");
        std::lock_guard lock(engine);
        try {
            auto cursor = std::make_unique<xb::LocalTableCursor>(xb::Cursor::open(
                *path, in->exclusive() ? xb::OpenMode::Exclusive : xb::OpenMode::Shared, in->read_only()));
            const xb::Table& t = cursor->local()->table();
            out->set_header(readHeader(t.path(), false));
            bool memo = false;
            for (const xb::Field& f : t.schema().fields) memo = memo || f.isMemo();
            if (memo) {
                std::string fpt = t.path();
                fpt = fpt.substr(0, fpt.size() - 4);
                out->set_memo_header(readHeader(xb::resolvePath(*folder, baseName(fpt) + ".FPT"), true));
            }
            if (out->header().empty())
                return grpc::Status(grpc::StatusCode::INTERNAL, "kunne ikke lese tabellhodet");
            out->set_notice(cursor->notice());
            for (const xb::TagInfo& tag : cursor->tags()) zv::remote::toWire(tag, out->add_tags());
            out->set_path(in->database() + "/" + baseName(t.path()));
            prepare(*cursor, *folder, *in, out);
            const uint64_t handle = nextHandle++;
            out->set_handle(handle);
            s->folders[handle] = *folder;
            s->cursors[handle] = std::move(cursor);
        } catch (const xb::Error& e) {
            return grpc::Status(e.kind() == xb::Error::Kind::Locked ? grpc::StatusCode::ABORTED
                                : e.kind() == xb::Error::Kind::NotFound ? grpc::StatusCode::NOT_FOUND
                                                                         : grpc::StatusCode::INTERNAL,
                                stationText(e.what(), *folder, databases.root()));
        } catch (const std::exception& e) {
            return grpc::Status(grpc::StatusCode::INTERNAL, stationText(e.what(), *folder, databases.root()));
        }
        return grpc::Status::OK;
    }

    grpc::Status Close(grpc::ServerContext* ctx, const zvremote::Handle* in, zvremote::Empty*) override
    {
        auto s = find(ctx);
        if (!s) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        std::lock_guard lock(engine);
        closeCursor(*s, in->handle());
        closeCursors(*s, in->more());
        return grpc::Status::OK;
    }

    // Under `engine`: a cursor of the session closed (its locks freed).
    static void closeCursor(SessionState& s, uint64_t handle)
    {
        s.cursors.erase(handle);
        s.folders.erase(handle);
    }

    // Under `engine`: the cursors the station closed since its last request.
    static void closeCursors(SessionState& s, const google::protobuf::RepeatedField<uint64_t>& handles)
    {
        for (const uint64_t h : handles) closeCursor(s, h);
    }

    grpc::Status Statement(grpc::ServerContext* ctx, const zvremote::SqlRequest* in,
                           grpc::ServerWriter<zvremote::SqlReply>* out) override
    {
        const auto session = find(ctx);
        if (!session) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        if (!in->close().empty()) {
            std::lock_guard lock(engine);
            closeCursors(*session, in->close());
        }
        zvremote::SqlReply reply;
        const auto folder = databases.folder(in->database());
        const auto failed = [&](const std::string& text) {
            reply.clear_values();
            reply.set_error(stationText(text, folder ? *folder : std::string(), databases.root()));
            out->Write(reply);
            return grpc::Status::OK;
        };
        if (!folder) return failed("Databasen " + in->database() + " finnes ikke på serveren.");
        if (in->statement().size() > (size_t(1) << 20)) return failed("Spørringen er for lang.");
        {
            std::unique_lock lock(statementsMutex);
            while (statementsRunning >= kStatementsAtOnce && !ctx->IsCancelled())
                statementTurn.wait_for(lock, std::chrono::milliseconds(100));
            ++statementsRunning;
        }
        struct Turn {
            Impl& d;
            ~Turn()
            {
                {
                    std::lock_guard lock(d.statementsMutex);
                    --d.statementsRunning;
                }
                d.statementTurn.notify_one();
            }
        } turn{*this};
        try {
            sql::ConnectionOptions o;
            o.today = in->today();
            o.centuryStart = in->century_start();
            o.confined = true;
            const std::chrono::milliseconds limit(int64_t(options.sqlSeconds) * 1000);
            const std::chrono::milliseconds asked(in->time_limit_ms());
            o.timeLimit = asked.count() > 0 && asked < limit ? asked : limit;
            sql::Connection connection = sql::Connection::open(folderConnection(*folder, !in->with_deleted()), o);
            connection.setWatch([ctx](std::chrono::milliseconds) { return !ctx->IsCancelled(); });
            sql::Query q = connection.prepare(in->statement());
            for (const zvremote::SqlParameter& p : in->parameters()) {
                if (p.name().empty()) q.bind(p.index(), zv::remote::sqlValueOf(p.value()));
                else q.bind(p.name(), zv::remote::sqlValueOf(p.value()));
            }
            for (const sql::ColumnInfo& c : q.columns()) zv::remote::toWire(c, reply.add_columns());
            for (const std::string& p : q.parameters()) reply.add_parameters(p);
            if (in->describe()) {
                reply.set_described(true);
                out->Write(reply);
                return grpc::Status::OK;
            }
            sql::ResultLimits limits = sql::resultLimits();
            limits.bytes = options.sqlBytes;
            sql::ResultBudget budget(limits);
            const int width = int(q.columns().size());
            size_t bytes = 0;
            while (q.next()) {
                for (int i = 0; i < width; ++i) {
                    const sql::Value v = q.value(i);
                    budget.add(v);
                    bytes += 16 + v.text.size();
                    zv::remote::toWire(v, reply.add_values());
                }
                budget.endRow();
                reply.set_rows(reply.rows() + 1);
                if (bytes >= kStatementBatchBytes) {
                    reply.set_rows_read(connection.rowsRead());
                    if (!out->Write(reply)) return grpc::Status(grpc::StatusCode::CANCELLED, "avbrutt");
                    reply.Clear();
                    bytes = 0;
                }
            }
            reply.set_rows_read(connection.rowsRead());
            out->Write(reply);
        } catch (const sql::Error& e) {
            return failed(e.what());
        } catch (const std::exception& e) {
            return failed(std::string("Spørringen feilet på databaseserveren: ") + e.what());
        }
        return grpc::Status::OK;
    }

    static void position(const xb::TableCursor& c, zvremote::CursorReply* out)
    {
        out->set_recno(c.recno());
        if (c.recno() != 0) out->set_record(c.record().bytes());
    }

    xb::Record recordOf(xb::TableCursor& c, uint32_t recno, const std::string& bytes)
    {
        xb::Record rec = c.blank();
        if (bytes.size() != rec.bytes().size())
            throw xb::Error(xb::Error::Kind::Invalid, c.path(), "skrive", "posten har feil lengde");
        return xb::Record(c.local()->table(), recno, bytes);
    }

    void run(xb::LocalTableCursor& c, const std::string& folder, const zvremote::CursorRequest& in,
             zvremote::CursorReply* out)
    {
        using R = zvremote::CursorRequest;
        switch (in.op()) {
        case R::FIRST: out->set_ok(c.first()); position(c, out); break;
        case R::LAST: out->set_ok(c.last()); position(c, out); break;
        // A station that went to a row it held names the row it moves from.
        case R::NEXT:
            if (in.recno() != 0 && in.recno() != c.recno()) c.go(in.recno());
            out->set_ok(c.next());
            position(c, out);
            break;
        case R::PRIOR:
            if (in.recno() != 0 && in.recno() != c.recno()) c.go(in.recno());
            out->set_ok(c.prior());
            position(c, out);
            break;
        case R::GO: out->set_ok(c.go(in.recno())); position(c, out); break;
        case R::SEEK:
            out->set_ok(c.seek(zv::remote::fromWire(in.value()), in.soft(), in.exact()));
            position(c, out);
            break;
        case R::REFRESH_RECORD:
            if (in.recno() != 0 && in.recno() != c.recno()) c.go(in.recno());
            c.refresh();
            if (c.recno() != 0) c.refreshRecord();
            out->set_ok(true);
            position(c, out);
            break;
        case R::SET_ORDER: c.setOrder(in.text()); out->set_text(c.local()->order()); break;
        case R::SET_DESCENDING: c.setDescending(in.flag()); break;
        case R::SET_SCOPE: {
            std::optional<xb::Value> top, bottom;
            if (in.with_top()) top = zv::remote::fromWire(in.value());
            if (in.with_bottom()) bottom = zv::remote::fromWire(in.bottom());
            c.setScope(top, bottom);
            break;
        }
        case R::CLEAR_SCOPE: c.clearScope(); break;
        case R::OPEN_INDEX: {
            const auto path = databases.table(folder, baseName(in.text()));
            if (!path) throw xb::Error(xb::Error::Kind::NotFound, in.text(), "åpne indeks", "ugyldig filnavn");
            c.openIndex(*path);
            break;
        }
        case R::TAGS:
            for (const xb::TagInfo& t : c.tags()) zv::remote::toWire(t, out->add_tags());
            break;
        case R::CREATE_TEMPORARY_TAG: {
            checkExpression(in.tag().key_expression(), c.path());
            checkExpression(in.tag().for_expression(), c.path());
            xb::TagDefinition def{in.tag().name(), in.tag().key_expression(), in.tag().for_expression(),
                                  in.tag().unique(), in.tag().descending()};
            out->set_text(c.createTemporaryTag(def));
            break;
        }
        case R::SET_HIDE_DELETED: c.setHideDeleted(in.flag()); break;
        case R::SET_BASE_FILTER:
            checkExpression(in.text(), c.path());
            c.setBaseFilter(in.text());
            break;
        case R::SET_QUERY:
            checkExpression(in.text(), c.path());
            c.setQuery(in.text());
            break;
        case R::SET_BITMAP: {
            if (!in.flag()) {
                c.setBitmap(nullptr);
                break;
            }
            const size_t n = std::min<size_t>(in.recno(), in.bits().size() * 8);
            auto bits = std::make_shared<std::vector<bool>>(n, false);
            for (size_t i = 0; i < n; ++i) (*bits)[i] = (uint8_t(in.bits()[i / 8]) >> (i % 8)) & 1;
            c.setBitmap(bits);
            break;
        }
        case R::SET_ENVIRONMENT: {
            xb::Environment env = c.environment();
            env.exact = in.exact();
            env.centuryStart = in.century_start();
            env.today = in.value().julian();
            c.setEnvironment(env);
            break;
        }
        case R::COUNT: out->set_number(c.count()); break;
        case R::RECNOS: {
            // The list's first rows come along: a list shows in one round trip.
            const std::vector<uint32_t> rows = c.visibleRecnos();
            size_t bytes = 0;
            for (uint32_t r : rows) {
                out->add_recnos(r);
                if (bytes < kFirstRowsBytes) {
                    zvremote::Row* row = out->add_rows();
                    row->set_recno(r);
                    row->set_bytes(c.read(r).bytes());
                    bytes += row->bytes().size();
                }
            }
            break;
        }
        case R::SHOWS: out->set_ok(c.shows(in.recno())); break;
        case R::PASSES:
            out->set_ok(in.recno() >= 1 && in.recno() <= c.recordCount() && c.passes(in.recno()));
            break;
        case R::READ: {
            int n = 0;
            for (uint32_t r : in.recnos()) {
                if (++n > 4096) break;
                if (r < 1 || r > c.recordCount()) continue;
                zvremote::Row* row = out->add_rows();
                row->set_recno(r);
                row->set_bytes(c.read(r).bytes());
            }
            break;
        }
        case R::REFRESH: c.refresh(); break;
        case R::WRITE: {
            xb::Record rec = recordOf(c, in.recno(), in.record());
            checkWrite(c, rec, memoFieldsOf(in));
            for (const zvremote::MemoWrite& m : in.memos()) c.setMemo(rec, m.field(), m.text());
            c.write(rec);
            out->set_recno(rec.recno());
            out->set_record(rec.bytes());
            break;
        }
        case R::APPEND: {
            if (!in.request_id().empty()) {
                appendOnce(c, in, out);
                break;
            }
            xb::Record rec = recordOf(c, 0, in.record());
            checkWrite(c, rec, memoFieldsOf(in));
            for (const zvremote::MemoWrite& m : in.memos()) c.setMemo(rec, m.field(), m.text());
            const uint32_t r = c.append(rec);
            out->set_recno(r);
            out->set_record(rec.bytes());
            break;
        }
        case R::SET_DELETED:
            checkDeletion(c, in.recno(), in.flag());
            c.setDeleted(in.recno(), in.flag());
            break;
        case R::MEMO: {
            const xb::Record rec = recordOf(c, in.recno(), in.record());
            out->set_text(c.memo(rec, in.field()));
            break;
        }
        case R::LOCK_RECORD: out->set_ok(c.lockRecord(in.recno())); break;
        case R::UNLOCK_RECORD: c.unlockRecord(in.recno()); break;
        case R::IS_RECORD_LOCKED: out->set_ok(c.isRecordLocked(in.recno())); break;
        case R::LOCK_FILE: out->set_ok(c.lockFile()); break;
        case R::UNLOCK_FILE: c.unlockFile(); break;
        case R::ZAP: c.zap(); break;
        case R::FILTER_BY_EXPRESSION: {
            checkExpression(in.text(), c.path());
            const xb::Expression test = xb::Expression::compile(in.text(), c.schema(), c.environment());
            const uint32_t size = c.recordCount() + 1;
            auto bits = std::make_shared<std::vector<bool>>(size, false);
            std::string packed((size + 7) / 8, '\0');
            uint32_t failed = 0;
            for (const uint32_t r : c.visibleRecnos()) {
                if (r >= size) continue;
                bool in = false;
                try {
                    const xb::Value v = test.evaluate(c.read(r));
                    in = v.isLogical() ? v.logical : v.isNumber() && v.num != 0;
                } catch (const std::exception& e) {
                    if (failed++ == 0) out->set_failure(e.what());
                }
                if (!in) continue;
                (*bits)[r] = true;
                packed[r / 8] = char(uint8_t(packed[r / 8]) | (1u << (r % 8)));
            }
            c.setBitmap(bits);
            out->set_failed(failed);
            out->set_bits(packed);
            out->set_recno(size);
            break;
        }
        case R::SEEK_MANY: seekMany(c, in, out); break;
        default: throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "ukjent operasjon");
        }
    }

    // The records that follow the cursor's, as NEXT would reach them, and
    // the cursor back where it stood.
    static void readAhead(xb::LocalTableCursor& c, uint32_t most, zvremote::CursorReply* out)
    {
        const uint32_t at = c.recno();
        size_t bytes = 0;
        for (uint32_t n = 0; n < most && bytes < kAheadBytes && c.next() && c.recno() != 0; ++n) {
            zvremote::Row* row = out->add_rows();
            row->set_recno(c.recno());
            row->set_bytes(c.record().bytes());
            bytes += row->bytes().size();
        }
        c.go(at);
    }

    // An append the station names by its request id. Made before (its answer
    // lost to a broken connection) and its record still as it was written,
    // it is answered with that record; a record the user changed before
    // saving again is written over it. Otherwise the record is appended,
    // its note written first under the table's append lock.
    void appendOnce(xb::LocalTableCursor& c, const zvremote::CursorRequest& in, zvremote::CursorReply* out)
    {
        const std::string& id = in.request_id();
        if (!AppendNotes::validId(id))
            throw xb::Error(xb::Error::Kind::Invalid, c.path(), "legge til post", "ugyldig id for tillegget");
        xb::Table& t = c.local()->table();
        const std::string table = AppendNotes::hash(t.path());
        std::string asked = in.record();
        for (const zvremote::MemoWrite& m : in.memos())
            asked += "\n" + std::to_string(m.field()) + ":" + std::to_string(m.text().size()) + ":" + m.text();
        asked = AppendNotes::hash(asked);

        if (const auto made = appendNotes->find(id); made && made->table == table) {
            c.refresh();
            if (made->recno <= t.recordCount()) {
                const xb::Record there = t.read(made->recno);
                const std::string thereHash = AppendNotes::hash(there.bytes());
                // What the station asked for when the record became as it is.
                std::optional<std::string> thereAsked;
                if (thereHash == made->recordHash) thereAsked = made->requestHash;
                else if (!made->earlierRecordHash.empty() && thereHash == made->earlierRecordHash)
                    thereAsked = made->earlierRequestHash;
                if (thereAsked && *thereAsked == asked) {
                    out->set_recno(made->recno);
                    out->set_record(there.bytes());
                    return;
                }
                if (thereAsked && !in.only_if_made()) {
                    xb::Record rec = recordOf(c, made->recno, in.record());
                    checkWrite(c, rec, memoFieldsOf(in));
                    for (const zvremote::MemoWrite& m : in.memos()) c.setMemo(rec, m.field(), m.text());
                    if (rec.bytes()[0] != '*') rec.bytes()[0] = ' ';
                    // Noted first, with the record as it is now: a kill before
                    // the write leaves a record the note still knows.
                    AppendNotes::Note again = *made;
                    again.recordHash = AppendNotes::hash(rec.bytes());
                    again.requestHash = asked;
                    again.earlierRecordHash = thereHash;
                    again.earlierRequestHash = *thereAsked;
                    appendNotes->note(id, again);
                    c.write(rec);
                    out->set_recno(rec.recno());
                    out->set_record(rec.bytes());
                    return;
                }
            }
        }

        if (in.only_if_made()) {
            out->set_recno(0);
            return;
        }
        xb::Record rec = recordOf(c, 0, in.record());
        checkWrite(c, rec, memoFieldsOf(in));
        for (const zvremote::MemoWrite& m : in.memos()) c.setMemo(rec, m.field(), m.text());
        if (rec.bytes()[0] != '*') rec.bytes()[0] = ' ';
        // The append lock (the header's) is held from the note to the record:
        // the number noted is the one the record gets.
        bool headerLocked = false;
        for (int attempt = 0; attempt < 200 && !t.readOnly(); ++attempt) {
            if ((headerLocked = t.lockHeader())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!headerLocked && !t.readOnly())
            throw xb::Error(xb::Error::Kind::Locked, c.path(), "legge til post", "tabellhodet er låst av en annen bruker");
        try {
            AppendNotes::Note made{table, t.recordCount() + 1, AppendNotes::hash(rec.bytes()), asked, 0, {}, {}, 0};
            if (headerLocked) appendNotes->note(id, made);
            try {
                const uint32_t r = c.append(rec);
                // The engine may have filled in fields of its own (autoincrements).
                if (headerLocked && (r != made.recno || AppendNotes::hash(rec.bytes()) != made.recordHash)) {
                    made.recno = r;
                    made.recordHash = AppendNotes::hash(rec.bytes());
                    appendNotes->note(id, made);
                }
                out->set_recno(r);
                out->set_record(rec.bytes());
            } catch (...) {
                if (headerLocked) appendNotes->forget(id);
                throw;
            }
        } catch (...) {
            if (headerLocked) t.unlockHeader();
            throw;
        }
        if (headerLocked) t.unlockHeader();
    }

    // The seeks a station is about to make (the lookups of the rows a list
    // draws), made in one call, each answered as SEEK answers it; the cursor
    // then goes to the record the station stands on (`recno`; where it stood
    // when none) and the reply brings that record read afresh.
    static void seekMany(xb::LocalTableCursor& c, const zvremote::CursorRequest& in, zvremote::CursorReply* out)
    {
        constexpr int kMostKeys = 256;
        if (in.keys_size() > kMostKeys)
            throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "for mange nøkler i ett oppslag");
        const uint32_t at = c.recno();
        for (const zvremote::Value& key : in.keys()) {
            zvremote::CursorReply* found = out->add_found();
            found->set_ok(c.seek(zv::remote::fromWire(key), in.soft(), in.exact()));
            position(c, found);
        }
        const uint32_t back = in.recno() != 0 ? in.recno() : at;
        if (back != 0) {
            out->set_ok(c.go(back));
            position(c, out);
        }
    }

    // The settings a station sends with its open, and the first move after
    // them. A failed setting is reported in the move and nothing more is
    // done: the station then makes its settings one call at a time.
    void prepare(xb::LocalTableCursor& c, const std::string& folder, const zvremote::OpenRequest& in,
                 zvremote::OpenReply* reply)
    {
        using R = zvremote::CursorRequest;
        zvremote::CursorReply* out = reply->mutable_moved();
        try {
            if (in.settings_size() > 16)
                throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "for mange innstillinger");
            for (const zvremote::CursorRequest& setting : in.settings()) {
                const R::Op op = setting.op();
                if (op != R::SET_ENVIRONMENT && op != R::SET_HIDE_DELETED && op != R::SET_ORDER
                    && op != R::SET_DESCENDING && op != R::SET_SCOPE)
                    throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "ukjent innstilling");
                zvremote::CursorReply ignored;
                run(c, folder, setting, &ignored);
            }
            if (in.first()) {
                zvremote::CursorRequest first;
                first.set_op(R::FIRST);
                run(c, folder, first, out);
            }
            if (in.list()) {
                zvremote::CursorRequest list;
                list.set_op(R::RECNOS);
                run(c, folder, list, reply->mutable_listed());
            }
        } catch (const xb::Error& e) {
            reply->clear_listed();
            zv::remote::toWire(stationError(e, folder, databases.root()), out);
        }
        out->set_record_count(c.recordCount());
    }

    grpc::Status Call(grpc::ServerContext* ctx, const zvremote::CursorRequest* in, zvremote::CursorReply* out) override
    {
        auto s = find(ctx);
        if (!s) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "ingen økt");
        std::lock_guard lock(engine);
        closeCursors(*s, in->close());
        const auto it = s->cursors.find(in->handle());
        if (it == s->cursors.end()) return grpc::Status(grpc::StatusCode::NOT_FOUND, "tabellen er ikke åpen");
        xb::LocalTableCursor& c = *it->second;
        answer(c, out, [&] {
            runWithSettings(c, s->folders[in->handle()], *in, out);
            if (in->with_record() && in->at() != 0) {
                if (in->at() != c.recno()) c.go(in->at());
                c.refresh();
                if (c.recno() != 0) c.refreshRecord();
                position(c, out);
            }
            if (in->row_along() != 0 && in->row_along() <= c.recordCount()) {
                zvremote::Row* row = out->add_rows();
                row->set_recno(in->row_along());
                row->set_bytes(c.read(in->row_along()).bytes());
            }
            if (in->with_memos() && c.recno() != 0 && out->recno() == c.recno() && !out->record().empty()) {
                const xb::Record& rec = c.record();
                const auto& fields = rec.schema().fields;
                for (size_t f = 0; f < fields.size(); ++f) {
                    if (!fields[f].isMemo()) continue;
                    std::string text = c.memo(rec, int(f));
                    if (text.size() > kMemoAlongBytes) continue;
                    zvremote::MemoText* m = out->add_memos();
                    m->set_recno(c.recno());
                    m->set_field(int(f));
                    m->set_text(std::move(text));
                }
            }
            if (in->op() == zvremote::CursorRequest::NEXT && in->ahead() != 0 && out->ok() && c.recno() != 0)
                readAhead(c, std::min<uint32_t>(in->ahead(), kAheadRows), out);
        });
        if (in->along_size() > kMostAlong) {
            zv::remote::toWire(stationError(xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "for mange kall med"),
                                            folderOf(c.path()), databases.root()),
                               out);
            return grpc::Status::OK;
        }
        for (const zvremote::CursorRequest& other : in->along()) answerAlong(*s, other, out->add_along());
        return grpc::Status::OK;
    }

    // Under `engine`: seeks asked for ahead by another cursor of the session,
    // with a request of its own: each answers as its own call would.
    void answerAlong(SessionState& s, const zvremote::CursorRequest& in, zvremote::CursorReply* out)
    {
        const auto it = s.cursors.find(in.handle());
        if (it == s.cursors.end()) {
            zv::remote::toWire(xb::Error(xb::Error::Kind::NotFound, "", "tjener", "tabellen er ikke åpen"), out);
            return;
        }
        xb::LocalTableCursor& c = *it->second;
        answer(c, out, [&] {
            if (in.op() != zvremote::CursorRequest::SEEK_MANY || in.along_size() != 0)
                throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "kallet kan ikke gå med et annet");
            runWithSettings(c, s.folders[in.handle()], in, out);
        });
    }

    // The settings a request carries, then the request.
    void runWithSettings(xb::LocalTableCursor& c, const std::string& folder, const zvremote::CursorRequest& in,
                         zvremote::CursorReply* out)
    {
        for (const zvremote::CursorRequest& before : in.before()) {
            if (before.before_size() != 0) throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "nøstede kall");
            run(c, folder, before, out);
        }
        out->clear_ok();
        out->clear_text();
        run(c, folder, in, out);
    }

    // Runs `body` for a request of the cursor: a failure is told in the
    // reply, which ends with the table's record count.
    template <class Body>
    void answer(xb::LocalTableCursor& c, zvremote::CursorReply* out, Body&& body)
    {
        const std::string folder = folderOf(c.path());
        try {
            body();
        } catch (const xb::Error& e) {
            zv::remote::toWire(stationError(e, folder, databases.root()), out);
        } catch (const std::exception& e) {
            zv::remote::toWire(
                stationError(xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", e.what()), folder, databases.root()),
                out);
        }
        try {
            out->set_record_count(c.recordCount());
        } catch (...) {
        }
    }
};

Server::Server(const ServerOptions& options) : d_(std::make_unique<Impl>(options))
{
    initialiseCrypto();
    xb::UserFunctions& functions = xb::UserFunctions::instance();
    if (!functions.find("UP")) {
        try {
            functions.bindLibraryFunction("UP", "textfold.dll", "MyUpper", 1);
        } catch (const xb::Error&) {
        }
    }
    d_->identity = loadOrCreateIdentity(options.stateFolder, options.host.empty() ? "localhost" : options.host);
    d_->fingerprint = zv::remote::certificateFingerprint(d_->identity.certificatePem);
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({d_->identity.keyPem, d_->identity.certificatePem});
    grpc::ServerBuilder builder;
    builder.AddListeningPort(options.listen + ":" + std::to_string(options.port), grpc::SslServerCredentials(tls),
                             &d_->port);
    builder.RegisterService(d_.get());
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIME_MS, zv::remote::kBeatSeconds * 1000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 3000);
    builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, 1000);
    builder.AddChannelArgument(GRPC_ARG_HTTP2_MAX_PING_STRIKES, 0);
    builder.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    d_->server = builder.BuildAndStart();
    if (!d_->server || d_->port == 0)
        throw std::runtime_error("zvserver kunne ikke lytte på " + options.listen + ":" + std::to_string(options.port)
                                 + ".");
    d_->reaper = std::thread([this] { d_->reap(); });
}

Server::~Server()
{
    shutdown();
}

int Server::port() const
{
    return d_->port;
}

const std::string& Server::fingerprint() const
{
    return d_->fingerprint;
}

void Server::wait()
{
    d_->server->Wait();
}

void Server::shutdown()
{
    {
        std::lock_guard lock(d_->reaperMutex);
        if (d_->stopping) return;
        d_->stopping = true;
    }
    d_->reaperStop.notify_all();
    if (d_->reaper.joinable()) d_->reaper.join();
    d_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    std::vector<std::string> tokens;
    {
        std::lock_guard lock(d_->sessionsMutex);
        for (const auto& [t, s] : d_->sessions) tokens.push_back(t);
    }
    for (const std::string& t : tokens) d_->endSession(t);
}

size_t Server::sessions() const
{
    std::lock_guard lock(d_->sessionsMutex);
    return d_->sessions.size();
}

} // namespace zv::server
