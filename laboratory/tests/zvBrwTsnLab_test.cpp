// The sample list and its windows, driven the way a user drives them: made
// for an owner whose Tag gives the record kind, its commands triggered from
// the menu, the assessment window's buttons pressed, the record windows
// opened on a row and saved.
#include "LabFixture.h"

#include "laboratory/DBMaskEdit.h"
#include "laboratory/Laboratory.h"
#include "laboratory/SampleKind.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvDmLabOppslag.h"
#include "laboratory/zvdmBrwTsnLab.h"

#include "laboratory/zvBrwTsnLabAnalyser.h"
#include "laboratory/zvEdtTsnLab.h"
#include "laboratory/zvEdtTsnLabAnalyser.h"
#include "laboratory/frmEdtVurd.h"
#include "laboratory/frmInfoVurd.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/uHTML.h"
#include "framework/uFrmEdit.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using labtest::Row;
using zv::db::TableDataSet;

namespace {

class SampleList : public labtest::LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        createDictionaryTable("NMK66.DBF");
        createDictionaryTable("NMK60.DBF");
        appendTo("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari B. Hansen"}, {"TABID", "     41"}},
                           {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "Drikkevann"}, {"TABID", "     51"}},
                           {{"T", "E"}, {"KODE", "1101"}, {"TEKST", "Koliforme bakterier"}, {"TABID", "     11"},
                            {"PLSU", "/100 ml 999                            J"}},
                           {{"T", "E"}, {"KODE", "1203"}, {"TEKST", "pH"}, {"TABID", "     12"},
                            {"PLSU", "        99.9"}},
                           {{"T", "E"}, {"KODE", "1301"}, {"TEKST", "Jern"}, {"TABID", "     13"}, {"PLSU", "µg/l"}},
                           {{"T", "*"}, {"KODE", "MHVKUN"}, {"TEKST", "100110"}, {"TABID", "     61"}}});
        appendTo("NMKADR", {{{"REKV", "100110"}, {"VIRID", "0100110"}, {"NAVN", "Krøderen Camping"}}});
        appendTo("NMK24", {{{"PRVID", "      1"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   1"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}, {"STATUS", "3"}},
                           {{"PRVID", "      2"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   2"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}},
                           {{"PRVID", "      3"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   3"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}, {"SAKSBEH", "     41"}},
                           // A series of the food inspection, and a sample of the next series.
                           {{"PRVID", "      4"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   4"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}, {"V1", "0"}, {"V2", "0"}, {"V3", "0"},
                            {"V4", "0"}, {"V5", "0"}},
                           {{"PRVID", "      5"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   4"}, {"PRONR", "  2"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}, {"V1", "0"}, {"V2", "0"}, {"V3", "0"},
                            {"V4", "0"}, {"V5", "0"}},
                           {{"PRVID", "      6"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   5"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}, {"V1", "0"}, {"V2", "0"}, {"V3", "0"},
                            {"V4", "0"}, {"V5", "0"}}});
        appendTo("NMK241", {{{"USID", "      1"}, {"PRVID", "      1"}, {"PLASS", "  1"}, {"ANALYSE", "     11"},
                             {"SVAR", "12"}, {"RESULTAT", "12"}, {"BENEVN", "/100 ml"}},
                            {{"USID", "      2"}, {"PRVID", "      1"}, {"PLASS", "  2"}, {"ANALYSE", "     12"},
                             {"SVAR", "7.1"}, {"RESULTAT", "7.1"}}});
        openLookup();
        // The assessment hint is off: it would wait for a click (its own
        // test shows it).
        zv::sys::Registry::application().writeBool(QStringLiteral("frmInfoVurd"), QStringLiteral("Show"), false);
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
        InstallLaboratoryWindows();
    }

    void TearDown() override
    {
        labLookups.reset();
        LabTest::TearDown();
    }

    // The list as another window makes it: owned by a window whose Tag is `kind`.
    TfrmBrwTsnLab* makeList(int kind)
    {
        SetComponentTag(&host, kind);
        return qobject_cast<TfrmBrwTsnLab*>(ShowListClass(&host, QStringLiteral("TfrmBrwTsnLab"), &host,
                                                          QStringLiteral("frmBrwTsnLab")));
    }

    QWidget host;
    std::unique_ptr<TdmLabOppslag> labLookups;
};

TEST_F(SampleList, TheOwnersTagGivesTheKindTheCaptionAndTheColumns)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(skMhv);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SampleKind(), skMhv);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Prøver - MHV"));
    EXPECT_EQ(list->ListTable()->recordCount(), 2);
    EXPECT_FALSE(list->ListTable()->field(QStringLiteral("Opprdagsgiver")).visible());
    EXPECT_FALSE(list->ListTable()->field(QStringLiteral("V1")).visible());
    // Making the analyses' list on its tab leaves the kind as it was.
    list->Tabs()->ShowTab(QStringLiteral("Analyser"));
    EXPECT_NE(list->Tabs()->List(QStringLiteral("Analyser")), nullptr);
    EXPECT_EQ(list->SampleKind(), skMhv);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The samples of the list by record number, as the grid marks them.
void Mark(TfrmBrwTsnLab& list, std::initializer_list<uint32_t> recnos)
{
    list.Model()->clearMarks();
    for (uint32_t r : recnos)
        list.Model()->setMarked(list.Model()->rowOf(r), true);
}

TEST_F(SampleList, AUserWithoutTheMhvReadRightGetsNoList)
{
    user.Rights[size_t(akMhv)] = rtChange;
    zv::sys::TestDialogs dialogs;
    try {
        makeList(0);
        FAIL() << "the list was made";
    } catch (const TZvError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Du har ikke adgang til denne rutinen!"));
    }
}

TEST_F(SampleList, CommandsOnTheMarkedSamplesLeaveThoseHeldElsewhereAndSayWhich)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Labprøver"));
    EXPECT_TRUE(list->ListTable()->field(QStringLiteral("Opprdagsgiver")).visible()) << "samples of every kind";
    TableDataSet elsewhere;
    elsewhere.setDatabaseName(dataDir);
    elsewhere.setTableName(QStringLiteral("NMK24.DBF"));
    elsewhere.open();
    ASSERT_TRUE(elsewhere.lockRecord(3));

    Mark(*list, {2, 3});
    list->findChild<QAction*>(QStringLiteral("acRead"))->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Disse prøvene ble ikke endret fordi en annen bruker holder dem:\r26/   3-  1")});
    EXPECT_EQ(columnOf("NMK24", "LEST"), (std::vector<std::string>{"", "20260506", "", "", "", ""}));
    EXPECT_EQ(columnOf("NMK24", "VURDAV"), (std::vector<std::string>{"", "KBH", "", "", "", ""}));
    elsewhere.unlockRecord(3);

    dialogs.clear();
    Mark(*list, {2, 3});
    list->findChild<QAction*>(QStringLiteral("MHV1"))->trigger();
    EXPECT_EQ(columnOf("NMK24", "TYPE"), (std::vector<std::string>{"3", "3", "3", "2", "2", "2"}));
    EXPECT_EQ(columnOf("NMK24", "KUNDEID"), (std::vector<std::string>{"", "0100110", "0100110", "", "", ""}));
    EXPECT_EQ(columnOf("NMK24", "STATUS"), (std::vector<std::string>{"3", "3", "3", "", "", ""}));

    // "Lås opp" on the current sample when none is marked.
    list->Model()->clearMarks();
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("PRVID")}, {QStringLiteral("      2")}));
    QAction* unlock = list->findChild<QAction*>(QStringLiteral("acOverwrite"));
    EXPECT_TRUE(unlock->isEnabled());
    unlock->trigger();
    EXPECT_EQ(columnOf("NMK24", "STATUS"), (std::vector<std::string>{"3", "1", "3", "", "", ""}));
    EXPECT_EQ(columnOf("NMK24", "LEST")[1], "");
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(SampleList, UnreadAndMySamplesStandUnderTheKindsQuery)
{
    appendTo("NMK24", {{{"PRVID", "      7"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   6"}, {"PRONR", "  1"},
                        {"LEST", "20260501"}, {"SAKSBEH", "     41"}}});
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(skMhv);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->BaseQuery(), QStringLiteral("TYPE=\"3\""));
    const auto ids = [&] {
        QStringList out;
        TableDataSet& t = *list->ListTable();
        for (t.first(); !t.eof(); t.next()) out << t.field(QStringLiteral("PRVID")).asString().trimmed();
        return out;
    };
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("7")}));
    QAction* unread = list->findChild<QAction*>(QStringLiteral("acShowUnread"));
    unread->trigger();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    unread->trigger();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("7")}));
    QAction* mine = list->findChild<QAction*>(QStringLiteral("acMySamples"));
    EXPECT_EQ(mine->toolTip(), QStringLiteral("Viser kun prøver for den saksbehandler som er pålogget"));
    mine->trigger();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("3"), QStringLiteral("7")}));
    mine->trigger();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("7")}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(SampleList, TheAssessmentWindowGivesTheMarkedSamplesOrTheWholeSeriesTheAssessment)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(skTilsyn);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Prøver - Tilsyn"));
    EXPECT_TRUE(list->ListTable()->field(QStringLiteral("V1")).visible());
    TableDataSet& t = *list->ListTable();
    ASSERT_TRUE(t.locate({QStringLiteral("PRVID")}, {QStringLiteral("      4")}));
    QAction* vurd = list->findChild<QAction*>(QStringLiteral("acVurd"));
    ASSERT_TRUE(vurd->isVisible());
    vurd->trigger();
    TfrmEdtVurd* window = list->AssessmentWindow();
    ASSERT_TRUE(window->isVisible());
    auto* update = window->findChild<QPushButton*>(QStringLiteral("btnOppdater"));
    auto* updateAll = window->findChild<QPushButton*>(QStringLiteral("btnOppdaterAlle"));
    EXPECT_FALSE(update->isEnabled()) << "only while the sample is being edited";

    // Choosing an assessment edits the sample and makes the user its assessor.
    auto* v2 = window->findChild<TDBVlxComboBox*>(QStringLiteral("cbV2"));
    v2->setCurrentIndex(3);
    emit v2->activated(3);
    EXPECT_TRUE(t.editing());
    EXPECT_EQ(t.field(QStringLiteral("VURDAV")).asString(), QStringLiteral("KBH"));
    EXPECT_TRUE(updateAll->isEnabled());

    // The whole series with two samples marked is refused.
    Mark(*list, {4, 6});
    updateAll->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Du kan ikke merke flere prøver, og velge å oppdatere hele prøveserien!")});
    EXPECT_EQ(columnOf("NMK24", "V2")[4], "0");

    // The whole series, then on to the next series nobody has assessed.
    dialogs.clear();
    list->Model()->clearMarks();
    dialogs.answer(zv::sys::DialogButton::Yes);
    updateAll->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vil du hoppe til neste ikke vurderte prøveserie?")});
    EXPECT_EQ(columnOf("NMK24", "V2"), (std::vector<std::string>{"", "", "", "3", "3", "0"}));
    EXPECT_EQ(columnOf("NMK24", "STATUS"), (std::vector<std::string>{"3", "", "", "3", "3", ""}));
    EXPECT_EQ(columnOf("NMK24", "LEST"), (std::vector<std::string>{"", "", "", "20260506", "20260506", ""}));
    EXPECT_EQ(t.field(QStringLiteral("PRVID")).asString(), QStringLiteral("      6"));

    // The marked samples get the current one's assessment.
    dialogs.clear();
    ASSERT_TRUE(t.locate({QStringLiteral("PRVID")}, {QStringLiteral("      4")}));
    Mark(*list, {6});
    auto* v5 = window->findChild<TDBVlxComboBox*>(QStringLiteral("cbV5"));
    v5->setCurrentIndex(2);
    emit v5->activated(2);
    update->click();
    EXPECT_EQ(columnOf("NMK24", "V5"), (std::vector<std::string>{"", "", "", "2", "0", "2"}));
    EXPECT_EQ(columnOf("NMK24", "V2"), (std::vector<std::string>{"", "", "", "3", "3", "3"}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    window->findChild<QPushButton*>(QStringLiteral("btnLukk"))->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SampleList, TheRecordWindowOffersAChangedAssessmentToTheSeriesAndCopiesASampleWithItsAnalyses)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(0);
    ASSERT_NE(list, nullptr);
    TableDataSet& t = *list->ListTable();

    // A changed assessment, saved, offered to the whole series.
    ASSERT_TRUE(t.locate({QStringLiteral("PRVID")}, {QStringLiteral("      4")}));
    list->OpenRow();
    auto* window = qobject_cast<TfrmEdtTsnLab*>(list->EditForm.data());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("acVisVurdering"))->isVisible());
    auto* v1 = window->findChild<TDBVlxComboBox*>(QStringLiteral("cbV1"));
    v1->setCurrentIndex(4);
    emit v1->activated(4);
    dialogs.answer(zv::sys::DialogButton::Yes);
    window->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Vil du sette lik prøvevurdering\rfor alle prøvene i prøveserien?")});
    EXPECT_EQ(columnOf("NMK24", "V1"), (std::vector<std::string>{"", "", "", "4", "4", "0"}));
    EXPECT_EQ(columnOf("NMK24", "VURDAV")[3], "KBH") << "the one who changed it";
    window->close();

    // "Generere": the copy is taken the same day and has the analyses, numbered.
    dialogs.clear();
    ASSERT_TRUE(t.locate({QStringLiteral("PRVID")}, {QStringLiteral("      1")}));
    list->OpenRow();
    window = qobject_cast<TfrmEdtTsnLab*>(list->EditForm.data());
    ASSERT_NE(window, nullptr);
    dialogs.answer(zv::sys::DialogButton::Yes);   // "Vil du generere denne posten"
    window->findChild<QAction*>(QStringLiteral("acGenerate"))->trigger();
    TableDataSet& copy = *window->EditTable();
    EXPECT_EQ(copy.state(), zv::db::DataSetState::Edit) << "left in edit";
    EXPECT_EQ(copy.field(QStringLiteral("PRVID")).asString(), QStringLiteral("      7"));
    EXPECT_EQ(copy.field(QStringLiteral("VIRID")).asString(), QStringLiteral("0100110"));
    EXPECT_EQ(columnOf("NMK241", "PRVID"), (std::vector<std::string>{"1", "1", "7", "7"}));
    EXPECT_EQ(columnOf("NMK241", "USID"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(columnOf("NMK241", "PLASS"), (std::vector<std::string>{"1", "2", "1", "2"}));
    EXPECT_EQ(columnOf("NMK241", "SVAR"), (std::vector<std::string>{"12", "7.1", "", ""})) << "no answers copied";
    copy.cancel();
    window->close();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vil du generere denne posten")});
}

TEST_F(SampleList, TheAnalysisWindowWantsAnAnalysisAndTakesTheAnswerThroughItsMask)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(skMhv);
    ASSERT_NE(list, nullptr);
    host.show();
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("PRVID")}, {QStringLiteral("      1")}));
    list->Tabs()->ShowTab(QStringLiteral("Analyser"));
    list->UpdateRelations();
    auto* analyses = qobject_cast<TfrmBrwTsnLabAnalyser*>(list->Tabs()->List(QStringLiteral("Analyser")));
    ASSERT_NE(analyses, nullptr);
    ASSERT_EQ(analyses->ListTable()->recordCount(), 2);
    analyses->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* window = qobject_cast<TfrmEdtTsnLabAnalyser*>(analyses->EditForm.data());
    ASSERT_NE(window, nullptr);
    window->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Du har ikke fylt ut alle nødvendige felter!\rDu må minst velge analyse!")});

    auto* analysis = window->findChild<TVlxComboBox*>(QStringLiteral("cbAnalyse"));
    const int ph = analysis->findText(QStringLiteral("pH  "));
    ASSERT_GE(ph, 0);
    analysis->setCurrentIndex(ph);
    emit analysis->activated(ph);
    auto* answer = window->findChild<QLineEdit*>(QStringLiteral("dbeSvar"));
    answer->setFocus();
    QApplication::sendEvent(answer, new QFocusEvent(QEvent::FocusIn));
    // Typed under pH's format: the digit past its two places goes on after the point.
    ASSERT_NE(qobject_cast<TDBMaskEdit*>(answer), nullptr);
    EXPECT_EQ(qobject_cast<TDBMaskEdit*>(answer)->Format().trimmed(), QStringLiteral("99.9"));
    QTest::keyClicks(answer, QStringLiteral("072"));
    EXPECT_EQ(answer->text(), QStringLiteral("07.2"));
    window->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
    TableDataSet& row = *window->EditTable();
    EXPECT_EQ(row.state(), zv::db::DataSetState::Browse);
    EXPECT_EQ(row.field(QStringLiteral("SVAR")).asString(), QStringLiteral("07.2"));
    EXPECT_EQ(row.field(QStringLiteral("PRVID")).asString(), list->ListTable()->field(QStringLiteral("PRVID")).asString());
    EXPECT_EQ(row.field(QStringLiteral("PLASS")).asString(), QStringLiteral("  3"));
    window->close();
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(SampleList, ThePrintedListingShowsEachChosenSampleWithItsAnalyses)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(skMhv);
    ASSERT_NE(list, nullptr);
    QString page;
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        QFile f(frm.FileName);
        if (f.open(QIODevice::ReadOnly)) page = QString::fromUtf8(f.readAll());
        return 0;
    });
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("PRVID")}, {QStringLiteral("      1")}));
    list->PrintList();
    SetShowHTMLRunner({});
    for (const char* text : {"Utlisting av prøver", "Krøderen Camping", "Jrnlnr: 26/   1-  1", "Drikkevann",
                             "Koliforme bakterier", "12 /100 ml", "pH", "7.1"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(page.contains(QStringLiteral("26/   3-  1"))) << "only the chosen sample";
}

TEST_F(SampleList, TheAssessmentHintShowsUntilTheUserTurnsItOff)
{
    zv::sys::Registry::application().writeBool(QStringLiteral("frmInfoVurd"), QStringLiteral("Show"), true);
    int shown = 0;
    const auto answer = [&](bool turnOff) {
        QTimer::singleShot(0, [&, turnOff] {
            auto* hint = qobject_cast<TfrmInfoVurd*>(QApplication::activeModalWidget());
            ASSERT_NE(hint, nullptr);
            ++shown;
            EXPECT_EQ(hint->windowTitle(), QStringLiteral("Informasjon"));
            hint->findChild<QCheckBox*>(QStringLiteral("cbIkkeVis"))->setChecked(turnOff);
            hint->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        });
    };
    // The third hint is not shown: nothing may wait to answer it.
    int round = 0;
    for (const bool turnOff : {false, true, false}) {
        if (round++ < 2)
            answer(turnOff);
        TfrmInfoVurd hint;
        hint.ShowIfWanted();
    }
    EXPECT_EQ(shown, 2) << "not again once turned off";
    EXPECT_FALSE(zv::sys::Registry::application().readBool(QStringLiteral("frmInfoVurd"), QStringLiteral("Show"), true));
}

} // namespace
