// Readers while a mend waits: a dead writer's journal beside the index makes
// every reader that may not write read each tag it uses from memory, made
// once for the process: a copy of the index mended in memory as the next
// writer will mend it (a journal that names a few records), or else a build
// of the tag from the records. Measured on a table of 200,000 records (by
// default) with two tags, without a journal, with one pending that names
// 999 or 5,000 edited records, one edited record, the append of the last
// 10,000 records (too many to mend: the tags are built), and after a
// writer has mended it:
// - a correlated SQL lookup: 500 outer rows (by tag N), each looking up a
//   record of the same table by its key (tag KODE) through the provider
//   (which opens the table for reading in shared use), first in a process
//   that has read neither tag yet (the statement makes both), then once more;
// - an open for reading and one seek, again and again (what a list or a
//   lookup field does), the first one apart (on a copy of the folder, so
//   that it too makes its tag);
// - the same statement on that copy, its KODE made by the seeks.
// With a number of edits as a third argument it measures only the first
// statement while a journal names that many (and after the mend), each on
// 20 fresh copies of the folder (a copy is a file of its own to the
// process), for a profiler to look at.
// Usage: mend_bench [folder] [records] [edits [moved]]
#include "sql/Connection.h"
#include "xbase/CdxJournal.h"
#include "xbase/Cursor.h"

#include <algorithm>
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

// A journal as a writer killed after its intents leaves it: the index file
// it wrote against, then edits of records 1 to `edits` (each naming its old
// KODE key, as an edit that changes the key does), or the append of records
// `first` to `last`. `moved`: the records were written with a new KODE
// before the kill (the index still holds the old one: the mend moves every
// entry); else the kill came before they were written.
void leaveJournal(const std::string& folder, uint32_t edits, uint32_t first = 0, uint32_t last = 0, bool moved = false)
{
    const std::string cdx = readAll(folder + "/W.CDX");
    xb::CdxJournal j;
    j.openForWriting(xb::CdxJournal::pathFor(folder + "/W.CDX"), 0666);
    (void)j.read();
    j.append('F', cdx.substr(464, 8) + cdx.substr(0, 12));
    std::string intent;
    if (first == 0) {
        auto t = xb::Table::open(folder + "/W.DBF", xb::OpenMode::Exclusive);
        for (uint32_t r = 1; r <= edits; ++r) {
            intent.clear();
            xb::CdxJournal::put(intent, r, 4);
            std::string tag = "KODE";
            tag.resize(10, ' ');
            intent += tag;
            xb::Record rec = t->read(r);
            const std::string key = rec.fieldValue(0).str;
            if (moved) {
                // Written without the cursor: no index hook sees it.
                std::string now = key;
                if (!now.empty()) now[0] = 'M';
                t->setValue(rec, 0, xb::Value::chars(now));
                t->write(rec);
            }
            xb::CdxJournal::put(intent, key.size(), 2);
            intent += key;
            j.append('E', intent);
        }
    } else {
        xb::CdxJournal::put(intent, first, 4);
        xb::CdxJournal::put(intent, last, 4);
        j.append('A', intent);
    }
}

struct Figures {
    double lookup = 0;          // ms for the whole statement, the first time in the process
    double again = 0;           // ms for it once more
    double firstOpenSeek = 0;   // ms
    double openSeek = 0;        // ms, each after the first
    double afterSeeks = 0;      // ms for the statement after the seeks
    bool found = true;
};

double lookup(const std::string& folder, bool& found)
{
    zv::sql::Connection conn = zv::sql::Connection::openFolder(folder);
    const auto t = Clock::now();
    zv::sql::Query q = conn.prepare("SELECT a.kode, (SELECT b.n FROM w b WHERE b.kode = a.kode) AS m FROM w a "
                                    "WHERE a.n <= 500");
    uint32_t rows = 0;
    while (q.next()) ++rows;
    const double ms = msSince(t);
    found = found && rows == 500;
    return ms;
}

// The folder is copied for the seeks (a file of its own: nothing made for
// the first is read for it).
// `moved`: records whose KODE moved are sought by codes no longer there
// (a seek may miss).
Figures measure(const std::string& folder, uint32_t n, bool moved = false)
{
    Figures f;
    f.lookup = lookup(folder, f.found);
    f.again = lookup(folder, f.found);
    const std::string copy = folder + "_seeks";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(folder, copy);
    std::mt19937 rng(11);
    constexpr int kOpens = 200;
    for (int i = 0; i <= kOpens; ++i) {
        const auto t = Clock::now();
        auto c = xb::Cursor::open(copy + "/W.DBF", xb::OpenMode::Shared, true);
        c->setOrder("KODE");
        f.found = (c->seek(xb::Value::chars(kode(1 + rng() % n))) || moved) && f.found;
        const double ms = msSince(t);
        if (i == 0) f.firstOpenSeek = ms;
        else f.openSeek += ms / kOpens;
    }
    f.afterSeeks = lookup(copy, f.found);
    std::filesystem::remove_all(copy);
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%-34s %12.1f %8.1f %14.2f %10.3f %12.1f %s\n", what, f.lookup, f.again, f.firstOpenSeek, f.openSeek,
                f.afterSeeks, f.found ? "" : "(NOT FOUND)");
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
    if (argc > 3) {
        const uint32_t edits = uint32_t(std::stoul(argv[3]));
        const bool moved = argc > 4 && std::string(argv[4]) == "moved";
        const auto firstStatements = [&](const std::string& from) {
            double total = 0;
            bool found = true;
            constexpr int kRuns = 20;
            for (int i = 0; i < kRuns; ++i) {
                const std::string copy = from + "_" + std::to_string(i);
                std::filesystem::remove_all(copy);
                std::filesystem::copy(from, copy);
                total += lookup(copy, found);
                std::filesystem::remove_all(copy);
            }
            return std::to_string(total / kRuns) + (found ? "" : " (NOT FOUND)");
        };
        const std::string many = folder + "_many";
        std::filesystem::remove_all(many);
        std::filesystem::copy(folder, many);
        leaveJournal(many, std::min(edits, n), 0, 0, moved);
        std::printf("first statement, a journal names %u edits%s: %s ms\n", edits, moved ? " (keys moved)" : "",
                    firstStatements(many).c_str());
        {
            auto writer = xb::Cursor::open(many + "/W.DBF");   // mends
        }
        std::printf("first statement after the mend: %s ms\n", firstStatements(many).c_str());
        std::filesystem::remove_all(many);
        std::filesystem::remove_all(folder);
        return 0;
    }
    std::printf("%-34s %12s %8s %14s %10s %12s\n", "(ms)", "500 lookups", "again", "1st open+seek", "open+seek",
                "after seeks");
    print("no journal", measure(folder, n));
    const std::string many = folder + "_many";
    for (const bool moved : {false, true}) {
        for (const uint32_t edits : {999u, 5000u}) {
            std::filesystem::remove_all(many);
            std::filesystem::copy(folder, many);
            leaveJournal(many, std::min(edits, n), 0, 0, moved);
            print(("a journal names " + std::to_string(edits) + (moved ? " moved keys" : " edits")).c_str(),
                  measure(many, n, moved));
        }
    }
    std::filesystem::remove_all(many);
    std::filesystem::copy(folder, many);
    leaveJournal(folder, 1);
    print("a journal names 1 edit", measure(folder, n));
    leaveJournal(many, 0, n > 10000 ? n - 9999 : 1, n);
    print("a journal names 10,000 appends", measure(many, n));
    std::filesystem::remove_all(many);
    {
        auto writer = xb::Cursor::open(folder + "/W.DBF");   // mends
    }
    print("after the mend", measure(folder, n));
    std::filesystem::remove_all(folder);
    return 0;
}
