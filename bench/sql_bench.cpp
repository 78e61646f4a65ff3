// SQL provider benchmark on a table of the reference shape (1,000,000 records
// by default): keyed lookups and a grouped aggregate over the whole table,
// each measured side by side with the same query on a native SQLite table
// holding the same rows (indexed as the tags are). The provider reads its
// tables in shared use. Then results that stream: 200,000 rows into the list
// and report dataset, and cartesian products that would never end, each in
// a process of its own so that its peak memory shows.
// Usage: sql_bench [folder] [records]
#include "db/SqlDataSet.h"
#include "sql/Connection.h"
#include "sql/Error.h"
#include "tools/ReferenceSample.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        std::exit(1);
    }
}

// Runs `work` in a child process; prints what it says, its time and its peak memory.
void inChild(const char* what, const std::function<std::string()>& work)
{
    std::fflush(stdout);
    int up[2];
    if (::pipe(up) != 0) return;
    const auto t = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(up[0]);
        std::string said;
        try {
            said = work();
        } catch (const std::exception& e) {
            said = e.what();
        }
        if (::write(up[1], said.data(), said.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(up[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(up[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(up[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    std::printf("%-44s %8.1f s  peak %6.0f MB  %s\n", what, msSince(t) / 1000.0, double(usage.ru_maxrss) / 1024.0,
                said.c_str());
}

// A SELECT through the list and report dataset, with the provider's limits.
std::string openDataSet(const std::string& folder, const char* sql)
{
    zv::db::SqlDataSet ds;
    ds.setConnection(std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(folder)));
    ds.setSql(QString::fromUtf8(sql));
    ds.open();
    return std::to_string(ds.recordCount()) + " rows";
}

// A SELECT read to its end without keeping its rows.
std::string stream(const std::string& folder, const char* sql)
{
    zv::sql::Connection c = zv::sql::Connection::openFolder(folder);
    zv::sql::Query q = c.prepare(sql);
    uint64_t rows = 0;
    try {
        while (q.next()) ++rows;
    } catch (const zv::sql::Error& e) {
        return std::to_string(rows) + " rows, then: " + e.what();
    }
    return std::to_string(rows) + " rows";
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const std::string folder = argc > 1 ? argv[1] : (fs::temp_directory_path() / "zv_sql_bench").string();
    const uint32_t records = argc > 2 ? uint32_t(std::stoul(argv[2])) : 1000000;
    fs::create_directories(folder);
    const std::string table = folder + "/REF.DBF";
    if (!fs::exists(table)) {
        std::printf("building %u records in %s ...\n", records, table.c_str());
        const auto t = Clock::now();
        xb::sample::buildReferenceTable(table, records, false);
        // the reference tags key KODE only uniquely; lookups by code need every record
        xb::Cursor::open(table, xb::OpenMode::Exclusive)->createTag({"KODE", "KODE", "", false, false});
        std::printf("built in %.0f ms\n", msSince(t));
    }

    zv::sql::Connection conn = zv::sql::Connection::openFolder(folder);

    // The same rows in a native SQLite table, with indexes for the lookups.
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    exec(db, "CREATE TABLE ref(T TEXT, KODE TEXT, TEKST TEXT, ANTALL INTEGER, DATO TEXT)");
    {
        exec(db, "BEGIN");
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO ref VALUES(?,?,?,?,?)", -1, &ins, nullptr);
        zv::sql::Query q = conn.prepare("SELECT t, kode, tekst, antall, dato FROM ref");
        while (q.next()) {
            for (int i = 0; i < 5; ++i) {
                const zv::sql::Value v = q.value(i);
                if (i == 3) sqlite3_bind_int64(ins, i + 1, (long long)v.number);
                else sqlite3_bind_text(ins, i + 1, v.text.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        exec(db, "COMMIT");
    }

    // The aggregate over the provider, then over the native table of the same
    // rows (before its indexes exist: its fastest plan is a scan).
    const char* aggregate = "SELECT T, COUNT(*), SUM(ANTALL) FROM ref GROUP BY T";
    double providerMs = 1e300;
    long long total = 0;
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        zv::sql::Query q = conn.prepare(aggregate);
        long long sum = 0;
        while (q.next()) sum += (long long)q.value(2).number;
        providerMs = std::min(providerMs, msSince(t));
        total = sum;
    }
    double nativeMs = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, aggregate, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {}
        sqlite3_finalize(st);
        nativeMs = std::min(nativeMs, msSince(t));
    }
    exec(db, "CREATE INDEX kode ON ref(KODE)");
    exec(db, "CREATE INDEX tkode ON ref(T, KODE)");

    // Keyed lookups: the codes of a sample of records, sought by KODE and by T+KODE.
    std::vector<std::pair<std::string, std::string>> keys;
    {
        zv::sql::Query q = conn.prepare("SELECT t, kode FROM ref WHERE antall BETWEEN 1000 AND 1010");
        while (q.next() && keys.size() < 1000) keys.emplace_back(q.value(0).text, q.value(1).text);
    }
    std::printf("%-56s %12s %12s\n", "", "provider", "native");
    for (const char* sql : {"SELECT * FROM ref WHERE kode = ?", "SELECT * FROM ref WHERE t = ? AND kode = ?"}) {
        zv::sql::Query q = conn.prepare(sql);
        const bool two = q.parameters().size() == 2;
        size_t found = 0;
        const uint64_t before = conn.rowsRead();
        auto t = Clock::now();
        for (const auto& [tv, kode] : keys) {
            if (two) {
                q.bind(0, zv::sql::Value::chars(tv));
                q.bind(1, zv::sql::Value::chars(kode));
            } else {
                q.bind(0, zv::sql::Value::chars(kode));
            }
            while (q.next()) ++found;
        }
        const double ms = msSince(t);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        size_t nativeFound = 0;
        t = Clock::now();
        for (const auto& [tv, kode] : keys) {
            sqlite3_reset(st);
            if (two) {
                sqlite3_bind_text(st, 1, tv.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, kode.c_str(), -1, SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_text(st, 1, kode.c_str(), -1, SQLITE_TRANSIENT);
            }
            while (sqlite3_step(st) == SQLITE_ROW) ++nativeFound;
        }
        const double nativeMs = msSince(t);
        sqlite3_finalize(st);
        std::printf("keyed lookup  %-42s %9.4f ms %9.4f ms per lookup (goal <= 0.3 ms; %zu lookups, %zu and %zu rows, "
                    "%llu records read)\n",
                    sql, ms / double(keys.size()), nativeMs / double(keys.size()), keys.size(), found, nativeFound,
                    (unsigned long long)(conn.rowsRead() - before));
    }
    {
        const auto t = Clock::now();
        zv::sql::Query q = conn.prepare("SELECT * FROM ref WHERE kode = 'AB1234'");
        while (q.next()) {}
        std::printf("keyed lookup with prepare                                %9.4f ms\n", msSince(t));
    }

    sqlite3_close(db);
    std::printf("aggregate     %s  (tables in shared use)\n", aggregate);
    std::printf("  provider %8.1f ms   native SQLite %8.1f ms   ratio %.2f (goal <= 2)   (SUM(ANTALL) = %lld)\n",
                providerMs, nativeMs, providerMs / nativeMs, total);

    std::printf("results that stream (goal: a cartesian product stops within 32 s and 200 MB)\n");
    inChild("200,000 rows into the list dataset", [&] {
        return openDataSet(folder, "SELECT TOP 200000 t, kode, tekst, antall, dato FROM ref ORDER BY kode");
    });
    inChild("cartesian product into the list dataset",
            [&] { return openDataSet(folder, "SELECT a.kode, b.tekst FROM ref a, ref b"); });
    inChild("cartesian product streamed, rows not kept",
            [&] { return stream(folder, "SELECT a.kode, b.tekst FROM ref a, ref b"); });
    return 0;
}
