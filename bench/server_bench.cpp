// A list and seeks through zvserver over loopback, against the same work on
// the folder: round trips and time until a list of 100,000 addressees shows
// its first screen, scrolling inside that screen, a record opened for edit,
// and 10,000 seeks; and a stored report's GROUP BY over a million rows, run
// by the SQL provider over the folder or on the server. Not run by the tests. (A delay on the link multiplies
// the round trips: 5 ms each way adds 10 ms to each.)
#include "db/DataSource.h"
#include "GridTiming.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "db/TableDataSet.h"
#include "db/tests/TestTables.h"

#include "remote/Connection.h"
#include "Server.h"
#include "Users.h"

#include "sql/Connection.h"
#include "sql/Served.h"
#include "xbase/Cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace zv::db;
using bench::Clock;
using bench::ms;
using bench::show;

namespace {

struct Figures {
    double firstScreen = 0, scroll = 0, edit = 0, seeks = 0;
    uint64_t firstTrips = 0, scrollTrips = 0, editTrips = 0, seekTrips = 0;
};

// A stored report's GROUP BY over `rows` records: its dataset opened as the
// reports window opens it, over the folder or through the server; seconds
// and round trips.
void groupByReport(const QString& folder, uint32_t rows, zv::remote::Connection& connection)
{
    const std::string file = (folder + "/REF.DBF").toStdString();
    testtables::writePlainDbf(file, {{"T", 'C', 1}, {"KODE", 'C', 6}, {"TEKST", 'C', 30}, {"ANTALL", 'N', 9}}, rows,
                              [](uint32_t r, std::vector<std::string>& v) {
                                  const uint32_t k = (r * 2654435761u) % 1000003u;
                                  v[0] = std::string(1, char('A' + k % 20));
                                  char kode[16];
                                  std::snprintf(kode, sizeof kode, "%06u", k % 1000000u);
                                  v[1] = kode;
                                  v[2] = "Tekst " + std::to_string(k % 977);
                                  v[3] = std::to_string(k % 100000);
                              });
    const QString sql = QStringLiteral("SELECT t, COUNT(*) AS n, SUM(antall) AS sum, MAX(kode) AS siste FROM ref GROUP BY t");
    const QString connectionString = QStringLiteral("Provider=VFPOLEDB.1;Data Source=%1;Collating Sequence=MACHINE");
    zv::sql::setServedFolders([&connection](const std::string& f) -> std::shared_ptr<zv::sql::StatementServer> {
        return f == "BENCH" ? connection.statements("BENCH") : nullptr;
    });
    double seconds[2] = {};
    uint64_t trips[2] = {};
    int groups[2] = {};
    for (int remote = 0; remote < 2; ++remote) {
        const uint64_t before = connection.calls();
        const auto t = Clock::now();
        SqlDataSet report;
        report.setConnection(SqlDataSet::connect(connectionString.arg(remote ? QStringLiteral("BENCH") : folder)));
        report.setSql(sql);
        report.open();
        seconds[remote] = ms(t) / 1000.0;
        trips[remote] = connection.calls() - before;
        groups[remote] = report.recordCount();
    }
    zv::sql::setServedFolders({});
    std::printf("stored report, GROUP BY over %u rows (%d/%d groups)  %6.2f s  %6.2f s %5llu round trips\n", rows,
                groups[0], groups[1], seconds[0], seconds[1], (unsigned long long)trips[1]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 100000u;
    const int seeks = 10000;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("root/BENCH");
    const QString folder = dir.filePath("root/BENCH");
    const std::string file = (folder + "/NMKADR.DBF").toStdString();
    testtables::writePlainDbf(file, {{"REKV", 'C', 6}, {"NAVN", 'C', 30}, {"ADRESSE", 'C', 30}, {"POSTNR", 'C', 4}},
                              n, [](uint32_t r, std::vector<std::string>& v) {
                                  const uint32_t k = (r * 2654435761u) % 1000003u;
                                  char rekv[16];
                                  std::snprintf(rekv, sizeof rekv, "%6u", r);
                                  v[0] = rekv;
                                  v[1] = "Adressat " + std::to_string(k);
                                  v[2] = "Gate " + std::to_string(k % 977);
                                  v[3] = std::to_string(1000 + k % 9000);
                              });
    {
        auto c = xb::Cursor::open(file);
        c->createTag({"NMKADR", "REKV", "", false, false});
        c->createTag({"NMKADR2", "NAVN", "", false, false});
    }
    zv::server::initialiseCrypto();
    zv::server::Users(dir.filePath("state/users").toStdString()).add("bench", "bench-passord");
    zv::server::ServerOptions o;
    o.root = dir.filePath("root").toStdString();
    o.stateFolder = dir.filePath("state").toStdString();
    o.listen = "127.0.0.1";
    o.port = 0;
    zv::server::Server server(o);
    zv::remote::ConnectOptions c;
    c.host = "127.0.0.1";
    c.port = server.port();
    c.user = "bench";
    c.password = "bench-passord";
    c.acceptFirst = [](const std::string&) { return true; };
    auto connection = zv::remote::Connection::connect(c);

    auto measure = [&](bool remote) {
        Figures f;
        auto trips = [&] { return remote ? connection->calls() : 0; };
        TableDataSet ds;
        if (remote) ds.setServer(connection);
        ds.setDatabaseName(remote ? QStringLiteral("BENCH") : folder);
        ds.setTableName("NMKADR");
        ds.setIndexName("NMKADR2");
        auto t = Clock::now();
        uint64_t before = trips();
        ds.open();
        DataSource src(&ds);
        GridModel model(&src);
        show(model, 0, 40);
        f.firstScreen = ms(t);
        f.firstTrips = trips() - before;
        t = Clock::now();
        before = trips();
        for (int i = 0; i < 3; ++i) show(model, 0, 40);
        show(model, 10, 40);
        f.scroll = ms(t);
        f.scrollTrips = trips() - before;
        t = Clock::now();
        before = trips();
        ds.edit();
        ds.cancel();
        f.edit = ms(t);
        f.editTrips = trips() - before;
        ds.setIndexName("NMKADR");
        t = Clock::now();
        before = trips();
        for (int i = 0; i < seeks; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "%6u", 1 + (uint32_t(i) * 7919u) % n);
            ds.findKey(QString::fromLatin1(key));
        }
        f.seeks = ms(t);
        f.seekTrips = trips() - before;
        return f;
    };
    const Figures local = measure(false), remote = measure(true);
    std::printf("%u addressees, loopback                      local          server\n", n);
    std::printf("open, first screen of 40 rows        %8.1f ms  %8.1f ms %5llu round trips (goal <= 2)\n",
                local.firstScreen, remote.firstScreen, (unsigned long long)remote.firstTrips);
    std::printf("scrolling inside the first screen    %8.1f ms  %8.1f ms %5llu round trips (goal 0)\n", local.scroll,
                remote.scroll, (unsigned long long)remote.scrollTrips);
    std::printf("record opened for edit and cancelled %8.1f ms  %8.1f ms %5llu round trips\n", local.edit, remote.edit,
                (unsigned long long)remote.editTrips);
    std::printf("%d seeks                          %8.1f ms  %8.1f ms %5llu round trips (goal 1 a seek)\n", seeks,
                local.seeks, remote.seeks, (unsigned long long)remote.seekTrips);
    groupByReport(folder, argc > 2 ? uint32_t(std::stoul(argv[2])) : 1000000u, *connection);
    return 0;
}
