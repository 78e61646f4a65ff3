// Table engine figures: appending records of the reference shape (with
// memos), a full sequential scan summing ANTALL, and a filter over every
// record. Usage: table_bench [records] [folder]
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

double appendRecords(const std::string& path, uint32_t n, OpenMode mode, bool fileLock = false)
{
    Table::create(path, Table::parseFieldDefinitions("T,C,1,0,KODE,C,6,0,TEKST,C,30,0,ANTALL,N,5,0,DATO,D,8,0,"
                                                     "MERKNAD,M,10,0"));
    const auto start = Clock::now();
    auto t = Table::open(path, mode);
    if (fileLock && !t->lockFile()) throw Error(Error::Kind::Locked, path, "benchmark", "no file lock");
    testdata::ReferenceGenerator gen;
    for (uint32_t i = 0; i < n; ++i) {
        const testdata::ReferenceRecord g = gen.next();
        Record r = t->blank();
        t->setValue(r, 0, Value::chars(g.t));
        t->setValue(r, 1, Value::chars(g.kode));
        t->setValue(r, 2, Value::chars(g.tekst));
        t->setValue(r, 3, Value::number(g.antall));
        t->setValue(r, 4, Value::date(g.dato));
        if (!g.merknad.empty()) t->setMemo(r, 5, g.merknad);
        t->append(r);
    }
    t.reset();
    return seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t n = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 1000000u;
    std::string base = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    std::string folder = base + "/zv_table_bench_XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    try {
        std::printf("table_bench: %u records of the reference shape in %s\n", n, folder.c_str());
        const double shared = appendRecords(folder + "/SHARED.DBF", n, OpenMode::Shared);
        std::printf("append, shared use, locks per record: %7.2f s   (goal <= 5 s; another engine: 26 s)\n", shared);
        const double locked = appendRecords(folder + "/FLOCK.DBF", n, OpenMode::Shared, true);
        std::printf("append, shared use under a file lock: %7.2f s\n", locked);
        const double exclusive = appendRecords(folder + "/EXCL.DBF", n, OpenMode::Exclusive);
        std::printf("append, exclusive use: %7.2f s\n", exclusive);

        auto t = Table::open(folder + "/SHARED.DBF", OpenMode::Shared, true);
        const int antall = t->schema().find("ANTALL");
        auto start = Clock::now();
        double sum = 0;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) sum += t->read(r).fieldValue(antall).num;
        const double scan = seconds(start);
        std::printf("scan, sum ANTALL:      %7.2f s   (goal <= 0.5 s; another engine: about 2 s)  sum %.0f%s\n", scan,
                    sum, n == 1000000u ? (sum == 44986393802.0 ? " (right)" : " (WRONG, expected 44986393802)") : "");

        try {
            start = Clock::now();
            t->setBaseFilter("T=\"A\" .AND. ANTALL>0");
            const uint32_t passing = t->countPassing();
            std::printf("filter T=\"A\" .AND. ANTALL>0: %7.2f s   (goal <= 1 s)  %u records pass\n", seconds(start),
                        passing);
        } catch (const Error& e) {
            std::printf("filter: not measured (%s)\n", e.what());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "table_bench: %s\n", e.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
