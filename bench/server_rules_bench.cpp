// What the tables' rules cost a save through zvserver: the same edits and
// appends over loopback to a table the rules know (NMKADR: bytes, values,
// two keys) and to a copy of it under a name they do not know (bytes only).
// Not run by the tests.
//   server_rules_bench [ROWS [EDITS [APPENDS]]]
#include "db/tests/TestTables.h"

#include "remote/Connection.h"
#include "BenchServer.h"

#include "xbase/Cursor.h"
#include "xbase/TableCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Figures {
    double edit = 0, append = 0;
};

// Edits that keep the keys (a name changed) and appends of new keys.
Figures measure(zv::remote::Connection& connection, const char* table, uint32_t rows, int edits, int appends)
{
    auto c = connection.open("BENCH", table, xb::OpenMode::Shared, false);
    const int navn = c->schema().find("NAVN"), rekv = c->schema().find("REKV"), virid = c->schema().find("VIRID");
    Figures f;
    auto t = Clock::now();
    for (int i = 0; i < edits; ++i) {
        // Multiplication binds before %, so r = 1 + (i * 7919 % rows) stays within 1..rows and
        // visits the table out of order. With rows 100000 and i 13, this gives 102947 % 100000 + 1
        // = 2948. rows must not be zero.
        const uint32_t r = 1 + uint32_t(i) * 7919u % rows;
        xb::Record rec = c->read(r);
        c->setValue(rec, navn, xb::Value::chars("Endret " + std::to_string(i)));
        c->write(rec);
    }
    // Dividing the double total by the count gives the mean; zero edits gives NaN rather than a
    // crash.
    f.edit = msSince(t) / edits;
    t = Clock::now();
    for (int i = 0; i < appends; ++i) {
        xb::Record rec = c->blank();
        char key[16];
        // Keys Z00000, Z00001 and so on fit REKV's six characters and cannot equal the
        // space-padded digit keys main writes.
        std::snprintf(key, sizeof key, "Z%05d", i);
        c->setValue(rec, rekv, xb::Value::chars(key));
        // VIRID goes on past the existing ones: with rows 100000, i 0 gives " 100001" in seven
        // characters.
        std::snprintf(key, sizeof key, "%7u", rows + 1 + uint32_t(i));
        c->setValue(rec, virid, xb::Value::chars(key));
        c->setValue(rec, navn, xb::Value::chars("Ny adressat"));
        c->append(rec);
    }
    // As with edits, the total time is averaged over the appends.
    f.append = msSince(t) / appends;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 100000u;
    const int edits = argc > 2 ? std::stoi(argv[2]) : 2000;
    const int appends = argc > 3 ? std::stoi(argv[3]) : 500;
    QTemporaryDir dir;
    const std::string folder = bench::BenchServer::database(dir).toStdString();
    zv::db::testtables::writePlainDbf(folder + "/NMKADR.DBF",
                              {{"REKV", 'C', 6}, {"VIRID", 'C', 7}, {"NAVN", 'C', 30}, {"NUMMER", 'C', 12}}, n,
                              [](uint32_t r, std::vector<std::string>& v) {
                                  char key[16];
                                  // Right-aligned to the field widths, so r 5 gives five spaces
                                  // and 5 for REKV, and six spaces and 5 for VIRID. This is the
                                  // same form measure uses for new VIRIDs.
                                  std::snprintf(key, sizeof key, "%6u", r);
                                  v[0] = key;
                                  std::snprintf(key, sizeof key, "%7u", r);
                                  v[1] = key;
                                  // The unsigned product wraps modulo 2^32 and scatters the names;
                                  // r 1 gives 2654435761 % 1000003 = 427799.
                                  v[2] = "Adressat " + std::to_string((r * 2654435761u) % 1000003u);
                                  v[3] = "974760673";
                              });
    {
        // The braces end this cursor before the files are copied, so ADRKOPI is copied with the
        // tags made here.
        auto c = xb::Cursor::open(folder + "/NMKADR.DBF");
        c->createTag({"NMKADR", "REKV", "", false, false});
        c->createTag({"VIRID", "VIRID", "", false, false});
    }
    // Both the data and the index file are copied, giving the same records and tags under another
    // name.
    for (const char* ext : {".DBF", ".CDX"})
        std::filesystem::copy_file(folder + "/NMKADR" + ext, folder + "/ADRKOPI" + ext);
    const bench::BenchServer server(dir);
    auto connection = server.connect();
    // The copy is measured first. Both runs share one connection and use the same row numbers and
    // keys, each on its own files.
    const Figures plain = measure(*connection, "ADRKOPI", n, edits, appends);
    const Figures ruled = measure(*connection, "NMKADR", n, edits, appends);
    // The last column is the time with the rules minus the time for bytes only.
    std::printf("%u addressees, server over loopback     bytes only   with the rules   rules' share\n", n);
    std::printf("%-38s %9.3f ms %13.3f ms %11.3f ms\n", "edit keeping the keys (a save)", plain.edit, ruled.edit,
                ruled.edit - plain.edit);
    std::printf("%-38s %9.3f ms %13.3f ms %11.3f ms\n", "append with two new keys", plain.append, ruled.append,
                ruled.append - plain.append);
    return 0;
}
