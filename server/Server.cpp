#include "Server.h"
#include "AppendNotes.h"
#include "Certificate.h"
#include "Confine.h"
#include "Databases.h"
#include "Log.h"
#include "ServerRules.h"
#include "TableGates.h"
#include "Turns.h"
#include "Users.h"

#include "remote/Connection.h"
#include "remote/Wire.h"
#include "remote/zvremote.grpc.pb.h"

#include "sql/Connection.h"
#include "sql/Error.h"
#include "xbase/Confine.h"
#include "xbase/Expression.h"
#include "xbase/LockWait.h"
#include "xbase/TableCursor.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/security/server_credentials.h>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace zv::server {

namespace {

using SteadyClock = std::chrono::steady_clock;
// Bytes of a list's first rows sent with its record numbers.
constexpr size_t kFirstRowsBytes = 32 * 1024;
// Records and bytes of them that come along with a NEXT at the most.
constexpr uint32_t kAheadRows = 64;
constexpr size_t kAheadBytes = 16 * 1024;
// Bytes of a memo text that comes along with a move at the most.
constexpr size_t kMemoAlongBytes = 16 * 1024;
// Bytes of rows a statement's reply carries at the most.
constexpr size_t kStatementBatchBytes = 64 * 1024;
// Statements run at once; more wait for their turn.
constexpr int kStatementsAtOnce = 4;
// Password checks run at once (each takes 64 MB); more wait for their turn.
constexpr int kPasswordChecksAtOnce = 3;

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

// A table a session holds open: its cursor, the folder of its database,
// and the turns of its table file. The cursor is used and closed (its locks
// freed) in the table's turn only.
struct ServedTable {
    std::shared_ptr<TableGates::Gate> gate;
    std::unique_ptr<xb::LocalTableCursor> cursor;
    std::string folder;
    std::string name;   // as the station sees it: the database and the file's name

    ServedTable() = default;
    ServedTable(const ServedTable&) = delete;
    ServedTable& operator=(const ServedTable&) = delete;
    ~ServedTable()
    {
        if (!cursor) return;
        const auto turn = gate->enter();
        cursor.reset();
    }
    // The locks the cursor holds, for the log ("NMKADR.DBF post 3, 7").
    std::string locks() const
    {
        const xb::Table& t = cursor->local()->table();
        const std::vector<uint32_t> records = t.lockedRecords();
        if (t.fileLocked()) return name + " hele tabellen";
        if (records.empty()) return {};
        std::string out = name + (records.size() == 1 ? " post " : " poster ");
        for (size_t i = 0; i < records.size(); ++i) out += (i ? ", " : "") + std::to_string(records[i]);
        return out;
    }
};

struct SessionState {
    std::string user;
    std::string address;
    SteadyClock::time_point lastSeen = SteadyClock::now();   // under the sessions' mutex
    bool attached = false;

    // The tables it holds open, by handle.
    std::shared_ptr<ServedTable> table(uint64_t handle)
    {
        std::lock_guard lock(mutex);
        const auto it = tables.find(handle);
        return it == tables.end() ? nullptr : it->second;
    }
    void add(uint64_t handle, std::shared_ptr<ServedTable> t)
    {
        std::lock_guard lock(mutex);
        tables[handle] = std::move(t);
    }
    // Taken out of the session; they close when the last request that uses
    // them lets go.
    std::vector<std::shared_ptr<ServedTable>> take(const google::protobuf::RepeatedField<uint64_t>& handles)
    {
        std::vector<std::shared_ptr<ServedTable>> out;
        std::lock_guard lock(mutex);
        for (const uint64_t h : handles) {
            const auto it = tables.find(h);
            if (it == tables.end()) continue;
            out.push_back(std::move(it->second));
            tables.erase(it);
        }
        return out;
    }
    std::vector<std::shared_ptr<ServedTable>> takeAll()
    {
        std::vector<std::shared_ptr<ServedTable>> out;
        std::lock_guard lock(mutex);
        for (auto& [h, t] : tables) out.push_back(std::move(t));
        tables.clear();
        return out;
    }

private:
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<ServedTable>> tables;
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
    if (!zv::remote::expressionWithinLimits(text))
        throw xb::Error(xb::Error::Kind::Syntax, path, "uttrykk", "uttrykket er for langt eller for dypt nøstet");
}

// The memo fields a write gives new texts.
std::vector<int> memoFieldsOf(const google::protobuf::RepeatedPtrField<zvremote::MemoWrite>& memos)
{
    std::vector<int> fields;
    for (const zvremote::MemoWrite& m : memos) fields.push_back(m.field());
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

    // The requests on one table take turns; those on other tables run at
    // the same time.
    TableGates gates;
    std::mutex sessionsMutex;
    std::map<std::string, std::shared_ptr<SessionState>> sessions;
    std::atomic<uint64_t> nextHandle{1};
    std::mutex failuresMutex;
    std::map<std::string, std::pair<int, SteadyClock::time_point>> failures;

    Turns passwordChecks{kPasswordChecksAtOnce};
    std::atomic<uint64_t> logins{0}, refusedLogins{0};

    // Statements running now. They run beside the cursors' calls, outside
    // the tables' turns: each opens its tables read-only on a connection of
    // its own, as another station would, and what the engine shares among a
    // process's tables (shadow tag builds, its allocator) has locks of its
    // own. A statement may run for its whole time limit; the cursors' calls
    // do not wait for it.
    Turns statements{kStatementsAtOnce};

    std::mutex reaperMutex;
    std::condition_variable reaperStop;
    bool stopping = false;
    std::thread reaper;

    // The appends made under the stations' request ids.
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
        if (it != md.end()) {
            const std::string t(it->second.data(), it->second.size());
            std::lock_guard lock(sessionsMutex);
            const auto s = sessions.find(t);
            if (s != sessions.end()) {
                s->second->lastSeen = SteadyClock::now();
                if (token) *token = t;
                return s->second;
            }
        }
        log::write("avvist: en forespørsel uten gyldig økt fra " + log::address(ctx->peer()));
        return nullptr;
    }

    static std::string who(const SessionState& s) { return "bruker " + log::clean(s.user) + " fra " + s.address; }

    // Where a refusal or an error becomes a station's answer: each is logged
    // here, one line with the user, the address and the text the station gets.
    static void logFailure(const SessionState& s, const char* what, const std::string& text)
    {
        log::write(std::string(what) + ": " + who(s) + ": " + text);
    }
    static const char* failureWord(xb::Error::Kind kind)
    {
        switch (kind) {
        case xb::Error::Kind::Locked: return "opptatt";
        case xb::Error::Kind::Io:
        case xb::Error::Kind::Damaged: return "feil";
        default: return "avvist";
        }
    }
    static void told(const SessionState& s, const xb::Error& e, zvremote::Failure* out)
    {
        logFailure(s, failureWord(e.kind()), e.what());
        zv::remote::toWire(e, out);
    }
    // A call refused as a whole: its status, the failure in its details.
    static grpc::Status refused(const SessionState& s, const std::string& why)
    {
        zvremote::Failure failure;
        told(s, xb::Error(xb::Error::Kind::Invalid, "", "tjener", why), &failure);
        return zv::remote::statusOf(failure);
    }
    static grpc::Status noSession()
    {
        zvremote::Failure failure;
        zv::remote::toWire(xb::Error(xb::Error::Kind::Invalid, "", "tjener", "ingen økt"), &failure);
        failure.set_reason(zvremote::Failure::NO_SESSION);
        return zv::remote::statusOf(failure);
    }

    // Ends a session: its tables are closed, each in its table's turn, and
    // their locks freed. `why` says how it ended, for the log.
    void endSession(const std::string& token, const std::string& why)
    {
        std::shared_ptr<SessionState> s;
        {
            std::lock_guard lock(sessionsMutex);
            const auto it = sessions.find(token);
            if (it == sessions.end()) return;
            s = it->second;
            sessions.erase(it);
        }
        std::vector<std::shared_ptr<ServedTable>> tables = s->takeAll();
        std::string freed;
        for (const auto& t : tables) {
            const auto turn = t->gate->enter();
            const std::string locks = t->locks();
            if (!locks.empty()) freed += (freed.empty() ? "" : "; ") + locks;
        }
        const size_t count = tables.size();
        tables.clear();
        log::write("økt slutt (" + why + "): " + who(*s) + ", " + std::to_string(count)
                   + (count == 1 ? " tabell" : " tabeller") + " lukket, "
                   + (freed.empty() ? std::string("ingen låser") : "låser frigitt: " + freed));
    }

    std::chrono::milliseconds turnLimit() const { return std::chrono::milliseconds(int64_t(options.lockSeconds) * 3000); }

    void reap()
    {
        const zv::remote::KeepAlive keepAlive = zv::remote::keepAlive();
        const auto tick = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(500), keepAlive.beat);
        std::unique_lock lock(reaperMutex);
        while (!stopping) {
            reaperStop.wait_for(lock, tick);
            std::vector<std::string> silent;
            {
                std::lock_guard l(sessionsMutex);
                const auto now = SteadyClock::now();
                for (const auto& [token, s] : sessions)
                    if (now - s->lastSeen > keepAlive.silence) silent.push_back(token);
            }
            for (const std::string& t : silent) {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(keepAlive.silence).count();
                endSession(t, "taus i " + std::to_string(seconds) + " s");
            }
        }
    }

    grpc::Status Login(grpc::ServerContext* ctx, const zvremote::LoginRequest* in, zvremote::LoginReply* out) override
    {
        const std::string peer = ctx->peer().substr(0, ctx->peer().rfind(':'));
        const std::string from = "bruker " + log::clean(in->user()) + " fra " + log::address(ctx->peer());
        if (in->user().size() > 256 || in->password().size() > 4096 || !verify(*ctx, in->user(), in->password())) {
            ++refusedLogins;
            log::write("pålogging avvist: " + from);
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
            zvremote::Failure failure;
            zv::remote::toWire(xb::Error(xb::Error::Kind::Invalid, "", "pålogging", "feil brukernavn eller passord"),
                               &failure);
            failure.set_reason(zvremote::Failure::NO_SESSION);
            return zv::remote::statusOf(failure);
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
        s->address = log::address(ctx->peer());
        ++logins;
        log::write("pålogget: " + from);
        {
            std::lock_guard lock(sessionsMutex);
            sessions[hex] = s;
        }
        out->set_session(hex);
        out->set_server(options.host);
        return grpc::Status::OK;
    }

    // A password checked in its turn: a few at once, the others wait (a
    // station that gives up waiting is refused).
    bool verify(grpc::ServerContext& ctx, const std::string& user, const std::string& password)
    {
        const Turns::Turn turn = passwordChecks.take(ctx);
        return turn && users.verify(user, password);
    }

    grpc::Status Attach(grpc::ServerContext* ctx, grpc::ServerReaderWriter<zvremote::Beat, zvremote::Beat>* stream) override
    {
        std::string token;
        auto s = find(ctx, &token);
        if (!s) return noSession();
        zvremote::Beat beat;
        while (stream->Read(&beat)) {
            std::lock_guard lock(sessionsMutex);
            if (!sessions.count(token)) break;
            s->lastSeen = SteadyClock::now();
        }
        endSession(token, "forbindelsen lukket");
        return grpc::Status::OK;
    }

    grpc::Status ListDatabases(grpc::ServerContext* ctx, const zvremote::ListDatabasesRequest*,
                               zvremote::ListDatabasesReply* out) override
    {
        if (!find(ctx)) return noSession();
        for (const std::string& name : databases.list()) out->add_names(name);
        return grpc::Status::OK;
    }

    // The operations of a batch, in order, each answered in its place. The
    // operations of one table that follow each other run in one turn of the
    // table; only one table's turn is held at a time. After a failure of a
    // table's operation its later operations in the batch are answered with
    // that failure, not run.
    grpc::Status Run(grpc::ServerContext* ctx, const zvremote::Batch* in, zvremote::BatchReply* out) override
    {
        auto s = find(ctx);
        if (!s) return noSession();
        return run(*s, *in, out);
    }

    grpc::Status run(SessionState& session, const zvremote::Batch& in, zvremote::BatchReply* out)
    {
        if (in.operations_size() > zv::remote::kMostOperations)
            return refused(session, "for mange operasjoner i ett kall");
        const auto opens = std::count_if(in.operations().begin(), in.operations().end(),
                                         [](const zvremote::Operation& op) { return op.has_open(); });
        if (opens > zv::remote::kMostOpensTogether) return refused(session, "for mange tabeller i én åpning");
        runBatch(session, in, out);
        return grpc::Status::OK;
    }

    void runBatch(SessionState& session, const zvremote::Batch& in, zvremote::BatchReply* out)
    {
        SessionState* s = &session;

        // Handle 0: the table the batch's last Open opened (or its failure).
        uint64_t lastOpened = 0;
        std::optional<zvremote::Failure> lastOpenFailure;
        std::map<uint64_t, zvremote::Failure> failed;
        std::shared_ptr<ServedTable> held;
        std::unique_lock<std::recursive_timed_mutex> turn;
        const auto letGo = [&] {
            if (turn.owns_lock()) turn.unlock();
            turn = {};
            held.reset();
        };
        for (const zvremote::Operation& op : in.operations()) {
            zvremote::Answer* answer = out->add_answers();
            if (op.has_open()) {
                letGo();
                lastOpened = open(*s, op.open(), answer);
                lastOpenFailure.reset();
                if (lastOpened == 0) lastOpenFailure = answer->failure();
                continue;
            }
            if (op.has_close()) {
                letGo();
                google::protobuf::RepeatedField<uint64_t> handle;
                handle.Add(op.handle());
                s->take(handle);
                zv::remote::startReply(op, answer);
                continue;
            }
            const uint64_t handle = op.handle() != 0 ? op.handle() : lastOpened;
            if (op.handle() == 0 && lastOpenFailure) {
                *answer->mutable_failure() = *lastOpenFailure;
                continue;
            }
            if (const auto f = failed.find(handle); f != failed.end()) {
                *answer->mutable_failure() = f->second;
                continue;
            }
            std::shared_ptr<ServedTable> t = s->table(handle);
            if (!t) {
                told(*s, xb::Error(xb::Error::Kind::NotFound, "", "tjener", "tabellen er ikke åpen"),
                     answer->mutable_failure());
                failed[handle] = answer->failure();
                continue;
            }
            xb::LocalTableCursor& c = *t->cursor;
            const std::string folder = folderOf(c.path());
            try {
                if (t != held) {
                    letGo();
                    turn = t->gate->enter(turnLimit(), t->name, "tjener");
                    held = t;
                }
                run(c, t->folder, op, answer);
            } catch (const xb::Error& e) {
                answer->clear_kind();
                told(*s, stationError(e, folder, databases.root()), answer->mutable_failure());
            } catch (const std::exception& e) {
                answer->clear_kind();
                told(*s, stationError(xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", e.what()), folder,
                                      databases.root()),
                     answer->mutable_failure());
            }
            if (answer->has_failure()) failed[handle] = answer->failure();
            try {
                if (turn.owns_lock()) answer->set_record_count(c.recordCount());
            } catch (...) {
            }
        }
    }

    // Opens a table for the session: its handle, or 0 with the failure in
    // the answer (named as the station named the table).
    uint64_t open(SessionState& session, const zvremote::Open& in, zvremote::Answer* answer)
    {
        const std::string where = in.database() + "/" + in.table();
        std::optional<std::string> folder;
        try {
            folder = databases.folder(in.database());
            if (!folder)
                throw xb::Error(xb::Error::Kind::NotFound, where, "åpne",
                                "Databasen " + in.database() + " finnes ikke på serveren");
            const auto path = databases.table(*folder, in.table());
            if (!path) throw xb::Error(xb::Error::Kind::NotFound, where, "åpne", "Tabellen " + in.table() + " kan ikke åpnes");
            auto served = std::make_shared<ServedTable>();
            served->gate = gates.of(*path);
            served->folder = *folder;
            served->name = where;
            const auto turn = served->gate->enter(turnLimit(), served->name, "åpne tabell");
            auto cursor = std::make_unique<xb::LocalTableCursor>(
                xb::Cursor::open(*path, in.exclusive() ? xb::OpenMode::Exclusive : xb::OpenMode::Shared, in.read_only()));
            const xb::Table& t = cursor->local()->table();
            zvremote::OpenReply* out = answer->mutable_open();
            out->set_header(readHeader(t.path(), false));
            bool memo = false;
            for (const xb::Field& f : t.schema().fields) memo = memo || f.isMemo();
            if (memo) {
                std::string fpt = t.path();
                fpt = fpt.substr(0, fpt.size() - 4);
                out->set_memo_header(readHeader(xb::resolvePath(*folder, baseName(fpt) + ".FPT"), true));
            }
            if (out->header().empty()) throw xb::Error(xb::Error::Kind::Io, where, "åpne", "kunne ikke lese tabellhodet");
            out->set_notice(cursor->notice());
            for (const xb::TagInfo& tag : cursor->tags()) zv::remote::toWire(tag, out->add_tags());
            out->set_path(in.database() + "/" + baseName(t.path()));
            served->name = out->path();
            const uint64_t handle = nextHandle++;
            out->set_handle(handle);
            answer->set_record_count(cursor->recordCount());
            served->cursor = std::move(cursor);
            session.add(handle, std::move(served));
            return handle;
        } catch (const std::exception& e) {
            const xb::Error* engine = dynamic_cast<const xb::Error*>(&e);
            const xb::Error::Kind kind = engine && (engine->kind() == xb::Error::Kind::Locked
                                                    || engine->kind() == xb::Error::Kind::NotFound)
                                             ? engine->kind()
                                             : xb::Error::Kind::Io;
            const std::string text = engine && engine->operation() == "åpne" ? engine->detail() : std::string(e.what());
            const xb::Error told(kind, where, "åpne", stationText(text, folder ? *folder : std::string(), databases.root()));
            logFailure(session, failureWord(kind == xb::Error::Kind::NotFound ? xb::Error::Kind::Invalid : kind),
                       told.detail());
            answer->Clear();
            zv::remote::toWire(told, answer->mutable_failure());
            return 0;
        }
    }

    grpc::Status Statement(grpc::ServerContext* ctx, const zvremote::StatementRequest* in,
                           grpc::ServerWriter<zvremote::StatementReply>* out) override
    {
        const auto session = find(ctx);
        if (!session) return noSession();
        if (in->has_before()) {
            zvremote::BatchReply before;
            if (const grpc::Status status = run(*session, in->before(), &before); !status.ok()) return status;
        }
        zvremote::StatementReply reply;
        const auto folder = databases.folder(in->database());
        const auto failed = [&](const std::string& text) {
            logFailure(*session, "spørring feilet", text);
            zvremote::Failure failure;
            failure.set_reason(zvremote::Failure::INVALID);
            failure.set_detail(stationText(text, folder ? *folder : std::string(), databases.root()));
            return zv::remote::statusOf(failure);
        };
        if (!folder) return failed("Databasen " + in->database() + " finnes ikke på serveren.");
        if (in->statement().size() > (size_t(1) << 20)) return failed("Spørringen er for lang.");
        const Turns::Turn turn = statements.take(*ctx);
        if (!turn) return grpc::Status(grpc::StatusCode::CANCELLED, "avbrutt");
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

    static void position(const xb::TableCursor& c, zvremote::Position* out)
    {
        out->set_recno(c.recno());
        if (c.recno() != 0) out->set_record(c.record().bytes());
    }

    // A move's answer, and the memo texts of the record it reached when asked.
    static void moved(xb::LocalTableCursor& c, bool ok, bool withMemos, zvremote::Position* out)
    {
        out->set_ok(ok);
        position(c, out);
        if (!withMemos || c.recno() == 0) return;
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

    // Record `recno` read afresh (the table's header too) as a move's answer.
    static void bring(xb::LocalTableCursor& c, uint32_t recno, zvremote::Position* out)
    {
        if (recno == 0) return;
        if (recno != c.recno()) c.go(recno);
        c.refresh();
        if (c.recno() != 0) c.refreshRecord();
        position(c, out);
    }

    xb::Record recordOf(xb::TableCursor& c, uint32_t recno, const std::string& bytes)
    {
        xb::Record rec = c.blank();
        if (bytes.size() != rec.bytes().size())
            throw xb::Error(xb::Error::Kind::Invalid, c.path(), "skrive", "posten har feil lengde");
        return xb::Record(c.local()->table(), recno, bytes);
    }

    // The record a write or an append stores, checked by the table's rules,
    // with its memo texts.
    xb::Record checkedRecord(xb::LocalTableCursor& c, uint32_t recno, const std::string& bytes,
                             const google::protobuf::RepeatedPtrField<zvremote::MemoWrite>& memos)
    {
        xb::Record rec = recordOf(c, recno, bytes);
        checkWrite(c, rec, memoFieldsOf(memos));
        for (const zvremote::MemoWrite& m : memos) c.setMemo(rec, m.field(), m.text());
        return rec;
    }

    void run(xb::LocalTableCursor& c, const std::string& folder, const zvremote::Operation& in, zvremote::Answer* out)
    {
        using O = zvremote::Operation;
        // A station that went to a row it held names the row it moves from.
        const auto from = [&c](uint32_t recno) {
            if (recno != 0 && recno != c.recno()) c.go(recno);
        };
        zv::remote::startReply(in, out);
        switch (in.kind_case()) {
        case O::kFirst: moved(c, c.first(), in.first().with_memos(), out->mutable_first()->mutable_position()); break;
        case O::kLast: moved(c, c.last(), in.last().with_memos(), out->mutable_last()->mutable_position()); break;
        case O::kNext: {
            from(in.next().from());
            zvremote::NextReply* next = out->mutable_next();
            moved(c, c.next(), in.next().with_memos(), next->mutable_position());
            if (in.next().ahead() != 0 && next->position().ok() && c.recno() != 0)
                readAhead(c, std::min<uint32_t>(in.next().ahead(), kAheadRows), next);
            break;
        }
        case O::kPrior:
            from(in.prior().from());
            moved(c, c.prior(), in.prior().with_memos(), out->mutable_prior()->mutable_position());
            break;
        case O::kGo: moved(c, c.go(in.go().recno()), in.go().with_memos(), out->mutable_go()->mutable_position()); break;
        case O::kSeek: {
            const zvremote::Seek& seek = in.seek();
            zvremote::SeekReply* reply = out->mutable_seek();
            moved(c, c.seek(zv::remote::fromWire(seek.key()), seek.soft(), seek.exact()), seek.with_memos(),
                  reply->mutable_position());
            if (seek.row_along() != 0 && seek.row_along() <= c.recordCount()) {
                reply->mutable_along()->set_recno(seek.row_along());
                reply->mutable_along()->set_bytes(c.read(seek.row_along()).bytes());
            }
            break;
        }
        case O::kSeekMany: seekMany(c, in.seek_many(), out->mutable_seek_many()); break;
        case O::kRefreshRecord:
            from(in.refresh_record().recno());
            c.refresh();
            if (c.recno() != 0) c.refreshRecord();
            moved(c, true, in.refresh_record().with_memos(), out->mutable_refresh_record()->mutable_position());
            break;
        case O::kRefresh: c.refresh(); break;
        case O::kSetOrder:
            c.setOrder(in.set_order().tag());
            out->mutable_set_order()->set_name(c.local()->order());
            break;
        case O::kSetDescending: c.setDescending(in.set_descending().on()); break;
        case O::kSetScope: {
            std::optional<xb::Value> top, bottom;
            if (in.set_scope().has_top()) top = zv::remote::fromWire(in.set_scope().top());
            if (in.set_scope().has_bottom()) bottom = zv::remote::fromWire(in.set_scope().bottom());
            c.setScope(top, bottom);
            break;
        }
        case O::kClearScope: c.clearScope(); break;
        case O::kOpenIndex: {
            const std::string& file = in.open_index().file();
            const auto path = databases.table(folder, baseName(file));
            if (!path) throw xb::Error(xb::Error::Kind::NotFound, file, "åpne indeks", "ugyldig filnavn");
            c.openIndex(*path);
            break;
        }
        case O::kListTags: {
            zvremote::ListTagsReply* tags = out->mutable_list_tags();
            for (const xb::TagInfo& t : c.tags()) zv::remote::toWire(t, tags->add_tags());
            break;
        }
        case O::kCreateTemporaryTag: {
            const zvremote::Tag& tag = in.create_temporary_tag().tag();
            checkExpression(tag.key_expression(), c.path());
            checkExpression(tag.for_expression(), c.path());
            xb::TagDefinition def{tag.name(), tag.key_expression(), tag.for_expression(), tag.unique(), tag.descending()};
            out->mutable_create_temporary_tag()->set_name(c.createTemporaryTag(def));
            break;
        }
        case O::kSetHideDeleted: c.setHideDeleted(in.set_hide_deleted().on()); break;
        case O::kSetBaseFilter:
            checkExpression(in.set_base_filter().expression(), c.path());
            c.setBaseFilter(in.set_base_filter().expression());
            break;
        case O::kSetQuery:
            checkExpression(in.set_query().expression(), c.path());
            c.setQuery(in.set_query().expression());
            break;
        case O::kSetBitmap: {
            const zvremote::SetBitmap& set = in.set_bitmap();
            c.setBitmap(set.on() ? zv::remote::unpackBits(set.bits(), set.size()) : nullptr);
            break;
        }
        case O::kFilterByExpression:
            filterByExpression(c, in.filter_by_expression().expression(), out->mutable_filter_by_expression());
            break;
        case O::kSetEnvironment: {
            xb::Environment env = c.environment();
            env.exact = in.set_environment().exact();
            env.centuryStart = in.set_environment().century_start();
            env.today = in.set_environment().today();
            c.setEnvironment(env);
            break;
        }
        case O::kCount: out->mutable_count()->set_count(c.count()); break;
        case O::kListRecords: {
            // The list's first rows come along: a list shows in one round trip.
            zvremote::ListRecordsReply* listed = out->mutable_list_records();
            const std::vector<uint32_t> rows = c.visibleRecnos();
            size_t bytes = 0;
            for (uint32_t r : rows) {
                listed->add_recnos(r);
                if (bytes < kFirstRowsBytes) {
                    zvremote::Row* row = listed->add_rows();
                    row->set_recno(r);
                    row->set_bytes(c.read(r).bytes());
                    bytes += row->bytes().size();
                }
            }
            break;
        }
        case O::kShows: out->mutable_shows()->set_shows(c.shows(in.shows().recno())); break;
        case O::kPasses: {
            const uint32_t r = in.passes().recno();
            out->mutable_passes()->set_passes(r >= 1 && r <= c.recordCount() && c.passes(r));
            break;
        }
        case O::kRead: {
            zvremote::ReadReply* rows = out->mutable_read();
            int n = 0;
            for (uint32_t r : in.read().recnos()) {
                if (++n > 4096) break;
                if (r < 1 || r > c.recordCount()) continue;
                zvremote::Row* row = rows->add_rows();
                row->set_recno(r);
                row->set_bytes(c.read(r).bytes());
            }
            break;
        }
        case O::kReadMemo: {
            const zvremote::ReadMemo& memo = in.read_memo();
            const xb::Record rec = recordOf(c, memo.recno(), memo.record());
            out->mutable_read_memo()->set_text(c.memo(rec, memo.field()));
            break;
        }
        case O::kWrite: {
            const zvremote::Write& write = in.write();
            xb::Record rec = checkedRecord(c, write.recno(), write.record(), write.memos());
            c.write(rec);
            zvremote::Position* written = out->mutable_write()->mutable_written();
            written->set_ok(true);
            written->set_recno(rec.recno());
            written->set_record(rec.bytes());
            break;
        }
        case O::kAppend: {
            const zvremote::Append& append = in.append();
            zvremote::Position* appended = out->mutable_append()->mutable_appended();
            if (!append.request_id().empty()) {
                appendOnce(c, append, appended);
            } else {
                xb::Record rec = checkedRecord(c, 0, append.record(), append.memos());
                appended->set_recno(c.append(rec));
                appended->set_record(rec.bytes());
            }
            appended->set_ok(appended->recno() != 0);
            break;
        }
        case O::kSetDeleted:
            checkDeletion(c, in.set_deleted().recno(), in.set_deleted().deleted());
            c.setDeleted(in.set_deleted().recno(), in.set_deleted().deleted());
            break;
        case O::kLockRecord: {
            zvremote::LockRecordReply* lock = out->mutable_lock_record();
            lock->set_locked(c.lockRecord(in.lock_record().recno()));
            bring(c, in.lock_record().bring(), lock->mutable_brought());
            break;
        }
        case O::kUnlockRecord:
            c.unlockRecord(in.unlock_record().recno());
            bring(c, in.unlock_record().bring(), out->mutable_unlock_record()->mutable_brought());
            break;
        case O::kIsRecordLocked:
            out->mutable_is_record_locked()->set_locked(c.isRecordLocked(in.is_record_locked().recno()));
            break;
        case O::kLockFile: out->mutable_lock_file()->set_locked(c.lockFile()); break;
        case O::kUnlockFile: c.unlockFile(); break;
        case O::kZap: c.zap(); break;
        default: throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "ukjent operasjon");
        }
    }

    // The records (of those the cursor shows) for which the expression
    // holds become its record filter; a record whose test fails is left out.
    static void filterByExpression(xb::LocalTableCursor& c, const std::string& expression,
                                   zvremote::FilterByExpressionReply* out)
    {
        checkExpression(expression, c.path());
        const xb::Expression test = xb::Expression::compile(expression, c.schema(), c.environment());
        const uint32_t size = c.recordCount() + 1;
        auto bits = std::make_shared<std::vector<bool>>(size, false);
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
            (*bits)[r] = in;
        }
        c.setBitmap(bits);
        out->set_failed(failed);
        out->set_bits(zv::remote::packBits(*bits));
        out->set_size(size);
    }

    // The records that follow the cursor's, as NEXT would reach them, and
    // the cursor back where it stood.
    static void readAhead(xb::LocalTableCursor& c, uint32_t most, zvremote::NextReply* out)
    {
        const uint32_t at = c.recno();
        size_t bytes = 0;
        for (uint32_t n = 0; n < most && bytes < kAheadBytes && c.next() && c.recno() != 0; ++n) {
            zvremote::Row* row = out->add_ahead();
            row->set_recno(c.recno());
            row->set_bytes(c.record().bytes());
            bytes += row->bytes().size();
        }
        c.go(at);
    }

    // The seeks a station is about to make (the lookups of the rows a list
    // draws), made in one operation, each answered as Seek answers it; the
    // cursor then goes to the record the station stands on (`back_to`; where
    // it stood when none) and the answer brings that record read afresh.
    static void seekMany(xb::LocalTableCursor& c, const zvremote::SeekMany& in, zvremote::SeekManyReply* out)
    {
        constexpr int kMostKeys = 256;
        if (in.keys_size() > kMostKeys)
            throw xb::Error(xb::Error::Kind::Invalid, c.path(), "tjener", "for mange nøkler i ett oppslag");
        const uint32_t at = c.recno();
        for (const zvremote::Value& key : in.keys()) {
            zvremote::Position* found = out->add_found();
            found->set_ok(c.seek(zv::remote::fromWire(key), in.soft(), in.exact()));
            position(c, found);
        }
        const uint32_t back = in.back_to() != 0 ? in.back_to() : at;
        if (back != 0) {
            out->mutable_back()->set_ok(c.go(back));
            position(c, out->mutable_back());
        }
    }

    // An append the station names by its request id. Made before (its answer
    // lost to a broken connection) and its record still as it was written,
    // it is answered with that record; a record the user changed before
    // saving again is written over it. Otherwise the record is appended,
    // its note written first under the table's append lock.
    void appendOnce(xb::LocalTableCursor& c, const zvremote::Append& in, zvremote::Position* out)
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
                    checkWrite(c, rec, memoFieldsOf(in.memos()));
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
        checkWrite(c, rec, memoFieldsOf(in.memos()));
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
};

namespace {

// The root a server is started with is a folder that exists: a mistyped
// path would otherwise serve nothing without a word.
const ServerOptions& checkedRoot(const ServerOptions& options)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(options.root, ec);
    if (!fs::exists(st)) throw std::runtime_error("rotmappen " + options.root + " finnes ikke.");
    if (!fs::is_directory(st)) throw std::runtime_error(options.root + " er ikke en mappe (rotmappen må være en mappe).");
    return options;
}

} // namespace

Server::Server(const ServerOptions& options) : d_(std::make_unique<Impl>(checkedRoot(options)))
{
    initialiseCrypto();
    // The tables' indexes and the program's expressions use UP: without it
    // every open of such a table would fail, so the server does not start.
    xb::UserFunctions& functions = xb::UserFunctions::instance();
    if (!functions.find("UP")) {
        try {
            functions.bindLibraryFunction("UP", "textfold.dll", "MyUpper", 1);
        } catch (const xb::Error& e) {
            throw std::runtime_error("funksjonen UP kan ikke lastes (biblioteket libtextfold.so skal ligge ved siden av "
                                     "zvserver): " + std::string(e.what()));
        }
    }
    xb::setLockWaitLimit(std::chrono::seconds(std::max(1, options.lockSeconds)));
    d_->identity = loadOrCreateIdentity(options.stateFolder, options.host.empty() ? "localhost" : options.host);
    d_->fingerprint = zv::remote::certificateFingerprint(d_->identity.certificatePem);
    grpc::SslServerCredentialsOptions tls;
    tls.pem_key_cert_pairs.push_back({d_->identity.keyPem, d_->identity.certificatePem});
    grpc::ServerBuilder builder;
    builder.AddListeningPort(options.listen + ":" + std::to_string(options.port), grpc::SslServerCredentials(tls),
                             &d_->port);
    builder.RegisterService(d_.get());
    for (const auto& [name, value] : zv::remote::keepAliveArguments(true)) builder.AddChannelArgument(name, value);
    builder.SetMaxReceiveMessageSize(64 * 1024 * 1024);
    // A port another server already listens on is refused, never shared
    // (gRPC would share it, and the connections would go to either).
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    d_->server = builder.BuildAndStart();
    if (!d_->server || d_->port == 0)
        throw std::runtime_error("kunne ikke lytte på " + options.listen + ":" + std::to_string(options.port)
                                 + " (er porten i bruk av et annet program?).");
    d_->reaper = std::thread([this] { d_->reap(); });
    log::write("startet: rot " + options.root + ", port " + std::to_string(d_->port));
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
    for (const std::string& t : tokens) d_->endSession(t, "serveren stopper");
    const int most = d_->passwordChecks.mostAtOnce();
    log::write("stoppet: " + std::to_string(d_->logins.load()) + " pålogginger, " + std::to_string(d_->refusedLogins.load())
               + " avviste pålogginger, høyst " + std::to_string(most) + " passordkontroller samtidig");
}

size_t Server::sessions() const
{
    std::lock_guard lock(d_->sessionsMutex);
    return d_->sessions.size();
}

} // namespace zv::server
