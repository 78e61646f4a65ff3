/*
 * Checks the grid exports: the Excel workbook, sheet and pivot files, the HTML page and its
 * preview, the progress window of a long preview, and the wait window. The fixture fills an
 * in-memory data set of three fields, shows it through a GridModel in a QTableView and points the
 * temporary folder into the test's private environment. RecordingShell records what an export
 * would open instead of opening it, and TestDialogs answers questions and collects messages.
 * SetShowHTMLRunner replaces the preview's display, so tests can inspect or cancel it. Workbooks
 * are checked by reading single parts of the saved package back as text.
 */
#include "framework/GridExcel.h"
#include "framework/GridExport.h"
#include "framework/GridHTML.h"
#include "framework/PrintProgress.h"
#include "framework/uGauge.h"
#include "framework/Wait.h"
#include "framework/uHTML.h"

#include "db/MemDataSet.h"
#include "office/Spreadsheet.h"
#include "sys/Folders.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/RecordingShell.h"
#include "sys/testing/TestDialogs.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTableView>
#include <QTextBrowser>

#include <filesystem>

#include <gtest/gtest.h>

using zv::sys::DialogButton;

namespace {

class GridExport : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        // The tmp folder is created and ZORVO_TEMP_DIR points to it, so exported files land inside
        // the private tree, as the Excel test checks.
        QDir().mkpath(path(QStringLiteral("tmp")));
        setVariable("ZORVO_TEMP_DIR", path(QStringLiteral("tmp")).toUtf8());
        // The display labels become the column titles seen in every export.
        ds.addField(QStringLiteral("NAVN"), zv::db::FieldType::String, 30).setDisplayLabel(QStringLiteral("Navn"));
        ds.addField(QStringLiteral("ANTALL"), zv::db::FieldType::Integer, 5).setDisplayLabel(QStringLiteral("Antall"));
        ds.addField(QStringLiteral("DATO"), zv::db::FieldType::Date).setDisplayLabel(QStringLiteral("Dato"));
        ds.open();
    }
    // Row i gets ANTALL i+1 and the name "Rad i+1". Only the first row gets a name with <, > and &
    // to test escaping, and only it gets a date, so DATO stays empty in every other row.
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            ds.append();
            ds.field(QStringLiteral("NAVN")).setValue(i == 0 ? QStringLiteral("Bakeri <Sør> & Co") : QStringLiteral("Rad %1").arg(i + 1));
            ds.field(QStringLiteral("ANTALL")).setValue(i + 1);
            if (i == 0) ds.field(QStringLiteral("DATO")).setValue(QDate(2024, 3, 5));
            ds.post();
        }
    }
    // Built on first call and reused. The view has no parent, so TearDown deletes it.
    QTableView* grid()
    {
        if (!view) {
            model = new zv::db::GridModel(&source, &source);
            view = new QTableView;
            view->setModel(model);
        }
        return view;
    }
    void TearDown() override
    {
        delete view;
        PrivateEnvironment::TearDown();
    }
    // Reads one entry of the saved workbook package, such as "xl/workbook.xml", as UTF-8 text.
    static QString part(const QString& file, const char* name)
    {
        return QString::fromUtf8(zv::office::readWorkbookPart(file, QString::fromLatin1(name)));
    }

    zv::db::MemDataSet ds;
    // ds is declared before source, so ds is already constructed when source takes its address.
    zv::db::DataSource source{&ds};
    zv::db::GridModel* model = nullptr;
    QTableView* view = nullptr;
    // Records the URLs an export asks to open, instead of opening them.
    zv::sys::RecordingShell shell;
};

TEST_F(GridExport, ExcelColumnLetter)
{
    const struct {
        int n;
        const char* letter;
    } cases[] = {{-1, "A"}, {0, "A"}, {1, "A"}, {2, "B"}, {26, "Z"}, {27, "Z"}, {30, "Z"}};
    for (const auto& c : cases) EXPECT_EQ(ExcelColumnLetter(c.n), QString::fromLatin1(c.letter)) << c.n;
}

TEST_F(GridExport, GridToExcelWritesTitlesAndRowsAndOpensTheWorkbook)
{
    zv::sys::TestDialogs dialogs;
    addRows(3);
    const QString file = GridToExcel(QStringLiteral("Liste"), QStringLiteral("Tittel"), QStringLiteral("Under"), grid());
    // Layout with three rows: title in A1, sub-title in A2, row 3 empty, titles in row 4, data in
    // rows 5 to 7. So B7 is the third row's count, C5 holds the one date, A8 is absent, and C6 is
    // absent because row 2 has no date.
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toLocalFile(), file);
    // In the user's own temporary folder, readable by the user alone.
    EXPECT_EQ(QFileInfo(file).path(), zv::sys::Folders::privateTempFolder());
    EXPECT_TRUE(file.startsWith(path(QStringLiteral("tmp"))));
    // The file's permissions must be exactly owner read and write, with nothing for group or
    // others.
    EXPECT_EQ(std::filesystem::status(file.toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(WaitWindow(), nullptr);
    EXPECT_TRUE(part(file, "xl/workbook.xml").contains(QStringLiteral("name=\"Liste\"")));
    const QString strings = part(file, "xl/sharedStrings.xml");
    // The date is written as the text "05.03.2024", and the name with markup characters is stored
    // XML-escaped.
    for (const char* s : {"Tittel", "Under", "Navn", "Antall", "Dato", "Bakeri &lt;Sør&gt; &amp; Co", "Rad 3", "05.03.2024"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    const QString sheet = part(file, "xl/worksheets/sheet1.xml");
    for (const char* cell : {"A1", "A2", "A4", "C4", "A5", "B7", "C5"})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"%1\"").arg(QString::fromLatin1(cell)))) << cell;
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"A8\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"C6\"")));   // an empty date stays empty
}

// With 500 rows no export asks, with 501 only GridToExcel asks, and with 1001 all three ask. Each
// question is answered No, which cancels that export, so the opened count drops by one per
// question; for 501 that is one cancelled file and two opened.
TEST_F(GridExport, LongCopiesAsk)
{
    const struct {
        int rows;
        int asked;   // how many of the three exports ask
    } cases[] = {{500, 0}, {501, 1}, {1001, 3}};
    for (const auto& c : cases) {
        // Emptied first, so each case holds exactly c.rows rows.
        ds.emptyDataSet();
        addRows(c.rows);
        // A new TestDialogs for each case, so shown() counts only this case's questions.
        zv::sys::TestDialogs dialogs;
        for (int i = 0; i < c.asked; ++i) dialogs.answer(DialogButton::No);
        const size_t before = shell.opened.size();
        QString a = GridToExcel(QStringLiteral("Liste"), QString(), QString(), grid());
        QString b = GridToExcelSheet(QString(), QString(), QString(), nullptr, grid());
        QString p = GridToExcelPivot(grid(), nullptr);
        EXPECT_EQ(int(dialogs.shown().size()), c.asked) << c.rows;
        EXPECT_EQ(a.isEmpty(), c.asked >= 1) << c.rows;
        EXPECT_EQ(b.isEmpty() && p.isEmpty(), c.asked >= 3) << c.rows;
        EXPECT_EQ(shell.opened.size() - before, size_t(3 - c.asked)) << c.rows;
        if (c.asked) {
            // The question uses \r as its line break and includes the row count.
            EXPECT_EQ(dialogs.shown()[0].message.text,
                      QStringLiteral("Det finnes %1 poster som skal kopieres.\rDet skal ta noe minuter.\r"
                                     "Vil du likevel kopiere til Excel?").arg(c.rows));
        }
    }
}

TEST_F(GridExport, SheetAndPivotExports)
{
    addRows(2);
    QProgressBar bar;
    // The sheet goes to "eKov-Data" with the same layout as GridToExcel. With two rows the data
    // sit in rows 5 and 6, so B6 is the second count. The progress bar ends hidden and reset to 0.
    const QString sheetFile = GridToExcelSheet(QString(), QStringLiteral("Tittel"), QStringLiteral("Under"), &bar, grid());
    ASSERT_FALSE(sheetFile.isEmpty());
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(bar.value(), 0);
    EXPECT_TRUE(part(sheetFile, "xl/workbook.xml").contains(QStringLiteral("name=\"eKov-Data\"")));
    EXPECT_TRUE(part(sheetFile, "xl/worksheets/sheet1.xml").contains(QStringLiteral("<c r=\"B6\"")));

    // The pivot's data sheet has no title rows: titles in row 1 and the two rows in 2 and 3. That
    // gives A1 and B3 but no A4, and a cache range of A1:C3. The pivot table itself is on sheet2.
    const QString pivotFile = GridToExcelPivot(grid(), &bar);
    ASSERT_FALSE(pivotFile.isEmpty());
    const QString workbook = part(pivotFile, "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"eKov-Data\"")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"eKOV-Pivot\"")));
    const QString data = part(pivotFile, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(data.contains(QStringLiteral("<c r=\"A1\"")));
    EXPECT_TRUE(data.contains(QStringLiteral("<c r=\"B3\"")));
    EXPECT_FALSE(data.contains(QStringLiteral("<c r=\"A4\"")));
    EXPECT_TRUE(part(pivotFile, "xl/worksheets/sheet2.xml").contains(QStringLiteral("<c r=\"C1\"")));
    EXPECT_TRUE(part(pivotFile, "xl/sharedStrings.xml").contains(QStringLiteral("Klikk i tabellen for å aktivere...")));
    const QString cache = part(pivotFile, "xl/pivotCache/pivotCacheDefinition1.xml");
    EXPECT_TRUE(cache.contains(QStringLiteral("ref=\"A1:C3\" sheet=\"eKov-Data\""))) << cache.toStdString();
    for (const char* f : {"Navn", "Antall", "Dato"})
        EXPECT_TRUE(cache.contains(QStringLiteral("<cacheField name=\"%1\"").arg(QString::fromLatin1(f)))) << f;
    EXPECT_TRUE(part(pivotFile, "xl/pivotTables/pivotTable1.xml").contains(QStringLiteral("name=\"Table1\"")));
    EXPECT_TRUE(part(pivotFile, "xl/worksheets/_rels/sheet2.xml.rels").contains(QStringLiteral("pivotTable1.xml")));
}

TEST_F(GridExport, HtmlPageEscapesEveryValue)
{
    addRows(2);
    const GridContent g = ReadGrid(grid());
    // Title, heading and sub-heading all hold markup characters, to check that each place escapes
    // them.
    const QString page = GridHtmlPage(QStringLiteral("Liste <1>"), QStringLiteral("A & B"), QStringLiteral("\"x\""), g);
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Liste &lt;1&gt;</title>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<b>&nbsp;A &amp; B</b>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&quot;x&quot;")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Bakeri &lt;Sør&gt; &amp; Co</td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<Sør>")));
    // Numbers are right-aligned in cells, and column titles are left-aligned.
    EXPECT_TRUE(page.contains(QStringLiteral("<td align=\"right\">2</td>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th align=\"left\">Antall</th>")));
    // No sub-heading row when it is empty.
    EXPECT_FALSE(GridHtmlPage(QStringLiteral("T"), QStringLiteral("H"), QString(), g).contains(QStringLiteral("&nbsp;&nbsp;")));
}

TEST_F(GridExport, AnHtmlPageThatCannotBeWrittenIsReported)
{
    addRows(2);
    grid();
    // The temporary folder is a file: no page can be written there.
    ASSERT_TRUE(zv::sys::test::writeAll(path(QStringLiteral("ikke-mappe")), "x"));
    // ZORVO_TEMP_DIR names a regular file, so no HTML file can be created there. GridToHTML
    // returns false, the runner is never called, and one message names the path and the system's
    // reason.
    setVariable("ZORVO_TEMP_DIR", path(QStringLiteral("ikke-mappe")).toUtf8());
    setVariable("ZORVO_PROGRAM_DIR", path(QStringLiteral("ikke-mappe")).toUtf8());
    bool shown = false;
    SetShowHTMLRunner([&](TfrmHTML&) {
        shown = true;
        return 0;
    });
    zv::sys::TestDialogs dialogs;
    EXPECT_FALSE(GridToHTML(QStringLiteral("Liste"), QStringLiteral("Vorlix"), QString(), view));
    SetShowHTMLRunner({});
    EXPECT_FALSE(shown);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Kunne ikke lage HTML-filen i ") + path(QStringLiteral("ikke-mappe"))))
        << dialogs.texts()[0].toStdString();
    // The system's reason in Norwegian, as the user reads it.
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral(":\rer ikke en mappe"))) << dialogs.texts()[0].toStdString();
}

TEST_F(GridExport, GridToHtmlShowsOnlyMarkedRowsAndRemovesItsFile)
{
    addRows(4);
    grid();
    // Marked rows 1 and 3, counted from zero, are "Rad 2" and "Rad 4"; only these reach the page.
    model->setMarked(1, true);
    model->setMarked(3, true);
    QString shownFile, shownText, caption;
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        shownFile = frm.FileName;
        caption = frm.windowTitle();
        shownText = frm.WebBrowser->toPlainText();
        // The file must still exist while the preview shows it, and it is gone after GridToHTML
        // returns.
        EXPECT_TRUE(QFile::exists(frm.FileName));
        return 0;
    });
    EXPECT_TRUE(GridToHTML(QStringLiteral("Liste"), QStringLiteral("Vorlix"), QString(), view));
    SetShowHTMLRunner({});
    EXPECT_EQ(caption, QStringLiteral("Liste"));
    EXPECT_TRUE(QFileInfo(shownFile).fileName().startsWith(QStringLiteral("tvR")));
    EXPECT_TRUE(shownFile.endsWith(QStringLiteral(".HTML")));
    EXPECT_FALSE(QFile::exists(shownFile));
    EXPECT_TRUE(shownText.contains(QStringLiteral("Rad 2")));
    EXPECT_TRUE(shownText.contains(QStringLiteral("Rad 4")));
    EXPECT_FALSE(shownText.contains(QStringLiteral("Rad 3")));
    EXPECT_FALSE(shownText.contains(QStringLiteral("Bakeri")));
    // Exporting the marked rows leaves all four records in the data set.
    EXPECT_EQ(ds.recordCount(), 4);
}

// "Skriv ut" of a long list: one progress window stands from the click until
// the preview does, so its half second before showing runs once, not again
// when the page is read; "Avbryt" while the page is read leaves no preview
// and no page behind.
TEST_F(GridExport, ALongListsPreviewHasOneProgressWindowFromTheClick)
{
    // 3000 rows exceed the question's limit, so each round first answers Yes.
    addRows(3000);
    grid();
    zv::sys::TestDialogs dialogs;
    // With no show delay the progress window appears at once. The 500 ms set at the end is the
    // value the test leaves behind.
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(0));
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Avbryt" : "to the preview");
        dialogs.answer(DialogButton::Yes);   // "Det finnes 3000 poster ..."
        // Keyed by the first status text a window is seen with. sameWindow becomes true when the
        // window that says "Åpner siden..." is the very object seen earlier with "Lager HTML...".
        QMap<QString, QPointer<TfrmGauge>> windows;   // by what it said first
        bool sameWindow = false;   // the one that made the page, still standing
        bool pressed = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* gauge = qobject_cast<TfrmGauge*>(w);
                if (!gauge || !gauge->isVisible()) continue;
                if (!windows.contains(gauge->StatusText)) {
                    const QPointer<TfrmGauge> making = windows.value(QStringLiteral("Lager HTML..."));
                    if (gauge->StatusText == QStringLiteral("Åpner siden...")) sameWindow = !making.isNull() && making == gauge;
                    windows.insert(gauge->StatusText, gauge);
                }
                if (stop && !pressed && gauge->StatusText == QStringLiteral("Åpner siden...")) {
                    gauge->bCancel->click();
                    pressed = true;
                }
            }
        });
        // An interval of 0 fires on each pass of the event loop, so every window the work shows
        // while it processes events is seen.
        look.start(0);   // at every turn of the events, however quick the work
        int previews = 0;
        bool gaugeOverPreview = true;
        // Checks that no progress window is visible once the preview shows, and that the preview
        // has at least two parts.
        SetShowHTMLRunner([&](TfrmHTML& frm) {
            ++previews;
            gaugeOverPreview = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmGauge*>(w) && w->isVisible()) gaugeOverPreview = true;
            EXPECT_GE(frm.Parts(), 2);
            return 0;
        });
        // Returns true only when no cancel was pressed.
        EXPECT_EQ(GridToHTML(QStringLiteral("Liste"), QStringLiteral("Vorlix"), QString(), view), !stop);
        SetShowHTMLRunner({});
        look.stop();
        ASSERT_TRUE(windows.contains(QStringLiteral("Lager HTML..."))) << windows.keys().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(windows.contains(QStringLiteral("Åpner siden...")));
        EXPECT_TRUE(sameWindow) << "another window, its wait started again, when the page was read";
        EXPECT_EQ(previews, stop ? 0 : 1);
        EXPECT_EQ(pressed, stop);
        if (!stop) {
            EXPECT_FALSE(gaugeOverPreview);
        }
        // No page is left in the temporary folder either way.
        const QDir temp(zv::sys::Folders::privateTempFolder());
        EXPECT_TRUE(temp.entryList(QDir::Files).isEmpty()) << temp.entryList(QDir::Files).join(QLatin1Char('|')).toStdString();
    }
    TPrintProgress::SetShowDelay(std::chrono::milliseconds(500));
    // One question for each round, two in all.
    EXPECT_EQ(dialogs.texts().size(), 2);   // the question, asked each time
}

TEST_F(GridExport, BusyWindow)
{
    ShowWait(QStringLiteral("Lager HTML..."));
    ASSERT_NE(WaitWindow(), nullptr);
    EXPECT_EQ(WaitWindow()->windowTitle(), QStringLiteral("Lager HTML..."));
    // The wait window has a fixed size of 272 by 60.
    EXPECT_EQ(WaitWindow()->size(), QSize(272, 60));
    ShowWait(QStringLiteral("Neste"));
    EXPECT_EQ(WaitWindow()->windowTitle(), QStringLiteral("Neste"));
    HideWait();
    EXPECT_EQ(WaitWindow(), nullptr);
    // A second HideWait with no wait window shown must do no harm.
    HideWait();
}

} // namespace
