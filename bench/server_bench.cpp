// A list, a record window and seeks through zvserver, over loopback and over
// a link that holds every byte 5 ms each way, against the same work on the
// folder (on this machine's disk, and through a file share behind the same
// delay where one can be set up): round trips and time until a list of
// 100,000 addressees shows its
// first screen, scrolling inside that screen, a record window (its own
// dataset opened on the record, an edit begun and cancelled, closed), and
// 10,000 seeks; the program's own addressee list (its data module opened as
// the list window opens it, a grid over its columns) over 100,000 addressees
// of the dictionary's table, on the folder and through the server on
// loopback; and a stored report's GROUP BY over a million rows, run by the
// SQL provider over the folder or on the server. Not run by the tests.
//   server_bench [ROWS [SEEKS [DELAY_MS [REPORT_ROWS]]]]
#include "BenchServer.h"
#include "DelayedLink.h"
#include "DelayedShare.h"
#include "DictionaryTables.h"
#include "GridTiming.h"

#include "core/uGlobals.h"
#include "registers/zvdmBrowseAdr.h"

#include "db/DataSource.h"
#include "db/ServerConnection.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "db/TableDataSet.h"
#include "db/tests/TestTables.h"

#include "remote/Connection.h"

#include "sql/Connection.h"
#include "sql/Served.h"
#include "xbase/Cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>

using namespace zv::db;
using bench::Clock;
using bench::ms;
using bench::show;

namespace {

struct Figures {
    double firstScreen = 0, scroll = 0, window = 0, seeks = 0;
    uint64_t firstTrips = 0, scrollTrips = 0, windowTrips = 0, seekTrips = 0;
};

char* keyOf(char (&key)[16], uint32_t recno)
{
    std::snprintf(key, sizeof key, "%6u", recno);
    return key;
}

// A stored report's GROUP BY over `rows` records: its dataset opened as the
// reports window opens it, over the folder, over the share of it (when there
// is one) or through the server; seconds and round trips.
void groupByReport(const QString& folder, const QString& share, uint32_t rows, zv::remote::Connection& connection)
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
    // Over the folder, over its share, through the server.
    const QString where[3] = {folder, share, QStringLiteral("BENCH")};
    double seconds[3] = {};
    uint64_t trips = 0;
    int groups[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (where[i].isEmpty()) continue;
        const uint64_t before = connection.calls();
        const auto t = Clock::now();
        SqlDataSet report;
        report.setConnection(SqlDataSet::connect(connectionString.arg(where[i])));
        report.setSql(sql);
        report.open();
        seconds[i] = ms(t) / 1000.0;
        if (i == 2) trips = connection.calls() - before;
        groups[i] = report.recordCount();
    }
    zv::sql::setServedFolders({});
    std::printf("stored report, GROUP BY over %u rows (%d groups): local %.2f s, share %s, server %.2f s in %llu round "
                "trips\n",
                rows, groups[2], seconds[0],
                share.isEmpty() ? "-" : QStringLiteral("%1 s").arg(seconds[1], 0, 'f', 2).toUtf8().constData(),
                seconds[2], (unsigned long long)trips);
}

// The work, on the folder (no connection) or through a connection.
Figures measure(const QString& folder, const std::shared_ptr<zv::remote::Connection>& connection, uint32_t n,
                int seeks)
{
    Figures f;
    auto trips = [&] { return connection ? connection->calls() : 0; };
    auto point = [&](TableDataSet& ds, const char* order) {
        if (connection) ds.setServer(connection);
        ds.setDatabaseName(connection ? QStringLiteral("BENCH") : folder);
        ds.setTableName("NMKADR");
        ds.setIndexName(QString::fromLatin1(order));
    };
    TableDataSet ds;
    point(ds, "NMKADR2");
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

    // A record window: the list's record opened in a dataset of its own.
    char key[16];
    t = Clock::now();
    before = trips();
    {
        TableDataSet record;
        point(record, "NMKADR");
        record.open();
        record.findKey(QString::fromLatin1(keyOf(key, n / 2)), true);
        record.edit();
        record.cancel();
        record.close();
    }
    f.window = ms(t);
    f.windowTrips = trips() - before;

    ds.setIndexName("NMKADR");
    t = Clock::now();
    before = trips();
    for (int i = 0; i < seeks; ++i) ds.findKey(QString::fromLatin1(keyOf(key, 1 + (uint32_t(i) * 7919u) % n)));
    f.seeks = ms(t);
    f.seekTrips = trips() - before;
    return f;
}

// The addressee list as the program opens it: the list window's data module
// (the list's table in its order with its rows, the place and trade tables
// with theirs, the sub-units and the attached addressees) and a grid over the
// list's columns drawing its first screen. On the folder `folder`, or with
// `login` through the server's database BENCH; milliseconds and round trips.
std::pair<double, uint64_t> programList(const QString& folder, const zv::db::ServerLogin* login)
{
    DataPath = folder;
    LocalPath = folder;
    ServerMode = login != nullptr;
    ServerDataPath = login ? QStringLiteral("BENCH") : QString();
    if (login) zv::db::connectServer(*login);
    const uint64_t before = zv::db::serverRoundTrips();
    const auto t = Clock::now();
    double took = 0;
    uint64_t trips = 0;
    {
        TzvdmAdrMain dm;
        dm.tNmkadr->setIndexName(QStringLiteral("NMKADR2"));
        dm.tNmkadr->setListedOnOpen(true);
        dm.DoCreate();
        dm.tNmkadr->first();
        DataSource src(dm.tNmkadr);
        GridModel model(&src);
        show(model, 0, 40);
        took = ms(t);
        trips = zv::db::serverRoundTrips() - before;
        if (model.rowCount() < 40) std::printf("the list shows %d rows only\n", model.rowCount());
    }
    if (login) zv::db::disconnectServer();
    ServerMode = false;
    ServerDataPath.clear();
    return {took, trips};
}

// The dictionary's addressee table and the tables its list reads with it.
void programTables(const QString& folder, uint32_t n)
{
    bench::MakeAddressees(folder, n);
    bench::MakeTable(folder, "NMK52", 9000, [](uint32_t r) {
        return std::map<std::string, std::string>{{"POSTNR", std::to_string(999 + r)},
                                                  {"POSTSTED", "Sted " + std::to_string(r)}};
    });
    bench::MakeTable(folder, "NMK50", 10, [](uint32_t r) {
        return std::map<std::string, std::string>{{"T", "B"}, {"KODE", "SE0" + std::to_string(r - 1)},
                                                  {"TEKST", "Bransje " + std::to_string(r)}, {"TABID", bench::Right(r, 7)}};
    });
    for (const char* empty : {"NMKUEH", "NMKAUDIT", "NMKIMP", "NMK2M4"}) bench::MakeTable(folder, empty, 0, {});
}

void row(const char* what, double local, double shared, double loop, uint64_t loopTrips, double slow,
         uint64_t slowTrips, const char* goal)
{
    std::printf("%-34s %10.1f ms %10.1f ms %10.1f ms %6llu %10.1f ms %6llu  %s\n", what, local, shared, loop,
                (unsigned long long)loopTrips, slow, (unsigned long long)slowTrips, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 100000u;
    const int seeks = argc > 2 ? std::stoi(argv[2]) : 10000;
    const int delayMs = argc > 3 ? std::stoi(argv[3]) : 5;
    QTemporaryDir dir;
    const QString folder = bench::BenchServer::database(dir);
    const std::string file = (folder + "/NMKADR.DBF").toStdString();
    testtables::writePlainDbf(file, {{"REKV", 'C', 6}, {"NAVN", 'C', 30}, {"ADRESSE", 'C', 30}, {"POSTNR", 'C', 4}},
                              n, [](uint32_t r, std::vector<std::string>& v) {
                                  const uint32_t k = (r * 2654435761u) % 1000003u;
                                  char rekv[16];
                                  v[0] = keyOf(rekv, r);
                                  v[1] = "Adressat " + std::to_string(k);
                                  v[2] = "Gate " + std::to_string(k % 977);
                                  v[3] = std::to_string(1000 + k % 9000);
                              });
    {
        auto c = xb::Cursor::open(file);
        c->createTag({"NMKADR", "REKV", "", false, false});
        c->createTag({"NMKADR2", "NAVN", "", false, false});
    }
    const bench::BenchServer server(dir);
    bench::DelayedLink slowLink(server.port(), std::chrono::milliseconds(delayMs));

    const Figures local = measure(folder, nullptr, n, seeks);
    QDir(dir.path()).mkpath("share");
    bench::DelayedShare share(folder, dir.filePath("share"), std::chrono::milliseconds(delayMs));
    const Figures shared = share.mountPoint().isEmpty() ? Figures{} : measure(share.mountPoint(), nullptr, n, seeks);
    const Figures loop = measure(folder, server.connect(), n, seeks);
    const Figures slow = measure(folder, server.connect(slowLink.port()), n, seeks);
    std::printf("%u addressees                   local, disk  local, share %d ms  server, loopback  server, %d ms each way\n",
                n, delayMs, delayMs);
    std::printf("%-34s %13s %13s %13s %6s %13s %6s\n", "", "time", "time", "time", "trips", "time", "trips");
    row("open, first screen of 40 rows", local.firstScreen, shared.firstScreen, loop.firstScreen, loop.firstTrips,
        slow.firstScreen, slow.firstTrips, "goal <= 2 trips");
    row("scrolling inside the first screen", local.scroll, shared.scroll, loop.scroll, loop.scrollTrips, slow.scroll,
        slow.scrollTrips, "goal 0");
    row("record window: open, edit, cancel", local.window, shared.window, loop.window, loop.windowTrips, slow.window,
        slow.windowTrips, "open+seek+lock+unlock+close");
    char what[64];
    std::snprintf(what, sizeof what, "%d seeks", seeks);
    row(what, local.seeks, shared.seeks, loop.seeks, loop.seekTrips, slow.seeks, slow.seekTrips, "goal 1 a seek");
    if (share.mountPoint().isEmpty())
        std::printf("No file share: %s.\n", qPrintable(share.reason()));
    else
        std::printf("The share is the folder mounted with sshfs (no client caching) through a link that holds every "
                    "byte %d ms each way.\n",
                    delayMs);
    {
        QDir(dir.path()).mkpath("program/BENCH");
        const QString programFolder = dir.filePath("program/BENCH");
        programTables(programFolder, n);
        const bench::BenchServer programServer(dir, QStringLiteral("program"));
        zv::db::ServerLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = programServer.port();
        login.user = QStringLiteral("bench");
        login.password = QStringLiteral("bench-passord");
        login.pinFile = dir.filePath("pins");
        login.acceptFirst = [](const QString&) { return true; };
        const auto onFolder = programList(programFolder, nullptr);
        const auto served = programList(programFolder, &login);
        std::printf("the program's addressee list, %u rows, first screen: local %.1f ms, server on loopback %.1f ms in "
                    "%llu round trips (goal: within 2x of local)\n",
                    n, onFolder.first, served.first, (unsigned long long)served.second);
    }
    groupByReport(folder, share.mountPoint(), argc > 4 ? uint32_t(std::stoul(argv[4])) : 1000000u,
                  *server.connect());
    return 0;
}
