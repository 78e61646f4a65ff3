// Report engine figures: a list report (page header, 55 rows a page with a
// computed column, a page footer with "Side n av m") laid out page by page
// and written as a PDF file, as a long report goes from the preview's "Lagre
// som PDF" or the print dialog's "Fil". Prints the time of each stage, pages
// per second, the PDF's size and the process's peak memory.
//
// Usage: report_bench [pages] [--sql]
//   default   the rows are made as they are read (the engine and the PDF)
//   --sql     the rows come from a DBF table of a temporary data folder
//             through the SQL provider, ordered, as a layout's <data> reads
//             them (the table is written first and not timed)
#include "report/Output.h"
#include "report/PageStore.h"
#include "report/Report.h"

#include "sql/Connection.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zv::report;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char* const kLayout = R"(<report name="Liste" title="Adresseliste">
  <page width="210" height="297" left="15" top="12" right="15" bottom="12"/>
  <font family="Arial" size="9"/>
  <data name="Rader">SELECT kode, navn, adresse, postnr, belop FROM rader ORDER BY kode</data>
  <pageheader height="14">
    <text x="0" y="0" w="120" h="7" size="13" bold="true">Adresseliste</text>
    <sysvar x="120" y="1" w="60" h="5" kind="date" caption="Skrevet ut " align="right"/>
    <text x="0" y="8" w="20" h="5" bold="true">Kode</text>
    <text x="20" y="8" w="60" h="5" bold="true">Navn</text>
    <text x="82" y="8" w="60" h="5" bold="true">Adresse</text>
    <text x="150" y="8" w="30" h="5" bold="true" align="right">Beløp</text>
    <line x1="0" y1="13" x2="180" y2="13"/>
  </pageheader>
  <detail data="Rader" height="4.5">
    <field x="0" y="0" w="20" h="4.5" field="kode"/>
    <field x="20" y="0" w="60" h="4.5" field="navn"/>
    <expr x="82" y="0" w="66" h="4.5">ALLTRIM(adresse) + ', ' + postnr</expr>
    <field x="150" y="0" w="30" h="4.5" field="belop" format="# ##0.00" align="right"/>
  </detail>
  <summary height="10">
    <text x="0" y="3" w="40" h="5">Antall rader:</text>
    <total x="40" y="3" w="20" h="5" kind="count" align="right"/>
    <total x="150" y="3" w="30" h="5" kind="sum" field="belop" format="# ##0.00" align="right"/>
  </summary>
  <pagefooter height="8">
    <line x1="0" y1="1" x2="180" y2="1"/>
    <sysvar x="120" y="2" w="60" h="5" kind="pageofpages" caption="Side " align="right"/>
  </pagefooter>
</report>)";

QString name(int i) { return QStringLiteral("Virksomhet nummer %1 AS").arg(i); }
QString address(int i) { return QStringLiteral("Storgata %1").arg(i % 200 + 1); }
double amount(int i) { return (i % 9973) * 12.5; }

// The rows, made one at a time as the report reads them.
class Generated : public RowCursor {
public:
    explicit Generated(int rows) : rows_(rows)
    {
        columns_ = {{QStringLiteral("kode"), ColumnType::Text, 0}, {QStringLiteral("navn"), ColumnType::Text, 0},
                    {QStringLiteral("adresse"), ColumnType::Text, 0}, {QStringLiteral("postnr"), ColumnType::Text, 0},
                    {QStringLiteral("belop"), ColumnType::Number, 2}};
    }
    const std::vector<Column>& columns() const override { return columns_; }
    bool next(QVariantList& row) override
    {
        if (at_ >= rows_)
            return false;
        row = {QString::number(100000 + at_), name(at_), address(at_), QStringLiteral("3510"), amount(at_)};
        ++at_;
        return true;
    }

private:
    int rows_;
    int at_ = 0;
    std::vector<Column> columns_;
};

void writeTable(const QString& folder, int rows)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("RADER.DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0,NAVN,C,30,0,ADRESSE,C,25,0,POSTNR,C,4,0,BELOP,N,12,2"));
    auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    xb::Table& table = cursor->table();
    for (int i = 0; i < rows; ++i) {
        xb::Record rec = table.blank();
        table.setValue(rec, 0, xb::Value::chars(std::to_string(100000 + i)));
        table.setValue(rec, 1, xb::Value::chars(name(i).toStdString()));
        table.setValue(rec, 2, xb::Value::chars(address(i).toStdString()));
        table.setValue(rec, 3, xb::Value::chars("3510"));
        table.setValue(rec, 4, xb::Value::number(amount(i), 12, 2));
        cursor->append(rec);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int pages = 1000;
    bool sql = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sql") == 0)
            sql = true;
        else
            pages = std::atoi(argv[i]);
    }
    // 297 - 24 - 14 - 8 = 251 mm of rows: 55 rows of 4.5 mm a page (the
    // summary goes on one page more).
    const int rows = pages * 55;
    QTemporaryDir dir;
    Report report(parseLayout(QString::fromUtf8(kLayout)));
    if (sql) {
        writeTable(dir.path(), rows);
        report.setConnection(std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(
            dir.path().toStdString(), zv::sql::ConnectionOptions{0, 0, std::chrono::milliseconds(0)})));
    } else {
        report.setCursorProvider(QStringLiteral("Rader"),
                                 [rows](const DataContext&) { return std::make_unique<Generated>(rows); });
    }
    const auto start = Clock::now();
    PageStore store(report.layout().name, report.layout().title, report.layout().page);
    report.run(store);
    const double layout = seconds(start);
    const auto pdfStart = Clock::now();
    const QString file = dir.filePath(QStringLiteral("liste.pdf"));
    savePdf(store, file, {QStringLiteral("Rapport fra Zorvo"), QStringLiteral("Zorvo")});
    const double writing = seconds(pdfStart);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double total = layout + writing;
    // CPU time tells the work apart from the machine's other load.
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("report_bench%s: %d rows, %d pages: layout %.2f s, PDF %.2f s, total %.2f s (%.0f pages/s; "
                "%.2f s CPU); PDF %.1f MB; peak memory %.0f MB\n",
                sql ? " --sql" : "", rows, store.pageCount(), layout, writing, total, store.pageCount() / total, cpu,
                double(QFileInfo(file).size()) / 1e6, double(usage.ru_maxrss) / 1024.0);
    return store.pageCount() >= pages ? 0 : 1;
}
