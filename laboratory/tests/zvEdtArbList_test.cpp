// Work lists and the result history driven as the laboratory uses them, on a
// copy of the demo folder: the list of definitions opened, a definition typed
// and saved, its list built from the samples in work and printed to PDF (read
// back with pdftotext), results typed into the grid and read back from the
// list table and the samples in work, and the validation that colours each
// result by its deviation from the history of the same analysis at the same
// place. Histories are added as the tables store them: series of an
// addressee, their samples answered in the year's table or in work.
#include "SeriesFixture.h"

#include "laboratory/frmLabTrend.h"
#include "laboratory/zvBrwArbList.h"
#include "laboratory/zvEdtArbList.h"

#include "framework/FormClassRegistry.h"
#include "framework/PrintLibraries.h"
#include "framework/VxDbLookUp.h"
#include "framework/uPrintDlg.h"

#include "db/TableDataSet.h"
#include "report/PdfFile.h"
#include "sys/Folders.h"
#include "xbase/Cursor.h"
#include "testsupport/StoredRecords.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>

using zv::sys::DialogButton;
using zv::test::StoredRecord;

namespace {

// One sample row of a history: its number, material, place, and the answer
// of analysis 1101 ("" for none).
struct HistorySample {
    const char* prvnr;
    const char* materiale;
    const char* sted;
    const char* answer;
};

class WorkLists : public seriestest::SeriesTest {
protected:
    void SetUp() override
    {
        SeriesTest::SetUp();
        list = showList<TfrmBrwArbList>("TfrmBrwArbList", "frmBrwArbList");
        ASSERT_NE(list, nullptr);
    }

    // A series of `rekv` numbered `jrnlnr` (right-aligned, four characters)
    // with its samples in `table` ("NMK21" in work, else the year's table).
    void addSeries(int jrnlnr, const char* rekv, bool inWork, const std::vector<HistorySample>& samples)
    {
        const QString number = QString::number(jrnlnr).rightJustified(4);
        ASSERT_TRUE(zv::test::AppendStored(dataDir, "NMKJR",
                                           {{"PAAR", yy}, {"JRNLNR", number}, {"REKV", QString::fromLatin1(rekv)},
                                            {"BESVART", inWork ? "U" : "F"},
                                            {"PK_SERIE", QString::number(8000 + jrnlnr).rightJustified(7)}}));
        const QByteArray table = inWork ? QByteArray("NMK21") : ("NMK20" + yy.toLatin1());
        for (const HistorySample& s : samples) {
            std::map<std::string, QString> row = {
                {"PAAR", yy}, {"JRNLNR", number}, {"PRVNR", QString::fromLatin1(s.prvnr)}, {"PARNR", "0"},
                {"MATERIALE", QString::fromLatin1(s.materiale)}, {"STED", QString::fromLatin1(s.sted)},
                {"REKV", QString::fromLatin1(rekv)}, {"REFERANSE", QStringLiteral("Prøve ") + QString::fromLatin1(s.prvnr).trimmed()},
                {"PK_PROVE", QString::number(80000 + jrnlnr * 10 + QString::fromLatin1(s.prvnr).toInt()).rightJustified(7)}};
            if (*s.answer) {
                row["AN11"] = QStringLiteral("1101");
                row["SV11"] = QString::fromLatin1(s.answer);
            }
            ASSERT_TRUE(zv::test::AppendStored(dataDir, table.constData(), row));
        }
    }

    QString key(int jrnlnr, const char* prvnr) const
    {
        return yy + QString::number(jrnlnr).rightJustified(4) + QString::fromLatin1(prvnr);
    }

    // The record window of definition `kode`, opened from its row, on its
    // page "Resultatbehandling".
    TfrmEdtArbList* openDefinition(const char* kode)
    {
        EXPECT_TRUE(list->ListTable()->locate({QStringLiteral("KODE")}, {QString::fromLatin1(kode)})) << kode;
        list->OpenRow();
        auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
        EXPECT_NE(w, nullptr);
        if (w) {
            ShowActive(w);
            child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        }
        return w;
    }

    // "&Lag ny liste", answered Yes, its print saved as PDF; the PDF's text.
    QString buildAndPrint(TfrmEdtArbList* w)
    {
        SetPrintDialogRunner([](TfrmPrintDlg& dlg) {
            dlg.SetItemIndex(0);   // "F&il"
            return int(QDialog::Accepted);
        });
        const QString file = path(QStringLiteral("arbeidsliste.pdf"));
        QFile::remove(file);
        zv::report::SetPdfFileChooser([&](const QString&) { return file; });
        dialogs->answer(DialogButton::Yes);
        trigger(w, "ToolButton1");
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Types into the grid's current cell as the user does: the first key
    // opens the cell's editor, the rest go to it; then `leave`.
    void typeIntoCell(TfrmEdtArbList* w, int column, int row, const QString& text, Qt::Key leave = Qt::Key_Return)
    {
        auto* grid = child<QTableWidget>(w, "sg1");
        w->SetCurrentCell(column, row);
        grid->setFocus();
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        QTest::keyClick(QApplication::focusWidget(), leave);
    }

    std::vector<StoredRecord> stored(const char* table) const { return zv::test::StoredRecords(dataDir, table); }

    // The stored row of sample `jrnlnr`-`prvnr` (as stored) in `table`.
    StoredRecord sampleRow(const char* table, const char* jrnlnr, const char* prvnr) const
    {
        for (const StoredRecord& r : stored(table))
            if (r.at("JRNLNR") == QLatin1String(jrnlnr) && r.at("PRVNR") == QLatin1String(prvnr)
                && r.at("PARNR") == QLatin1String("0"))
                return r;
        return {};
    }

    // The answer the sample row holds for analysis `code` ("" when it has none).
    static std::optional<QString> answerOf(const StoredRecord& sample, const QString& code)
    {
        for (int n = 11; n <= 25; ++n)
            if (sample.at("AN" + std::to_string(n)) == code)
                return sample.at("SV" + std::to_string(n));
        return std::nullopt;
    }

    // The grid row of sample `jrnlnr`-`prvnr` as its title begins (" 106-  2 ").
    static int gridRow(TfrmEdtArbList* w, const char* jrnlnr, const char* prvnr)
    {
        const QString title = QString::fromLatin1(jrnlnr) + QLatin1Char('-') + QString::fromLatin1(prvnr) + QLatin1Char(' ');
        for (int r = 1; r <= w->ResultRows(); ++r)
            if (w->RowTitle(r).startsWith(title))
                return r;
        return 0;
    }

    // Every column's title names the analysis its rows were written for.
    void expectColumnsMatchTheList(TfrmEdtArbList* w, const char* table)
    {
        for (int column = 1; column <= kWorkListColumns; ++column) {
            const QString code = w->ColumnTitle(column).left(4);
            for (const StoredRecord& r : stored(table)) {
                const QString stored = r.at("ARB1" + std::to_string(column)).trimmed();
                if (!stored.isEmpty()) {
                    EXPECT_EQ(stored, code) << "column " << column << " of " << r.at("JRNLNR").toStdString();
                }
            }
        }
    }

    // Types a code into a definition's analysis field, over what it held.
    static void typeAnalysis(TfrmEdtArbList* w, int n, const QString& code)
    {
        auto* edit = child<TVxDbLookUp>(w, QByteArray("edAnalyse" + QByteArray::number(n)).constData());
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    void showPage(TfrmEdtArbList* w, int page) { child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page); }

    TfrmBrwArbList* list = nullptr;
};

TEST_F(WorkLists, TheDeviationFromEachPlacesHistory)
{
    // Each place has its own history at the same addressee and material;
    // the history's series come before the series of the new result.
    const struct {
        const char* sted;
        std::vector<const char*> history;
        const char* answer;
        double average;
        double deviation;
    } cases[] = {
        {"H1", {"10", "12", "14"}, "15", 12, 25},
        {"H2", {"-", "F", "+"}, "2", 1, 100},
        {"H3", {">20", "<5", "0"}, "10", 20, 50},
        {"H4", {"2+1", "4+1"}, "30", 30, 0},
        {"H5", {}, "5", -1, -1},
    };
    int series = 300;
    for (const auto& c : cases) {
        for (const char* answer : c.history)
            addSeries(++series, "100101", false, {{"  1", "DV", c.sted, answer}});
        addSeries(++series, "100101", true, {{"  1", "DV", c.sted, c.answer}});
        double average = 0;
        const double deviation =
            TfrmLabTrend::ResultDeviation(key(series, "  1"), QStringLiteral("1101"), average, QString::fromLatin1(c.answer));
        EXPECT_DOUBLE_EQ(average, c.average) << c.sted;
        EXPECT_DOUBLE_EQ(deviation, c.deviation) << c.sted;
    }
}

TEST_F(WorkLists, TheHistoryIsWhatComesBeforeTheSampleAtItsAddresseePlaceAndMaterial)
{
    addSeries(401, "100101", false, {{"  1", "DV", "P1", "10"}, {"  2", "RV", "P1", "1000"}, {"  3", "DV", "P2", "1000"}});
    addSeries(402, "100102", false, {{"  1", "DV", "P1", "1000"}});   // another addressee
    addSeries(403, "100101", true, {{"  1", "DV", "P1", "30"}, {"  2", "DV", "P1", "20"}, {"  3", "DV", "P1", "1000"}});
    addSeries(404, "100101", true, {{"  1", "DV", "P1", "1000"}});    // a later series
    const struct {
        int series;
        const char* prvnr;
        const char* answer;
        double average;
        double deviation;
    } cases[] = {
        {403, "  2", "20", 20, 0},   // 401/1 and 403/1 before it; the rest is elsewhere or later
        {401, "  1", "10", -1, -1},  // the first at its place: its own and later results do not count
        {403, "  1", "30", 10, 200},
        {404, "  1", "265", 265, 0},  // every result of 401 and 403 at its place: (10 + 30 + 20 + 1000) / 4
    };
    for (const auto& c : cases) {
        double average = 0;
        const double deviation = TfrmLabTrend::ResultDeviation(key(c.series, c.prvnr), QStringLiteral("1101"), average,
                                                               QString::fromLatin1(c.answer));
        EXPECT_DOUBLE_EQ(average, c.average) << c.series << "/" << c.prvnr;
        EXPECT_DOUBLE_EQ(deviation, c.deviation) << c.series << "/" << c.prvnr;
    }
    // An unknown sample or a blank code has no history.
    double average = 0;
    EXPECT_EQ(TfrmLabTrend::ResultDeviation(key(499, "  1"), QStringLiteral("1101"), average, QStringLiteral("5")), -1);
    EXPECT_EQ(average, -1);
    EXPECT_EQ(TfrmLabTrend::ResultDeviation(key(403, "  2"), QStringLiteral("    "), average, QStringLiteral("5")), -1);
}

TEST_F(WorkLists, ANewListTakesTheSamplesInWorkWithTheListsAnalysesAndIsPrinted)
{
    TfrmEdtArbList* w = openDefinition("KO");
    ASSERT_NE(w, nullptr);
    const QString text = buildAndPrint(w);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Er du sikker?")});
    // Read back from the list table: a row per sample in work with one of
    // 1101, 1102, 1104; a blocked cell where the sample lacks one.
    const std::vector<StoredRecord> rows = stored("NMKARBKO");
    auto row = [&](const char* jrnlnr, const char* prvnr) -> StoredRecord {
        for (const StoredRecord& r : rows)
            if (r.at("JRNLNR") == QLatin1String(jrnlnr) && r.at("PRVNR") == QLatin1String(prvnr))
                return r;
        return {};
    };
    const StoredRecord ice = row(" 105", "  1");
    ASSERT_FALSE(ice.empty());
    EXPECT_EQ(ice.at("ARB11"), QStringLiteral("1101"));
    EXPECT_EQ(ice.at("ARB12"), QStringLiteral("1102"));
    EXPECT_EQ(ice.at("ARB13"), QStringLiteral("    "));
    EXPECT_EQ(ice.at("SRV13"), QStringLiteral("/////"));
    EXPECT_EQ(ice.at("MATERIALE"), QStringLiteral("IS    "));
    // The series' addressee and the sample's reference, in the field's 25 characters.
    EXPECT_EQ(ice.at("REFERANSE"), QStringLiteral("Sundvollen Hotell AS Isma"));
    const StoredRecord answered = row(" 103", "  1");
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.at("SRV12"), QStringLiteral("<1   ")) << "the sample's answer so far";
    EXPECT_EQ(answered.at("SRV11"), QStringLiteral("/////"));
    EXPECT_TRUE(row(" 114", "  1").empty()) << "a sample with none of the list's analyses";
    EXPECT_TRUE(row(" 101", "  1").empty()) << "an answered series' sample has left the samples in work";
    // The grid shows the list; a blocked cell cannot be edited.
    ASSERT_EQ(w->ResultRows(), int(rows.size()));
    EXPECT_TRUE(w->ColumnTitle(1).startsWith(QStringLiteral("1101 "))) << w->ColumnTitle(1).toStdString();
    int iceRow = 0;
    for (int r = 1; r <= w->ResultRows(); ++r)
        if (w->RowTitle(r).startsWith(QStringLiteral(" 105-  1 ")))
            iceRow = r;
    ASSERT_GT(iceRow, 0);
    EXPECT_EQ(w->CellText(3, iceRow), QStringLiteral("/////"));
    EXPECT_FALSE(w->CellEditable(3, iceRow));
    EXPECT_TRUE(w->CellEditable(1, iceRow));
    // The printout read back.
    EXPECT_TRUE(text.contains(QStringLiteral("Arbeidsliste"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Koliforme og E. coli")));
    EXPECT_TRUE(text.contains(QStringLiteral("Liste KO")));
    EXPECT_TRUE(text.contains(QStringLiteral("/////")));
    EXPECT_TRUE(text.contains(QStringLiteral("Antall prøver:")));
}

TEST_F(WorkLists, ATypedDefinitionIsSavedAndItsMaterialChoosesTheSamples)
{
    trigger(list, "DataSetInsert1");
    auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
    ASSERT_NE(w, nullptr);
    ShowActive(w);
    TypeAndLeave(child<QLineEdit>(w, "dbeKode"), QStringLiteral("dv"));
    TypeAndLeave(child<QLineEdit>(w, "dbeTekst"), QStringLiteral("Drikkevann, bakterier"), Qt::Key_Return);
    TypeAndLeave(child<TVxDbLookUp>(w, "edMateriale"), QStringLiteral("DV"));
    TypeAndLeave(child<TVxDbLookUp>(w, "edAnalyse1"), QStringLiteral("1101"), Qt::Key_Return);
    TypeAndLeave(child<TVxDbLookUp>(w, "edAnalyse2"), QStringLiteral("1104"));
    trigger(w, "DataSetPost1");
    const std::vector<StoredRecord> definitions = zv::test::StoredRecords(dataDir, "NMKADEF", "KODE", QStringLiteral("dv"));
    ASSERT_EQ(definitions.size(), 1u) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(definitions[0].at("TEKST").trimmed(), QStringLiteral("Drikkevann, bakterier"));
    EXPECT_EQ(definitions[0].at("MATERIALE"), QStringLiteral("DV    "));
    EXPECT_EQ(definitions[0].at("ARB11"), QStringLiteral("1101"));
    EXPECT_EQ(definitions[0].at("ARB12"), QStringLiteral("1104"));
    EXPECT_FALSE(child<QLineEdit>(w, "dbeKode")->isEnabled()) << "the code is typed only for a new definition";

    // Its list is made in the data folder and takes the drinking water only.
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    ASSERT_FALSE(w->EditTable()->editing());
    buildAndPrint(w);
    ASSERT_FALSE(w->EditTable()->editing());
    EXPECT_FALSE(zv::sys::Folders::findFile(dataDir, QStringLiteral("NMKARBDV.DBF")).isEmpty());
    const std::vector<StoredRecord> rows = stored("NMKARBDV");
    ASSERT_FALSE(rows.empty());
    for (const StoredRecord& r : rows)
        EXPECT_TRUE(r.at("MATERIALE").startsWith(QStringLiteral("DV"))) << r.at("JRNLNR").toStdString();

    // A second definition with the same code would share the list: refused.
    trigger(list, "DataSetInsert1");
    auto* second = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
    ASSERT_NE(second, nullptr);
    ShowActive(second);
    dialogs->clear();
    TypeAndLeave(child<QLineEdit>(second, "dbeKode"), QStringLiteral("DV"));
    trigger(second, "DataSetPost1");
    EXPECT_EQ(dialogs->texts().value(0), QStringLiteral("Det finnes allerede en arbeidsliste med koden DV."));
    EXPECT_EQ(zv::test::StoredRecords(dataDir, "NMKADEF", "KODE", QStringLiteral("DV")).size(), 0u);
    trigger(second, "DataSetCancel1");
}

TEST_F(WorkLists, ACodeThatCannotNameATableOfTheDataFolderIsNeverUsedAsOne)
{
    // Typed: refused at the save.
    for (const char* code : {"./", "..", "/", "a*"}) {
        trigger(list, "DataSetInsert1");
        auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
        ASSERT_NE(w, nullptr);
        ShowActive(w);
        dialogs->clear();
        TypeAndLeave(child<QLineEdit>(w, "dbeKode"), QString::fromLatin1(code));
        trigger(w, "DataSetPost1");
        EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("Koden må fylles ut med bokstaver eller sifre")))
            << code << ": " << dialogs->texts().join(QLatin1Char('|')).toStdString();
        trigger(w, "DataSetCancel1");
        w->close();
    }
    EXPECT_EQ(stored("NMKADEF").size(), 1u);

    // Written by another program: the list is neither made nor printed.
    ASSERT_TRUE(zv::test::AppendStored(dataDir, "NMKADEF", {{"KODE", "./"}, {"TEKST", "Feil kode"}, {"ARB11", "1101"}}));
    list->ListTable()->refresh();
    const QStringList before = QDir(dataDir + QStringLiteral("/..")).entryList(QDir::Files) + QDir(dataDir).entryList(QDir::Files);
    TfrmEdtArbList* w = openDefinition("./");
    ASSERT_NE(w, nullptr);
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(w, "ToolButton1");
    EXPECT_EQ(dialogs->texts().value(1),
              QStringLiteral("Koden «./» kan ikke gi navn til en arbeidsliste i dataområdet. Bruk bare bokstaver og sifre."));
    EXPECT_EQ(QDir(dataDir + QStringLiteral("/..")).entryList(QDir::Files) + QDir(dataDir).entryList(QDir::Files), before);
    EXPECT_EQ(w->ResultRows(), 0);
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("acPrint"))->isEnabled());
}

TEST_F(WorkLists, AListInUseAtAnotherWorkstationIsNotRebuilt)
{
    TfrmEdtArbList* w = openDefinition("KO");
    ASSERT_NE(w, nullptr);
    const size_t rows = stored("NMKARBKO").size();
    zv::db::TableDataSet other;
    other.setTableName(dataDir + QStringLiteral("/NMKARBKO.DBF"));
    other.open();
    dialogs->answer(DialogButton::Yes);
    trigger(w, "ToolButton1");
    EXPECT_EQ(dialogs->texts().value(1), QStringLiteral("Arbeidslisten er i bruk av noen andre!"));
    other.close();
    EXPECT_EQ(stored("NMKARBKO").size(), rows) << "the list is left as it was";
    EXPECT_EQ(w->ResultRows(), int(rows));
}

TEST_F(WorkLists, TypedResultsGoIntoTheListAndTheSampleInWork)
{
    TfrmEdtArbList* w = openDefinition("KO");
    ASSERT_NE(w, nullptr);
    buildAndPrint(w);
    int water = 0;
    for (int r = 1; r <= w->ResultRows(); ++r)
        if (w->RowTitle(r).startsWith(QStringLiteral(" 104-  1 ")))
            water = r;
    ASSERT_GT(water, 0);
    auto sample = [&] {
        for (const StoredRecord& r : stored("NMK21"))
            if (r.at("JRNLNR") == QLatin1String(" 104") && r.at("PRVNR") == QLatin1String("  1"))
                return r;
        return StoredRecord{};
    };
    auto listRow = [&] {
        for (const StoredRecord& r : stored("NMKARBKO"))
            if (r.at("JRNLNR") == QLatin1String(" 104") && r.at("PRVNR") == QLatin1String("  1"))
                return r;
        return StoredRecord{};
    };
    // A decimal the analysis' format has no place for (1101 counts, "999"):
    // refused as in the sample window, nothing stored, the cell as it was.
    dialogs->clear();
    typeIntoCell(w, 1, water, QStringLiteral("7,5"));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->texts()[0], QStringLiteral("Svaret 7.5 passer ikke til formatet 999 for analyse 1101."));
    EXPECT_EQ(listRow().at("SRV11"), QStringLiteral("     "));
    EXPECT_EQ(sample().at("SV11"), QStringLiteral("     "));
    EXPECT_EQ(w->CellText(1, water), QString());
    dialogs->clear();
    // A count left with Return: stored in the list and the sample, the
    // cursor goes down the column.
    typeIntoCell(w, 1, water, QStringLiteral("75"));
    EXPECT_EQ(listRow().at("SRV11"), QStringLiteral("75   "));
    EXPECT_EQ(sample().at("AN11"), QStringLiteral("1101"));
    EXPECT_EQ(sample().at("SV11"), QStringLiteral("75   "));
    EXPECT_EQ(w->CellText(1, water), QStringLiteral("75"));
    EXPECT_EQ(w->CurrentCell().first, 1);
    EXPECT_GT(w->CurrentCell().second, water);
    // A count left with Tab, in the third column (1104, the sample's third slot).
    typeIntoCell(w, 3, water, QStringLiteral("12+1"), Qt::Key_Tab);
    EXPECT_EQ(listRow().at("SRV13"), QStringLiteral("12+1 "));
    EXPECT_EQ(sample().at("SV13"), QStringLiteral("12+1 "));

    // A sample that has left the samples in work meanwhile: refused, told
    // once the cell editor is closed, and its row skipped from then on.
    {
        auto cursor = xb::Cursor::open(dataFile("NMK21.DBF"));
        xb::Table& t = cursor->table();
        for (bool ok = cursor->first(); ok; ok = cursor->next())
            if (t.fieldValue(cursor->record(), t.schema().find("JRNLNR")).str == " 104")
                t.setDeleted(cursor->recno(), true);
    }
    dialogs->clear();
    typeIntoCell(w, 1, water, QStringLiteral("9"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << "no box while the grid's editor is at work";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("Fant ikke denne posten i NMK21\rPrøve ") + yy
                                               + QStringLiteral("/104-1 er slettet eller overført")))
        << dialogs->texts()[0].toStdString();
    EXPECT_EQ(w->CellText(1, water), QStringLiteral("75")) << "the cell shows what is stored";
    EXPECT_EQ(listRow().at("SRV11"), QStringLiteral("75   "));
    EXPECT_TRUE(w->RowVanished(water));
    for (int column = 1; column <= kWorkListColumns; ++column)
        EXPECT_FALSE(w->CellEditable(column, water)) << column;
    EXPECT_NE(w->CurrentCell().second, water) << "the cursor went on past the row";
    w->SetCurrentCell(1, water);
    EXPECT_NE(w->CurrentCell().second, water) << "the row cannot be chosen again";
}

TEST_F(WorkLists, ValidationColoursEachResultByItsDeviationFromThePlacesHistory)
{
    // Four places with a history of 10 each, then one series in work with
    // a result at each place, and one at a place without history.
    const struct {
        const char* sted;
        const char* answer;
        TDeviationColour colour;
        const char* hint;
    } cases[] = {
        {"V1", "10.5", TDeviationColour::Green, "Beregnet snitt: 10.000"},    // 5 %
        {"V2", "12", TDeviationColour::Yellow, "Beregnet snitt: 10.000"},     // 20 %
        {"V3", "16", TDeviationColour::Red, "Beregnet snitt: 10.000"},        // 60 %
        {"V4", "15", TDeviationColour::None, "Beregnet snitt: 10.000"},       // exactly 50 %
        {"V9", "7", TDeviationColour::None, ""},                              // no history
    };
    int series = 600;
    std::vector<HistorySample> samples;
    const char* numbers[] = {"  1", "  2", "  3", "  4", "  5"};
    int n = 0;
    for (const auto& c : cases) {
        if (QByteArray(c.sted) != "V9")
            addSeries(++series, "100101", false, {{"  1", "DV", c.sted, "10"}});
        samples.push_back({numbers[n++], "DV", c.sted, c.answer});
    }
    addSeries(610, "100101", true, samples);

    TfrmEdtArbList* w = openDefinition("KO");
    ASSERT_NE(w, nullptr);
    buildAndPrint(w);
    EXPECT_FALSE(w->LegendShown());
    trigger(w, "ToolButton6");
    // The validation stays while the user looks at the definition and back.
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
    child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    EXPECT_TRUE(w->LegendShown());
    n = 0;
    for (const auto& c : cases) {
        int row = 0;
        for (int r = 1; r <= w->ResultRows(); ++r)
            if (w->RowTitle(r).startsWith(QStringLiteral(" 610-") + QString::fromLatin1(numbers[n]) + QLatin1Char(' ')))
                row = r;
        ++n;
        ASSERT_GT(row, 0) << c.sted;
        EXPECT_EQ(w->CellText(1, row), QString::fromLatin1(c.answer)) << c.sted;
        EXPECT_EQ(w->CellColour(1, row), c.colour) << c.sted;
        EXPECT_EQ(w->CellHint(1, row), QString::fromLatin1(c.hint)) << c.sted;
    }
    // A new list drops the colours with the results they judged.
    buildAndPrint(w);
    EXPECT_FALSE(w->LegendShown());
    for (int r = 1; r <= w->ResultRows(); ++r)
        EXPECT_EQ(w->CellColour(1, r), TDeviationColour::None);
}

TEST_F(WorkLists, AListMadeForOtherAnalysesIsMadeAgainBeforeAResultCanBeTyped)
{
    TfrmEdtArbList* w = openDefinition("KO");
    ASSERT_NE(w, nullptr);
    buildAndPrint(w);
    const StoredRecord tap = sampleRow("NMK21", " 110", "  1");
    ASSERT_FALSE(tap.empty());
    ASSERT_FALSE(answerOf(tap, QStringLiteral("1203"))) << "the demo's 110-1 has no pH";
    const std::optional<QString> kimtall = answerOf(tap, QStringLiteral("1104"));
    ASSERT_TRUE(kimtall);

    // The third analysis becomes pH; the list is not made again.
    showPage(w, 0);
    typeAnalysis(w, 3, QStringLiteral("1203"));
    trigger(w, "DataSetPost1");
    ASSERT_FALSE(w->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(zv::test::StoredRecords(dataDir, "NMKADEF", "KODE", QStringLiteral("KO")).at(0).at("ARB13"),
              QStringLiteral("1203"));
    const std::vector<StoredRecord> listBefore = stored("NMKARBKO");

    // Showing the results says why no result can be typed, and offers to
    // make the list again: No keeps the list as it was, without rows.
    dialogs->clear();
    dialogs->answer(DialogButton::No);
    showPage(w, 1);
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral(
        "Arbeidslisten ble laget med andre analyser enn arbeidslisten har nå (analyse 3 er 1104 i listen, men 1203 i "
        "arbeidslisten).")))
        << dialogs->texts()[0].toStdString();
    EXPECT_EQ(w->ResultRows(), 0);
    EXPECT_FALSE(w->StaleListText().isEmpty());
    EXPECT_TRUE(child<QLabel>(w, "lblStale")->isVisible());
    EXPECT_EQ(stored("NMKARBKO").size(), listBefore.size());
    EXPECT_EQ(answerOf(sampleRow("NMK21", " 110", "  1"), QStringLiteral("1104")), kimtall);

    // Yes makes it again: the third column is pH wherever a row has it.
    showPage(w, 0);
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    showPage(w, 1);
    EXPECT_TRUE(w->StaleListText().isEmpty());
    EXPECT_FALSE(child<QLabel>(w, "lblStale")->isVisible());
    EXPECT_TRUE(w->ColumnTitle(3).startsWith(QStringLiteral("1203 "))) << w->ColumnTitle(3).toStdString();
    expectColumnsMatchTheList(w, "NMKARBKO");
    const int tapRow = gridRow(w, " 110", "  1");
    ASSERT_GT(tapRow, 0);
    EXPECT_FALSE(w->CellEditable(3, tapRow)) << "no pH on 110-1";
    EXPECT_EQ(w->CellText(3, tapRow), QStringLiteral("/////"));
    const int vik = gridRow(w, " 106", "  2");
    ASSERT_GT(vik, 0);
    EXPECT_EQ(w->CellText(3, vik), QStringLiteral("7.2"));
    dialogs->clear();
    typeIntoCell(w, 3, vik, QStringLiteral("6,9"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const StoredRecord written = sampleRow("NMK21", " 106", "  2");
    EXPECT_EQ(answerOf(written, QStringLiteral("1203")), QStringLiteral("6.9  "));
    EXPECT_EQ(answerOf(sampleRow("NMK21", " 110", "  1"), QStringLiteral("1104")), kimtall) << "nothing typed over Kimtall";
    for (const StoredRecord& r : stored("NMKARBKO"))
        if (r.at("JRNLNR") == QLatin1String(" 106") && r.at("PRVNR") == QLatin1String("  2")) {
            EXPECT_EQ(r.at("SRV13"), QStringLiteral("6.9  "));
        }
}

TEST_F(WorkLists, ADeletedDefinitionTakesItsListAndANewOneWithItsCodeShowsOnlyItsOwn)
{
    // ZZ of pH and Kimtall 36 °C, its list made.
    trigger(list, "DataSetInsert1");
    auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
    ASSERT_NE(w, nullptr);
    ShowActive(w);
    TypeAndLeave(child<QLineEdit>(w, "dbeKode"), QStringLiteral("ZZ"));
    TypeAndLeave(child<QLineEdit>(w, "dbeTekst"), QStringLiteral("Prøve på sletting"));
    typeAnalysis(w, 1, QStringLiteral("1203"));
    typeAnalysis(w, 2, QStringLiteral("1101"));
    trigger(w, "DataSetPost1");
    ASSERT_FALSE(w->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    showPage(w, 1);
    buildAndPrint(w);
    const QString listFile = zv::sys::Folders::findFile(dataDir, QStringLiteral("NMKARBZZ.DBF"));
    ASSERT_FALSE(listFile.isEmpty());
    ASSERT_FALSE(stored("NMKARBZZ").empty());
    const QString leftBehind = path(QStringLiteral("gammel-liste.dbf"));
    ASSERT_TRUE(QFile::copy(listFile, leftBehind));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Slett in the list of definitions takes the list table with it.
    list->ListTable()->refresh();
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("KODE")}, {QStringLiteral("ZZ")}));
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(list, "DataSetDelete1");
    EXPECT_TRUE(zv::test::StoredRecords(dataDir, "NMKADEF", "KODE", QStringLiteral("ZZ")).empty())
        << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(zv::sys::Folders::findFile(dataDir, QStringLiteral("NMKARBZZ.DBF")).isEmpty());

    // A new ZZ of E. coli and Kimtall 22 °C starts without a list.
    trigger(list, "DataSetInsert1");
    w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
    ASSERT_NE(w, nullptr);
    ShowActive(w);
    TypeAndLeave(child<QLineEdit>(w, "dbeKode"), QStringLiteral("ZZ"));
    typeAnalysis(w, 1, QStringLiteral("1102"));
    typeAnalysis(w, 2, QStringLiteral("1104"));
    trigger(w, "DataSetPost1");
    ASSERT_FALSE(w->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    dialogs->clear();
    showPage(w, 1);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(w->ResultRows(), 0);

    // The old list put back by a program that keeps it: refused until made again.
    showPage(w, 0);
    ASSERT_TRUE(QFile::copy(leftBehind, QFileInfo(listFile).absoluteFilePath()));
    dialogs->answer(DialogButton::No);
    showPage(w, 1);
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].contains(QStringLiteral("analyse 1 er 1203 i listen, men 1102 i arbeidslisten")))
        << dialogs->texts()[0].toStdString();
    EXPECT_EQ(w->ResultRows(), 0);

    // Made again: E. coli typed for 106-2 is its E. coli, its pH stays.
    showPage(w, 0);
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    showPage(w, 1);
    EXPECT_TRUE(w->ColumnTitle(1).startsWith(QStringLiteral("1102 "))) << w->ColumnTitle(1).toStdString();
    expectColumnsMatchTheList(w, "NMKARBZZ");
    const int vik = gridRow(w, " 106", "  2");
    ASSERT_GT(vik, 0);
    typeIntoCell(w, 1, vik, QStringLiteral("5"));
    QCoreApplication::processEvents();
    const StoredRecord sample = sampleRow("NMK21", " 106", "  2");
    EXPECT_EQ(answerOf(sample, QStringLiteral("1102")), QStringLiteral("5    "));
    EXPECT_EQ(answerOf(sample, QStringLiteral("1203")), QStringLiteral("7.2  "));
}

TEST_F(WorkLists, ADefinitionWhoseListIsOpenAtAnotherWorkstationIsKept)
{
    TfrmEdtArbList* w = openDefinition("KO");
    ASSERT_NE(w, nullptr);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    zv::db::TableDataSet other;
    other.setTableName(dataDir + QStringLiteral("/NMKARBKO.DBF"));
    other.open();
    list->ListTable()->refresh();
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("KODE")}, {QStringLiteral("KO")}));
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(list, "DataSetDelete1");
    other.close();
    ASSERT_EQ(dialogs->texts().size(), 2) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->texts()[1], QStringLiteral("Arbeidslisten er i bruk av noen andre!\rArbeidslisten KO slettes ikke."));
    EXPECT_EQ(zv::test::StoredRecords(dataDir, "NMKADEF", "KODE", QStringLiteral("KO")).size(), 1u);
    EXPECT_FALSE(zv::sys::Folders::findFile(dataDir, QStringLiteral("NMKARBKO.DBF")).isEmpty());
}

} // namespace
