// The band engine on small layouts, checked through the page list (texts,
// positions in millimetres, page count), and every output through poppler's
// pdftotext.
#include "report/Barcode.h"
#include "report/Fonts.h"
#include "report/Output.h"
#include "report/PageStore.h"
#include "report/PdfFile.h"
#include "report/PdfInfoUpdate.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"

#include "sql/Connection.h"
#include "sql/Error.h"
#include "sql/Served.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zv::report;

namespace {

// Runs a poppler tool on PDF bytes and gives its output.
QString poppler(const QString& tool, const QByteArray& pdf, QStringList args = {})
{
    // The PDF is written to a temporary folder that is removed when this function returns, after
    // the tool has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess p;
    args << file;
    // With "-" as its output file, pdftotext writes the text to standard output, which is what is
    // returned. pdfinfo prints to standard output without it.
    if (tool == QLatin1String("pdftotext"))
        args << QStringLiteral("-");
    p.start(tool, args);
    // Waits up to 20 seconds. A timeout or a non-zero exit is recorded as a test failure, but
    // whatever output there is is still returned.
    EXPECT_TRUE(p.waitForFinished(20000)) << tool.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A column given as "name:n" becomes a Number with 2 decimals, and any other spec becomes Text
// with 0 decimals. For example "belop:n" gives Number/2 and "navn" gives Text/0. Rows are taken as
// given, without checking them against the column count.
DataTable table(const QStringList& columns, const std::vector<QVariantList>& rows)
{
    DataTable t;
    for (const QString& c : columns) {
        const QStringList parts = c.split(QLatin1Char(':'));
        ColumnType type = ColumnType::Text;
        if (parts.value(1) == QLatin1String("n"))
            type = ColumnType::Number;
        t.addColumn(parts[0], type, parts.value(1) == QLatin1String("n") ? 2 : 0);
    }
    t.rows = rows;
    return t;
}

// The closure keeps its own copy and returns the same table whatever the context. A sub-report fed
// this way gets the same rows for every master row.
Provider fixed(DataTable t)
{
    return [t](const DataContext&) { return t; };
}

// Wraps the bands in a report with an A4 page and margins of 20 mm left and right and 10 mm top
// and bottom. That is why expected positions below add 20 to x and 10 to y.
Report reportOf(const QString& body, const QString& page = QStringLiteral(
                                          "<page width=\"210\" height=\"297\" left=\"20\" top=\"10\" right=\"20\" bottom=\"10\"/>"))
{
    return Report(parseLayout(QStringLiteral("<report name=\"T\" title=\"Test\">") + page + body +
                              QStringLiteral("</report>")));
}

// The first page that holds `text`, or -1 when no page does.
int pageOf(const Document& doc, const QString& text)
{
    for (int p = 0; p < int(doc.pages.size()); ++p)
        if (doc.findText(p, text))
            return p;
    return -1;
}

} // namespace

// Each piece of XML must make parseLayout throw a ReportError whose message contains the listed
// fragment. A layout that parses is itself a failure. The page case fails because 60 + 60 mm of
// margins leave nothing of a 100 mm width. The unclosed <detail> must be reported with its line.
TEST(ReportLayout, RefusesWhatItDoesNotKnow)
{
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<report><detail><circle x=\"1\"/></detail></report>", "ukjent element <circle>"},
        {"<report><detail><text colour=\"red\">x</text></detail></report>", "ukjent egenskap colour"},
        {"<report><detail height=\"ti\"/></report>", "height er ikke et tall"},
        {"<report><detail><subreport data=\"A\"/></detail></report>", "underrapport trenger <detail>"},
        {"<report><page width=\"100\" height=\"100\" left=\"60\" right=\"60\"/></report>", "ingen plass"},
        {"<report><detail><sysvar kind=\"week\"/></detail></report>", "ukjent systemvariabel"},
        {"<report><detail><total kind=\"sum\"/></detail></report>", "mangler field"},
        {"<report><detail></report>", "linje 1"},
        {"<rapport/>", "<report>"},
    };
    for (const auto& c : cases) {
        try {
            parseLayout(QString::fromUtf8(c.xml));
            ADD_FAILURE() << "accepted " << c.xml;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

// Checks that attributes reach the Layout. orientation="landscape" turns the paper, so a 210 x 297
// page reports 297 as its paper width. kind="table" sets the parameter's table flag.
TEST(ReportLayout, ReadsBandsAndPage)
{
    const Layout l = parseLayout(QStringLiteral(
        "<report name=\"Frister\" title=\"Frister\">"
        "<page width=\"210\" height=\"297\" orientation=\"landscape\" left=\"5\" top=\"6\" right=\"7\" bottom=\"8\"/>"
        "<parameter name=\"Param\" value=\"X\" kind=\"table\"/>"
        "<data name=\"A\">SELECT 1 FROM nmk50</data>"
        "<pagestyle name=\"ppPageStyle1\"/>"
        "<detail data=\"A\" height=\"5\"><text x=\"1\" y=\"2\" w=\"3\" h=\"4\" bold=\"true\">Hei</text>"
        "<subreport data=\"B\"><detail height=\"3\"/></subreport></detail></report>"));
    EXPECT_EQ(l.name, QStringLiteral("Frister"));
    EXPECT_TRUE(l.page.landscape);
    EXPECT_DOUBLE_EQ(l.page.paperWidth(), 297);
    EXPECT_TRUE(l.parameters.at(0).table);
    EXPECT_EQ(l.data.at(0).sql, QStringLiteral("SELECT 1 FROM nmk50"));
    EXPECT_EQ(l.body.data, QStringLiteral("A"));
    ASSERT_EQ(l.body.detail.elements.size(), 1u);
    EXPECT_EQ(l.body.detail.elements[0].rect, QRectF(1, 2, 3, 4));
    EXPECT_TRUE(l.body.detail.elements[0].font.bold);
    EXPECT_EQ(l.body.detail.subreports.at(0)->data, QStringLiteral("B"));
    // The named band is looked up on a copy, so findBand must also work after the Layout is
    // copied. An unknown name gives nullptr.
    Layout copy = l;
    EXPECT_NE(copy.findBand(QStringLiteral("ppPageStyle1")), nullptr);
    EXPECT_EQ(copy.findBand(QStringLiteral("ingen")), nullptr);
}

TEST(ReportEngine, StretchingTextGrowsTheBandAndMovesWhatStandsBelow)
{
    const QString memo = QStringLiteral("Prøven ble tatt ved inntaket til vannverket etter en lang periode med "
                                        "nedbør, og vannet var tydelig farget av humus da den ble levert.");
    Report r = reportOf(QStringLiteral(
        "<detail data=\"A\" height=\"8\">"
        "<field x=\"0\" y=\"1\" w=\"40\" h=\"5\" field=\"navn\"/>"
        "<field x=\"50\" y=\"1\" w=\"60\" h=\"5\" field=\"merknad\" stretch=\"true\"/>"
        "<line x1=\"0\" y1=\"7\" x2=\"170\" y2=\"7\"/>"
        "</detail>"));
    r.setProvider(QStringLiteral("A"), fixed(table({"navn", "merknad"}, {{"Første", memo}, {"Andre", "Kort"}})));
    const Document doc = r.run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const Page& page = doc.pages[0];
    // The expected line height and wrapped lines come from the same functions the engine uses, at
    // the field's 60 mm width.
    const double lh = lineHeightMm(FontSpec{});
    const QStringList lines = wrapText(FontSpec{}, memo, 60);
    ASSERT_GE(lines.size(), 3);
    // The memo's lines follow each other from the field's top.
    for (int i = 0; i < lines.size(); ++i) {
        const Item* item = doc.findText(0, lines[i]);
        ASSERT_NE(item, nullptr) << lines[i].toStdString();
        // Line i starts at top margin 10 + field y 1 + i line heights, and at left margin 20 +
        // field x 50.
        EXPECT_NEAR(item->rect.top(), 10 + 1 + i * lh, 0.01);
        EXPECT_NEAR(item->rect.left(), 20 + 50, 0.01);
    }
    // The line below moved down by the growth; the next row starts under the grown band.
    const double grown = 1 + lines.size() * lh - 6;
    std::vector<double> lineTops;
    for (const Item& item : page.items)
        if (item.kind == Item::Kind::Line)
            lineTops.push_back(item.rect.top());
    // One line item for each of the two rows.
    ASSERT_EQ(lineTops.size(), 2u);
    EXPECT_NEAR(lineTops[0], 10 + 7 + grown, 0.01);
    const double firstHeight = 7 + grown;   // the line is the band's lowest item
    // The second row begins at 10 + the first band's height (7 + growth, because the line at y 7
    // is its lowest item), and its field sits 1 mm lower.
    EXPECT_NEAR(doc.findText(0, QStringLiteral("Andre"))->rect.top(), 10 + firstHeight + 1, 0.01);
}

TEST(ReportEngine, BreaksPagesWithHeaderFooterAndPageNofM)
{
    std::vector<QVariantList> rows;
    // Two digits (Rad 01 to Rad 60) make every row's text distinct and of the same width.
    for (int i = 1; i <= 60; ++i)
        rows.push_back({QStringLiteral("Rad %1").arg(i, 2, 10, QLatin1Char('0'))});
    Report r = reportOf(QStringLiteral(
        "<pageheader height=\"20\"><text x=\"0\" y=\"0\" w=\"100\" h=\"6\">Arbeidsliste</text></pageheader>"
        "<title height=\"10\"><text x=\"0\" y=\"0\" w=\"100\" h=\"6\">Tittel</text></title>"
        "<detail data=\"A\" height=\"10\"><field x=\"0\" y=\"0\" w=\"50\" h=\"5\" field=\"navn\"/></detail>"
        "<summary height=\"10\"><total x=\"0\" y=\"0\" w=\"50\" h=\"5\" kind=\"count\"/></summary>"
        "<pagefooter height=\"7\"><sysvar x=\"140\" y=\"1\" w=\"30\" h=\"5\" kind=\"pageofpages\" caption=\"Side \"/>"
        "</pagefooter>"));
    r.setProvider(QStringLiteral("A"), fixed(table({"navn"}, rows)));
    const Document doc = r.run();
    // 297 - 10 - 10 - 7 - 20 = 250 mm for bands: 24 rows after the title, then 25 a page.
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(doc.texts(0).mid(0, 3), (QStringList{"Arbeidsliste", "Tittel", "Rad 01"}));
    // The first row sits under the top margin (10), the page header (20) and the title (10): 40
    // mm.
    EXPECT_NEAR(doc.findText(0, QStringLiteral("Rad 01"))->rect.top(), 10 + 20 + 10, 0.01);
    // Rows 1 to 24 fill page 0, 25 to 49 fill page 1, and 50 to 60 plus the summary go on page 2.
    EXPECT_EQ(pageOf(doc, QStringLiteral("Rad 24")), 0);
    EXPECT_EQ(pageOf(doc, QStringLiteral("Rad 25")), 1);
    // There is no title after the first page, so row 25 starts at 10 + 20 = 30 mm.
    EXPECT_NEAR(doc.findText(1, QStringLiteral("Rad 25"))->rect.top(), 30, 0.01);
    EXPECT_EQ(pageOf(doc, QStringLiteral("Rad 50")), 2);
    // The summary's count total equals the number of body rows, 60.
    EXPECT_NE(doc.findText(2, QStringLiteral("60")), nullptr);   // the summary's count
    for (int p = 0; p < 3; ++p) {
        const Item* footer = doc.findText(p, QStringLiteral("Side "));
        ASSERT_NE(footer, nullptr);
        // The page-of-pages field needs the final count, 3, on every page, which the second pass
        // fills in.
        EXPECT_EQ(footer->text, QStringLiteral("Side %1 av 3").arg(p + 1));
        // The page footer is set against the bottom margin: 297 - 10 - 7 gives its top, 280, and
        // the field's y of 1 puts the text at 281.
        EXPECT_NEAR(footer->rect.top(), 297 - 10 - 7 + 1, 0.01);
        EXPECT_EQ(doc.texts(p).first(), QStringLiteral("Arbeidsliste"));
    }
    EXPECT_EQ(pageOf(doc, QStringLiteral("Tittel")), 0);
    EXPECT_EQ(doc.findText(1, QStringLiteral("Tittel")), nullptr);
}

// One row carries 150 lines in a stretching field: far more than one page holds, so the band must
// be cut between lines.
TEST(ReportEngine, CutsABandTallerThanAPageBetweenItsLines)
{
    QStringList paragraphs;
    for (int i = 1; i <= 150; ++i)
        paragraphs << QStringLiteral("Linje %1").arg(i);
    Report r = reportOf(QStringLiteral("<detail data=\"A\" height=\"5\">"
                                       "<field x=\"0\" y=\"0\" w=\"100\" h=\"5\" field=\"m\" stretch=\"true\"/>"
                                       "</detail>"));
    r.setProvider(QStringLiteral("A"), fixed(table({"m"}, {{paragraphs.join(QLatin1Char('\n'))}})));
    const Document doc = r.run();
    ASSERT_GE(doc.pages.size(), 2u);
    int found = 0;
    for (int p = 0; p < int(doc.pages.size()); ++p)
        for (const QString& t : doc.texts(p)) {
            // Each text on every page must be the next line in order, so no line is lost, repeated
            // or reordered where the band is cut.
            EXPECT_EQ(t, QStringLiteral("Linje %1").arg(++found));
        }
    EXPECT_EQ(found, 150);
    // Nothing runs past the bottom margin, and the next page starts at the top.
    for (const Page& page : doc.pages)
        for (const Item& item : page.items)
            EXPECT_LE(item.rect.bottom(), 297 - 10 + 0.01);
    // The second page has no page header, so its first line starts right at the 10 mm top margin.
    EXPECT_NEAR(doc.findText(1, QStringLiteral("Linje"))->rect.top(), 10, 0.01);
}

TEST(ReportEngine, SubReportPrintsTheDetailsOfEachMasterRow)
{
    Report r = reportOf(QStringLiteral(
        "<detail data=\"Serie\" height=\"6\"><field x=\"0\" y=\"0\" w=\"50\" h=\"5\" field=\"serie\"/>"
        "<subreport data=\"Prover\">"
        "<title height=\"5\"><text x=\"10\" y=\"0\" w=\"40\" h=\"5\">Prøver:</text></title>"
        "<detail height=\"5\"><expr x=\"10\" y=\"0\" w=\"80\" h=\"5\">serie + '-' + prvnr</expr></detail>"
        "</subreport>"
        "<subreport data=\"Kopier\" showempty=\"true\">"
        "<title height=\"5\"><text x=\"10\" y=\"0\" w=\"40\" h=\"5\">Kopi til:</text></title>"
        "<detail height=\"5\"><field x=\"30\" y=\"0\" w=\"50\" h=\"5\" field=\"navn\"/></detail>"
        "</subreport></detail>"));
    r.setProvider(QStringLiteral("Serie"), fixed(table({"serie"}, {{"24/0001"}, {"24/0002"}})));
    // The samples of the current series, as a provider over the engine finds them.
    r.setProvider(QStringLiteral("Prover"), [](const DataContext& c) {
        const QString serie = c.field(QStringLiteral("Serie"), QStringLiteral("serie")).toString();
        DataTable t = table({"prvnr"}, {});
        const int n = serie.endsWith(QLatin1Char('1')) ? 2 : 1;
        for (int i = 1; i <= n; ++i)
            t.addRow({QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
        return t;
    });
    // Kopier has no rows, but showempty="true" makes its title still print under each master.
    r.setProvider(QStringLiteral("Kopier"), fixed(table({"navn"}, {})));
    const Document doc = r.run();
    EXPECT_EQ(doc.texts(0), (QStringList{"24/0001", "Prøver:", "24/0001-001", "24/0001-002", "Kopi til:", "24/0002",
                                         "Prøver:", "24/0002-001", "Kopi til:"}));
    // The second series starts after 6 (first master) + 5 (Prøver title) + 5 + 5 (two samples) + 5
    // (Kopi title) = 26 mm, plus the 10 mm margin.
    EXPECT_NEAR(doc.findText(0, QStringLiteral("24/0002"))->rect.top(), 10 + 6 + 5 + 5 + 5 + 5, 0.01);
}

TEST(ReportEngine, GroupsPrintHeadersAndFootersWithTotals)
{
    Report r = reportOf(QStringLiteral(
        "<group by=\"rekv\"><header height=\"6\"><field x=\"0\" y=\"0\" w=\"40\" h=\"5\" field=\"rekv\" bold=\"true\"/></header>"
        "<footer height=\"6\"><text x=\"0\" y=\"0\" w=\"30\" h=\"5\">Sum</text>"
        "<total x=\"40\" y=\"0\" w=\"30\" h=\"5\" kind=\"count\"/>"
        "<total x=\"80\" y=\"0\" w=\"30\" h=\"5\" kind=\"sum\" field=\"belop\" format=\"# ##0.00\"/></footer></group>"
        "<detail data=\"A\" height=\"5\"><field x=\"10\" y=\"0\" w=\"30\" h=\"5\" field=\"belop\"/></detail>"
        "<summary height=\"6\"><total x=\"80\" y=\"0\" w=\"30\" h=\"5\" kind=\"sum\" field=\"belop\"/></summary>"));
    // belop is a Number column with 2 decimals, so 1000.5 prints "1000,50". The AAS footer counts
    // 2 rows and sums 1250.50, which the "# ##0.00" format groups with a no-break space. The
    // summary total has no format and prints 1257,75 without grouping.
    r.setProvider(QStringLiteral("A"), fixed(table({"rekv", "belop:n"}, {{"AAS", 1000.5}, {"AAS", 250.0}, {"BRU", 7.25}})));
    const Document doc = r.run();
    EXPECT_EQ(doc.texts(0), (QStringList{"AAS", "1000,50", "250,00", "Sum", "2", QString::fromUtf8("1\u00a0250,50"),
                                         "BRU", "7,25", "Sum", "1", "7,25", "1257,75"}));
}

// The body's rows as a cursor that counts what has been read.
class CountingCursor : public RowCursor {
public:
    // The count of rows read lives outside the cursor, so the test can see how far reading has
    // come whenever a page is handed over. Rows are copied, not moved.
    CountingCursor(DataTable t, int* read) : t_(std::move(t)), read_(read) {}
    const std::vector<Column>& columns() const override { return t_.columns; }
    bool next(QVariantList& row) override
    {
        if (size_t(*read_) >= t_.rows.size())
            return false;
        row = t_.rows[size_t((*read_)++)];
        return true;
    }

private:
    DataTable t_;
    int* read_;
};

// Each page as it is handed over, with how many rows had been read by then.
struct WatchingSink : PageSink {
    // Notes the read count at each page's arrival, then keeps the page.
    explicit WatchingSink(const int* read) : read_(read) {}
    void add(Page&& page) override
    {
        readAtPage.push_back(*read_);
        pages.push_back(std::move(page));
    }
    const int* read_;
    std::vector<int> readAtPage;
    std::vector<Page> pages;
};

// A long body is read as its pages are made and each page is handed over
// when it is done; groups, their totals and the summary come out as they do
// for rows held in memory.
TEST(ReportEngine, ReadsTheBodyRowByRowAndHandsOverEachPageWhenDone)
{
    // kom changes every 40 rows (K0: rows 0 to 39, K1: 40 to 79, K2: 80 to 89), rekv every 10, and
    // n equals the row's index.
    std::vector<QVariantList> rows;
    for (int i = 0; i < 90; ++i)
        rows.push_back({QStringLiteral("K%1").arg(i / 40), QStringLiteral("R%1").arg(i / 10), double(i)});
    // Totals appear only in group footers and the summary, never in a title or group header, so
    // the engine can stream this body.
    const QString body = QStringLiteral(
        "<group by=\"kom\" newpage=\"true\"><header height=\"6\"><field x=\"0\" y=\"0\" w=\"30\" h=\"5\" field=\"kom\"/></header>"
        "<footer height=\"6\"><total x=\"0\" y=\"0\" w=\"30\" h=\"5\" kind=\"count\"/>"
        "<total x=\"40\" y=\"0\" w=\"30\" h=\"5\" kind=\"max\" field=\"n\"/></footer></group>"
        "<group by=\"rekv\"><footer height=\"6\"><total x=\"0\" y=\"0\" w=\"30\" h=\"5\" kind=\"sum\" field=\"n\"/>"
        "<total x=\"40\" y=\"0\" w=\"30\" h=\"5\" kind=\"avg\" field=\"n\" format=\"0.0\"/></footer></group>"
        "<detail data=\"A\" height=\"5\"><field x=\"10\" y=\"0\" w=\"30\" h=\"5\" field=\"n\"/></detail>"
        "<summary height=\"6\"><total x=\"0\" y=\"0\" w=\"30\" h=\"5\" kind=\"count\"/>"
        "<total x=\"40\" y=\"0\" w=\"30\" h=\"5\" kind=\"sum\" field=\"n\"/></summary>"
        "<pagefooter height=\"7\"><sysvar x=\"140\" y=\"1\" w=\"30\" h=\"5\" kind=\"pageofpages\" caption=\"Side \"/>"
        "</pagefooter>");
    // The same layout over an in-memory provider gives the reference pages.
    Report inMemory = reportOf(body);
    inMemory.setProvider(QStringLiteral("A"), fixed(table({"kom", "rekv", "n:n"}, rows)));
    const Document expected = inMemory.run();

    int read = 0;
    Report streamed = reportOf(body);
    // The cursor provider replaces the provider for A. The lambda shares `read` with the sink by
    // reference.
    streamed.setCursorProvider(QStringLiteral("A"), [&](const DataContext&) {
        return std::make_unique<CountingCursor>(table({"kom", "rekv", "n:n"}, rows), &read);
    });
    WatchingSink sink(&read);
    streamed.run(sink);
    ASSERT_EQ(sink.pages.size(), expected.pages.size());
    ASSERT_EQ(sink.pages.size(), 3u);   // each of the three groups begins a page
    // The streamed pages replace the reference's pages, and resolvePageNumbers then fills their
    // page-of-pages fields before they are compared.
    Document got = expected;
    got.pages = sink.pages;
    got.resolvePageNumbers();
    for (int p = 0; p < int(got.pages.size()); ++p)
        EXPECT_EQ(got.texts(p), expected.texts(p)) << p;
    // The first page was handed over long before the last row was read.
    EXPECT_LT(sink.readAtPage.front(), 50);
    // Reading still reaches every one of the 90 rows by the end.
    EXPECT_EQ(read, 90);
    // Group K0 (40 rows) ends on the first page with its count and greatest value.
    EXPECT_TRUE(expected.texts(0).contains(QStringLiteral("40")));
    // The greatest n in K0 is 39, printed with the column's two decimals.
    EXPECT_TRUE(expected.texts(0).contains(QStringLiteral("39,00")));
    // The summary's sum is 0 + 1 + ... + 89 = 89 x 90 / 2 = 4005, on the last page.
    EXPECT_TRUE(expected.texts(int(expected.pages.size()) - 1).contains(QStringLiteral("4005,00")));
}

// The three page-number fields take their words from three places. The first takes both words from
// the Tekster row ("Page", "of"). The second takes a caption and an of= word. The third takes only
// a caption, with "av" as the word between the numbers.
TEST(ReportEngine, PageNumbersTakeTheirWordsFromTheLayoutOrAField)
{
    Report r = reportOf(QStringLiteral(
        "<pagefooter height=\"12\">"
        "<sysvar x=\"0\" y=\"0\" w=\"40\" h=\"5\" kind=\"pageofpages\" field=\"Tekster.side\" offield=\"Tekster.av\"/>"
        "<sysvar x=\"50\" y=\"0\" w=\"40\" h=\"5\" kind=\"pageofpages\" caption=\"Sida \" of=\"av\"/>"
        "<sysvar x=\"100\" y=\"0\" w=\"40\" h=\"5\" kind=\"pageofpages\" caption=\"Side \"/></pagefooter>"
        "<detail height=\"5\"><text x=\"0\" y=\"0\" w=\"40\" h=\"5\">Hei</text></detail>"));
    r.setProvider(QStringLiteral("Tekster"), fixed(table({"side", "av"}, {{"Page", "of"}})));
    const Document doc = r.run();
    EXPECT_EQ(doc.texts(0), (QStringList{"Hei", "Page 1 of 1", "Sida 1 av 1", "Side 1 av 1"}));
}

// With no rows, the data's nodata text becomes the error, with {Param} replaced by the parameter's
// value.
TEST(ReportEngine, ABodyWithoutRowsStopsWithWhatItsDataSays)
{
    const QString layout = QStringLiteral(
        "<parameter name=\"Param\" value=\"\"/>"
        "<data name=\"A\" nodata=\"Serien {Param} finnes ikke\">SELECT 1</data>"
        "<pageheader height=\"8\"><text x=\"0\" y=\"0\" w=\"40\" h=\"5\">Skjema</text></pageheader>"
        "<detail data=\"A\" height=\"5\"><field x=\"0\" y=\"0\" w=\"40\" h=\"5\" field=\"navn\"/></detail>");
    Report empty = reportOf(layout);
    // The value keeps a trailing space, yet the expected message has a single space before
    // "finnes".
    empty.setParameter(QStringLiteral("Param"), QStringLiteral("0101 "));
    empty.setProvider(QStringLiteral("A"), fixed(table({"navn"}, {})));
    try {
        empty.run();
        ADD_FAILURE() << "an empty body printed";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Serien 0101 finnes ikke"));
    }
    // The parameter's declared default is empty, and one row is enough for the body to print
    // normally, with the page header first.
    Report some = reportOf(layout);
    some.setProvider(QStringLiteral("A"), fixed(table({"navn"}, {{"Elvebredden"}})));
    EXPECT_EQ(some.run().texts(0), (QStringList{"Skjema", "Elvebredden"}));
}

TEST(ReportEngine, ProgressHearsOfEachPageAndCanStopTheReport)
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < 100; ++i)
        rows.push_back({QStringLiteral("Rad %1").arg(i)});
    Report r = reportOf(QStringLiteral("<detail data=\"A\" height=\"10\"><field x=\"0\" y=\"0\" w=\"50\" h=\"5\" field=\"navn\"/></detail>"));
    r.setProvider(QStringLiteral("A"), fixed(table({"navn"}, rows)));
    QStringList heard;
    r.setProgress([&](int, const QString& text) {
        heard << text;
        return true;
    });
    const Document doc = r.run();
    // 27 rows of 10 mm fit in the 277 mm between the margins, so 100 rows take 4 pages and
    // progress is told 4 times, once per page.
    EXPECT_EQ(heard.size(), int(doc.pages.size()));
    EXPECT_EQ(heard.first(), QStringLiteral("Lager side 1"));
    int calls = 0;
    // The callback answers true on its first call (1 < 2) and false on its second. The run stops
    // there with ReportCancelled, after exactly two calls.
    r.setProgress([&](int, const QString&) { return ++calls < 2; });
    EXPECT_THROW(r.run(), ReportCancelled);
    EXPECT_EQ(calls, 2);
}

TEST(ReportEngine, ExpressionsReadFieldsOfMastersAndParameters)
{
    // Tittel is not declared in the layout. setParameter adds it so that param('Tittel') can read
    // it. ALLTRIM drops the spaces around "  Ås kro ", and STR(antall, 3) right-aligns in three
    // places ("  1").
    Report r = reportOf(QStringLiteral(
        "<parameter name=\"Param\" value=\"lagret\"/>"
        "<detail data=\"A\" height=\"5\"><expr x=\"0\" y=\"0\" w=\"150\" h=\"5\">"
        "param('Tittel') + ': ' + ALLTRIM(navn) + ' / ' + param('Param') + ' / ' + STR(antall, 3)</expr>"
        "<expr x=\"0\" y=\"0\" w=\"10\" h=\"5\" visible=\"antall &gt; 1\">'Mange'</expr></detail>"));
    r.setParameter(QStringLiteral("Tittel"), QStringLiteral("Tilsyn"));
    r.setProvider(QStringLiteral("A"), fixed(table({"navn", "antall:n"}, {{"  Ås kro ", 1.0}, {"Bø bakeri", 3.0}})));
    const Document doc = r.run();
    // The visible= condition holds only for the second row (3 > 1), so "Mange" is printed once,
    // after that row's text.
    EXPECT_EQ(doc.texts(0), (QStringList{"Tilsyn: Ås kro / lagret /   1", "Tilsyn: Bø bakeri / lagret /   3", "Mange"}));

    // An expression naming something that is neither a field nor a parameter makes the run throw.
    Report bad = reportOf(QStringLiteral("<detail data=\"A\" height=\"5\"><expr>ukjent + 1</expr></detail>"));
    bad.setProvider(QStringLiteral("A"), fixed(table({"navn"}, {{"x"}})));
    EXPECT_THROW(bad.run(), ReportError);
}

// The text expected from formatValue for each value, format and decimals. Numbers use a decimal
// comma, and "# ##0.00" groups thousands with no-break spaces. -0.004 rounded to two places prints
// without a minus sign. With no format, a Number takes the given decimals, a date prints as
// dd.MM.yyyy, a null date as nothing, and true as "Ja". "X/-" gives false the part after the
// slash.
TEST(ReportEngine, FormatsValues)
{
    const struct {
        QVariant value;
        const char* format;
        int decimals;
        const char* text;
    } cases[] = {
        {1234567.891, "# ##0.00", 0, "1\u00a0234\u00a0567,89"},
        {-0.004, "0.00", 0, "0,00"},
        {-12.5, "0.0", 0, "-12,5"},
        {3.0, "", 2, "3,00"},
        {QDate(2024, 3, 7), "", 0, "07.03.2024"},
        {QDate(2024, 3, 7), "d. MMMM yyyy", 0, "7. mars 2024"},
        {QDate(), "", 0, ""},
        {true, "", 0, "Ja"},
        {false, "X/-", 0, "-"},
        {QString("tekst"), "", 0, "tekst"},
        {QVariant(), "", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format), c.decimals), QString::fromUtf8(c.text))
            << c.format;
}

TEST(ReportEngine, DrawsCode128BarcodesWithTheirText)
{
    // The bars must run from the rect's left to its right within 0.5 mm and fill its full height,
    // 20 to 30 mm.
    const BarcodeResult code = encodeBarcode(QStringLiteral("code128"), QStringLiteral("24000123"), QRectF(10, 20, 40, 10));
    ASSERT_GT(code.bars.size(), 10u);
    double left = 1e9, right = 0;
    for (const QRectF& bar : code.bars) {
        left = std::min(left, bar.left());
        right = std::max(right, bar.right());
        EXPECT_NEAR(bar.top(), 20, 0.01);
        EXPECT_NEAR(bar.height(), 10, 0.01);
    }
    EXPECT_NEAR(left, 10, 0.5);
    EXPECT_NEAR(right, 50, 0.5);
    // Letters cannot be encoded as EAN-13, so encodeBarcode throws.
    EXPECT_THROW(encodeBarcode(QStringLiteral("ean13"), QStringLiteral("ABC"), QRectF(0, 0, 10, 10)), ReportError);

    Report r = reportOf(QStringLiteral("<detail data=\"A\" height=\"20\">"
                                       "<barcode x=\"0\" y=\"0\" w=\"50\" h=\"15\" field=\"kode\"/></detail>"));
    r.setProvider(QStringLiteral("A"), fixed(table({"kode"}, {{"24000123"}})));
    const Document doc = r.run();
    EXPECT_EQ(doc.texts(0), QStringList{"24000123"});
    // The bars are the band's first item. The human-readable text follows, so it is the page's
    // only text.
    EXPECT_EQ(doc.pages[0].items[0].kind, Item::Kind::Bars);
}

TEST(ReportEngine, RunsLayoutSelectsWithBoundParametersAndCheckedTableNames)
{
    QTemporaryDir dir;
    // A table with a 4-character KODE and a 30-character NAVN. The second name holds apostrophes,
    // which must come through the bound value unchanged.
    const std::string path = dir.filePath(QStringLiteral("STEDER.DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,4,0,NAVN,C,30,0"));
    {
        auto cursor = xb::Cursor::open(path);
        for (const auto& [kode, navn] : {std::pair{"A1", "Elvebredden"}, std::pair{"B2", "O'Reilly's brygge"}}) {
            xb::Record rec = cursor->table().blank();
            cursor->table().setValue(rec, 0, xb::Value::chars(kode));
            cursor->table().setValue(rec, 1, xb::Value::chars(navn));
            cursor->append(rec);
        }
    }
    auto conn = std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(dir.path().toStdString()));
    const QString xml = QStringLiteral(
        "<report name=\"S\"><parameter name=\"Tabell\" value=\"steder\" kind=\"table\"/>"
        "<parameter name=\"Param\" value=\"\"/>"
        "<data name=\"S\">SELECT navn FROM {Tabell} WHERE kode = ?Param</data>"
        "<detail data=\"S\" height=\"5\"><field x=\"0\" y=\"0\" w=\"80\" h=\"5\" field=\"navn\"/></detail></report>");
    const struct {
        const char* param;
        QStringList texts;
    } cases[] = {{"B2", {"O'Reilly's brygge"}}, {"A1", {"Elvebredden"}}, {"' OR 1=1 --", {}}};
    for (const auto& c : cases) {
        Report r(parseLayout(xml));
        r.setConnection(conn);
        r.setParameter(QStringLiteral("Param"), QString::fromUtf8(c.param));
        const Document doc = r.run();
        EXPECT_EQ(doc.texts(0), c.texts) << c.param;
    }
    // Each value for the table parameter is refused before any query runs: a table the folder does
    // not have, a name with more text after it, a relative path, and the empty name.
    for (const char* table : {"nmk21", "steder WHERE 1=1", "../steder", ""}) {
        Report r(parseLayout(xml));
        r.setConnection(conn);
        r.setParameter(QStringLiteral("Tabell"), QString::fromUtf8(table));
        EXPECT_THROW(r.run(), ReportError) << table;
    }
}

// A station in server mode: its statements run on the server, over a folder
// the station does not have; the tables a layout names are the server's,
// and a picture file, which the server does not send, is the station's.
TEST(ReportEngine, AServedConnectionsTablesAreTheServersAndItsPicturesTheStations)
{
    QTemporaryDir served;
    QTemporaryDir station;
    const std::string path = served.filePath(QStringLiteral("STEDER.DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,4,0,NAVN,C,30,0"));
    {
        auto cursor = xb::Cursor::open(path);
        xb::Record rec = cursor->table().blank();
        cursor->table().setValue(rec, 0, xb::Value::chars("A1"));
        cursor->table().setValue(rec, 1, xb::Value::chars("Elvebredden"));
        cursor->append(rec);
    }
    // The server runs the statements over its folder.
    class Server : public zv::sql::StatementServer {
    public:
        // The served connection sends each statement here. The statement is prepared on a fresh
        // connection over the served folder, and parameters are bound by position and by name.
        // describeOnly returns just the columns and parameter names. Otherwise the values of all
        // rows follow each other in one flat list.
        explicit Server(std::string folder) : folder_(std::move(folder)) {}
        zv::sql::ServedResult run(const zv::sql::ServedRun& run, const std::function<bool()>&) override
        {
            zv::sql::Connection c = zv::sql::Connection::openFolder(folder_);
            zv::sql::Query q = c.prepare(run.statement);
            for (const auto& [i, v] : run.byIndex) q.bind(i, v);
            for (const auto& [n, v] : run.byName) q.bind(n, v);
            zv::sql::ServedResult out;
            out.columns = q.columns();
            out.parameters = q.parameters();
            if (run.describeOnly) return out;
            while (q.next())
                for (size_t i = 0; i < out.columns.size(); ++i) out.values.push_back(q.value(int(i)));
            return out;
        }

    private:
        std::string folder_;
    };
    auto server = std::make_shared<Server>(served.path().toStdString());
    const std::string stationFolder = station.path().toStdString();
    // Only the station's folder is routed to the server, and every other folder opens directly.
    // conn->served() confirms the route was taken.
    zv::sql::setServedFolders([&](const std::string& f) -> std::shared_ptr<zv::sql::StatementServer> {
        return f == stationFolder ? server : nullptr;
    });
    auto conn = std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(stationFolder));
    ASSERT_TRUE(conn->served());
    const QString xml = QStringLiteral(
        "<report name=\"S\"><parameter name=\"Tabell\" value=\"steder\" kind=\"table\"/>"
        "<data name=\"S\">SELECT navn FROM {Tabell}</data>"
        "<detail data=\"S\" height=\"20\"><field x=\"0\" y=\"0\" w=\"80\" h=\"5\" field=\"navn\"/>"
        "<picture x=\"0\" y=\"6\" w=\"10\" h=\"10\" file=\"logo.bmp\"/></detail></report>");
    const auto report = [&](const char* table) {
        auto r = std::make_unique<Report>(parseLayout(xml));
        r->setConnection(conn);
        r->setDataFolder(station.path());
        r->setParameter(QStringLiteral("Tabell"), QString::fromLatin1(table));
        return r;
    };
    const Document doc = report("steder")->run();
    EXPECT_EQ(doc.texts(0), QStringList{QStringLiteral("Elvebredden")});
    // The row prints from the server's table, while the picture, looked for in the station's own
    // folder, is missing. That gives exactly one warning and no error.
    ASSERT_EQ(doc.warnings.size(), 1);
    EXPECT_EQ(doc.warnings[0], QStringLiteral("Fant ikke bildet logo.bmp i dataområdet på denne maskinen (%1). "
                                              "Databaseserveren sender ikke filer: kopier bildet dit fra databasens "
                                              "mappe på serveren.").arg(station.path()));
    // The table names are checked against the server's tables. Each refusal quotes the name
    // exactly as given.
    for (const char* table : {"nmk21", "steder WHERE 1=1"}) {
        try {
            report(table)->run();
            ADD_FAILURE() << table;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"%1\" er ikke en tabell i dataområdet").arg(QString::fromLatin1(table)));
        }
    }
    // Removes the routing, so the folders of later tests open directly again.
    zv::sql::setServedFolders({});
}

// A report's PDF holds its text as typed in every font: an e-mail address
// copied from it is the address, with no "fi" joined into one sign.
TEST(ReportOutput, ThePdfsTextIsTheTextAsTyped)
{
    Report r = reportOf(QStringLiteral(
        "<detail data=\"A\" height=\"30\">"
        "<field x=\"0\" y=\"0\" w=\"180\" h=\"6\" field=\"tekst\" family=\"Arial\"/>"
        "<field x=\"0\" y=\"8\" w=\"180\" h=\"6\" field=\"tekst\" family=\"Times New Roman\"/>"
        "<field x=\"0\" y=\"16\" w=\"180\" h=\"6\" field=\"tekst\" family=\"DejaVu Sans\"/></detail>"));
    // The letter pairs fi, fl, ff and ffi are ones a font may join into a single glyph.
    const char* typed = "post@firma.example.no fly fjell effekt offisiell";
    r.setProvider(QStringLiteral("A"), fixed(table({"tekst"}, {{typed}})));
    const QString text = poppler(QStringLiteral("pdftotext"), toPdf(r.run(), {}));
    // The text appears once per font, three fields in all, and each copy must extract exactly as
    // typed.
    EXPECT_EQ(text.count(QString::fromUtf8(typed)), 3) << text.toStdString();
    // U+FB00 to U+FB06 are Unicode's Latin ligature forms (ff, fi, fl, ffi, ffl, ſt, st). None may
    // appear in the extracted text.
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        EXPECT_FALSE(text.contains(QChar(ligature))) << text.toStdString();
}

TEST(ReportOutput, EveryOutputPathGivesAPdfWithTheText)
{
    Report r = reportOf(QStringLiteral(
        "<pagefooter height=\"8\"><sysvar x=\"0\" y=\"0\" w=\"40\" h=\"5\" kind=\"pageofpages\" caption=\"Side \"/></pagefooter>"
        "<detail data=\"A\" height=\"150\"><field x=\"0\" y=\"0\" w=\"120\" h=\"6\" field=\"navn\" family=\"Courier New\"/>"
        "<box x=\"0\" y=\"10\" w=\"100\" h=\"20\" fill=\"#eeeeee\"/>"
        "<barcode x=\"0\" y=\"40\" w=\"60\" h=\"15\" field=\"navn\" hrt=\"false\"/></detail>"));
    // Two 150 mm detail bands cannot share the 269 mm left after the margins (10 + 10) and the
    // page footer (8), so each row gets its own page.
    r.setProvider(QStringLiteral("A"), fixed(table({"navn"}, {{"Smørbukk Bakeri"}, {"Ærlige Åse Øvrebø"}})));
    const Document doc = r.run();
    ASSERT_EQ(doc.pages.size(), 2u);

    // The second argument's two strings become the PDF's title and author, which pdfinfo reads
    // back below.
    const QByteArray pdf = toPdf(doc, {QStringLiteral("Rapport fra Zorvo"), QStringLiteral("Zorvo – miljø og mat")});
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString text = poppler(QStringLiteral("pdftotext"), pdf);
    for (const char* expected : {"Smørbukk Bakeri", "Ærlige Åse Øvrebø", "Side 1 av 2", "Side 2 av 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    const QString info = poppler(QStringLiteral("pdfinfo"), pdf).simplified();
    EXPECT_TRUE(info.contains(QStringLiteral("Title: Rapport fra Zorvo"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Author: Zorvo – miljø og mat"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Pages: 2")));
    // 595 x 842 points is 210 x 297 mm at 72 points per inch, so the page keeps the layout's A4
    // size.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size: 595 x 842 pts (A4)"))) << info.toStdString();

    // The printer path paints the same pages; a PDF printer stands in for CUPS.
    QTemporaryDir dir;
    // A printer that writes a PDF file lets printDocument's output be read back with the same
    // tool.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    printDocument(doc, printer);
    QFile printed(printer.outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QString printedText = poppler(QStringLiteral("pdftotext"), printed.readAll());
    EXPECT_TRUE(printedText.contains(QString::fromUtf8("Ærlige Åse Øvrebø")));
    EXPECT_TRUE(printedText.contains(QStringLiteral("Side 2 av 2")));

    // The preview shows the same pages, and its print button prints through the same path.
    PreviewDialog dialog(doc, QStringLiteral("Forhåndsvisning"));
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.pageCount(), 2);
    // The preview opens maximised.
    EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
    dialog.close();
}

// On a printer's paper a page turns only where turned it fits, and is made
// smaller only where it fits neither way: nothing is ever cut.
TEST(ReportOutput, PlacesPagesOnPaperTurnedOrSmallerNeverCut)
{
    const struct {
        QSizeF content;
        QSizeF paper;
        bool turned;
        double scale;
    } cases[] = {
        {{210, 297}, {210, 297}, false, 1},          // as designed
        {{297, 210}, {297, 210}, false, 1},
        {{297, 210}, {210, 297}, true, 1},           // a landscape list on paper standing
        {{89, 36}, {36, 89}, true, 1},               // a label on labels described standing
        {{89, 36}, {89.2, 35.9}, false, 1},          // a label printer's paper, a hair off
        {{89, 36}, {210, 297}, false, 1},            // a label on an office sheet: its own size
        {{210, 297}, {89, 36}, true, 36.0 / 210},    // a page on a label: turned and smaller
        {{210, 297}, {36, 89}, false, 36.0 / 210},
    };
    // Whether the page is turned and at what scale, it must fit the paper within 0.5 mm. For
    // example, 210 x 297 on 89 x 36 paper is turned to 297 x 210 and scaled by 36/210, giving
    // about 50.9 x 36.
    for (const auto& c : cases) {
        const Placement p = placeOnPaper(c.content, c.paper);
        EXPECT_EQ(p.turned, c.turned) << c.content.width() << "x" << c.content.height() << " on " << c.paper.width();
        EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.content.width() << "x" << c.content.height() << " on " << c.paper.width();
        const QSizeF placed = (p.turned ? c.content.transposed() : c.content) * p.scale;
        EXPECT_LE(placed.width(), c.paper.width() + 0.5);
        EXPECT_LE(placed.height(), c.paper.height() + 0.5);
    }
}

// The pages wait in a file: read back in any order they are the pages laid
// out, page numbers filled in, pictures kept once.
TEST(ReportOutput, APageStoreGivesBackThePagesWithTheirNumbers)
{
    std::vector<QVariantList> rows;
    for (int i = 0; i < 70; ++i)
        rows.push_back({QStringLiteral("Ærlige Åse %1").arg(i)});
    // One picture, served from provider B, is repeated in every page header, so the store has to
    // keep it only once.
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString body = QStringLiteral(
        "<pageheader height=\"12\"><picture x=\"0\" y=\"0\" w=\"20\" h=\"10\" field=\"B.logo\"/></pageheader>"
        "<detail data=\"A\" height=\"10\"><field x=\"0\" y=\"0\" w=\"80\" h=\"5\" field=\"navn\"/>"
        "<barcode x=\"90\" y=\"0\" w=\"40\" h=\"8\" field=\"navn\" hrt=\"false\"/></detail>"
        "<pagefooter height=\"7\"><sysvar x=\"140\" y=\"1\" w=\"30\" h=\"5\" kind=\"pageofpages\" caption=\"Side \"/>"
        "</pagefooter>");
    DataTable pictures;
    pictures.addColumn(QStringLiteral("logo"), ColumnType::Picture);
    pictures.addRow({logo});
    Report r = reportOf(body);
    r.setProvider(QStringLiteral("A"), fixed(table({"navn"}, rows)));
    r.setProvider(QStringLiteral("B"), fixed(pictures));
    // The same report runs twice: into a Document as the reference, then page by page into the
    // store.
    const Document doc = r.run();
    PageStore store(doc.name, doc.title, doc.page);
    r.run(store);
    ASSERT_EQ(store.pageCount(), int(doc.pages.size()));
    // The last page is read first, then the first and second, to show that pages can be read in
    // any order.
    for (int p : {store.pageCount() - 1, 0, 1}) {
        const Page page = store.pageAt(p);
        const Page want = doc.pageAt(p);
        ASSERT_EQ(page.items.size(), want.items.size()) << p;
        for (size_t i = 0; i < page.items.size(); ++i) {
            EXPECT_EQ(page.items[i].text, want.items[i].text) << p;
            EXPECT_EQ(page.items[i].rect, want.items[i].rect) << p;
            EXPECT_EQ(page.items[i].bars, want.items[i].bars) << p;
            EXPECT_EQ(page.items[i].image, want.items[i].image) << p;
        }
        // Each stored page must carry its resolved "Side p av n" text, with n the store's final
        // page count.
        EXPECT_NE(std::find_if(page.items.begin(), page.items.end(),
                               [&](const Item& it) { return it.text == QStringLiteral("Side %1 av %2").arg(p + 1).arg(store.pageCount()); }),
                  page.items.end());
    }
}

// Every property of every kind of item comes back from the store as it went
// in: what the outputs draw is what the engine laid out.
TEST(ReportOutput, APageStoreKeepsEveryPropertyOfItsItems)
{
    // An ARGB fill with alpha 40 checks that transparency survives the store.
    QImage logo(8, 4, QImage::Format_ARGB32);
    logo.fill(QColor(10, 20, 30, 40));
    std::vector<Item> items;
    {
        Item text;
        text.rect = QRectF(1.25, 2.5, 80.125, 4.5);
        text.text = QStringLiteral("Ærlige Åse – «fi» 😀");
        text.font = FontSpec{QStringLiteral("Courier New"), 8.5, true, true, true};
        text.align = Qt::AlignRight;
        text.wrap = true;
        text.color = QColor(200, 10, 20, 128);
        items.push_back(text);
        Item empty;   // no text, default font and colour
        items.push_back(empty);
        Item line;
        line.kind = Item::Kind::Line;
        line.rect = QRectF(QPointF(0, 13), QPointF(180, 13.5));
        line.pen = 0.35;
        items.push_back(line);
        Item box;
        box.kind = Item::Kind::Box;
        box.rect = QRectF(5, 5, 50, 20);
        box.pen = 0;
        box.fill = QColor(240, 240, 240);
        items.push_back(box);
        Item picture;
        picture.kind = Item::Kind::Picture;
        picture.rect = QRectF(0, 0, 20, 10);
        picture.image = logo;
        picture.keepAspect = false;
        items.push_back(picture);
        Item bars;
        bars.kind = Item::Kind::Bars;
        bars.bars = {QRectF(0, 0, 0.3, 8), QRectF(0.6, 0, 0.9, 8)};
        bars.color = Qt::darkBlue;
        items.push_back(bars);
    }
    PageStore store(QStringLiteral("T"), QStringLiteral("Test"), PageSetup{});
    // The same items are stored as three pages and read back out of order.
    for (int copy = 0; copy < 3; ++copy)
        store.add(Page{items});
    ASSERT_EQ(store.pageCount(), 3);
    for (int p : {2, 0, 1}) {
        const Page page = store.pageAt(p);
        ASSERT_EQ(page.items.size(), items.size()) << p;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& got = page.items[i];
            const Item& want = items[i];
            EXPECT_EQ(got.kind, want.kind) << i;
            EXPECT_EQ(got.rect, want.rect) << i;
            EXPECT_EQ(got.text, want.text) << i;
            EXPECT_EQ(got.font, want.font) << i;
            EXPECT_EQ(got.align, want.align) << i;
            EXPECT_EQ(got.wrap, want.wrap) << i;
            EXPECT_EQ(got.pen, want.pen) << i;
            EXPECT_EQ(got.color.rgba(), want.color.rgba()) << i;
            // Fills are compared by value only when valid. For an invalid fill, being invalid is
            // all that must match.
            EXPECT_EQ(got.fill.isValid(), want.fill.isValid()) << i;
            if (want.fill.isValid()) {
                EXPECT_EQ(got.fill.rgba(), want.fill.rgba()) << i;
            }
            EXPECT_EQ(got.image, want.image) << i;
            EXPECT_EQ(got.keepAspect, want.keepAspect) << i;
            EXPECT_EQ(got.bars, want.bars) << i;
        }
    }
}

// The preview draws the pages it shows and saves them as a PDF under the
// report's title.
TEST(ReportOutput, ThePreviewSavesThePagesAsAPdf)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= 40; ++i)
        rows.push_back({QStringLiteral("Virksomhet %1").arg(i)});
    // 13 rows of 20 mm fit in 277 mm, so 40 rows take 4 pages (13 + 13 + 13 + 1).
    Report r = reportOf(QStringLiteral("<detail data=\"A\" height=\"20\"><field x=\"0\" y=\"0\" w=\"80\" h=\"5\" field=\"navn\"/></detail>"));
    r.setProvider(QStringLiteral("A"), fixed(table({"navn"}, rows)));
    PageStore store(QStringLiteral("T"), QStringLiteral("Test"), r.layout().page);
    r.run(store);
    ASSERT_EQ(store.pageCount(), 4);
    QTemporaryDir dir;
    QString offered;
    // The chooser is replaced so no dialog opens. It records the suggested path and answers
    // without an extension, and the file appears as plan.pdf.
    SetPdfFileChooser([&](const QString& suggested) {
        offered = suggested;
        return dir.filePath(QStringLiteral("plan"));
    });
    PreviewDialog preview(store, QStringLiteral("Tilsynsplan: høst"));
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.pageCount(), 4);
    // Page numbers start at 0. The End key then moves to the last page, index 3.
    preview.showPage(2);
    QApplication::processEvents();
    EXPECT_EQ(preview.currentPage(), 2);
    QTest::keyClick(&preview, Qt::Key_End);
    EXPECT_EQ(preview.currentPage(), 3);
    preview.pdfAction()->trigger();
    // Restores the default chooser for later tests.
    SetPdfFileChooser({});
    // The colon in the title is turned into " - " in the offered file name.
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/Tilsynsplan - høst.pdf"))) << offered.toStdString();
    QFile saved(dir.filePath(QStringLiteral("plan.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = poppler(QStringLiteral("pdftotext"), saved.readAll());
    // The newline keeps "Virksomhet 10" to "Virksomhet 19" from matching row 1.
    EXPECT_TRUE(text.contains(QStringLiteral("Virksomhet 1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Virksomhet 40")));
    preview.close();
}

// The name a PDF is offered under is its window's title, as a file name that
// Windows programs on the shared folder can open too.
TEST(ReportOutput, APdfIsOfferedUnderItsTitle)
{
    // A colon after a word becomes " - ", and a colon between digits becomes "_". The characters /
    // < > ? become "_". A title of only spaces and dots falls back to "Rapport.pdf".
    const struct {
        const char* title;
        const char* file;
    } cases[] = {
        {"Tilsynsplan", "Tilsynsplan.pdf"},
        {"Adressat: Berg & Sønn", "Adressat - Berg & Sønn.pdf"},
        {"Utlisting : mandag, kl 05:14", "Utlisting - mandag, kl 05_14.pdf"},
        {"Svarbrev 26/101 <utkast>?", "Svarbrev 26_101 _utkast__.pdf"},
        {"  ..  ", "Rapport.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(suggestedPdfPath(QString::fromUtf8(c.title))).fileName(), QString::fromUtf8(c.file)) << c.title;
}

TEST(ReportOutput, AuthorUpdateLeavesUnreadablePdfsAlone)
{
    // Bytes that are not a PDF come back unchanged.
    EXPECT_EQ(withAuthor(QByteArray("not a pdf"), QStringLiteral("x")), QByteArray("not a pdf"));
    // The text string is UTF-16BE in hex after the FEFF byte order mark, and Æ is U+00C6.
    EXPECT_EQ(pdfTextString(QStringLiteral("Æ")), QByteArray("<FEFF00C6>"));
}
