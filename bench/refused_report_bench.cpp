// A stored report ("Rapporter") whose query gives more rows than a result
// may hold (a million): its list reads the rows, is refused with its
// message, and the memory it took should go back; the same for a report
// layout whose data is read whole. Prints the process's memory (resident)
// before each, at the peak and after the refusal.
//
// Usage: refused_report_bench [rows]   (default 1,000,001; the table is
// written first and not counted)
#include "db/SqlDataSet.h"
#include "report/PageStore.h"
#include "report/ReportData.h"

#include "sql/Connection.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

using namespace zv::report;

namespace {

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void writeTable(const QString& folder, int rows)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("RADER.DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,7,0,NAVN,C,30,0,ADRESSE,C,25,0,BELOP,N,12,2"));
    auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    xb::Table& table = cursor->table();
    for (int i = 0; i < rows; ++i) {
        xb::Record rec = table.blank();
        table.setValue(rec, 0, xb::Value::chars(std::to_string(1000000 + i)));
        table.setValue(rec, 1, xb::Value::chars("Virksomhet nummer " + std::to_string(i) + " AS"));
        table.setValue(rec, 2, xb::Value::chars("Storgata " + std::to_string(i % 200 + 1)));
        table.setValue(rec, 3, xb::Value::number((i % 9973) * 12.5, 12, 2));
        cursor->append(rec);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000001;
    QTemporaryDir dir;
    writeTable(dir.path(), rows);
    auto connection = std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(
        dir.path().toStdString(), zv::sql::ConnectionOptions{0, 0, std::chrono::milliseconds(0)}));
    const QString sql = QStringLiteral("SELECT kode, navn, adresse, belop FROM rader ORDER BY navn");
    QString refusal;
    const auto run = [&](const char* what, const std::function<void()>& work) {
        const double before = residentMb();
        const auto start = std::chrono::steady_clock::now();
        QString said;
        try {
            work();
        } catch (const std::exception& e) {
            said = QString::fromUtf8(e.what());
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double after = residentMb();
        std::printf("%-28s %d rows, %.1f s; memory before %.0f MB, peak so far %.0f MB, after %.0f MB (%+.0f MB): %s\n",
                    what, rows, took, before, peakMb(), after, after - before,
                    said.isEmpty() ? "not refused" : qPrintable(said));
        refusal = said;
    };
    // "Rapporter": the stored report's query shown as a list.
    run("stored report (list)", [&] {
        zv::db::SqlDataSet list;
        list.setConnection(connection);
        list.setSql(sql);
        list.open();
    });
    // A report whose data is read whole before its first page.
    run("report data read whole", [&] {
        const DataTable all = runSql(*connection, sql, DataContext({}, nullptr));
        (void)all;
    });
    return refusal.isEmpty() ? 1 : 0;
}
