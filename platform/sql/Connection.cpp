/*
 * Reads the xbase tables of a folder through an in-memory SQLite database, or passes each
 * statement to a StatementServer when the folder is served. Connection::Impl holds the SQLite
 * handle, the lazily opened tables and the clock, watch and cancel state of the statement now
 * running; Query::Impl holds one prepared statement, or a served request with its fetched rows.
 * prepare() rewrites the statement, opens each table it names as a temp virtual table and compiles
 * it while only reading is authorized. next() steps it, checking cancel, time limit and watch
 * before each step and, through the progress handler, inside it, and value() converts a column by
 * its declared type. Failures reach the caller as Error with Norwegian text.
 */
#include "Connection.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ConnectionString.h"
#include "Error.h"
#include "Functions.h"
#include "Served.h"
#include "TableModule.h"
#include "xbase/Table.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

namespace zv::sql {

namespace {

// The byte is cast to unsigned char first because std::tolower is undefined for negative values,
// which bytes of non-ASCII text have as plain char.
std::string lowerAscii(std::string s)
{
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// While a statement of the program is prepared, only reading is allowed.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// What SQLite is allowed per connection (sqlite3_limit) and per process.
constexpr int kMaxValueBytes = 64 << 20;       // longest text or memo value
constexpr int kMaxSqlBytes = 4 << 20;          // longest rewritten statement
constexpr int kMaxExpressionDepth = 1000;
constexpr sqlite3_int64 kHeapLimit = sqlite3_int64(512) << 20;
// Virtual-machine steps between two looks at the clock: a few microseconds.
constexpr int kStepsBetweenLooks = 1000;
constexpr std::chrono::milliseconds kWatchInterval{100};

// SQLite's own refusals of a statement, in the words the user reads.
std::string norwegianPrepareError(const std::string& sqliteText)
{
    static const struct {
        const char* sqlite;
        const char* norwegian;
    } known[] = {
        {"parser stack overflow", "spørringen er nestet for dypt"},
        {"Expression tree is too large", "spørringen er nestet for dypt"},
        {"too many terms in compound SELECT", "for mange SELECT i en UNION"},
        {"at most 64 tables in a join", "for mange tabeller i en spørring (høyst 64)"},
        {"string or blob too big", "spørringen er for lang"},
    };
    for (const auto& k : known)
        if (sqliteText.find(k.sqlite) != std::string::npos) return k.norwegian;
    return sqliteText;
}

// Whole seconds come out bare and anything else with one decimal and a comma: 1000 gives "1
// sekund", 30000 gives "30 sekunder", 1500 gives "1,5 sekunder".
std::string secondsText(std::chrono::milliseconds ms)
{
    if (ms.count() == 1000) return "1 sekund";
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " sekunder";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f sekunder", double(ms.count()) / 1000.0);
    std::string text = buf;
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

} // namespace

struct Connection::Impl {
    sqlite3* db = nullptr;
    std::string folder;
    FunctionSettings functions;
    TableContext tables;
    // Only table() reads this, to keep opened files inside the folder.
    bool confined = false;
    // Statements of a served folder run on the server; what they read, by
    // statement text (a table's layout is read once a connection, as here).
    std::shared_ptr<StatementServer> server;
    // Describe-only results keyed by exact statement text, so a statement prepared twice asks the
    // server for its columns and parameters once.
    std::map<std::string, ServedResult> described;
    uint64_t servedRowsRead = 0;

    // Limits of the statement that runs now. A run lasts from its first step
    // to its last row, the time its caller takes over each row included:
    // the limit, the watch and a cancel hold inside SQLite's steps (the
    // progress handler) and between them (look()).
    enum class Stop { None, Cancelled, TimeLimit };
    std::chrono::milliseconds timeLimit{0};
    QueryWatch watch;
    // Atomic because interrupt() may set it while next() is stepping; every new run clears it.
    std::atomic<bool> cancelRequested{false};
    // True only around sqlite3_step in next(), so the progress handler ignores the steps of
    // prepare and of the sqlite3_exec in table().
    bool stepping = false;
    // Copied in from the Query before each step and back out after it, since several Queries of
    // one connection may take turns.
    std::chrono::steady_clock::time_point runStart, lastWatch;   // of the run that steps now
    Stop stop = Stop::None;

    std::chrono::milliseconds spent(std::chrono::steady_clock::time_point now) const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - runStart);
    }

    // Whether the run may go on; sets `stop` when not.
    bool look()
    {
        // Cancel is checked first, then the time limit, then the watch, which is called at most
        // once per kWatchInterval; with a 2000 ms limit and a run begun 2100 ms ago the result is
        // TimeLimit.
        const auto now = std::chrono::steady_clock::now();
        if (cancelRequested.load()) {
            stop = Stop::Cancelled;
            return false;
        }
        if (timeLimit.count() > 0 && spent(now) > timeLimit) {
            stop = Stop::TimeLimit;
            return false;
        }
        if (watch && now - lastWatch >= kWatchInterval) {
            lastWatch = now;
            if (!watch(spent(now))) {
                stop = Stop::Cancelled;
                return false;
            }
        }
        return true;
    }

    // SQLite calls this every kStepsBetweenLooks steps; non-zero stops the statement.
    static int progress(void* context)
    {
        // A non-zero return makes SQLite end the step with SQLITE_INTERRUPT, which next() turns
        // into throwStop().
        auto* d = static_cast<Impl*>(context);
        if (!d->stepping) return 0;
        return d->look() ? 0 : 1;
    }

    [[noreturn]] void throwStop() const
    {
        // Any stop other than TimeLimit, None included, is reported as a cancel.
        if (stop == Stop::TimeLimit) throw Error("Spørringen tok mer enn " + secondsText(timeLimit) + " og ble stoppet.");
        throw Error("Spørringen ble avbrutt.");
    }

    ~Impl()
    {
        // sqlite3_close_v2 defers the actual close until every statement of the handle has been
        // finalized.
        if (db) sqlite3_close_v2(db);
    }

    // A confined connection reads no file that lies outside its folder: the
    // table, its memo file and its index file.
    void requireInside(const std::string& name, const std::string& path) const
    {
        namespace fs = std::filesystem;
        // If the folder itself cannot be made canonical, ec stays set and every file that exists
        // is refused.
        std::error_code ec;
        const std::string home = fs::canonical(folder, ec).string();
        const auto inside = [&](const std::string& file) {
            std::error_code e;
            // A file that does not exist counts as inside, so a table without a memo or index file
            // passes.
            if (!fs::exists(fs::symlink_status(file, e))) return true;
            const std::string real = fs::canonical(file, e).string();
            // The '/' after the prefix keeps a sibling such as /data/x2 from passing as inside
            // /data/x.
            return !e && !ec && real.size() > home.size() && real.compare(0, home.size(), home) == 0
                && real[home.size()] == '/';
        };
        bool ok = inside(path);
        for (const char* ext : {".fpt", ".cdx"}) ok = ok && inside(xb::resolvePath(folder, name + ext));
        if (!ok) throw Error("Tabellen " + name + " ligger utenfor databasen og kan ikke leses.");
    }

    // The schema of a table, made reachable on first use; nullptr when the
    // folder has no such table.
    const TableSchema* table(const std::string& name)
    {
        // A table already opened on this connection comes back from the cache without touching the
        // file again.
        auto it = tables.schemas.find(name);
        if (it != tables.schemas.end()) return &it->second;
        const std::string path = xb::resolvePath(folder, name + ".dbf");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
        if (confined) requireInside(name, path);
        std::string quoted;
        // Single quotes are doubled for the SQL literal, so a path O'Brien becomes 'O''Brien'.
        for (char c : path) {
            quoted.push_back(c);
            if (c == '\'') quoted.push_back('\'');
        }
        // A table whose layout changed since it was first read is made anew.
        const std::string sql = "DROP TABLE IF EXISTS temp.\"" + name + "\"; CREATE VIRTUAL TABLE temp.\"" + name +
                                "\" USING zvtable('" + quoted + "')";
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The message sqlite3_exec allocated is preferred and freed with sqlite3_free; without
            // one the connection's last error is used.
            const std::string msg = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            throw Error("Kunne ikke åpne tabellen " + name + ": " + msg);
        }
        // The CREATE gives the schema only through what the zvtable module puts into `tables`; if
        // nothing is put there the result is nullptr.
        it = tables.schemas.find(name);
        return it == tables.schemas.end() ? nullptr : &it->second;
    }
};

namespace {

std::shared_ptr<Connection::Impl> makeImpl(const std::string& folder, bool hideDeleted,
                                           const ConnectionOptions& options)
{
    std::error_code ec;
    // The folder is checked before any SQLite resource is made, so a wrong path costs nothing to
    // clean up.
    if (!std::filesystem::is_directory(folder, ec)) throw Error("Finner ikke dataområdet " + folder);
    auto d = std::make_shared<Connection::Impl>();
    d->folder = folder;
    d->functions.today = options.today;
    d->functions.centuryStart = options.centuryStart;
    d->tables.hideDeleted = hideDeleted;
    d->timeLimit = options.timeLimit;
    d->confined = options.confined;
    static std::once_flag heapLimit;
    // call_once applies the hard heap limit one time for the whole process, however many
    // connections are opened.
    std::call_once(heapLimit, [] { sqlite3_hard_heap_limit64(kHeapLimit); });
    // NOMUTEX opens the handle without SQLite's own locking, so one connection must not be used by
    // two threads at once.
    if (sqlite3_open_v2(":memory:", &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw Error("Kunne ikke starte SQL-motoren");
    sqlite3_limit(d->db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(d->db, SQLITE_LIMIT_SQL_LENGTH, kMaxSqlBytes);
    sqlite3_limit(d->db, SQLITE_LIMIT_EXPR_DEPTH, kMaxExpressionDepth);
    // The handler and the registrations below keep raw pointers into this Impl, which lives on the
    // heap and closes the handle in its destructor before it goes.
    sqlite3_progress_handler(d->db, kStepsBetweenLooks, &Connection::Impl::progress, d.get());
    registerFunctions(d->db, &d->functions);
    registerUpFunction(d->db);
    registerTableModule(d->db, &d->tables);
    return d;
}

} // namespace

namespace {

// Guards the process-wide resolver that setServedFolders replaces and servedFolder reads.
std::mutex servedMutex;

ServedFolders& servedFolders()
{
    static ServedFolders resolver;
    return resolver;
}

// A connection whose statements the server of `folder` runs.
std::shared_ptr<Connection::Impl> makeServedImpl(std::shared_ptr<StatementServer> server, const std::string& folder,
                                                 bool hideDeleted, const ConnectionOptions& options)
{
    // No SQLite handle is opened: db stays null, no table is created locally, and interrupt() only
    // sets the flag.
    auto d = std::make_shared<Connection::Impl>();
    d->server = std::move(server);
    d->folder = folder;
    d->functions.today = options.today;
    d->functions.centuryStart = options.centuryStart;
    d->tables.hideDeleted = hideDeleted;
    d->timeLimit = options.timeLimit;
    return d;
}

} // namespace

void setServedFolders(ServedFolders resolver)
{
    std::lock_guard lock(servedMutex);
    servedFolders() = std::move(resolver);
}

std::shared_ptr<StatementServer> servedFolder(const std::string& folder)
{
    ServedFolders resolver;
    {
        std::lock_guard lock(servedMutex);
        // The resolver is copied under the lock and called outside it, so a slow lookup never
        // holds the mutex while setServedFolders waits.
        resolver = servedFolders();
    }
    // With no resolver set, every folder is read locally.
    return resolver ? resolver(folder) : nullptr;
}

Connection Connection::open(const std::string& connectionString, const ConnectionOptions& options)
{
    const ConnectionSettings s = parseConnectionString(connectionString);
    // A served folder is checked first, so it skips the container checks below.
    if (auto server = servedFolder(s.folder)) return Connection(makeServedImpl(server, s.folder, s.hideDeleted, options));
    if (!s.container.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(s.folder, ec)) throw Error("Finner ikke dataområdet " + s.folder);
        // A connection string that names a container needs that file to exist in the folder.
        const std::string dbc = xb::resolvePath(s.folder, s.container);
        if (!std::filesystem::is_regular_file(dbc, ec))
            throw Error("Finner ikke databasen " + s.container + " i " + s.folder);
    }
    return Connection(makeImpl(s.folder, s.hideDeleted, options));
}

Connection Connection::openFolder(const std::string& folder, const ConnectionOptions& options)
{
    // Deleted rows are always hidden here.
    if (auto server = servedFolder(folder)) return Connection(makeServedImpl(server, folder, true, options));
    return Connection(makeImpl(folder, true, options));
}

const std::string& Connection::folder() const { return d_->folder; }

uint64_t Connection::rowsRead() const { return d_->server ? d_->servedRowsRead : d_->tables.rowsRead; }

bool Connection::served() const { return d_->server != nullptr; }

void Connection::setWatch(QueryWatch watch) { d_->watch = std::move(watch); }

void Connection::interrupt()
{
    // The flag stops a run between steps and through the progress handler; sqlite3_interrupt ends
    // a step already running.
    d_->cancelRequested.store(true);
    if (d_->db) sqlite3_interrupt(d_->db);
}

// ---------------------------------------------------------------- results

ResultLimits& resultLimits()
{
    // Shared by every connection of the process.
    static ResultLimits limits;
    return limits;
}

namespace {

std::string thousands(uint64_t n)
{
    // A space goes before each group of three digits counted from the right: 1234567 gives "1 234
    // 567".
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

} // namespace

void returnFreedMemory()
{
#ifdef __GLIBC__
    // Hands freed heap memory back to the system; on other C libraries this does nothing.
    malloc_trim(0);
#endif
}

void ResultBudget::endRow()
{
    // Each row also costs 64 bytes of the byte budget; counts rise before the checks, so exactly
    // limits_.rows rows pass and the next one throws.
    ++rows_;
    bytes_ += 64;
    if (rows_ > limits_.rows)
        throw Error("Spørringen gir mer enn " + thousands(limits_.rows) +
                    " rader, og ble stoppet. Avgrens utvalget og prøv igjen.");
    if (bytes_ > limits_.bytes)
        throw Error("Spørringen gir mer data enn det er plass til (over " +
                    (limits_.bytes >= (1u << 20) ? thousands(limits_.bytes >> 20) + " MB"
                                                 : thousands(limits_.bytes >> 10) + " kB") +
                    "), og ble stoppet. Avgrens utvalget og prøv igjen.");
}

// ---------------------------------------------------------------- Query

struct Query::Impl {
    std::shared_ptr<Connection::Impl> conn;
    sqlite3_stmt* stmt = nullptr;
    Rewritten rewritten;
    // Several entries may hold the same number, because a named parameter keeps one SQLite slot
    // for all its appearances.
    std::vector<int> slots;   // SQLite parameter index of each parameter appearance
    bool done = false;
    bool running = false;     // stepped since the last reset
    // When this run began and last asked its watch (runs of several queries
    // of a connection may take turns).
    std::chrono::steady_clock::time_point runStart, lastWatch;
    // A statement of a served folder: its values, kept to go with the
    // statement, and the rows of its last run.
    bool served = false;
    // At most one value per index and per name is kept, since bind replaces an earlier one, and
    // all of them go with each served run.
    std::vector<std::pair<int, Value>> byIndex;
    std::vector<std::pair<std::string, Value>> byName;
    ServedResult result;
    size_t row = 0;   // 1-based row of value(); 0 before the first

    ~Impl()
    {
        if (!stmt) return;
        // Decrements the count prepare() raised; when the last statement of the connection goes,
        // the tables it kept idle are dropped.
        sqlite3_finalize(stmt);
        // The last statement that could run again: the tables it kept open go.
        if (--conn->tables.statements == 0) conn->tables.idle.clear();
    }

    ServedRun request(bool describeOnly) const
    {
        ServedRun r;
        r.describeOnly = describeOnly;
        r.byIndex = byIndex;
        r.byName = byName;
        // Each request carries the connection's settings, so the server runs the statement under
        // the same limits and dates.
        r.timeLimit = conn->timeLimit;
        r.hideDeleted = conn->tables.hideDeleted;
        r.today = conn->functions.today;
        r.centuryStart = conn->functions.centuryStart;
        return r;
    }

    // Runs the statement on the server; its watch and a cancel are asked
    // while the rows come.
    void runServed(const std::string& statement)
    {
        Connection::Impl& c = *conn;
        c.cancelRequested.store(false);
        runStart = lastWatch = std::chrono::steady_clock::now();
        ServedRun r = request(false);
        r.statement = statement;
        // This callback asks the watch on every call, not once per kWatchInterval; the time limit
        // travels in the request instead.
        result = c.server->run(r, [this, &c] {
            if (c.cancelRequested.load()) return false;
            if (!c.watch) return true;
            const auto now = std::chrono::steady_clock::now();
            return c.watch(std::chrono::duration_cast<std::chrono::milliseconds>(now - runStart));
        });
        // Adds this run's rows to the connection's total, which rowsRead() returns for served
        // folders.
        c.servedRowsRead += result.rowsRead;
        row = 0;
    }
};

Query Connection::prepare(const std::string& foxSql)
{
    auto q = std::make_unique<Query::Impl>();
    q->conn = d_;
    Impl* d = d_.get();
    if (d->server) {
        q->served = true;
        q->rewritten.sql = foxSql;
        auto it = d->described.find(foxSql);
        if (it == d->described.end()) {
            ServedRun r = q->request(true);
            r.statement = foxSql;
            // The describe-only run is never stopped and its result stays cached for the
            // connection.
            it = d->described.emplace(foxSql, d->server->run(r, [] { return true; })).first;
        }
        q->rewritten.columns = it->second.columns;
        q->rewritten.parameters = it->second.parameters;
        return Query(std::move(q));
    }
    // Rewriting opens each table it names through table(), so every temp virtual table exists
    // before the statement is compiled.
    q->rewritten = rewrite(foxSql, [d](const std::string& name) { return d->table(name); });
    sqlite3_set_authorizer(d->db, readOnlyAuthorizer, nullptr);
    const int rc = sqlite3_prepare_v2(d->db, q->rewritten.sql.c_str(), -1, &q->stmt, nullptr);
    // The authorizer is removed right away, since the next prepare's rewrite runs DROP and CREATE
    // through table(), which it would deny.
    sqlite3_set_authorizer(d->db, nullptr, nullptr);
    // Counted before the checks below, so a Query destroyed by their throw decrements a count it
    // actually raised.
    if (q->stmt) ++d->tables.statements;
    if (rc != SQLITE_OK) throw Error("Feil i SQL: " + norwegianPrepareError(sqlite3_errmsg(d->db)));
    // A second guard after the authorizer: any statement SQLite does not call read-only is
    // refused.
    if (!sqlite3_stmt_readonly(q->stmt)) throw Error("Bare SELECT-spørringer er tillatt");
    // `?` takes the next number; a name keeps the number of its first appearance.
    std::map<std::string, int> named;
    int counter = 0;
    for (const auto& p : q->rewritten.parameters) {
        if (p.empty()) {
            q->slots.push_back(++counter);
        } else {
            // Parameters {"", "a", "", "A"} give slots {1, n, …, n}: the first `?` is 1, "a" takes
            // SQLite's index n of ":a", a later `?` takes the next number above the highest so
            // far, and "A" reuses n because names are lowercased.
            auto [it, fresh] = named.emplace(lowerAscii(p), 0);
            if (fresh) it->second = sqlite3_bind_parameter_index(q->stmt, (":" + p).c_str());
            counter = std::max(counter, it->second);
            q->slots.push_back(it->second);
        }
    }
    return Query(std::move(q));
}

Query::Query(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;
Query::~Query() = default;

const std::vector<ColumnInfo>& Query::columns() const { return d_->rewritten.columns; }

int Query::columnIndex(const std::string& name) const
{
    // The name is lowercased before the comparison; the first column that matches wins, and -1
    // means none does.
    const std::string n = lowerAscii(name);
    for (size_t i = 0; i < d_->rewritten.columns.size(); ++i)
        if (d_->rewritten.columns[i].name == n) return int(i);
    return -1;
}

const std::vector<std::string>& Query::parameters() const { return d_->rewritten.parameters; }

namespace {

void bindValue(sqlite3_stmt* stmt, int slot, const Value& v)
{
    switch (v.type) {
    case Value::Type::Null: sqlite3_bind_null(stmt, slot); break;
    case Value::Type::Char: sqlite3_bind_text(stmt, slot, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT); break;
    case Value::Type::Number:
        // Whole numbers below 9e15 in magnitude, where a double is still exact, bind as integers:
        // 42.0 binds 42, while 2.5 binds as a double.
        if (v.number == std::floor(v.number) && std::fabs(v.number) < 9e15)
            sqlite3_bind_int64(stmt, slot, sqlite3_int64(v.number));
        else
            sqlite3_bind_double(stmt, slot, v.number);
        break;
    case Value::Type::Date: {
        // Dates bind as ISO text; SQLITE_TRANSIENT makes SQLite copy the local string before it
        // goes out of scope.
        const std::string iso = isoFromJulian(v.julian);
        sqlite3_bind_text(stmt, slot, iso.data(), int(iso.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Type::Logical: sqlite3_bind_int(stmt, slot, v.logical ? 1 : 0); break;
    }
}

} // namespace

void Query::bind(int index, const Value& v)
{
    const size_t count = d_->served ? d_->rewritten.parameters.size() : d_->slots.size();
    // The index is zero-based and counts parameter appearances; the message shows it one-based.
    if (index < 0 || size_t(index) >= count)
        throw Error("Spørringen har ingen parameter nr. " + std::to_string(index + 1));
    // Binding resets the statement, so a new value never applies halfway through a run.
    reset();
    if (d_->served) {
        std::erase_if(d_->byIndex, [index](const auto& p) { return p.first == index; });
        d_->byIndex.emplace_back(index, v);
        return;
    }
    // For a named parameter that appears twice, either appearance's index binds the same shared
    // slot.
    bindValue(d_->stmt, d_->slots[size_t(index)], v);
}

void Query::bind(const std::string& name, const Value& v)
{
    // A leading ':' or '?' is dropped, so ":id" and "id" name the same parameter.
    const std::string bare = !name.empty() && (name[0] == ':' || name[0] == '?') ? name.substr(1) : name;
    if (d_->served) {
        const std::string key = lowerAscii(bare);
        const auto& names = d_->rewritten.parameters;
        // For served statements, names are matched without regard to ASCII case against the
        // parameters the server described.
        if (std::none_of(names.begin(), names.end(), [&](const std::string& p) { return lowerAscii(p) == key; }))
            throw Error("Spørringen har ingen parameter " + name);
        reset();
        std::erase_if(d_->byName, [&key](const auto& p) { return lowerAscii(p.first) == key; });
        d_->byName.emplace_back(bare, v);
        return;
    }
    const int slot = sqlite3_bind_parameter_index(d_->stmt, (":" + bare).c_str());
    if (slot == 0) throw Error("Spørringen har ingen parameter " + name);
    reset();
    bindValue(d_->stmt, slot, v);
}

void Query::clearBindings()
{
    reset();
    d_->byIndex.clear();
    d_->byName.clear();
    if (d_->stmt) sqlite3_clear_bindings(d_->stmt);
}

bool Query::next()
{
    // After the last row, or after a run that threw, next() returns false until reset().
    if (d_->done) return false;
    Connection::Impl& c = *d_->conn;
    if (d_->served) {
        if (!d_->running) {
            d_->running = true;
            try {
                // The first call fetches every row of the run at once; a throw marks the query
                // done, so it is not retried by itself.
                d_->runServed(d_->rewritten.sql);
            } catch (...) {
                d_->done = true;
                throw;
            }
        }
        const size_t width = d_->rewritten.columns.size();
        // Values are stored row after row: 3 columns and 12 values make 4 rows, and a query with
        // no columns has none.
        const size_t rows = width == 0 ? 0 : d_->result.values.size() / width;
        if (d_->row < rows) {
            ++d_->row;
            return true;
        }
        d_->done = true;
        // The fetched rows are freed as soon as the last one has been read.
        d_->result = {};
        return false;
    }
    if (!d_->running) {
        // A run starts: a cancel asked for before it belongs to an earlier one.
        c.cancelRequested.store(false);
        d_->running = true;
        d_->runStart = d_->lastWatch = std::chrono::steady_clock::now();
    }
    // Another Query of this connection may have stepped since, so the connection's clock is loaded
    // from this run before looking.
    c.runStart = d_->runStart;
    c.lastWatch = d_->lastWatch;
    c.stop = Connection::Impl::Stop::None;
    // The time its caller took over the rows so far counts as well.
    if (!c.look()) {
        d_->lastWatch = c.lastWatch;
        d_->done = true;
        c.throwStop();
    }
    c.stepping = true;
    const int rc = sqlite3_step(d_->stmt);
    c.stepping = false;
    d_->lastWatch = c.lastWatch;
    if (rc == SQLITE_ROW) return true;
    d_->done = true;
    if (rc == SQLITE_DONE) return false;
    // Comes from the progress handler or from interrupt(); throwStop then chooses between a cancel
    // and the time limit.
    if (rc == SQLITE_INTERRUPT) c.throwStop();
    if (rc == SQLITE_NOMEM) throw Error("Spørringen trengte mer minne enn den får bruke, og ble stoppet.");
    if (rc == SQLITE_TOOBIG) throw Error("Feil ved lesing: en verdi i spørringen ble for lang.");
    throw Error(std::string("Feil ved lesing: ") + sqlite3_errmsg(c.db));
}

void Query::reset()
{
    // Clears the served rows and the run flags too, so the next call to next() starts a fresh run
    // and clears any earlier cancel.
    if (d_->stmt) sqlite3_reset(d_->stmt);
    d_->result = {};
    d_->row = 0;
    d_->done = false;
    d_->running = false;
}

Value Query::value(int column) const
{
    if (column < 0 || size_t(column) >= d_->rewritten.columns.size())
        throw Error("Spørringen har ingen kolonne nr. " + std::to_string(column + 1));
    if (d_->served) {
        // Row 2, column 1 of 3 columns reads value 4; before the first next(), row is 0 and null
        // is returned.
        const size_t at = (d_->row - 1) * d_->rewritten.columns.size() + size_t(column);
        return d_->row > 0 && at < d_->result.values.size() ? d_->result.values[at] : Value::null();
    }
    sqlite3_stmt* s = d_->stmt;
    const int type = sqlite3_column_type(s, column);
    if (type == SQLITE_NULL) return Value::null();
    auto text = [&] {
        const unsigned char* t = sqlite3_column_text(s, column);
        return std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s, column)));
    };
    auto trimmed = [&] {
        std::string t = text();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    // Char values lose their trailing spaces, Memo keeps them, and a Date whose ISO text does not
    // parse, giving a negative day number, becomes null.
    switch (d_->rewritten.columns[size_t(column)].type) {
    case ColumnType::Char: return Value::chars(trimmed());
    case ColumnType::Memo: return Value::chars(text());
    case ColumnType::Number: return Value::num(sqlite3_column_double(s, column));
    case ColumnType::Logical: return Value::boolean(sqlite3_column_int64(s, column) != 0);
    case ColumnType::Date: {
        const int32_t jd = julianFromIso(text());
        return jd < 0 ? Value::null() : Value::date(jd);
    }
    case ColumnType::Unknown: break;
    }
    // A column without a known type is a number when SQLite holds one and trimmed text otherwise.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return Value::num(sqlite3_column_double(s, column));
    return Value::chars(trimmed());
}

} // namespace zv::sql
