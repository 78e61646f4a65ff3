// Readers while a mend waits: a dead writer's journal beside the index makes
// every reader that may not write read the tags it uses from a build of the
// records in memory, made once for the process. Measured on a table of
// 200,000 records (by default) with two tags, without a journal, with one
// pending, and after a writer has mended it:
// - an open for reading and one seek, again and again (what a list or a
//   lookup field does), the first one apart;
// - a correlated SQL lookup: 500 outer rows (by tag N), each looking up a
//   record of the same table by its key (tag KODE) through the provider
//   (which opens the table for reading in shared use), twice: the first
//   time after a crash builds the two tags it uses.
// Usage: mend_bench [folder] [records]
#include "sql/Connection.h"
#include "xbase/CdxJournal.h"
#include "xbase/Cursor.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

std::string kode(uint32_t i)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%07u", i);
    return b;
}

void makeTable(const std::string& path, uint32_t n)
{
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,8,0,N,N,7,0,TEKST,C,20,0"));
    auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    xb::Record rec = c->table().blank();
    for (uint32_t i = 1; i <= n; ++i) {
        c->table().setValue(rec, 0, xb::Value::chars(kode(order[i - 1])));
        c->table().setValue(rec, 1, xb::Value::number(i));
        c->table().setValue(rec, 2, xb::Value::chars("tekst " + std::to_string(i % 977)));
        c->append(rec);
    }
    c->table().flush();
    c->createTag({"KODE", "KODE", "", false, false});
    c->createTag({"N", "N", "", false, false});
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A journal as a writer killed after its intent leaves it: the index file
// it wrote against, then an edit of record 1.
void leaveJournal(const std::string& folder)
{
    const std::string cdx = readAll(folder + "/W.CDX");
    xb::CdxJournal j;
    j.openForWriting(xb::CdxJournal::pathFor(folder + "/W.CDX"), 0666);
    (void)j.read();
    j.append('F', cdx.substr(464, 8) + cdx.substr(0, 12));
    std::string intent;
    xb::CdxJournal::put(intent, 1, 4);
    j.append('E', intent);
}

struct Figures {
    double firstOpenSeek = 0;   // ms
    double openSeek = 0;        // ms, each after the first
    double lookup = 0;          // ms for the whole statement, the first time
    double again = 0;           // ms for it once more
    bool found = true;
};

Figures measure(const std::string& folder, uint32_t n)
{
    Figures f;
    std::mt19937 rng(11);
    const std::string table = folder + "/W.DBF";
    constexpr int kOpens = 200;
    for (int i = 0; i <= kOpens; ++i) {
        const auto t = Clock::now();
        auto c = xb::Cursor::open(table, xb::OpenMode::Shared, true);
        c->setOrder("KODE");
        f.found = c->seek(xb::Value::chars(kode(1 + rng() % n))) && f.found;
        const double ms = msSince(t);
        if (i == 0) f.firstOpenSeek = ms;
        else f.openSeek += ms / kOpens;
    }
    zv::sql::Connection conn = zv::sql::Connection::openFolder(folder);
    for (double* ms : {&f.lookup, &f.again}) {
        const auto t = Clock::now();
        zv::sql::Query q = conn.prepare("SELECT a.kode, (SELECT b.n FROM w b WHERE b.kode = a.kode) AS m FROM w a "
                                        "WHERE a.n <= 500");
        uint32_t rows = 0;
        while (q.next()) ++rows;
        *ms = msSince(t);
        f.found = f.found && rows == 500;
    }
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-30s %14.2f %14.3f %16.1f %12.1f %s\n", what, f.firstOpenSeek, f.openSeek, f.lookup, f.again,
                f.found ? "" : "(NOT FOUND)");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "zv_mend_bench").string();
    const uint32_t n = argc > 2 ? uint32_t(std::stoul(argv[2])) : 200000;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::printf("%u records, tags KODE and N; reads in shared use, for reading only\n", n);
    makeTable(folder + "/W.DBF", n);
    std::printf("%-30s %14s %14s %16s %12s\n", "(ms)", "1st open+seek", "open+seek", "500 lookups", "again");
    print("no journal", measure(folder, n));
    leaveJournal(folder);
    print("a journal waits for a writer", measure(folder, n));
    {
        auto writer = xb::Cursor::open(folder + "/W.DBF");   // mends
    }
    print("after the mend", measure(folder, n));
    std::filesystem::remove_all(folder);
    return 0;
}
