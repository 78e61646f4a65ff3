// The laboratory series as a user reaches them from the main window, on a
// copy of the demo folder: the extended menu and its password open the page
// "Laboratorium", "Labserier" opens the list of series, a series is created,
// a sample added and answered, and the series moves to "Besvart".
#include "core/tests/DataModuleFixture.h"
#include "core/uSecClass.h"
#include "MainWindowUser.h"

#include "shell/AreaActions.h"
#include "shell/zvmain.h"

#include "laboratory/DBMaskEdit.h"
#include "laboratory/Laboratory.h"
#include "laboratory/frAnalyse.h"
#include "laboratory/zvBrwArbList.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvDlgBesvart.h"
#include "laboratory/zvDmLabOppslag.h"
#include "laboratory/zvEdtArbList.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtProver.h"
#include "laboratory/zvdmEdtProver.h"
#include "registers/Registers.h"
#include "registers/zvBrowseAdrMain.h"

#include "core/dmSysDatasettings.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/ListTabs.h"
#include "framework/VxDbLookUp.h"
#include "framework/uGridManager.h"
#include "db/TableDataSet.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "testsupport/StoredRecords.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>

using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// Fixture that runs the main window over a copy of the demo folder in dataDir. logIn gives each
// test its own window with user code KBH. TearDown resets the main window before the lab lookups
// and dialogs. The helpers stored and StoredRecords read the tables' files directly, so checks see
// what was written to disk and not what a window holds.
class LabSeries : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // DemoFolder fills dataDir with the demo data. If that fails, the fatal assertion ends
        // SetUp, and the test body is not run.
        zv::test::DemoFolder demo(dataDir);
        ASSERT_TRUE(demo.ok());
        makeFolder(QStringLiteral("program/help"));
        // Creates an empty help index. The temporary QFile is closed at the end of the statement.
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("kari@ringerike.example.no"));
        SecClass = nullptr;
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallLaboratoryWindows();
        dialogs = std::make_unique<TestDialogs>();
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
        // The current year in two digits. The work-list message about a deleted sample is expected
        // to name it, as in yy/105-2.
        yy = QDate::currentDate().toString(QStringLiteral("yy"));
    }

    void TearDown() override
    {
        main.reset();
        labLookups.reset();
        dialogs.reset();
        ConnectionString.clear();
        DataModuleTest::TearDown();
    }

    // rights is passed on as pairs of area and level; {{akLab, 0}} is a login without the
    // laboratory's read right. Messages shown during login are cleared so they do not count
    // against the test.
    TfrmMain1& logIn(std::initializer_list<std::pair<TKind, uint8_t>> rights = {})
    {
        main = zv::test::LoggedInMainWindow(rights);
        main->Sec()->UserCode = QStringLiteral("KBH");
        dialogs->clear();
        return *main;
    }

    // The laboratory page counts as shown while vsLab is one of the toolbox's pages.
    bool labPageShown() const { return main->vsOutlookMain->indexOf(main->vsLab) >= 0; }

    // "V&is" → "&Utvidet meny", with `password` typed (nothing: no question expected).
    void extendedMenu(const char* password)
    {
        // The password is queued as the answer to the next input question before the menu item is
        // triggered. With nullptr no answer is queued.
        if (password)
            dialogs->answerInput(QString::fromLatin1(password));
        main->UtvidetMeny1->trigger();
    }

    // Shows the widget, waits until it is exposed and activates it. A failed ASSERT here returns
    // only from this helper.
    static void showActive(QWidget* w)
    {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(zv::test::Activate(w));
    }

    // Scans table.DBF record by record and returns the first record whose field equals value
    // exactly, padding included, so JRNLNR must be given as " 115". Memo fields ('M') are left out
    // of the map. If no record matches, the map is empty.
    std::map<std::string, std::string> stored(const char* table, const char* field, const QString& value)
    {
        auto cursor = xb::Cursor::open(dataFile(std::string(table) + ".DBF"));
        const xb::Schema& s = cursor->table().schema();
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            if (cursor->record().fieldValue(s.find(field)).str != value.toStdString())
                continue;
            std::map<std::string, std::string> row;
            for (size_t i = 0; i < s.fields.size(); ++i)
                if (s.fields[i].type != 'M')
                    row[s.fields[i].name] = cursor->record().fieldValue(int(i)).str;
            return row;
        }
        return {};
    }
    // Sample 2 of series 105 deleted (Labserier -> 26/105 -> Prøver -> Slett
    // -> Ja) after the work list KO was made; the list's result page shown.
    // `window`: the work list; `kitchen`: the deleted sample's row in it.
    void workListAfterItsSampleWasDeleted(QPointer<TfrmEdtArbList>& window, int& kitchen)
    {
        logIn();
        extendedMenu("torgh");
        dialogs->clear();

        // Labserier -> 26/105 -> Prøver -> sample 2 -> Slett -> Ja.
        zv::test::ClickOutlookItem(*main, "acSeries");
        auto* series = qobject_cast<TfrmBrwLab*>(GridManager->ActiveForm());
        ASSERT_NE(series, nullptr);
        ASSERT_TRUE(series->ListTable()->locate({QStringLiteral("JRNLNR")}, {QStringLiteral(" 105")}));
        // The sample list follows the located series only after UpdateRelations.
        series->UpdateRelations();
        TfrmBrwProver* samples = series->SampleList();
        ASSERT_NE(samples, nullptr);
        ASSERT_TRUE(samples->ListTable()->locate({QStringLiteral("PRVNR")}, {QStringLiteral("  2")}));
        // Yes is queued before the delete, so the confirmation question is answered by it.
        dialogs->answer(DialogButton::Yes);
        samples->findChild<QAction*>(QStringLiteral("DataSetDelete1"))->trigger();
        // No record of series 105 may keep PRVNR 2. On failure the messages are printed.
        for (const auto& row : zv::test::StoredRecords(dataDir, "NMK21", "JRNLNR", QStringLiteral(" 105")))
            ASSERT_NE(row.at("PRVNR"), QStringLiteral("  2")) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        dialogs->clear();

        // Arbeidslister -> KO -> Resultatbehandling.
        zv::test::ClickOutlookItem(*main, "abArbList");
        auto* list = qobject_cast<TfrmBrwArbList*>(GridManager->ActiveForm());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("KODE")}, {QStringLiteral("KO")}));
        list->OpenRow();
        QPointer<TfrmEdtArbList> w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
        ASSERT_NE(w, nullptr);
        showActive(w);
        QTabBar* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
        // Clicks the second tab of PageControl1, the result page.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        kitchen = 0;
        // Result rows are numbered from 1; if several rows start with " 105-  2 ", the last one is
        // kept.
        for (int r = 1; r <= w->ResultRows(); ++r)
            if (w->RowTitle(r).startsWith(QStringLiteral(" 105-  2 ")))
                kitchen = r;
        // The row is still there, so the work list was made before the sample was deleted.
        ASSERT_GT(kitchen, 0) << "the list was made before the sample went";
        window = w;
    }

    QString yy;
    std::unique_ptr<TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

TEST_F(LabSeries, TheExtendedMenuOpensTheLaboratoryPageToThoseWhoMayReadIt)
{
    logIn();
    EXPECT_FALSE(labPageShown()) << "hidden until the extended menu is on";
    extendedMenu("feil");
    EXPECT_FALSE(labPageShown());
    // A wrong password brings the question and then the refusal, and the page stays hidden.
    EXPECT_EQ(dialogs->texts(), QStringList({QStringLiteral("Tast inn passord:"), QStringLiteral("Feil passord!")}));
    // The first dialog's request is flagged as a password, so the typed text is masked.
    EXPECT_TRUE(dialogs->shown().front().request.password) << "the password is never shown as it is typed";
    dialogs->clear();
    extendedMenu("torgh");
    EXPECT_TRUE(labPageShown());
    EXPECT_TRUE(main->UtvidetMeny1->isChecked());
    // Off again without a question; on again without one while the run
    // remembers the password.
    extendedMenu(nullptr);
    EXPECT_FALSE(labPageShown());
    extendedMenu(nullptr);
    EXPECT_TRUE(labPageShown());
    // Across the whole toggling, the password was asked for only once.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Tast inn passord:")});
    // The first window is destroyed before the second login, which has no read right on the
    // laboratory.
    main.reset();

    // A user without the laboratory's read right never sees the page.
    logIn({{akLab, 0}});
    extendedMenu("torgh");
    EXPECT_FALSE(labPageShown());
}

TEST_F(LabSeries, TheOfficesOwnPasswordReplacesTheBuiltInOne)
{
    // A setting row UTVMEN with the office's password, appended to the demo's NMK50.
    zv::testing::Row setting{{"T", "*"}, {"KODE", "UTVMEN"}, {"TEKST", "Lab42"}, {"TABID", "   9999"}};
    appendRows(dataFile("NMK50.DBF"), {setting});
    logIn();
    // The built-in password is refused once the office has its own.
    extendedMenu("torgh");
    EXPECT_FALSE(labPageShown());
    dialogs->clear();
    // Typed as "LAB42" against the stored "Lab42", so the password is expected to match regardless
    // of case.
    extendedMenu("LAB42");
    EXPECT_TRUE(labPageShown());
}

TEST_F(LabSeries, ASeriesIsCreatedItsSampleAnsweredAndTheSeriesAnswered)
{
    logIn();
    extendedMenu("torgh");
    dialogs->clear();
    zv::test::ClickOutlookItem(*main, "acSeries");
    auto* list = qobject_cast<TfrmBrwLab*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("frmMain1frmBrwLab"));

    // The series: its sampling place typed, saved.
    list->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* series = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
    ASSERT_NE(series, nullptr);
    showActive(series);
    auto* rekv = series->findChild<TVxDbLookUp*>(QStringLiteral("edRekv"));
    rekv->setFocus();
    QTest::keyClicks(rekv, QStringLiteral("VV1001"));
    // Tab leaves the lookup, so the typed code is taken before the post.
    QTest::keyClick(rekv, Qt::Key_Tab);
    series->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    // The demo's next journal number is expected to be 115. The row is read from NMKJR on disk.
    ASSERT_EQ(stored("NMKJR", "JRNLNR", QStringLiteral(" 115"))["REKV"], "VV1001")
        << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(series->StatusText(), QStringLiteral("Under arbeid"));
    // Updates the relations, after which SampleList returns the saved series' sample list.
    series->UpdateRelations();

    // A sample at the water works' first place: its set-up's four analyses.
    TfrmBrwProver* samples = series->SampleList();
    ASSERT_NE(samples, nullptr);
    samples->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* sample = qobject_cast<TfrmEdtProver*>(samples->EditForm.data());
    ASSERT_NE(sample, nullptr);
    showActive(sample);
    auto* sted = sample->findChild<TVxDbLookUp*>(QStringLiteral("edSted"));
    sted->setFocus();
    QTest::keyClicks(sted, QStringLiteral("01"));
    QTest::keyClick(sted, Qt::Key_Tab);
    // A second Tab, from whichever widget then has focus, is expected to bring the place's four
    // analysis rows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(sample->AnalysisRows().size(), 4);
    sample->AnalysisRow(11)->edSvar->setFocus();
    // Each Return is expected to move focus to the next answer edit, starting from analysis row
    // 11. That is why every answer is typed into the focused widget, which must be a TDBMaskEdit.
    for (const char* answer : {"0", "0", "3+1", "7,4"}) {
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<TDBMaskEdit*>(edit), nullptr) << answer;
        QTest::keyClicks(edit, QString::fromLatin1(answer));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    sample->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    const auto row = stored("NMK21", "JRNLNR", QStringLiteral(" 115"));
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.at("PRVNR"), "  1");
    EXPECT_EQ(row.at("SV13"), "3+1  ");
    // Answers are stored padded to five characters. The typed "7,4" is stored as "7.4".
    EXPECT_EQ(row.at("SV14"), "7.4  ");
    sample->close();

    // Every analysis answered: "Stat&us" makes the series answered.
    series->RunApproval = [](TfrmDlgBesvart& dlg) {
        QTest::keyClicks(dlg.Officer(0), QStringLiteral("ASL"));
        dlg.accept();
        return dlg.result();
    };
    series->findChild<QAction*>(QStringLiteral("acStatus"))->trigger();
    const auto answered = stored("NMKJR", "JRNLNR", QStringLiteral(" 115"));
    EXPECT_EQ(answered.at("BESVART"), "B");
    EXPECT_EQ(answered.at("SAKSBEH"), "ASL");
    // The status text carries today's date in dd.MM.yyyy form.
    EXPECT_EQ(series->StatusText(), QStringLiteral("Besvart ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    series->close();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabSeries, AnAddresseesSeriesShowOnItsTabWithTheirSamples)
{
    logIn();
    extendedMenu("torgh");
    dialogs->clear();
    zv::test::ClickOutlookItem(*main, "acAdr");
    auto* addressees = qobject_cast<TfrmBrowseAdrMain*>(GridManager->ActiveForm());
    ASSERT_NE(addressees, nullptr);
    // Addressee 100101 of the demo; its Labserier tab is expected to list series 101 and 108.
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("100101")}));
    addressees->Tabs()->Arm();
    addressees->Tabs()->ShowTab(QStringLiteral("Labserier"));
    auto* series = qobject_cast<TfrmBrwLab*>(addressees->Tabs()->List(QStringLiteral("Labserier")));
    ASSERT_NE(series, nullptr);
    QStringList numbers;
    zv::db::TableDataSet& t = *series->ListTable();
    for (t.first(); !t.eof(); t.next())
        numbers << t.field(QStringLiteral("JRNLNR")).asString();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral(" 101"), QStringLiteral(" 108")})) << "Hønefoss vannverk's series";
    // On an addressee's own tab, the Rekvirent field is hidden.
    EXPECT_FALSE(t.field(QStringLiteral("Rekvirent")).visible()) << "its own name is not repeated";
    ASSERT_NE(series->SampleList(), nullptr);
    t.last();
    series->UpdateRelations();   // as the list does after a move
    // Series 108, the last row, is expected to have two samples.
    EXPECT_EQ(series->SampleList()->ListTable()->recordCount(), 2) << "the samples of its last series, 108";
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabSeries, ArbeidslisterOpensTheWorkListsWhereAResultTypedGoesToTheListAndTheSample)
{
    logIn();
    extendedMenu("torgh");
    dialogs->clear();
    // F4 is expected as the shortcut of the work-list action.
    EXPECT_EQ(main->AreaActions()->Action(QStringLiteral("abArbList"))->shortcut(), QKeySequence(Qt::Key_F4));
    zv::test::ClickOutlookItem(*main, "abArbList");
    auto* list = qobject_cast<TfrmBrwArbList*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("frmMain1frmBrwArbList"));
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("KODE")}, {QStringLiteral("KO")}));
    list->OpenRow();
    auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
    ASSERT_NE(w, nullptr);
    showActive(w);
    QTabBar* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());

    // The demo's list: "Kjøkken, kran ved oppvask" has the three analyses, unanswered.
    int kitchen = 0;
    for (int r = 1; r <= w->ResultRows(); ++r)
        if (w->RowTitle(r).startsWith(QStringLiteral(" 105-  2 ")))
            kitchen = r;
    ASSERT_GT(kitchen, 0);
    // SetCurrentCell takes the column first and then the row. Column 2 of the kitchen row is
    // expected to take E. coli's count.
    w->SetCurrentCell(2, kitchen);
    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("sg1"));
    grid->setFocus();
    // A count, as the format of E. coli ("999") takes it.
    QTest::keyClick(QApplication::focusWidget(), '5');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    bool listed = false;
    // The typed 5 is expected both in the work list's own table (SRV12) and in the sample's row of
    // series 105 in NMK21 (AN12 1102, SV12).
    for (const auto& row : zv::test::StoredRecords(dataDir, "NMKARBKO", "PRVNR", QStringLiteral("  2"))) {
        if (row.at("JRNLNR") != QLatin1String(" 105"))
            continue;
        listed = true;
        EXPECT_EQ(row.at("SRV12"), QStringLiteral("5    "));
    }
    EXPECT_TRUE(listed);
    bool answered = false;
    for (const auto& row : zv::test::StoredRecords(dataDir, "NMK21", "PRVNR", QStringLiteral("  2"))) {
        if (row.at("JRNLNR") != QLatin1String(" 105"))
            continue;
        answered = true;
        EXPECT_EQ(row.at("AN12"), QStringLiteral("1102"));
        EXPECT_EQ(row.at("SV12"), QStringLiteral("5    "));
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// The sample of a listed row deleted meanwhile: the result typed for it is
// refused through the desktop's own message box, which opens only after the
// grid's cell editor has closed, so closing it with Return leaves the
// program running and the row skipped.
TEST_F(LabSeries, AResultForASampleDeletedUnderTheWorkListIsToldByTheRealMessageBoxAndTheRowSkipped)
{
    QPointer<TfrmEdtArbList> w;
    int kitchen = 0;
    ASSERT_NO_FATAL_FAILURE(workListAfterItsSampleWasDeleted(w, kitchen));

    // The desktop's boxes from here on; each is closed with Return as a user does.
    const zv::sys::ScopedDialogs desktop(zv::sys::Dialogs::standard());
    QStringList boxes;
    QTimer closer;
    closer.setInterval(30);
    // Every 30 ms the timer looks for a visible active modal QMessageBox, records its text and
    // closes it with Return. While the box is modal, this timer runs inside the box's event loop.
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes << box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    closer.start();

    w->SetCurrentCell(2, kitchen);
    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("sg1"));
    grid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), '5');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Waits for the first box for at most 250 × 20 ms = 5 s. The extra 50 ms lets a second box, if
    // any, be recorded before the timer stops.
    for (int wait = 0; wait < 250 && boxes.isEmpty(); ++wait)
        QTest::qWait(20);
    QTest::qWait(50);
    closer.stop();

    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    // The text begins with the missing-record message for NMK21 and the sample yy/105-2.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Fant ikke denne posten i NMK21\nPrøve ") + yy + QStringLiteral("/105-2")))
        << boxes[0].toStdString();
    ASSERT_FALSE(w.isNull()) << "the work list is still open";
    EXPECT_TRUE(w->RowVanished(kitchen));
    EXPECT_NE(w->CurrentCell().second, kitchen) << "the cursor went on past the row";
    // No trimmed SRV12 may remain for sample 2 of series 105.
    for (const auto& row : zv::test::StoredRecords(dataDir, "NMKARBKO", "JRNLNR", QStringLiteral(" 105"))) {
        if (row.at("PRVNR") == QLatin1String("  2")) {
            EXPECT_EQ(row.at("SRV12").trimmed(), QString()) << "nothing written for the missing sample";
        }
    }

    // The program goes on: the next result is taken.
    const auto [column, next] = w->CurrentCell();
    ASSERT_TRUE(w->CellEditable(column, next));
    showActive(w);
    grid->setFocus();
    // The key goes to the grid itself; the cell editor it opens then has focus and takes Return.
    QTest::keyClick(grid, '7');
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CellText(column, next), QStringLiteral("7"));
    EXPECT_EQ(boxes.size(), 1);
}

// Once the row of a deleted sample is skipped, a click on any of its cells
// (from a cell of another sample) leaves no cell to type into: the keys
// typed next change no cell of the list and nothing in its table, and the
// row says why it is skipped. The next sample's cells still take results.
TEST_F(LabSeries, AClickOnASkippedRowLeavesNoCellOfAnotherSampleToTypeInto)
{
    QPointer<TfrmEdtArbList> w;
    int kitchen = 0;
    ASSERT_NO_FATAL_FAILURE(workListAfterItsSampleWasDeleted(w, kitchen));
    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("sg1"));
    w->SetCurrentCell(2, kitchen);
    grid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), '5');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Refused again, this time through the collecting dialogs, which give one text.
    ASSERT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(w->RowVanished(kitchen));
    dialogs->clear();
    // The skipped row's cell hint gives the reason ("hoppes over").
    EXPECT_TRUE(w->CellHint(2, kitchen).contains(QStringLiteral("hoppes over"))) << w->CellHint(2, kitchen).toStdString();

    // Snapshot of every cell's text, rows 1 to ResultRows by columns 1 to kWorkListColumns.
    auto cells = [&] {
        QStringList all;
        for (int r = 1; r <= w->ResultRows(); ++r)
            for (int c = 1; c <= kWorkListColumns; ++c)
                all << w->CellText(c, r);
        return all;
    };
    const QStringList shownBefore = cells();
    const auto fileBefore = zv::test::StoredRecords(dataDir, "NMKARBKO");
    for (int column = 1; column <= kWorkListColumns; ++column) {
        SCOPED_TRACE(column);
        const auto [openColumn, openRow] = w->CurrentCell();
        // The grid's model counts rows and columns from 0, so the row kitchen and the column
        // column are found at kitchen − 1 and column − 1.
        const QRect cell = grid->visualRect(grid->model()->index(kitchen - 1, column - 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_NE(w->CurrentCell().second, kitchen);
        EXPECT_FALSE(w->CellEditable(w->CurrentCell().first, w->CurrentCell().second))
            << "the cell " << openColumn << "/" << openRow << " of another sample stays open to typing";
        QTest::keyClick(QApplication::focusWidget(), '8');
        // The click may leave no widget with focus; Return is sent only when one has it.
        if (QApplication::focusWidget())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(cells(), shownBefore);
        EXPECT_EQ(zv::test::StoredRecords(dataDir, "NMKARBKO"), fileBefore);
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        // Back to a sample's cell for the next click.
        w->SetCurrentCell(1, kitchen == 1 ? 2 : 1);
    }

    // A cell of another sample, chosen by a click, takes its result.
    const int other = kitchen == 1 ? 2 : 1;
    int column = 1;
    // Finds the first editable column of the other row. There must be one before kWorkListColumns
    // is passed.
    while (column <= kWorkListColumns && !w->CellEditable(column, other))
        ++column;
    ASSERT_LE(column, kWorkListColumns);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(other - 1, column - 1)).center());
    ASSERT_EQ(w->CurrentCell(), std::make_pair(column, other));
    QTest::keyClick(QApplication::focusWidget(), '6');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CellText(column, other), QStringLiteral("6"));
}

} // namespace
