// The laboratory windows' details as a user meets them on a copy of the demo
// folder: the assessment window of a sample list that follows its host, a
// series registered like an earlier project, the work list's titles and the
// warning of an answer below the detection limit.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "laboratory/DBMaskEdit.h"
#include "laboratory/SeriesStatus.h"
#include "laboratory/frAnalyse.h"
#include "laboratory/frmEdtVurd.h"
#include "laboratory/zvBrwArbList.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwOrdre.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvDlgBesvart.h"
#include "laboratory/zvEdtArbList.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtOrdre.h"
#include "laboratory/zvEdtProver.h"

#include "framework/VxDbLookUp.h"
#include "framework/VxLookDlg.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <set>

namespace {

using zv::test::StoredRecord;

class LabDetails : public zv::test::DemoProgram {
protected:
    // The laboratory page opened with the extended menu.
    void logInToTheLaboratory()
    {
        logIn();
        dialogs->answerInput(QStringLiteral("torgh"));
        main->UtvidetMeny1->trigger();
        dialogs->clear();
    }

    // The list's grid with the keyboard, as after a click into it.
    static QTableView* gridOf(TfrmBrowse* list)
    {
        auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
        EXPECT_NE(grid, nullptr);
        if (grid)
            grid->setFocus();
        return grid;
    }

    // Arbeidslister -> the list `kode` opened: its window, active.
    TfrmEdtArbList* openWorkList(const char* kode)
    {
        click("abArbList");
        auto* list = shownList<TfrmBrwArbList>();
        EXPECT_NE(list, nullptr);
        if (!list || !list->ListTable()->locate({QStringLiteral("KODE")}, {QString::fromLatin1(kode)})) {
            ADD_FAILURE() << "the demo folder has no work list " << kode;
            return nullptr;
        }
        list->OpenRow();
        auto* w = qobject_cast<TfrmEdtArbList*>(list->EditForm.data());
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(zv::test::Activate(w));
        }
        return w;
    }

    // The host's row moves to the addressee `rekv` and its sub-lists follow
    // once the user pauses there.
    static void moveTo(TfrmBrowse* host, const QString& rekv)
    {
        goTo(host, "REKV", rekv);
        host->FollowCurrentRow();
    }

    // The sub-list shows exactly the stored rows of `table` that `keep`
    // accepts (in any order), each compared by the named fields' stored
    // texts. Returns how many rows it should show.
    int expectShownRows(TfrmBrowse* list, const QString& table, const std::function<bool(const StoredRecord&)>& keep,
                        const QStringList& fields) const
    {
        const auto joined = [&](const std::function<QString(const QString&)>& value) {
            QStringList values;
            for (const QString& f : fields)
                values << value(f);
            return values.join(QLatin1Char('|'));
        };
        QStringList expected;
        for (const StoredRecord& r : stored(table, keep))
            expected << joined([&](const QString& f) { return r.value(f); });
        QStringList shown;
        EXPECT_TRUE(list && list->isVisible());
        if (list && list->ListTable() && list->ListTable()->active()) {
            const zv::db::TableDataSet& t = *list->ListTable();
            for (int r = 0; r < list->Model()->rowCount(); ++r)
                t.visitRow(list->Model()->bookmarkAt(r),
                           [&] { shown << joined([&](const QString& f) { return t.field(f).asString(); }); });
        }
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected) << table.toStdString();
        return int(expected.size());
    }

    // Ctrl+F4 in the main window: the active list closes.
    void closeActiveList()
    {
        ASSERT_TRUE(main->acClose->isEnabled());
        main->acClose->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The list's grid takes the keyboard and the row moves by `key`; the
    // sub-lists follow once the user pauses there.
    static void moveRow(TfrmBrowse* list, Qt::Key key)
    {
        QTest::keyClick(gridOf(list), key);
        list->FollowCurrentRow();
    }

    // An addressee (REKV) none of whose records has a sample.
    QString addresseeWithoutSamples() const
    {
        std::set<QString> withSamples;
        for (const StoredRecord& s : stored(QStringLiteral("NMK24")))
            withSamples.insert(s.value(QStringLiteral("VIRID")));
        for (const StoredRecord& a : stored(QStringLiteral("NMKADR")))
            if (!withSamples.count(a.value(QStringLiteral("VIRID"))))
                return a.value(QStringLiteral("REKV"));
        return {};
    }
};

// ---------------------------------------------------------------- the assessment window

TEST_F(LabDetails, TheAssessmentWindowFollowsItsListAndCtrlAltVShowsItAgainAtOnceAfterLukk)
{
    logIn();
    TfrmBrowseAdrMain* addressees = nullptr;
    auto* samples = addresseeTab<TfrmBrwTsnLab>(QStringLiteral("100105"), QStringLiteral("Tilsynsprøver"), &addressees);
    ASSERT_NE(samples, nullptr);
    ASSERT_GT(samples->ListTable()->recordCount(), 0) << "the bakery's food samples";
    ASSERT_TRUE(zv::test::Activate(main.get()));
    QAction* vurdering = samples->findChild<QAction*>(QStringLiteral("acVurd"));
    ASSERT_NE(vurdering, nullptr);
    ASSERT_TRUE(vurdering->isVisible() && vurdering->isEnabled());
    TfrmEdtVurd* window = samples->AssessmentWindow();
    const auto combo = [&](const char* name) { return window->findChild<TDBVlxComboBox*>(QString::fromLatin1(name)); };

    QTest::keyClick(gridOf(samples), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(window->isVisible());
    const QString v1 = samples->ListTable()->field(QStringLiteral("V1")).asString();
    EXPECT_EQ(combo("cbV1")->SelectedValue(), v1);
    EXPECT_TRUE(combo("cbV1")->isEnabled());

    // "Lukk", and one press of Ctrl+Alt+V shows it again.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("btnLukk")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(vurdering->isChecked());
    QTest::keyClick(gridOf(samples), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(vurdering->isChecked());

    // The host moves to an addressee without samples: nothing is shown, nothing can be chosen.
    const QString none = addresseeWithoutSamples();
    ASSERT_FALSE(none.isEmpty());
    moveTo(addressees, none);
    ASSERT_EQ(samples->ListTable()->recordCount(), 0);
    for (const char* name : {"cbV1", "cbV2", "cbV3", "cbV4", "cbV5"}) {
        EXPECT_EQ(combo(name)->currentIndex(), -1) << name;
        EXPECT_FALSE(combo(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("cbVedtak"))->isChecked());
    QTest::mouseClick(combo("cbV1"), Qt::LeftButton);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// Ctrl+Alt+V on one sample of the addressee's inspection samples, then a
// click on each other row in turn: the assessment window shows the clicked
// sample's assessments, decision and reader as NMK24 holds them. A click on
// an addressee whose samples are not shown closes it.
TEST_F(LabDetails, TheAssessmentWindowShowsTheSampleClickedInItsList)
{
    logIn();
    TfrmBrowseAdrMain* addressees = nullptr;
    auto* samples = addresseeTab<TfrmBrwTsnLab>(QStringLiteral("100105"), QStringLiteral("Tilsynsprøver"), &addressees);
    ASSERT_NE(samples, nullptr);
    ASSERT_GT(samples->ListTable()->recordCount(), 1) << "the bakery's food samples";
    ASSERT_TRUE(zv::test::Activate(main.get()));
    QTableView* grid = gridOf(samples);
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    samples->FollowCurrentRow();
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    TfrmEdtVurd* window = samples->AssessmentWindow();
    ASSERT_TRUE(window->isVisible());

    std::set<QString> differentShown;
    const int rows = grid->model()->rowCount();
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < rows; ++row) {
            const int at = pass == 0 ? row : rows - 1 - row;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(at, 1)).center());
            QTest::qWait(10);
            const uint32_t recno = samples->ListTable()->recNo();
            const StoredRecord sample = stored(QStringLiteral("NMK24"), [&](const StoredRecord& r) {
                return r.value(QStringLiteral("PRVID")) == samples->ListTable()->field(QStringLiteral("PRVID")).asString();
            }).value(0);
            ASSERT_FALSE(sample.isEmpty()) << recno;
            QString shown;
            for (const char* field : {"V1", "V2", "V3", "V4", "V5"}) {
                auto* combo = window->findChild<TDBVlxComboBox*>(QStringLiteral("cb") + QString::fromLatin1(field));
                EXPECT_EQ(combo->SelectedValue().trimmed(), sample.value(QString::fromLatin1(field)).trimmed())
                    << field << " of row " << at;
                shown += combo->currentText() + QLatin1Char('|');
            }
            const auto* reader = window->findChild<TVxDbLookUp*>(QStringLiteral("vxVurdAv"));
            EXPECT_EQ(reader->text().trimmed(), sample.value(QStringLiteral("VURDAV")).trimmed()) << "row " << at;
            EXPECT_EQ(window->findChild<QCheckBox*>(QStringLiteral("cbVedtak"))->isChecked(),
                      sample.value(QStringLiteral("VEDTAK")).trimmed() == QLatin1String("J"))
                << "row " << at;
            differentShown.insert(shown + reader->text());
        }
    }
    EXPECT_GT(differentShown.size(), 1u) << "the rows hold different assessments";

    // A click on an addressee that is no inspection site ("Bakken, Solveig")
    // hides the samples' tab: the window goes with it and changes nothing.
    const auto before = stored(QStringLiteral("NMK24"));
    zv::db::TableDataSet* people = addressees->ListTable();
    const uint32_t bakery = people->recNo();
    ASSERT_TRUE(people->locate({QStringLiteral("REKV")}, {QStringLiteral("PR1801")}));
    const uint32_t solveig = people->recNo();
    people->gotoRecNo(bakery);
    addressees->FollowCurrentRow();
    QTableView* addresseeGrid = gridOf(addressees);
    const int row = static_cast<zv::db::GridModel*>(addresseeGrid->model())->rowOf(solveig);
    ASSERT_GE(row, 0);
    addresseeGrid->scrollTo(addresseeGrid->model()->index(row, 1));
    QTest::mouseClick(addresseeGrid->viewport(), Qt::LeftButton, {},
                      addresseeGrid->visualRect(addresseeGrid->model()->index(row, 1)).center());
    addressees->FollowCurrentRow();
    ASSERT_EQ(people->recNo(), solveig);
    EXPECT_FALSE(samples->isVisible()) << "the samples' tab is hidden for a private addressee";
    EXPECT_FALSE(window->isVisible()) << "the window went with its list";
    EXPECT_FALSE(samples->findChild<QAction*>(QStringLiteral("acVurd"))->isChecked());
    EXPECT_EQ(stored(QStringLiteral("NMK24")), before);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// ---------------------------------------------------------------- docked sub-lists

// The lab list's "Prøver" tab shows the current series' samples and no
// other, however many lists were opened and closed in the main window
// meanwhile, and after the lab list itself was closed and opened again.
TEST_F(LabDetails, TheLabListsSampleTabFollowsItsSeriesAfterOtherListsCameAndWent)
{
    logInToTheLaboratory();
    const QStringList key = {QStringLiteral("PAAR"), QStringLiteral("JRNLNR"), QStringLiteral("PRVNR"),
                             QStringLiteral("PARNR")};
    TfrmBrwLab* lab = nullptr;
    int checked = 0;
    // The samples the tab shows against those stored for the current series.
    const auto samplesFollow = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(lab, nullptr);
        ASSERT_EQ(lab->Pages()->currentWidget()->objectName(), QStringLiteral("tsProver"));
        const zv::db::TableDataSet& series = *lab->ListTable();
        const QString paar = series.field(QStringLiteral("PAAR")).asString();
        const QString jrnlnr = series.field(QStringLiteral("JRNLNR")).asString();
        const QString table = QFileInfo(SeriesSampleTable(series.field(QStringLiteral("BESVART")).asString(), paar))
                                  .completeBaseName();
        checked += expectShownRows(lab->SampleList(), table, [&](const StoredRecord& r) {
            return r.value(QStringLiteral("PAAR")) == paar && r.value(QStringLiteral("JRNLNR")) == jrnlnr;
        }, key) > 0;
    };

    click("acSeries");
    lab = shownList<TfrmBrwLab>();
    samplesFollow("opened");
    moveRow(lab, Qt::Key_Up);
    samplesFollow("moved up");

    // Other lists, the addressees' with a sample list of their own, opened
    // and closed again; the lab list comes back and moves on.
    TfrmBrowseAdrMain* addressees = nullptr;
    ASSERT_NE(addresseeTab<TfrmBrwTsnLab>(QStringLiteral("100105"), QStringLiteral("Tilsynsprøver"), &addressees),
              nullptr);
    click("abArbList");
    ASSERT_NE(shownList<TfrmBrwArbList>(), nullptr);
    closeActiveList();
    click("acSeries");
    ASSERT_EQ(shownList<TfrmBrwLab>(), lab);
    samplesFollow("shown again");
    moveRow(lab, Qt::Key_Up);
    samplesFollow("moved up after the work lists");
    click("acAdr");
    ASSERT_EQ(shownList<TfrmBrowseAdrMain>(), addressees);
    closeActiveList();
    click("acSeries");
    moveRow(lab, Qt::Key_Down);
    samplesFollow("moved down after the addressees");

    // The lab list closed and opened again: a new one, its tab as the first.
    closeActiveList();
    click("acSeries");
    lab = shownList<TfrmBrwLab>();
    samplesFollow("opened again");
    moveRow(lab, Qt::Key_Up);
    moveRow(lab, Qt::Key_Up);
    samplesFollow("opened again and moved");
    EXPECT_GT(checked, 3) << "series with samples were seen";
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// The MHV samples' "Analyser" tab shows the current sample's analyses and
// no other, while the addressee list's sample tab has an "Analyser" tab of
// the same name and lists come and go.
TEST_F(LabDetails, TheMhvSamplesAnalysisTabFollowsItsSampleAfterOtherListsCameAndWent)
{
    logInToTheLaboratory();
    const QStringList key = {QStringLiteral("PRVID"), QStringLiteral("USID")};
    TfrmBrwTsnLab* samples = nullptr;
    int checked = 0;
    const auto analysesFollow = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(samples, nullptr);
        auto* analyses = samples->Tabs()->List(QStringLiteral("Analyser"));
        ASSERT_NE(analyses, nullptr);
        EXPECT_EQ(analyses->parentWidget(), samples->Tabs()->Page(QStringLiteral("Analyser")));
        const QString prvid = samples->ListTable()->field(QStringLiteral("PRVID")).asString();
        checked += expectShownRows(analyses, QStringLiteral("NMK241"), [&](const StoredRecord& r) {
            return !prvid.trimmed().isEmpty() && r.value(QStringLiteral("PRVID")) == prvid;
        }, key) > 0;
    };

    click("acMhvProver");
    samples = shownList<TfrmBrwTsnLab>();
    ASSERT_NE(samples, nullptr);
    ASSERT_GT(samples->ListTable()->recordCount(), 2);
    analysesFollow("opened");

    // The addressee list's own sample list and its "Analyser" tab.
    TfrmBrowseAdrMain* addressees = nullptr;
    auto* bakery = addresseeTab<TfrmBrwTsnLab>(QStringLiteral("100105"), QStringLiteral("Tilsynsprøver"), &addressees);
    ASSERT_NE(bakery, nullptr);
    ASSERT_NE(bakery->Tabs()->List(QStringLiteral("Analyser")), nullptr);
    click("acMhvProver");
    ASSERT_EQ(shownList<TfrmBrwTsnLab>(), samples);
    moveRow(samples, Qt::Key_Up);
    analysesFollow("moved up beside the addressees");
    click("acAdr");
    closeActiveList();
    click("acSeries");
    closeActiveList();
    click("acMhvProver");
    ASSERT_EQ(shownList<TfrmBrwTsnLab>(), samples);
    analysesFollow("shown again");
    moveRow(samples, Qt::Key_Up);
    analysesFollow("moved up after the lists closed");

    // Closed and opened again, with the addressees' sample list back too.
    closeActiveList();
    addresseeTab<TfrmBrwTsnLab>(QStringLiteral("100105"), QStringLiteral("Tilsynsprøver"));
    click("acMhvProver");
    samples = shownList<TfrmBrwTsnLab>();
    ASSERT_NE(samples, nullptr);
    analysesFollow("opened again");
    moveRow(samples, Qt::Key_Down);
    analysesFollow("opened again and moved");
    EXPECT_GT(checked, 2) << "samples with analyses were seen";
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// ---------------------------------------------------------------- series

TEST_F(LabDetails, ASeriesRegisteredLikeAnEarlierProjectIsToldItsOwnNumber)
{
    logInToTheLaboratory();
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    std::set<QString> before;
    for (const StoredRecord& s : stored(QStringLiteral("NMKJR")))
        before.insert(s.value(QStringLiteral("PAAR")) + s.value(QStringLiteral("JRNLNR")));
    click("acSeries");
    auto* list = shownList<TfrmBrwLab>();
    ASSERT_NE(list, nullptr);
    auto* series = openRecordWindow<TfrmEdtLabSerie>(list, true);
    ASSERT_NE(series, nullptr);
    typeInto(series, "edRekv", QStringLiteral("VV1001"));
    dialogs->answer(zv::sys::DialogButton::Yes);   // "Vil du registrere som tidligere prosjekter?"
    typeInto(series, "edProsjekt", QStringLiteral("DV") + yy);

    QList<StoredRecord> made = stored(QStringLiteral("NMKJR"), [&](const StoredRecord& s) {
        return !before.count(s.value(QStringLiteral("PAAR")) + s.value(QStringLiteral("JRNLNR")));
    });
    ASSERT_EQ(made.size(), 1) << shownTexts().toStdString();
    const QString number = made[0].value(QStringLiteral("PAAR")) + QLatin1Char('/') + made[0].value(QStringLiteral("JRNLNR")).trimmed();
    EXPECT_EQ(made[0].value(QStringLiteral("OPPFOLGING")).trimmed(), QStringLiteral("DV") + yy);
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Vil du registrere som tidligere prosjekter?"),
                                             QStringLiteral("Registreres som serie ") + number}));
}

// ---------------------------------------------------------------- officer pickers

// The find dialog of an officer picker as it comes up: the order it starts
// in and the names it lists; then "Ola" is sought and taken with Return.
class OfficerPick {
public:
    // The dialog came up once, in name order ("Sorter etter: Tekst").
    void expectListedByName() const
    {
        ASSERT_EQ(pick_.shown(), 1);
        EXPECT_EQ(order_, QStringLiteral("Tekst"));
        ASSERT_GT(names_.size(), 2) << "the demo's users";
        QStringList sorted = names_;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a.toUpper(), b.toUpper()) < 0;
        });
        EXPECT_EQ(names_, sorted);
    }

private:
    QString order_;
    QStringList names_;
    WhenShown pick_{QStringLiteral("frmLookDlg"), [this](QWidget* w) {
                        auto* dlg = qobject_cast<TfrmLookDlg*>(w);
                        ASSERT_NE(dlg, nullptr);
                        order_ = dlg->cbOrder->currentText();
                        const int tekst = dlg->model->columns().indexOf(QStringLiteral("TEKST"));
                        for (int r = 0; r < dlg->model->rowCount(); ++r)
                            names_ << dlg->model->index(r, tekst).data().toString().trimmed();
                        dlg->Search(QStringLiteral("Ola"));
                        QTest::keyClick(dlg->dgSearch, Qt::Key_Return);
                    }};
};

// The order window's officer picker (the magnifier of "Saksbehandler")
// lists the users by name, and the user picked by name is the officer.
TEST_F(LabDetails, TheOrdersOfficerPickerListsTheUsersByName)
{
    logIn();
    auto* orders = addresseeTab<TfrmBrwOrdre>(QStringLiteral("100102"), QStringLiteral("Ordre"));
    auto* window = openRecordWindow<TfrmEdtOrdre>(orders, true);
    ASSERT_NE(window, nullptr);
    auto* officer = window->findChild<TVxDbLookUp*>(QStringLiteral("edSaksbeh"));
    ASSERT_NE(officer, nullptr);
    const OfficerPick pick;
    QTest::mouseClick(officer->Button(), Qt::LeftButton);
    pick.expectListedByName();
    EXPECT_EQ(officer->LabelText(), QStringLiteral("Ola Lie Sundby"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    window->EditTable()->cancel();
    window->close();
}

// The series approval's "Besvart av" pickers, which name no order of their
// own, list the users by name too.
TEST_F(LabDetails, TheSeriesApprovalsOfficerPickerListsTheUsersByName)
{
    logInToTheLaboratory();
    click("acSeries");
    auto* list = shownList<TfrmBrwLab>();
    ASSERT_NE(list, nullptr);
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("PAAR"), QStringLiteral("JRNLNR")}, {yy, QStringLiteral(" 106")}));
    list->OpenRow();
    auto* series = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(zv::test::Activate(series));
    const OfficerPick pick;
    QString picked;
    series->RunApproval = [&](TfrmDlgBesvart& dlg) {
        QTest::mouseClick(dlg.Officer(0)->Button(), Qt::LeftButton);
        picked = dlg.Officers()[0];
        return int(QDialog::Rejected);
    };
    dialogs->answer(zv::sys::DialogButton::Yes);   // not every analysis is answered
    series->findChild<QAction*>(QStringLiteral("acStatus"))->trigger();
    pick.expectListedByName();
    EXPECT_EQ(picked.trimmed(), QStringLiteral("OLS"));
    series->close();
}

// ---------------------------------------------------------------- work lists

TEST_F(LabDetails, TheWorkListNamesItsSampleColumnAndEachAnalysisWithItsUnit)
{
    logInToTheLaboratory();
    TfrmEdtArbList* w = openWorkList("KO");
    ASSERT_NE(w, nullptr);
    const StoredRecord definition = storedWhere(QStringLiteral("NMKADEF"), QStringLiteral("KODE"), QStringLiteral("KO"));

    // The definition's analyses, with their units.
    QStringList expectedTitles;
    int units = 0;
    for (int n = 1; n <= 5; ++n) {
        const QString code = definition.value(QStringLiteral("ARB1%1").arg(n)).trimmed();
        auto* edit = w->findChild<TVxDbLookUp*>(QStringLiteral("edAnalyse%1").arg(n));
        ASSERT_NE(edit, nullptr);
        if (code.isEmpty()) {
            expectedTitles << QString();
            continue;
        }
        const StoredRecord analysis = stored(QStringLiteral("NMK50"), [&](const StoredRecord& r) {
                                          return r.value(QStringLiteral("T")) == QLatin1String("E")
                                                 && r.value(QStringLiteral("KODE")).trimmed() == code;
                                      }).value(0);
        const QString text = analysis.value(QStringLiteral("TEKST")).trimmed();
        const QString unit = analysis.value(QStringLiteral("PLSU")).left(8).trimmed();
        units += unit.isEmpty() ? 0 : 1;
        expectedTitles << code + QLatin1Char(' ') + text + QLatin1Char(' ') + unit;
        // "Detaljer" names each analysis with its unit, as the sample window does.
        EXPECT_EQ(edit->LabelText(), (text + QLatin1Char(' ') + unit).trimmed()) << code.toStdString();
    }
    ASSERT_GT(units, 0) << "the demo's list has analyses with units";

    // "Resultatbehandling": the samples' column and the analyses' columns titled.
    QTabBar* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_GT(w->ResultRows(), 0);
    EXPECT_EQ(w->ColumnTitle(0), QStringLiteral("Labnr & referanse"));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(w->ColumnTitle(n).trimmed(), expectedTitles.value(n - 1).trimmed()) << n;
    // The title is drawn in the grid's corner, over the row titles.
    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("sg1"));
    auto* corner = grid->findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    EXPECT_GE(corner->width(), grid->fontMetrics().horizontalAdvance(QStringLiteral("Labnr & referanse")));
    const QImage drawn = corner->grab().toImage();
    const QRgb text = grid->palette().color(QPalette::ButtonText).rgb();
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += qGray(drawn.pixel(x, y)) < 128 && qGray(text) < 128 ? 1 : 0;
    EXPECT_GT(inked, 20) << "the title's letters";
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// Arbeidslister -> KO -> Resultatbehandling, sample 104-1, analysis 1104: an answer typed into the grid
// passes the number format of its analysis as in the sample window (1104
// takes "99+9"): letters, and more digits than the format has places for,
// are refused with a message and neither the sample nor the list row
// changes; an answer that fits is stored in both.
TEST_F(LabDetails, AnAnswerTypedInTheWorkListPassesTheFormatOfItsAnalysis)
{
    logInToTheLaboratory();
    TfrmEdtArbList* w = openWorkList("KO");
    ASSERT_NE(w, nullptr);
    QTabBar* tabs = w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    int row = 0, column = 0;
    for (int r = 1; r <= w->ResultRows(); ++r)
        if (w->RowTitle(r).startsWith(QStringLiteral(" 104-  1 "))) row = r;
    for (int c = 1; c <= 5; ++c)
        if (w->ColumnTitle(c).startsWith(QStringLiteral("1104 "))) column = c;
    ASSERT_GT(row, 0) << "the demo's list KO has no sample 104-1";
    ASSERT_GT(column, 0) << "the demo's list KO has no analysis 1104";
    ASSERT_TRUE(w->CellEditable(column, row));

    const auto sample = [&] {
        return stored(QStringLiteral("NMK21"), [](const StoredRecord& r) {
                   return r.value("JRNLNR") == QLatin1String(" 104") && r.value("PRVNR") == QLatin1String("  1");
               }).value(0);
    };
    const auto listRow = [&] {
        return stored(QStringLiteral("NMKARBKO"), [](const StoredRecord& r) {
                   return r.value("JRNLNR") == QLatin1String(" 104") && r.value("PRVNR") == QLatin1String("  1");
               }).value(0);
    };
    QString answerField;
    for (int n = 11; n <= 25; ++n)
        if (sample().value(QStringLiteral("AN%1").arg(n)).trimmed() == QLatin1String("1104")) answerField = QStringLiteral("SV%1").arg(n);
    ASSERT_FALSE(answerField.isEmpty()) << "sample 104-1 has no analysis 1104";
    const QString listField = QStringLiteral("SRV1%1").arg(column);

    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("sg1"));
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } answers[] = {{"abc", nullptr}, {"1234567", nullptr}, {"12+3", "12+3"}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.typed);
        const StoredRecord sampleBefore = sample(), listBefore = listRow();
        dialogs->clear();
        w->SetCurrentCell(column, row);
        grid->setFocus();
        // Key by key: the first key opens the cell's editor, which takes the rest.
        for (const char* c = a.typed; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (!a.stored) {
            EXPECT_TRUE(shownTexts().contains(QStringLiteral("passer ikke til formatet 99+9"))) << shownTexts().toStdString();
            EXPECT_EQ(sample(), sampleBefore);
            EXPECT_EQ(listRow(), listBefore);
            EXPECT_EQ(w->CellText(column, row), listBefore.value(listField).trimmed());
            continue;
        }
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        EXPECT_EQ(sample().value(answerField).trimmed(), QString::fromLatin1(a.stored));
        EXPECT_EQ(listRow().value(listField).trimmed(), QString::fromLatin1(a.stored));
    }
}

// A work-list definition saved with "Materiale på lista" never ticked
// stores the box's "N", as a ticked one stores "J".
TEST_F(LabDetails, AWorkListDefinitionStoresItsBoxAlsoWhenUntouched)
{
    logInToTheLaboratory();
    click("abArbList");
    auto* list = shownList<TfrmBrwArbList>();
    ASSERT_NE(list, nullptr);
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        auto* w = openRecordWindow<TfrmEdtArbList>(list, true);
        ASSERT_NE(w, nullptr);
        const QString kode = ticked ? QStringLiteral("ZJ") : QStringLiteral("ZN");
        typeInto(w, "dbeKode", kode);
        typeInto(w, "dbeTekst", QStringLiteral("Liste ") + kode, Qt::Key_Return);
        if (ticked) {
            auto* box = w->findChild<QCheckBox*>(QStringLiteral("cbTypeListe"));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        }
        EXPECT_TRUE(save(w)) << shownTexts().toStdString();
        w->close();
        EXPECT_EQ(storedWhere(QStringLiteral("NMKADEF"), QStringLiteral("KODE"), kode).value("TYPELISTE"),
                  ticked ? QStringLiteral("J") : QStringLiteral("N"));
    }
}

// ---------------------------------------------------------------- orders and answers


TEST_F(LabDetails, AnAnswerBelowTheDetectionLimitIsWarnedOf)
{
    logInToTheLaboratory();
    click("acSeries");
    auto* list = shownList<TfrmBrwLab>();
    ASSERT_NE(list, nullptr);
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("PAAR"), QStringLiteral("JRNLNR")}, {yy, QStringLiteral(" 106")}));
    list->OpenRow();
    auto* series = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(zv::test::Activate(series));
    series->UpdateRelations();
    TfrmBrwProver* samples = series->SampleList();
    ASSERT_NE(samples, nullptr);
    ASSERT_TRUE(samples->ListTable()->locate({QStringLiteral("PRVNR")}, {QStringLiteral("  2")}));
    auto* sample = openRecordWindow<TfrmEdtProver>(samples, false);
    ASSERT_NE(sample, nullptr);
    // Turbidity (1202), unanswered; its limit is 0.1 FNU.
    TfrAnalyse* turbidity = nullptr;
    for (TfrAnalyse* row : sample->AnalysisRows())
        if (row->edAnalyse->text().trimmed() == QLatin1String("1202"))
            turbidity = row;
    ASSERT_NE(turbidity, nullptr);
    const auto answer = [&](const QString& text) {
        turbidity->edSvar->setFocus();
        turbidity->edSvar->selectAll();
        QTest::keyClick(turbidity->edSvar, Qt::Key_Delete);
        QTest::keyClicks(turbidity->edSvar, text);
    };
    answer(QStringLiteral("0,05"));
    EXPECT_TRUE(turbidity->WarningShown());
    EXPECT_TRUE(turbidity->findChild<QLabel*>(QStringLiteral("Image1"))->isVisible());
    EXPECT_EQ(turbidity->InfoText(), QStringLiteral("Under deteksjonsgrensen 0.1"));
    answer(QStringLiteral("0,25"));
    EXPECT_FALSE(turbidity->WarningShown());
    EXPECT_NE(turbidity->InfoText(), QStringLiteral("Under deteksjonsgrensen 0.1"));
}

} // namespace
