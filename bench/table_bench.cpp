// Table engine figures: appending records of the reference shape (with
// memos) in shared use record by record, under a file lock and in exclusive
// use; then a full sequential scan summing ANTALL and a filter over every
// record, in shared and in exclusive use side by side.
// Usage: table_bench [records] [folder]
#include "xbase/Table.h"
#include "xbase/tests/ReferenceData.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace xb;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Creates a fresh table of the reference shape, then times opening it, appending n generated
// records and closing it. The creation itself is outside the timing.
double appendRecords(const std::string& path, uint32_t n, OpenMode mode, bool fileLock = false)
{
    // Each field is given as name, type, length and decimals: six fields, the last a memo.
    Table::create(path, Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0,ANTALL,N,5,0,DATO,D,8,0,"
                                                     "MERKNAD,M,10,0"));
    const auto start = Clock::now();
    auto t = Table::open(path, mode);
    // With fileLock the whole run holds one file lock. A refused lock throws, and main reports it
    // and removes the folder.
    if (fileLock && !t->lockFile()) throw Error(Error::Kind::Locked, path, "benchmark", "no file lock");
    testdata::ReferenceGenerator gen;
    for (uint32_t i = 0; i < n; ++i) {
        // The check in main on the ANTALL total relies on this generator giving the same records
        // on every run.
        const testdata::ReferenceRecord g = gen.next();
        Record r = t->blank();
        t->setValue(r, 0, Value::chars(g.t));
        t->setValue(r, 1, Value::chars(g.kode));
        t->setValue(r, 2, Value::chars(g.tekst));
        t->setValue(r, 3, Value::number(g.antall));
        t->setValue(r, 4, Value::date(g.dato));
        // Records whose generated remark is empty get no memo.
        if (!g.merknad.empty()) t->setMemo(r, 5, g.merknad);
        t->append(r);
    }
    // The table is closed inside the timed span, so the work done on close counts toward the
    // figure.
    t.reset();
    return seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    // A non-numeric argument parses as 0, which gives empty tables.
    const uint32_t n = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000000u;
    std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    std::string folder = base + "/zv_table_bench_XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so folder then names the
    // directory it made.
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    try {
        std::printf("table_bench: %u records of the reference shape in %s\n", n, folder.c_str());
        // Each mode writes its own file, so every run appends to an empty table.
        const double shared = appendRecords(folder + "/SHARED.DBF", n, OpenMode::Shared);
        std::printf("append, shared use, locks per record: %7.2f s   (goal <= 5 s; another engine: 26 s)\n", shared);
        const double locked = appendRecords(folder + "/FLOCK.DBF", n, OpenMode::Shared, true);
        std::printf("append, shared use under a file lock: %7.2f s\n", locked);
        const double exclusive = appendRecords(folder + "/EXCL.DBF", n, OpenMode::Exclusive);
        std::printf("append, exclusive use: %7.2f s\n", exclusive);

        // The same reads in shared and in exclusive use.
        struct Reads {
            // Seconds for the scan and the filter, the scan's ANTALL total, and how many records
            // pass the filter.
            double scan = 0, filter = 0, sum = 0;
            uint32_t passing = 0;
        };
        auto reads = [&](OpenMode mode) {
            Reads r;
            // Both modes read SHARED.DBF, the table appended record by record.
            auto t = Table::open(folder + "/SHARED.DBF", mode, mode == OpenMode::Shared);
            const int antall = t->schema().find("ANTALL");
            auto start = Clock::now();
            // Records are numbered from 1 to recordCount, and the total is kept as a double.
            for (uint32_t i = 1; i <= t->recordCount(); ++i) r.sum += t->read(i).fieldValue(antall).num;
            r.scan = seconds(start);
            start = Clock::now();
            t->setBaseFilter("T=\"A\" .AND. ANTALL>0");
            // Setting the filter and counting are timed together.
            r.passing = t->countPassing();
            r.filter = seconds(start);
            return r;
        };
        const Reads sh = reads(OpenMode::Shared), ex = reads(OpenMode::Exclusive);
        std::printf("%-30s %10s %10s   %s\n", "", "shared", "exclusive", "goal");
        // The known total is checked only for the default 1,000,000 records, and the exclusive
        // scan must give the same total as the shared one.
        std::printf("%-30s %8.2f s %8.2f s   <= 0.5 s; another engine: about 2 s   sum %.0f%s\n", "scan, sum ANTALL", sh.scan,
                    ex.scan, sh.sum,
                    n == 1000000u ? (sh.sum == 44986393802.0 && ex.sum == sh.sum ? " (right)" : " (WRONG, expected 44986393802)")
                                  : "");
        std::printf("%-30s %8.2f s %8.2f s   <= 1 s   %u records pass\n", "filter T=\"A\" .AND. ANTALL>0", sh.filter,
                    ex.filter, sh.passing);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "table_bench: %s\n", e.what());
        // The folder is removed on failure as well as on success.
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
