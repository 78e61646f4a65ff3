// The inspection samples as a user reaches them from the main window: the
// MHV samples from the outlook bar, and a sample registered at an inspection
// with an analysis whose result lies outside its limit.
#include "registers/tests/AdrFixture.h"
#include "MainWindowUser.h"

#include "shell/AreaActions.h"
#include "shell/zvmain.h"

#include "laboratory/Laboratory.h"
#include "laboratory/SampleKind.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvBrwTsnLabAnalyser.h"
#include "laboratory/zvDmLabOppslag.h"
#include "laboratory/zvEdtTsnLab.h"
#include "laboratory/zvEdtTsnLabAnalyser.h"
#include "registers/Registers.h"
#include "registers/frmBrwMhvMain.h"

#include "core/dmSysDatasettings.h"
#include "framework/ListTabs.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "db/TableDataSet.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"
#include "xbase/Table.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// Fixture that logs in to the main window over an address-register folder seeded with dictionary
// rows, one inspection and two samples. Each test builds its own main window through logIn.
// TearDown resets the main window before the lab lookups and the dialogs.
class LabSamples : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        SecClass = nullptr;   // the main window brings the user of the run
        makeFolder(QStringLiteral("program/help"));
        // Creates an empty program/help/index.html. The QFile is a temporary, so it is closed
        // again at the end of the statement.
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        // Each of these tables is created empty. NMK50, NMK66, NMKMHT and NMK24 are not in the
        // list; rows are appended to them below.
        for (const char* t : {"NMK241", "NMK66", "NMKK50", "NMKK51", "NMKIMP", "NMKMHD", "NMKMHP", "NMKMHR"})
            createDictionaryTable(t);
        for (const char* t : {"NMKK50", "NMKK51", "NMK24"})
            addUpTags(t);
        // Rows with T "*" hold settings keyed by KODE. The "I" row ABC has TABID 2, which a new
        // sample is expected to carry as SAKSBEH. The "D" row DV has TABID 4, the material a
        // sample gets. The "E" rows are analyses whose PLSU starts with the unit, so 1101 is
        // offered as "Koliforme bakterier  /100 ml" and stored with BENEVN "/100 ml". TABIDs are
        // right-aligned in seven characters, as every lookup below spells them.
        appendRows("NMK50", {{{"T", "*"}, {"KODE", "KONNAV"}, {"TEKST", "Miljøkontoret"}, {"TABID", "      1"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "3007"}, {"TABID", "      7"}},
                             {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", "30"}, {"TABID", "      8"}},
                             {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "MHVKUN"}, {"TEKST", "OF0701"}, {"TABID", "      3"}},
                             {{"T", "*"}, {"KODE", "GRENSE"}, {"TEKST", "J"}, {"TABID", "      9"}},
                             {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "Drikkevann"}, {"TABID", "      4"}},
                             {{"T", "E"}, {"KODE", "1101"}, {"TEKST", "Koliforme bakterier"}, {"TABID", "      5"},
                              {"PLSU", "/100 ml 999                            J"}},
                             {{"T", "E"}, {"KODE", "1203"}, {"TEKST", "pH"}, {"TABID", "      6"},
                              {"PLSU", "        99.9"}}});
        // Ties material DV and analysis 1101 to a norm. The second test expects the answer 12 to
        // that analysis to be marked "*" with this norm in its Grense column.
        appendRows("NMK66", {{{"MATERIALE", "DV"}, {"ANALYSE", "1101"}, {"DATO", "20170101"},
                              {"NORMER", "Drikkevannsforskriften"}, {"HAKSEPT", "0"}}});
        addAddressees();
        // Inspection 17 of addressee 1, dated 2026-04-15, with case officer ABC. A sample inserted
        // from its Prøver tab is expected to take VIRID 1, TATTUT 2026-04-15, SAKSBEH 2 (ABC's
        // TABID) and LINKID 17.
        appendRows("NMKMHT", {{{"TSNID", "     17"}, {"VIRID", "      1"}, {"TSNDATO", "20260415"}, {"SAKSBEH", "ABC"},
                               {"OMRADE", "Kjøkken og drikkevann"}}});
        // Two samples of addressee 3 with material 4: PRVID 1 of TYPE 3 and PRVID 2 of TYPE 2. The
        // MHV list counts only the first. A new sample is expected to get PRVID 3, the number
        // after these two. Neither sample carries a LINKID, so inspection 17 starts with none.
        appendRows("NMK24", {{{"PRVID", "      1"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   1"}, {"PRONR", "  1"},
                              {"VIRID", "      3"}, {"MATERIALE", "      4"}, {"STATUS", "3"}},
                             {{"PRVID", "      2"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   2"}, {"PRONR", "  1"},
                              {"VIRID", "      3"}, {"MATERIALE", "      4"}}});
        // The SQL provider opens the folder through its database container.
        xb::Table::create(dataFile("ZOR.DBC"), xb::Table::parseFieldDefinitions("OBJECTID,N,10,0"));
        // Built from dataDir; TearDown clears it again so the next test starts without it.
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        zv::sys::Registry app = zv::sys::Registry::application();
        // Points the application's local data setting at the fixture's localDir.
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));
        // The record, register and laboratory windows are installed before any list is opened.
        // openedRecordWindow depends on an insert in a list opening such a window.
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallLaboratoryWindows();
        // Created before login, so the messages shown during the run are collected in it. Tests
        // read texts() to check which messages appeared.
        dialogs = std::make_unique<TestDialogs>();
        labLookups = std::make_unique<TdmLabOppslag>();
        // DoCreate is called straight after construction. The object is destroyed in TearDown only
        // after the main window.
        labLookups->DoCreate();
    }

    void TearDown() override
    {
        // The main window goes first, then the lookups and dialogs that were created before it.
        main.reset();
        labLookups.reset();
        dialogs.reset();
        // UseLimits is reset so a value set during this test does not reach the next one.
        UseLimits = false;
        ConnectionString.clear();
        AdrTest::TearDown();
    }

    // Creates the logged-in main window, then clears the dialogs. Messages shown during start-up
    // therefore do not count against the test's expectations.
    TfrmMain1& logIn()
    {
        main = zv::test::LoggedInMainWindow();
        dialogs->clear();
        return *main;
    }

    // Activates the outlook-bar item with this action name, as a user's click does.
    void click(const char* action) { zv::test::ClickOutlookItem(*main, action); }

    // Triggers the list's DataSetInsert1 action and returns the list's EditForm, the record window
    // that the insert opened. Callers cast the result and assert that it is not null.
    static TfrmEdit* openedRecordWindow(TfrmBrowse* list)
    {
        list->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        return list->EditForm;
    }

    std::unique_ptr<TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

TEST_F(LabSamples, MhvSamplesFromTheOutlookBarAreTheMhvKindOnly)
{
    logIn();
    click("acMhvProver");
    // The list opened by the click is the grid manager's active form.
    auto* list = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("frmMain1frmBrwTsnLabMhv"));
    EXPECT_EQ(list->SampleKind(), skMhv);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Prøver - MHV"));
    // Of the two seeded samples only PRVID 1, with TYPE 3, is expected here; PRVID 2 has TYPE 2.
    EXPECT_EQ(list->ListTable()->recordCount(), 1);
    // The main window must not be left with a Tag equal to skMhv after opening the list.
    EXPECT_FALSE(main->property("Tag").isValid() && main->property("Tag").toInt() == skMhv)
        << "the main window's Tag is back";
    // No message may have appeared. On failure the messages are printed joined by "|".
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabSamples, ASampleRegisteredAtAnInspectionGetsAnAnalysisWhoseResultIsMarked)
{
    logIn();
    click("acBefaring");
    auto* inspections = qobject_cast<TfrmBrwMhvMain*>(GridManager->ActiveForm());
    ASSERT_NE(inspections, nullptr);
    // The key is padded to seven characters, as TSNID is stored.
    ASSERT_TRUE(inspections->ListTable()->locate({QStringLiteral("TSNID")}, {QStringLiteral("     17")}));
    // The tabs are armed before a tab is shown by its caption and its list is fetched.
    inspections->Tabs()->Arm();
    inspections->Tabs()->ShowTab(QStringLiteral("Prøver"));
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(inspections->Tabs()->List(QStringLiteral("Prøver")));
    ASSERT_NE(samples, nullptr);
    EXPECT_EQ(samples->SampleKind(), skMhv);
    EXPECT_EQ(samples->ListTable()->recordCount(), 0) << "no sample of this inspection yet";
    EXPECT_FALSE(samples->findChild<QMenu*>(QStringLiteral("mnuOppdragsgiver"))->isEnabled())
        << "the kind is not defined in a list of one inspection's samples";

    // A new sample: the inspection's addressee, date and case officer come by themselves.
    auto* window = qobject_cast<TfrmEdtTsnLab*>(openedRecordWindow(samples));
    ASSERT_NE(window, nullptr);
    TableDataSet& sample = *window->EditTable();
    ASSERT_EQ(sample.state(), zv::db::DataSetState::Insert);
    // Worked example: the inspection's VIRID 1 and date come over as they are. Case officer ABC
    // becomes "      2", its TABID in NMK50. LINKID holds the inspection's TSNID 17.
    EXPECT_EQ(sample.field(QStringLiteral("VIRID")).asString(), QStringLiteral("      1"));
    EXPECT_EQ(sample.field(QStringLiteral("TATTUT")).asDate(), QDate(2026, 4, 15));
    EXPECT_EQ(sample.field(QStringLiteral("SAKSBEH")).asString(), QStringLiteral("      2"));
    EXPECT_EQ(sample.field(QStringLiteral("LINKID")).asString(), QStringLiteral("     17"));
    // Without a material the sample is not saved.
    window->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    EXPECT_EQ(dialogs->texts().value(0),
              QStringLiteral("Du har ikke fylt ut alle nødvendige felter!\rDu må registrere prøvested og materiale."));
    auto* material = window->findChild<TVlxComboBox*>(QStringLiteral("cbMateriale"));
    ASSERT_NE(material, nullptr);
    // Only one material is offered, DV with TABID 4.
    ASSERT_EQ(material->count(), 1);
    material->setCurrentIndex(0);
    // setCurrentIndex alone does not emit QComboBox::activated. The signal is emitted by hand so
    // the window handles the choice as it would a user's.
    emit material->activated(0);
    window->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    EXPECT_EQ(sample.state(), zv::db::DataSetState::Browse);
    // PRVID 3 follows the seeded 1 and 2. TYPE 3 is the kind the MHV list counts.
    EXPECT_EQ(sample.field(QStringLiteral("PRVID")).asString(), QStringLiteral("      3"));
    EXPECT_EQ(sample.field(QStringLiteral("LABID")).asString(), QStringLiteral("EGEN"));
    EXPECT_EQ(sample.field(QStringLiteral("TYPE")).asString(), QStringLiteral("3"));
    EXPECT_EQ(sample.field(QStringLiteral("MATERIALE")).asString(), QStringLiteral("      4"));

    // An analysis of the sample, chosen and answered.
    auto* analyses = window->findChild<TfrmBrwTsnLabAnalyser*>();
    ASSERT_NE(analyses, nullptr);
    auto* analysisWindow = qobject_cast<TfrmEdtTsnLabAnalyser*>(openedRecordWindow(analyses));
    ASSERT_NE(analysisWindow, nullptr);
    auto* analysis = analysisWindow->findChild<TVlxComboBox*>(QStringLiteral("cbAnalyse"));
    ASSERT_NE(analysis, nullptr);
    // The offered text is the analysis name, two spaces and the unit taken from the start of its
    // PLSU.
    const int coliforms = analysis->findText(QStringLiteral("Koliforme bakterier  /100 ml"));
    ASSERT_GE(coliforms, 0);
    analysis->setCurrentIndex(coliforms);
    emit analysis->activated(coliforms);
    auto* answer = analysisWindow->findChild<QLineEdit*>(QStringLiteral("dbeSvar"));
    // The line edit gets focus first, so the typed keys go into it.
    answer->setFocus();
    QTest::keyClicks(answer, QStringLiteral("12"));
    analysisWindow->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    TableDataSet& row = *analysisWindow->EditTable();
    EXPECT_EQ(row.state(), zv::db::DataSetState::Browse);
    EXPECT_EQ(row.field(QStringLiteral("PRVID")).asString(), QStringLiteral("      3"));
    EXPECT_EQ(row.field(QStringLiteral("RESULTAT")).asString(), QStringLiteral("12"));
    // The unit comes from analysis 1101's PLSU and is not typed.
    EXPECT_EQ(row.field(QStringLiteral("BENEVN")).asString(), QStringLiteral("/100 ml"));
    analysisWindow->close();

    // The analysis list of the sample shows the result outside its limit.
    TableDataSet& rows = *analyses->ListTable();
    // The row was posted through the analysis window, so the list is refreshed to show it.
    rows.refresh();
    ASSERT_EQ(rows.recordCount(), 1);
    rows.first();
    // The answer 12 is expected to be marked "*" as outside its limit. Grense shows the norm tied
    // to DV and 1101 in NMK66.
    EXPECT_EQ(rows.field(QStringLiteral("Merk")).asString(), QStringLiteral("*"));
    EXPECT_EQ(rows.field(QStringLiteral("Grense")).asString(), QStringLiteral("Drikkevannsforskriften"));
    window->close();
    // The only message of the whole test is the refused save without a material.
    EXPECT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
