// A stored report whose query gives more rows than a result may hold (a
// million): the report reads its rows, is refused with its message, and the
// memory it took should go back. Prints the process's memory (resident)
// before the report, at its peak and after the refusal.
//
// Usage: refused_report_bench [rows]   (default 1,000,001; the table is
// written first and not counted)
#include "report/PageStore.h"
#include "report/Report.h"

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

using namespace zv::report;

namespace {

// The title counts the rows: the report reads all of them before its first page.
const char* const kLayout = R"(<report name="Liste" title="Alle rader">
  <page width="210" height="297" left="15" top="12" right="15" bottom="12"/>
  <font family="Arial" size="9"/>
  <data name="Rader">SELECT kode, navn, adresse, belop FROM rader ORDER BY navn</data>
  <title height="10">
    <text x="0" y="0" w="40" h="5">Antall rader:</text>
    <total x="40" y="0" w="20" h="5" kind="count" align="right"/>
  </title>
  <detail data="Rader" height="4.5">
    <field x="0" y="0" w="20" h="4.5" field="kode"/>
    <field x="20" y="0" w="60" h="4.5" field="navn"/>
    <field x="82" y="0" w="60" h="4.5" field="adresse"/>
    <field x="150" y="0" w="30" h="4.5" field="belop" format="# ##0.00" align="right"/>
  </detail>
</report>)";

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
    Report report(parseLayout(QString::fromUtf8(kLayout)));
    report.setConnection(std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(
        dir.path().toStdString(), zv::sql::ConnectionOptions{0, 0, std::chrono::milliseconds(0)})));
    const double before = residentMb();
    QString refusal;
    const auto start = std::chrono::steady_clock::now();
    try {
        PageStore store(report.layout().name, report.layout().title, report.layout().page);
        report.run(store);
    } catch (const ReportError& e) {
        refusal = e.message();
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double after = residentMb();
    std::printf("refused_report_bench: %d rows, %.1f s; memory before %.0f MB, peak %.0f MB, after %.0f MB "
                "(%+.0f MB)\n%s\n",
                rows, took, before, peakMb(), after, after - before,
                refusal.isEmpty() ? "not refused" : qPrintable(QStringLiteral("refused: ") + refusal));
    return refusal.isEmpty() ? 1 : 0;
}
