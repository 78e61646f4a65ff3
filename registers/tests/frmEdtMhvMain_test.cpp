// The inspection record window: a new inspection is saved only with its
// addressee, kind, date and case officer and gets its key; its tabs stay
// shut while it is edited; the kind of older data; the sub-units of the
// addressee; the record page.
#include "MhvWindows.h"

#include "registers/Registers.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"

#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// Fixture for the inspection record window opened from the inspection list: each test starts with
// one inspection (TSNID 11, kind "M") and two sub-units, of which only UEHID 1 belongs to
// addressee 0100112.
class InspectionRecord : public zv::mhvtest::ListAndRecord<TfrmBrwMhvMain, TfrmEdtMhvMain> {
protected:
    // The order matters: the rows are added before the lookups open, the window classes are
    // installed, and the list opens last on data already complete.
    void SetUp() override
    {
        ListAndRecord::SetUp();
        addPractice();
        appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "0100105"}, {"TSNDATO", "20260304"}, {"GJELDER", "M"},
                               {"SAKSBEH", "KBH"}, {"OMRADE", "Kjøkken <og> lager"}, {"REPRESENT", "Daglig leder"}}});
        appendRows("NMKUEH", {{{"UEHID", "      1"}, {"VIRID", "0100112"}, {"NAVN", "Kjøkken"}, {"BRANSJE", "SERV"}},
                              {{"UEHID", "      2"}, {"VIRID", "0100105"}, {"NAVN", "Utsalg"}, {"BRANSJE", "BAKE"}}});
        {
            // The remark is written through the table itself so it holds a CR LF break. The block
            // scope ends this dataset before the lookups and the list open the same file.
            zv::db::TableDataSet t;
            t.setDatabaseName(dataDir);
            t.setTableName(QStringLiteral("NMKMHT.DBF"));
            t.open();
            t.edit();
            t.field(QStringLiteral("MERKNAD")).setValue(QStringLiteral("Første linje\r\nAndre linje"));
            t.post();
        }
        openLookup();
        InstallRegisterWindows();
        // Dialogs the list raises while it opens go to this short-lived TestDialogs, not to the
        // ones each test sets up.
        TestDialogs quiet;
        openList();
    }

    QTabWidget* pages() const { return part<QTabWidget>("PageControl1"); }

    // An item picked in a drop-down list, as the list reports the user's pick.
    static void choose(QComboBox* combo, const QString& text)
    {
        // findText gives -1 for a missing item, which stops the test here.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal for a user's pick, so it is
        // emitted by hand.
        emit combo->activated(index);
    }
};

// Saving with only the area filled is refused: one message names the four missing fields joined by
// "\r", and the record stays in edit mode.
TEST_F(InspectionRecord, ANewInspectionIsSavedOnlyWithItsAddresseeKindDateAndCaseOfficer)
{
    TestDialogs dialogs;
    create();
    type("dbeOmrade", QStringLiteral("Kjøkken"));
    save();
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Du må minst fylle ut:\rBedrift\rGjelder\rSaksbehander\rTilsynsdato")});
    EXPECT_TRUE(form()->EditTable()->editing());

    // The addressee's code typed as "100112" is stored with a leading zero: VIRID "0100112".
    type("Inplace", QStringLiteral("100112"));
    EXPECT_EQ(field("VIRID"), QStringLiteral("0100112"));
    auto* kind = part<TDBVlxComboBox>("dbcGjelder");
    // The item "Inspeksjon" stores the kind code "I".
    choose(kind, QStringLiteral("Inspeksjon"));
    EXPECT_EQ(field("GJELDER"), QStringLiteral("I"));
    type("dbkalTilsynsDato", QStringLiteral("05.03.2026"));
    // The case officer typed in lower case is saved upper-case, as "OLS".
    type("edSaksbeh", QStringLiteral("ols"));
    // The sub-units offered are those of the addressee chosen.
    auto* units = part<TDBVlxComboBox>("dbcUnderenh");
    // Item 1 is the addressee's one sub-unit; its text joins name, trade code and the trade's
    // text.
    ASSERT_EQ(units->count(), 2);
    EXPECT_EQ(units->itemText(1), QStringLiteral("Kjøkken  SERV  Serveringssteder"));
    choose(units, units->itemText(1));
    save();
    EXPECT_FALSE(form()->EditTable()->editing());
    // The new inspection gets key 12, right-aligned to seven characters like the 11 before it.
    EXPECT_EQ(column("NMKMHT", "TSNID"), (std::vector<std::string>{"     11", "     12"}));
    EXPECT_EQ(column("NMKMHT", "UEHID")[1], "      1");
    EXPECT_EQ(column("NMKMHT", "SAKSBEH")[1], "OLS");
}

TEST_F(InspectionRecord, TheTabsStayShutWhileTheInspectionIsEdited)
{
    TestDialogs dialogs;
    create();
    QTabBar* bar = pages()->tabBar();
    // The mouse is moved over the tab bar before the click, because a tab changes only once the
    // mouse has been over the tabs.
    const QPoint at = bar->tabRect(1).center();
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Du må lagre posten først!")});
    EXPECT_EQ(pages()->currentIndex(), 0);
    EXPECT_EQ(form()->Tabs()->List(QStringLiteral("Pålegg/vedtak")), nullptr);
    // Cancelling ends the edit, so the next click happens while browsing.
    action(form(), "DataSetCancel1")->trigger();

    // Browsing, the tab opens its list.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    EXPECT_EQ(pages()->currentIndex(), 1);
    EXPECT_NE(form()->Tabs()->List(QStringLiteral("Pålegg/vedtak")), nullptr);
    // Still one message: the click made while browsing raised none.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(InspectionRecord, AKindOfOlderDataShowsAnEmptyChoiceAndTheRecordPageNamesEverything)
{
    TestDialogs dialogs;
    open("TSNID", "     11");
    // The stored kind "M" matches no item of the choice, so it shows empty.
    EXPECT_EQ(part<TDBVlxComboBox>("dbcGjelder")->currentText(), QString());
    EXPECT_EQ(part<TVxDbLookUp>("edAdressat")->LabelText(), QStringLiteral("Bakeriet på Torget AS avd. Hønefoss"));
    EXPECT_EQ(part<TVxDbLookUp>("edSaksbeh")->LabelText(), QStringLiteral("Kari Bakken Holm"));
    // The CR LF stored in the remark shows as a plain newline.
    EXPECT_EQ(part<QPlainTextEdit>("mmMerknad")->toPlainText(), QStringLiteral("Første linje\nAndre linje"));
    // The printed page must carry the area's "<og>" exactly as written, together with every label
    // and value.
    const QString page = printed([this] { action(form(), "acPrint")->trigger(); });
    for (const char* text : {"MHV-Tilsyn", "Tilsyn:", "Bedrift", "100105 Bakeriet på Torget AS avd. Hønefoss",
                             "Tilsynsdato.:", "04.03.2026", "Område:", "Kjøkken <og> lager",
                             "Representant for virksomheten:", "Daglig leder", "Saksbehandler:",
                             "KBH Kari Bakken Holm", "Merknader:", "Første linje", "Andre linje"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
}

} // namespace
