// SQL provider benchmark on a table of the reference shape (1,000,000 records
// by default): keyed lookups and a grouped aggregate over the whole table,
// each measured side by side with the same query on a native SQLite table
// holding the same rows (indexed as the tags are). The provider reads its
// tables in shared use. Usage: sql_bench [folder] [records]
#include "sql/Connection.h"
#include "tools/ReferenceSample.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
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
    return 0;
}
