// zv::sql::Connection and Query: the SQL provider the data modules and the
// printing libraries use for their lists and reports. A connection is an
// in-memory SQLite database whose tables are our DBF tables of one data folder
// (read through the engine, see TableModule.h); statements are written in the
// FoxPro dialect and rewritten (Dialect.h). Only SELECT runs: the provider
// never writes. Values from the program go in as parameters, never as text.
// A folder that a database server holds for this station (Served.h) gets a
// connection whose statements run on that server, over its files, with the
// server's limits; its callers see no difference.
//
//   auto conn = zv::sql::Connection::open(connectionString);
//   zv::sql::Query q = conn.prepare("SELECT kode, tekst FROM nmk50 WHERE t = ?");
//   q.bind(0, zv::sql::Value::text("E"));
//   while (q.next()) use(q.value(0).text, q.value(1).text);
//
// Result values: character columns come without trailing blanks (their width
// is in the column description), dates as Julian days (kEmptyDate for the
// empty date), logicals as booleans, SQL NULL (rows a LEFT JOIN did not find)
// as Null.
//
// Limits: no statement can take the program down or hold it without end.
// The rewriter refuses a statement nested too deep or too long (Dialect.h);
// SQLite refuses values longer than 64 MB and expressions deeper than 1000;
// all SQLite connections of the process together get at most 512 MB of
// memory; a statement runs at most ConnectionOptions::timeLimit and can be
// stopped earlier by its watch or interrupt(). Each ends in a zv::sql::Error
// with a Norwegian text, and the connection stays usable.
#pragma once

#include "Dialect.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::sql {

struct Value {
    enum class Type { Null, Char, Number, Date, Logical };
    Type type = Type::Null;
    std::string text;      // Char (and memo), UTF-8
    double number = 0;     // Number
    int32_t julian = 0;    // Date; 0 = the empty date
    bool logical = false;  // Logical

    static Value null() { return {}; }
    static Value chars(std::string s) { Value v; v.type = Type::Char; v.text = std::move(s); return v; }
    static Value num(double n) { Value v; v.type = Type::Number; v.number = n; return v; }
    static Value date(int32_t jd) { Value v; v.type = Type::Date; v.julian = jd; return v; }
    static Value boolean(bool b) { Value v; v.type = Type::Logical; v.logical = b; return v; }
    bool isNull() const { return type == Type::Null; }
};

struct ConnectionOptions {
    int32_t today = 0;         // Julian day for DATE(); 0 = the system clock
    int centuryStart = 0;      // first year of two-digit years in CTOD(); 0 = ten years before today
    // The longest one statement may run (from its first step to its last
    // row) before it is stopped with an error; zero for no limit.
    std::chrono::milliseconds timeLimit{30000};
    // Tables must lie in the folder itself: a table, memo or index file that
    // resolves outside it (a symbolic link) is refused. The database server
    // runs the stations' statements so.
    bool confined = false;
};

// Called about ten times a second while a statement runs, with the time
// since it started; returning false stops it (next() then throws the
// error "Spørringen ble avbrutt."). A busy window with a cancel button
// shows itself after a moment, keeps its events going here, and answers
// false once the button was pressed.
using QueryWatch = std::function<bool(std::chrono::milliseconds elapsed)>;

// How much of one result the program may hold in memory (a list or a report
// keeps every row of its query): rows, and an estimate of their bytes.
struct ResultLimits {
    uint64_t rows = 1000000;
    uint64_t bytes = uint64_t(128) << 20;
};
// The limits of the process (tests lower them).
ResultLimits& resultLimits();

// Counts the rows a caller keeps of one result; add() throws zv::sql::Error
// with a Norwegian text once they outgrow the limits, so a result too large
// stops with a clear word instead of taking the workstation's memory.
class ResultBudget {
public:
    explicit ResultBudget(const ResultLimits& limits = resultLimits()) : limits_(limits) {}
    // A value of the row being read, as the caller keeps it (about 32 bytes
    // a value, and two a character of text).
    void add(const Value& v) { bytes_ += 32 + (v.type == Value::Type::Char ? 32 + 2 * uint64_t(v.text.size()) : 0); }
    // The row is whole.
    void endRow();
    uint64_t rows() const { return rows_; }

private:
    ResultLimits limits_;
    uint64_t rows_ = 0;
    uint64_t bytes_ = 0;
};

// After a result was refused or failed part way: gives the memory its rows
// took, now freed, back to the system. A result's rows are many small
// blocks, which the allocator would otherwise keep for the process.
void returnFreedMemory();

class Query;

class Connection {
public:
    // From the provider's connection string ("Provider=VFPOLEDB.1;Data Source=
    // <folder>\zor.dbc;...;Deleted=True;..."). Throws zv::sql::Error when the
    // string cannot be read or the container or folder is missing.
    static Connection open(const std::string& connectionString, const ConnectionOptions& options = {});
    // The folder's tables as free tables (no container needed).
    static Connection openFolder(const std::string& folder, const ConnectionOptions& options = {});

    // Reads and prepares a statement; tables are found in the data folder by
    // name without regard to case. Throws zv::sql::Error (naming the place).
    Query prepare(const std::string& foxSql);

    const std::string& folder() const;
    // Records read from the tables so far (every row a scan stepped onto).
    uint64_t rowsRead() const;
    // True when the statements run on the database server (Served.h).
    bool served() const;

    // The watch of every statement of this connection from now on (an empty
    // one: none).
    void setWatch(QueryWatch watch);
    // Stops the statement that runs now, if any, as a watch answering false
    // does. Safe to call from any thread.
    void interrupt();

    struct Impl;

private:
    explicit Connection(std::shared_ptr<Impl> d) : d_(std::move(d)) {}
    std::shared_ptr<Impl> d_;
};

class Query {
public:
    Query(Query&&) noexcept;
    Query& operator=(Query&&) noexcept;
    ~Query();

    const std::vector<ColumnInfo>& columns() const;
    int columnIndex(const std::string& name) const;   // without regard to case; -1 when none
    // Names of the parameters in order ("" for `?`).
    const std::vector<std::string>& parameters() const;

    // Parameters by position (0-based, in order of appearance) or by name
    // ("name", ":name" or "?name"; a name used twice is one parameter).
    // A date is bound as a date, text as text. Binding starts the query over.
    void bind(int index, const Value& v);
    void bind(const std::string& name, const Value& v);
    void clearBindings();

    // Steps to the next row (the first call runs the statement); false at the end.
    // Throws zv::sql::Error when reading fails.
    bool next();
    // Starts over: the next next() runs the statement again (bindings stay).
    void reset();

    Value value(int column) const;

    struct Impl;

private:
    friend class Connection;
    explicit Query(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

} // namespace zv::sql
