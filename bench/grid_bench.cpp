// Grid model over a table of 1,000,000 records: how long until a list shows,
// how long its first rows take, scrolling to the end and changing the order,
// and the memory the list keeps per record, with the table in shared use (as
// lists read it) and in exclusive use side by side. Prints its figures next
// to the figures a list must meet. Not run by the tests.
#include "GridTiming.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "db/tests/TestTables.h"

#include "xbase/Cursor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace zv::db;
using bench::Clock;
using bench::ms;
using bench::show;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000u;
    QTemporaryDir dir;
    const std::string file = dir.filePath("REGISTER.DBF").toStdString();

    auto t = Clock::now();
    testtables::writePlainDbf(file, {{"NR", 'N', 8}, {"NAVN", 'C', 30}, {"POSTNR", 'C', 4}, {"BELOP", 'N', 10, 2}},
                              n, [](uint32_t r, std::vector<std::string>& v) {
                                  const uint32_t k = (r * 2654435761u) % 1000003u;
                                  v[0] = std::to_string(r);
                                  v[1] = "Navn " + std::to_string(k);
                                  v[2] = std::to_string(1000 + k % 9000);
                                  v[3] = std::to_string(k % 100000) + ".50";
                              });
    std::printf("table of %u records written        %8.1f ms\n", n, ms(t));
    t = Clock::now();
    {
        auto c = xb::Cursor::open(file);
        c->createTag({"NAVN", "NAVN", "", false, false});
        c->createTag({"POSTNR", "POSTNR+STR(NR,8)", "", false, false});
        // Every thousandth record deleted, as a register that has lived has some.
        for (uint32_t r = 1000; r <= n; r += 1000) c->setDeleted(r, true);
    }
    std::printf("two tags built, %4u records deleted %8.1f ms\n", n / 1000, ms(t));

    struct Figures {
        double snapshot = 0, first50 = 0, toEnd = 0, reorder = 0, scope = 0, perRecord = 0;
        unsigned visible = 0;
        int scoped = 0;
    };
    // The same list over the table in shared use and in exclusive use.
    auto measure = [&](bool exclusive) {
        Figures f;
        TableDataSet ds;
        ds.setDatabaseName(dir.path());
        ds.setTableName("REGISTER");
        ds.setIndexName("NAVN");
        ds.setExclusive(exclusive);
        auto t = Clock::now();
        ds.open();
        DataSource src(&ds);
        GridModel model(&src);
        f.snapshot = ms(t);
        f.perRecord = double(model.snapshotBytes()) / double(n);
        f.visible = unsigned(model.rowCount());
        t = Clock::now();
        show(model, 0, 50);
        f.first50 = ms(t);
        t = Clock::now();
        show(model, model.rowCount() - 50, model.rowCount());
        ds.last();
        f.toEnd = ms(t);
        t = Clock::now();
        ds.setIndexName("POSTNR");
        show(model, 0, 50);
        f.reorder = ms(t);
        t = Clock::now();
        ds.setScope("5000", "5999");
        show(model, 0, 50);
        f.scope = ms(t);
        f.scoped = model.rowCount();
        return f;
    };
    const Figures sh = measure(false), ex = measure(true);

    std::printf("rows in the list                    %8u\n", sh.visible);
    std::printf("%-36s %8s %10s\n", "", "shared", "exclusive");
    std::printf("open and snapshot in tag order      %8.1f ms %7.1f ms   (must be <= 500 ms)\n", sh.snapshot, ex.snapshot);
    std::printf("first 50 rows shown                 %8.1f ms %7.1f ms   (must be <= 50 ms)\n", sh.first50, ex.first50);
    std::printf("last 50 rows shown, dataset at end  %8.1f ms %7.1f ms\n", sh.toEnd, ex.toEnd);
    std::printf("order changed, first 50 rows        %8.1f ms %7.1f ms\n", sh.reorder, ex.reorder);
    std::printf("scope set (%7d rows), 50 rows     %8.1f ms %7.1f ms\n", sh.scoped, sh.scope, ex.scope);
    std::printf("snapshot memory per record          %8.1f bytes (must be <= 16 bytes)\n", sh.perRecord);
    return 0;
}
