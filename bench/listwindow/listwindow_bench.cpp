// The program's addressee list over 100,000 addressees (by default), opened
// as a user opens it: the main window's "Adressater" item clicked, until the
// list window has drawn its first screen. On the demo folder with its
// addressee table replaced by one of that size, first on the folder and then
// through zvserver on loopback, a few times each (the first open of a
// process apart); time and round trips. Not run by the tests.
//   ZV_BENCH_ROWS=100000 ZV_BENCH_TIMES=3 listwindow_bench
#include "DemoProgram.h"
#include "DictionaryTables.h"

#include "db/ServerConnection.h"
#include "testsupport/ServerStation.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

uint32_t fromEnvironment(const char* name, uint32_t otherwise)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? uint32_t(v) : otherwise;
}

class ListWindowBench : public zv::test::DemoProgram {
protected:
    // The list opened `times` times from the main window, closed between:
    // milliseconds and round trips of each open.
    std::vector<std::pair<double, quint64>> openList(uint32_t times)
    {
        std::vector<std::pair<double, quint64>> took;
        for (uint32_t i = 0; i < times; ++i) {
            zv::db::forgetServerAnswers();
            const quint64 before = zv::db::serverRoundTrips();
            const auto t = Clock::now();
            click("acAdr");
            auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
            if (!list) {
                ADD_FAILURE() << "the list did not open: " << dialogs->texts().join(QLatin1Char('\n')).toStdString();
                return took;
            }
            QApplication::processEvents();
            list->grab();
            took.emplace_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count(),
                              zv::db::serverRoundTrips() - before);
            EXPECT_GE(list->ListTable()->recordCount(), 1);
            list->close();
            QApplication::processEvents();
        }
        return took;
    }

    static void print(const char* where, const std::vector<std::pair<double, quint64>>& took)
    {
        std::printf("%-22s", where);
        for (const auto& [ms, trips] : took) std::printf("  %8.1f ms (%llu trips)", ms, (unsigned long long)trips);
        std::printf("\n");
    }
};

TEST_F(ListWindowBench, TheAddresseeListOnTheFolderAndThroughTheServer)
{
    const uint32_t rows = fromEnvironment("ZV_BENCH_ROWS", 100000);
    const uint32_t times = fromEnvironment("ZV_BENCH_TIMES", 3);
    for (const char* ext : {".DBF", ".CDX", ".FPT"}) QFile::remove(demo->filePath(QStringLiteral("NMKADR") + QLatin1String(ext)));
    bench::MakeAddressees(demo->path(), rows);

    logIn();
    const auto local = openList(times);
    main.reset();

    zv::test::TestServer server(demo->path());
    ASSERT_TRUE(server.ok());
    ServerMode = true;
    ServerDataPath = server.servedDatabase();
    zv::db::connectServer(zv::test::stationLogin(server));
    ASSERT_TRUE(zv::db::useServerDatabase(ServerDataPath));
    logIn();
    const auto served = openList(times);
    main.reset();
    zv::test::ServedStation::leaveServerMode();

    std::printf("the addressee list window, %u addressees, from the click until its first screen is drawn:\n", rows);
    print("on the folder", local);
    print("server, loopback", served);
    std::printf("goal: through the server within 2x of the folder\n");
}

} // namespace
