// The post journal as a user reaches it from the main window's "Arkiv" page:
// a new card made in the card window, filed in a case chosen in the case
// picker, then found in the journal with its search panel; and the card
// list on the addressee register's tab "Arkiv".
#include "registers/tests/AdrFixture.h"

#include "MainWindowUser.h"
#include "WhenShown.h"

#include "shell/AreaActions.h"
#include "shell/zvmain.h"

#include "archive/ArchiveWindows.h"
#include "archive/frmInfoArkivMain.h"
#include "archive/frmMalMaker.h"
#include "archive/zvBrowseArkiv.h"
#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"
#include "archive/zvSakDlgAdo.h"
#include "core/dmSysDatasettings.h"
#include "registers/Registers.h"
#include "registers/zvBrowseAdrMain.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/ListTabs.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/uSearchFrame.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/FixedClock.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"
#include "xbase/Table.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

using zv::sys::TestDialogs;

namespace {

// Fixture for the journal tests. On top of the addressee fixture it adds empty dictionary tables,
// office and user rows in NMK50, two cases and one journal card, registry settings and the record,
// register and archive windows. Each test then logs in through the main window.
class ArchiveInMainWindow : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        SecClass = nullptr;   // the main window brings the user of the run
        // The QFile is a temporary that is destroyed at the end of the statement, so opening it
        // for writing leaves an empty index.html behind.
        makeFolder(QStringLiteral("program/help"));
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        // These dictionary tables are created empty; no test here adds rows to them.
        for (const char* t : {"NMKKOPI", "NMKVEDL", "NMKRSKRV", "NMKRSKRVMAIL"})
            createDictionaryTable(t);
        // TABID values are right-aligned in seven characters, matching the padded VIRID values
        // written below.
        appendRows("NMK50", {{{"T", "*"}, {"KODE", "KONNAV"}, {"TEKST", "Miljøkontoret"}, {"TABID", "      1"}},
                             {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "3007"}, {"TABID", "      3"}},
                             {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", "30"}, {"TABID", "      4"}}});
        addAddressees();
        // Case 2026/00001 is the one the first test picks in the case picker; case 00002 gives the
        // picker a second row to pass over.
        appendRows("NMKSAK", {{{"SAKAAR", "2026"}, {"SAKNR", "00001"}, {"TITTEL", "Skjenkebevilling Sundvollen Kro"},
                               {"REGDATO", "20260302"}, {"SAKSBEH", "ABC"}, {"VIRID", "      4"}},
                              {{"SAKAAR", "2026"}, {"SAKNR", "00002"}, {"TITTEL", "Drikkevann Tyristrand"},
                               {"REGDATO", "20260310"}, {"SAKSBEH", "ABC"}, {"VIRID", "      3"}}});
        // This single card is what the tests count on. It holds journal number 00001 for year 26
        // and document 1 of case 2026/00001, so a new card in that case is expected to become
        // 00002/26 with DOK "  2". It is also the one card the addressee tab shows for HO0102.
        appendRows("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00001"}, {"INNUT", "I"}, {"REKV", "HO0102"},
                              {"REGDATO", "20260303"}, {"OVERSKRIFT", "Søknad om skjenkebevilling"},
                              {"SAKSBEH", "ABC"}, {"STATUS", "S"}, {"SAKAAR", "2026"}, {"SAKNR", "00001"},
                              {"DOK", "  1"}, {"VIRID", "      4"}}});
        // ZOR.DBC has a single numeric field, OBJECTID, ten digits wide with no decimals.
        xb::Table::create(dataFile("ZOR.DBC"), xb::Table::parseFieldDefinitions("OBJECTID,N,10,0"));
        // The connection string points at the fixture's data folder; TearDown clears it again
        // before the base tear-down.
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));
        // The three installers register the window classes that the main window's actions and the
        // card's pickers look up.
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallArchiveWindows();
        // The dialog recorder is made last; logIn clears whatever it recorded while the main
        // window started.
        dialogs = std::make_unique<TestDialogs>();
    }

    void TearDown() override
    {
        // The main window is destroyed while the dialog recorder still exists; only then is the
        // recorder released.
        main.reset();
        dialogs.reset();
        ConnectionString.clear();
        AdrTest::TearDown();
    }

    // Replaces any earlier main window with a logged-in one and empties the recorded dialog texts,
    // so the EXPECTs see only what the test itself caused.
    TfrmMain1& logIn()
    {
        main = zv::test::LoggedInMainWindow();
        dialogs->clear();
        return *main;
    }

    void click(const char* action) { zv::test::ClickOutlookItem(*main, action); }

    // Members are initialised in declaration order, so clock exists before useClock takes a
    // reference to it. The fixed clock stays in use for the whole lifetime of the fixture.
    zv::sys::FixedClock clock{QDate(2026, 5, 6)};
    zv::sys::ScopedClock useClock{clock};
    std::unique_ptr<TestDialogs> dialogs;
    std::unique_ptr<TfrmMain1> main;
};

TEST_F(ArchiveInMainWindow, ANewCardFiledInACaseIsFoundInTheJournal)
{
    logIn();
    click("acArkiv");
    // The journal opened by acArkiv must be the grid manager's active form and must sit inside the
    // main window's browse panel.
    auto* journal = qobject_cast<TfrmBrwArkivMain*>(GridManager->ActiveForm());
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->parentWidget(), main->pnlBrowseMain);

    // "Opprett" opens the card window on a new card.
    journal->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    // EditForm holds the card window that the insert action opened; a null here means no card
    // window came up.
    auto* card = qobject_cast<TfrmEdtArkiv*>(journal->EditForm.data());
    ASSERT_NE(card, nullptr);
    // Activation sends the later keyboard events, F5 and Ctrl+S, to the card window.
    ASSERT_TRUE(zv::test::Activate(card));
    auto* title = card->findChild<QLineEdit*>(QStringLiteral("edOverskrift"));
    title->setFocus();
    zv::test::TypeText(title, QStringLiteral("Uttalelse fra politiet"));

    // F5: the case picker; the user types the case number and presses OK.
    WhenShown picked(QStringLiteral("frmSakDlgAdo"), [](QWidget* w) {
        // Runs when the picker named frmSakDlgAdo is shown. It types the case number into the
        // picker's search field and presses OK, which ends the picker.
        auto* picker = qobject_cast<TfrmSakDlgAdo*>(w);
        QTest::keyClicks(picker->SearchEdit(), QStringLiteral("00001"));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("bOk")), Qt::LeftButton);
    });
    QTest::keyClick(card, Qt::Key_F5);
    EXPECT_EQ(picked.shown(), 1);
    // After the pick, the card carries case number 00001 and REKV HO0102. HO0102 is the REKV of
    // the case's existing card in NMK01.
    EXPECT_EQ(card->EditTable()->field(QStringLiteral("SAKNR")).asString(), QStringLiteral("00001"));
    EXPECT_EQ(card->EditTable()->field(QStringLiteral("REKV")).asString(), QStringLiteral("HO0102"));
    // The new card shows its case's number at once, before it is saved.
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("lblSakNr"))->text(), QStringLiteral("2026 / 00001"));

    ASSERT_TRUE(zv::test::Activate(card));
    // Ctrl+S saves the card. The journal number follows the existing 00001 of year 26, giving
    // "00002/26". The document number follows document 1 of the case, padded to three characters
    // as "  2".
    QTest::keyClick(card, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(card->EditTable()->editing());
    EXPECT_EQ(card->EditTable()->field(QStringLiteral("HeltJnr")).asString(), QStringLiteral("00002/26"));
    EXPECT_EQ(card->EditTable()->field(QStringLiteral("DOK")).asString(), QStringLiteral("  2"));
    // On failure, the streamed text lists every message the save produced, joined by "|".
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    card->close();

    // The journal's search panel finds the card by its title.
    journal->findChild<QAction*>(QStringLiteral("acFind"))->trigger();
    // The search panel has one frame per field; the loop keeps the last frame whose field is
    // OVERSKRIFT.
    TSearchFrame* overskrift = nullptr;
    for (TSearchFrame* f : journal->findChildren<TSearchFrame*>())
        if (f->FieldName() == QLatin1String("OVERSKRIFT")) overskrift = f;
    ASSERT_NE(overskrift, nullptr);
    // With operator "$" the text only has to occur inside the title, so "politiet" matches
    // "Uttalelse fra politiet".
    overskrift->cboOperator->setCurrentText(QStringLiteral("$"));
    QTest::keyClicks(overskrift->eText, QStringLiteral("politiet"));
    QTest::mouseClick(journal->findChild<QPushButton*>(QStringLiteral("sbOk")), Qt::LeftButton);
    EXPECT_EQ(journal->Model()->rowCount(), 1);
    // The info panel drops the leading zeros. Journal 00002/26 is shown as "2/26", and case
    // 2026/00001 with document 2 as "2026/1-2".
    EXPECT_EQ(journal->Info()->Text(QStringLiteral("Jrnlnr:")), QStringLiteral("2/26"));
    EXPECT_EQ(journal->Info()->Text(QStringLiteral("Sak:")), QStringLiteral("2026/1-2"));
}

// "&Malmaker" in the journal's "Data" menu: the main window steps aside
// while the template editor, connected to the word processor, is shown;
// then it comes back.
TEST_F(ArchiveInMainWindow, TheTemplateEditorOpensFromTheJournalsDataMenu)
{
    // The recording word processor stands in for the real one and keeps the list of files it was
    // asked to edit.
    zv::office::RecordingWordProcessor word;
    logIn();
    click("acArkiv");
    auto* journal = qobject_cast<TfrmBrwArkivMain*>(GridManager->ActiveForm());
    ASSERT_NE(journal, nullptr);
    // The main window's state is read inside the callback because it has to be checked while the
    // editor is still on screen.
    bool mainWasMinimised = false;
    WhenShown editor(QStringLiteral("frmMalMaker"), [&](QWidget* w) {
        auto* maker = qobject_cast<TfrmMalMaker*>(w);
        ASSERT_NE(maker, nullptr);
        mainWasMinimised = main->isMinimized();
        EXPECT_TRUE(maker->Connected());
        EXPECT_EQ(maker->windowTitle(), QStringLiteral("Flettefelt"));
        // Closing the editor lets the triggered action return, so the checks below run after the
        // main window has been restored.
        maker->close();
    });
    journal->findChild<QAction*>(QStringLiteral("acMalmaker"))->trigger();
    EXPECT_EQ(editor.shown(), 1);
    EXPECT_TRUE(mainWasMinimised);
    EXPECT_FALSE(main->isMinimized());
    // Connecting started a new template in the word processor.
    ASSERT_EQ(word.edited.size(), 1);
    // Exactly one file was edited, and its name ends in ".DOT".
    EXPECT_TRUE(word.edited.front().endsWith(QStringLiteral(".DOT")));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// The card's "Dokument" button on a card without a document asks for the
// letter template first.
TEST_F(ArchiveInMainWindow, ACardWithoutADocumentAsksForItsTemplate)
{
    logIn();
    // DocPath points at a new, empty folder for this test only and is cleared again at the end.
    DocPath = makeFolder(QStringLiteral("dokumenter"));
    click("acArkiv");
    auto* journal = qobject_cast<TfrmBrwArkivMain*>(GridManager->ActiveForm());
    ASSERT_NE(journal, nullptr);
    journal->findChild<QAction*>(QStringLiteral("pne1"))->trigger();
    // pne1 opens the card window; as with the insert action, it lands in EditForm.
    auto* card = qobject_cast<TfrmEdtArkiv*>(journal->EditForm.data());
    ASSERT_NE(card, nullptr);
    // The template chooser must carry the title "Velg dokumentmal"; btnOnlyCard closes it, so the
    // button click returns.
    WhenShown chooser(QStringLiteral("frmMailMerge"), [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Velg dokumentmal"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnOnlyCard")), Qt::LeftButton);
    });
    QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("bDokument")), Qt::LeftButton);
    EXPECT_EQ(chooser.shown(), 1);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    card->close();
    DocPath.clear();
}

TEST_F(ArchiveInMainWindow, TheAddresseeRegistersTabArkivShowsTheAddresseesCards)
{
    logIn();
    click("acAdr");
    auto* addressees = qobject_cast<TfrmBrowseAdrMain*>(GridManager->ActiveForm());
    ASSERT_NE(addressees, nullptr);
    // HO0102 becomes the current addressee, and the Arkiv tab lists cards for it.
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("HO0102")}));
    addressees->Tabs()->Arm();
    addressees->Tabs()->ShowTab(QStringLiteral("Arkiv"));
    auto* cards = qobject_cast<TfrmBrwArkiv*>(addressees->Tabs()->List(QStringLiteral("Arkiv")));
    ASSERT_NE(cards, nullptr);
    // UpdateRelations refills the tab's list for the current addressee. HO0102 has the one seeded
    // card, and OF0701 has none, so the count drops from 1 to 0 after the second locate.
    addressees->UpdateRelations();
    EXPECT_EQ(cards->Model()->rowCount(), 1);
    EXPECT_EQ(cards->ListTable()->field(QStringLiteral("OVERSKRIFT")).asString(),
              QStringLiteral("Søknad om skjenkebevilling"));
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("OF0701")}));
    addressees->UpdateRelations();
    EXPECT_EQ(cards->Model()->rowCount(), 0);
}

} // namespace
