// Report engine figures: a list report of 1,000 pages (page header, 56 rows
// a page with a computed column and a stretching field, a page footer with
// "Side n av m") laid out and written as PDF in memory. Prints the time of
// each stage, the PDF's size and the process's peak memory.
// Usage: report_bench [pages]
#include "report/Output.h"
#include "report/Report.h"

#include <QGuiApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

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
  <pagefooter height="8">
    <line x1="0" y1="1" x2="180" y2="1"/>
    <sysvar x="120" y="2" w="60" h="5" kind="pageofpages" caption="Side " align="right"/>
  </pagefooter>
</report>)";

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 1000;

    Report report(parseLayout(QString::fromUtf8(kLayout)));
    // 297 - 24 - 14 - 8 = 251 mm of rows: 55 rows of 4.5 mm a page.
    const int rows = pages * 55;
    report.setProvider(QStringLiteral("Rader"), [rows](const DataContext&) {
        DataTable t;
        t.addColumn(QStringLiteral("kode"));
        t.addColumn(QStringLiteral("navn"));
        t.addColumn(QStringLiteral("adresse"));
        t.addColumn(QStringLiteral("postnr"));
        t.addColumn(QStringLiteral("belop"), ColumnType::Number, 2);
        t.rows.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            t.addRow({QString::number(100000 + i), QStringLiteral("Virksomhet nummer %1 AS").arg(i),
                      QStringLiteral("Storgata %1").arg(i % 200 + 1), QStringLiteral("3510"), (i % 9973) * 12.5});
        return t;
    });
    const auto start = Clock::now();
    const Document doc = report.run();
    const double layout = seconds(start);
    const auto pdfStart = Clock::now();
    const QByteArray pdf = toPdf(doc, {QStringLiteral("Rapport fra Zorvo"), QStringLiteral("Zorvo")});
    const double writing = seconds(pdfStart);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("report_bench: %d rows, %zu pages: layout %.2f s, PDF %.2f s, total %.2f s; PDF %.1f MB; peak memory %.0f MB\n",
                rows, doc.pages.size(), layout, writing, layout + writing, double(pdf.size()) / 1e6,
                double(usage.ru_maxrss) / 1024.0);
    return doc.pages.size() == size_t(pages) ? 0 : 1;
}
