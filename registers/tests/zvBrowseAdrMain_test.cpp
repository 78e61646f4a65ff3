// The addressee list: its order, row colours and info window, the tabs and
// the lists they embed, the rights on its commands, the trade filter, the
// repair of the active flag, the recipient file of circular letters and the
// tree of groups and municipalities.
#include "AdrFixture.h"

#include "registers/frmInfoAdrMain.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/Registers.h"
#include "registers/zvChangeRekv.h"
#include "registers/zvdmBrowseAdr.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/uBrowseTools.h"
#include "core/zvTableConst.h"
#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// A list of another area for the tabs: the archive cards of NMK01.
class TfrmFakeArkiv : public TfrmBrowse {
public:
    // Its dataset is named tNmk01 and opened on NMK01.DBF before it becomes the list's dataset.
    explicit TfrmFakeArkiv(QWidget* parent) : TfrmBrowse(parent)
    {
        auto* t = new TableDataSet(this);
        t->setName(QStringLiteral("tNmk01"));
        t->setDatabaseName(DataPath);
        t->setTableName(QStringLiteral("NMK01.DBF"));
        t->open();
        SetListDataSet(t);
    }
};

// Fixture for the addressee list on the shared addressees, plus OF0702 with phone, email, status
// and approval dates, and case officer KBH's text in NMK50.
class AdrList : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        // The test stops unless the check library loads from the binary directory.
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        addAddressees();
        appendRows("NMKADR", {{{"REKV", "OF0702"}, {"VIRID", "      6"}, {"NAVN", "Bakeriet på Torget"},
                               {"SAKSBEH", "KBH"}, {"TELEFON", "32 12 34 56"}, {"EPOST", "post@bakeriet.no"},
                               {"STATUS", "G"}, {"STATUSDATO", "20240301"}, {"GODKJTIL", "20200101"},
                               {"INSPSTED", "A"}, {"AKTIV", "J"}}});
        appendRows("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari Bakken Holm"}, {"TABID", "      1"}}});
        openLookup();
    }

    // The window is destroyed before the base fixture's teardown.
    void TearDown() override
    {
        list.reset();
        AdrTest::TearDown();
    }

    TfrmBrowseAdrMain& openList()
    {
        // Any earlier window is replaced. The wait for exposure gives the tab bar real tab
        // rectangles for the mouse tests.
        list = std::make_unique<TfrmBrowseAdrMain>();
        list->resize(900, 600);
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return *list;
    }

    TableDataSet& table() { return *list->ListTable(); }

    // A failed locate stops the test. UpdateInfoWin makes the info panel follow the new row.
    void gotoRekv(const char* rekv)
    {
        ASSERT_TRUE(table().locate({QStringLiteral("REKV")}, {QString::fromLatin1(rekv)})) << rekv;
        list->UpdateInfoWin();
    }

    // Walks the list table from first to eof, which leaves the cursor past the last row.
    QStringList shownCodes()
    {
        QStringList codes;
        for (table().first(); !table().eof(); table().next()) codes << table().field(QStringLiteral("REKV")).asString();
        return codes;
    }

    QTabWidget* pages() { return list->findChild<QTabWidget*>(QStringLiteral("PageControl1")); }

    QAction* menuAction(const char* name) { return list->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<TfrmBrowseAdrMain> list;
};

TEST_F(AdrList, TheListIsOrderedByNameAndShowsTheRowsDetails)
{
    openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Registrerte adressater"));
    EXPECT_EQ(shownCodes().join(QLatin1Char(',')),
              QStringLiteral("OF0702,OF0701,HO0101,HO0102,VV0701,SE0103"));   // "÷" sorts last

    gotoRekv("OF0702");
    TfrmInfoAdrMain& info = *list->Info();
    EXPECT_EQ(info.ValueText(QStringLiteral("Rekv:")), QStringLiteral("OF0702"));
    // The name is shown with a trailing space.
    EXPECT_EQ(info.ValueText(QStringLiteral("Navn:")), QStringLiteral("Bakeriet på Torget "));
    EXPECT_EQ(info.ValueText(QStringLiteral("Saksbeh.:")), QStringLiteral("KBH: Kari Bakken Holm"));
    EXPECT_EQ(info.ValueText(QStringLiteral("Telefon:")), QStringLiteral("32 12 34 56"));
    EXPECT_EQ(info.ValueText(QStringLiteral("Status:")), QStringLiteral("Godkjent"));
    EXPECT_EQ(info.ValueText(QStringLiteral("Per:")), QStringLiteral("01.03.2024"));
    EXPECT_EQ(info.ValueText(QStringLiteral("Godkjent til:")), QStringLiteral("01.01.2020"));
    EXPECT_EQ(info.ValueText(QStringLiteral("Epost")), QStringLiteral("Send epost: post@bakeriet.no"));
    // The id ends in this row's VIRID, 6. For HO0102 it ends in 1 instead.
    EXPECT_EQ(info.ValueText(QStringLiteral("Id")), QStringLiteral("ZorID: 30070000006"));
    // The approval date label is drawn in red for this row.
    EXPECT_EQ(info.findChild<QLabel*>(QStringLiteral("lblGodkjTil"))->palette().color(QPalette::WindowText),
              QColor(Qt::red));
    // An attached addressee is known by its parent's id.
    gotoRekv("HO0102");
    EXPECT_EQ(info.ValueText(QStringLiteral("Id")), QStringLiteral("ZorID: 30070000001"));
    EXPECT_EQ(info.ValueText(QStringLiteral("Epost")), QString());
}

TEST_F(AdrList, InactiveRowsAreGreyAndAttachedOnesBlue)
{
    openList();
    zv::db::GridModel& model = *list->Model();
    // A row that is not found gives a valid string variant. A missing HO0101 therefore fails the
    // isValid check instead of passing as "no colour".
    auto foreground = [&](const char* rekv) {
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex i = model.index(row, 0);
            if (model.data(i).toString() == QLatin1String(rekv)) return model.data(i, Qt::ForegroundRole);
        }
        return QVariant(QStringLiteral("ingen rad"));
    };
    EXPECT_EQ(foreground("SE0103").value<QBrush>().color(), QColor(Qt::gray));
    EXPECT_EQ(foreground("HO0102").value<QBrush>().color(), QColor(Qt::blue));
    EXPECT_FALSE(foreground("HO0101").isValid());   // the grid's own colour
}

TEST_F(AdrList, ATabChangesOnlyOnceTheMouseHasBeenOverTheTabs)
{
    openList();
    QTabBar* bar = pages()->tabBar();
    const int cases = pages()->indexOf(list->Tabs()->Page(QStringLiteral("Saker")));
    EXPECT_EQ(pages()->currentWidget(), list->Tabs()->Page(QStringLiteral("Detaljer")));
    // A click before any mouse movement changes nothing, and no list is made for the tab.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(cases).center());
    EXPECT_EQ(pages()->currentWidget(), list->Tabs()->Page(QStringLiteral("Detaljer")));
    EXPECT_EQ(list->Tabs()->List(QStringLiteral("Saker")), nullptr);

    // The mouse comes over the tabs (the offscreen platform moves no cursor).
    const QPoint at = bar->tabRect(cases).center();
    // A MouseMove is sent straight to the tab bar.
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(cases).center());
    EXPECT_EQ(pages()->currentIndex(), cases);
    // The case archive is no part of this test program: the tab says so.
    QLabel* placeholder = list->Tabs()->Page(QStringLiteral("Saker"))->findChild<QLabel*>(QStringLiteral("lblNotYetAvailable"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Ikke tilgjengelig ennå"));
}

TEST_F(AdrList, ARegisteredListIsEmbeddedOnItsTabAndFollowsTheRow)
{
    // One archive card for each of two addressees.
    appendRows("NMK01", {{{"AAR", "24"}, {"JRNLNR", "00012"}, {"REKV", "HO0101"}, {"OVERSKRIFT", "Søknad"}},
                         {{"AAR", "24"}, {"JRNLNR", "00013"}, {"REKV", "OF0701"}, {"OVERSKRIFT", "Klage"}}});
    // Registering the fake under TfrmBrwArkiv lets the Arkiv tab embed it. The registration is
    // removed again at the end of the test.
    RegisterFormClass(QStringLiteral("TfrmBrwArkiv"), FormClass<TfrmFakeArkiv>());
    openList();
    gotoRekv("HO0101");
    list->Tabs()->Arm();
    list->Tabs()->ShowTab(QStringLiteral("Arkiv"));
    TfrmBrowse* cards = list->Tabs()->List(QStringLiteral("Arkiv"));
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(cards->IsChildGrid());
    // Only HO0101's card is in the child list.
    EXPECT_EQ(cards->ListTable()->recordCount(), 1);
    EXPECT_EQ(cards->ListTable()->field(QStringLiteral("OVERSKRIFT")).asString(), QStringLiteral("Søknad"));
    gotoRekv("OF0701");
    // Moving the row alone is not enough: UpdateRelations refilters the child list to OF0701's
    // card.
    list->UpdateRelations();
    EXPECT_EQ(cards->ListTable()->field(QStringLiteral("OVERSKRIFT")).asString(), QStringLiteral("Klage"));
    RegisterFormClass(QStringLiteral("TfrmBrwArkiv"), {});
}

TEST_F(AdrList, EachRowShowsTheTabsThatFitIt)
{
    openList();
    TListTabs& tabs = *list->Tabs();
    // For each row: whether the three inspection tabs show, and whether the two attachment tabs
    // show.
    struct Case {
        const char* rekv;
        bool tilsyn;          // "Tilsyn", "Tilsynsprøver", "Status"
        bool tilknyttetTil;
        bool tilknyttede;
    };
    const Case cases[] = {
        {"HO0101", true, false, true},    // an inspection site with an attached addressee
        {"HO0102", true, true, false},    // attached to HO0101
        {"OF0701", false, false, false},  // another addressee
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rekv);
        gotoRekv(c.rekv);
        for (const char* tab : {"Tilsyn", "Tilsynsprøver", "Status"})
            EXPECT_EQ(tabs.IsTabVisible(QString::fromUtf8(tab)), c.tilsyn) << tab;
        EXPECT_EQ(tabs.IsTabVisible(QStringLiteral("Tilknyttet til")), c.tilknyttetTil);
        EXPECT_EQ(tabs.IsTabVisible(QStringLiteral("Tilknyttede adressater")), c.tilknyttede);
        // Faktura shows for every row.
        EXPECT_TRUE(tabs.IsTabVisible(QStringLiteral("Faktura")));
    }
}

TEST_F(AdrList, TabsAndCommandsFollowTheUsersRights)
{
    // For each case: the area, its rights bits, the tab that must be hidden ("" for none), and
    // whether the code change command shows.
    struct Case {
        TKind area;
        uint8_t bits;
        const char* hiddenTab;     // "" when none
        bool codeChange;
    };
    // No right on an area hides its tab. The code change shows only with akEndring's change right.
    const Case cases[] = {
        {akArkiv, 0, "Saker", true},
        {akLab, 0, "Uttakssteder", true},
        {akBedrift, 0, "Avtaler", true},
        {akEndring, rtRead, "", false},
        {akEndring, rtRead | rtChange, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.area));
        // All rights are set first, so only the case's area is restricted.
        user.Rights.fill(0xFF);
        setRights(c.area, c.bits);
        openList();
        if (*c.hiddenTab) {
            EXPECT_FALSE(list->Tabs()->IsTabVisible(QString::fromUtf8(c.hiddenTab)));
        }
        EXPECT_EQ(menuAction("acEndreKode")->isVisible(), c.codeChange);
        // The window is destroyed so the next round builds one under the new rights.
        list.reset();
    }
    // "Tabeller": the postcodes are seen with the read right and used with the change right.
    user.Rights.fill(0xFF);
    setRights(akTabell, rtRead);
    openList();
    // aboutToShow is emitted by hand, because the menu sets up its items then. Postnr1 shows with
    // the read right but is disabled without the change right.
    list->findChild<QMenu*>(QStringLiteral("Tabeller1"))->aboutToShow();
    EXPECT_TRUE(menuAction("Postnr1")->isVisible());
    EXPECT_FALSE(menuAction("Postnr1")->isEnabled());
}

TEST_F(AdrList, TheTradeFilterTestsEveryRowOnTheAddresseeAndItsSubunits)
{
    // A sub-unit in trade SE07 under VIRID 2, so the filter must look at sub-units too.
    appendRows("NMKUEH", {{{"UEHID", "      1"}, {"VIRID", "      2"}, {"NAVN", "Kantina"}, {"BRANSJE", "SE07"}}});
    openList();
    struct Case {
        const char* trade;
        const char* codes;
    };
    const Case cases[] = {
        {"SE", "OF0701,HO0102,SE0103"},   // Hole kommune by its sub-unit
        {"SE02", "HO0102"},
        {"SE07", "OF0701"},
        {"HO01", "HO0101"},
    };
    for (const Case& c : cases) {
        // Each round sets a new trade and applies the same expression again. "SE" takes three rows
        // and "SE02" one.
        list->TradeFilter = QString::fromLatin1(c.trade);
        ASSERT_TRUE(list->ApplyFilter(QStringLiteral("SUBSTR(BRANSJE,1,2)=\"5\"")));
        EXPECT_EQ(shownCodes().join(QLatin1Char(',')), QString::fromLatin1(c.codes)) << c.trade;
    }
}

TEST_F(AdrList, TheActiveRepairSkipsALockedRecordAndReportsSuccessOnlyAfterwards)
{
    appendRows("NMKADR", {{{"REKV", "SE0104"}, {"VIRID", "      7"}, {"NAVN", "÷Gamle Kafé"}, {"AKTIV", "J"}},
                          {{"REKV", "SE0105"}, {"VIRID", "      8"}, {"NAVN", "Ny Kafé"}, {"AKTIV", "N"}}});
    openList();
    // Another workstation holds SE0104.
    TzvdmAdrMain other;
    other.DoCreate();
    ASSERT_TRUE(other.tNmkadr->findKey(QStringLiteral("SE0104"), true));
    ASSERT_TRUE(other.tNmkadr->lockRecord(other.tNmkadr->recNo()));

    TestDialogs dialogs;
    dialogs.answer(DialogButton::Yes);
    menuAction("OppdaterAktiv1")->trigger();
    // Three messages in order: the question, one notice naming the locked record, and the success
    // count, which comes only after the run.
    ASSERT_EQ(dialogs.texts().size(), 3);
    EXPECT_TRUE(dialogs.texts().at(0).startsWith(QStringLiteral("Vil du oppdatere alle adressatene")));
    EXPECT_EQ(dialogs.texts().at(1), QStringLiteral("En annen bruker jobber med: ÷Gamle Kafé "));
    EXPECT_EQ(dialogs.texts().at(2), QStringLiteral("Oppdateringen er vellykket,\r1 poster er endret."));
    // The lock is released and the table refreshed so the flags written are read back.
    other.tNmkadr->unlockRecord(other.tNmkadr->recNo());
    table().refresh();
    auto aktiv = [&](const char* rekv) {
        table().locate({QStringLiteral("REKV")}, {QString::fromLatin1(rekv)});
        return table().field(QStringLiteral("AKTIV")).asString();
    };
    EXPECT_EQ(aktiv("SE0104"), QStringLiteral("J"));   // skipped
    EXPECT_EQ(aktiv("SE0105"), QStringLiteral("J"));
    EXPECT_EQ(aktiv("SE0103"), QStringLiteral("N"));
}

TEST_F(AdrList, TheRecipientFileHoldsTheMarkedRows)
{
    appendRows("NMK52", {{{"POSTNR", "3531"}, {"POSTSTED", "KROKKLEIVA"}, {"KOMMUNENR", "3038"}}});
    openList();
    zv::db::GridModel& model = *list->Model();
    QAction* secondary = menuAction("acSekundDok");
    // One marked row leaves the command disabled; a second mark enables it.
    model.setMarked(0, true);
    EXPECT_FALSE(secondary->isEnabled());
    gotoRekv("HO0101");
    model.setMarked(model.currentRow(), true);
    EXPECT_TRUE(secondary->isEnabled());

    TestDialogs dialogs;
    secondary->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Laget sekundærfil med 2 poster!")});
    TableDataSet out;
    out.setDatabaseName(localDir);
    out.setTableName(QStringLiteral("rundskrv.dbf"));
    // OEM translation is switched on so names with Norwegian letters read back as written.
    out.setOemTranslate(true);
    out.open();
    ASSERT_EQ(out.recordCount(), 2);
    out.first();
    // Records follow the list's order: OF0702 first, with code in f04 and email in fep. The second
    // record has name in f01 and postcode with place from NMK52 in f03.
    EXPECT_EQ(out.field(QStringLiteral("f04")).asString(), QStringLiteral("OF0702"));
    EXPECT_EQ(out.field(QStringLiteral("fep")).asString(), QStringLiteral("post@bakeriet.no"));
    out.next();
    EXPECT_EQ(out.field(QStringLiteral("f01")).asString(), QStringLiteral("Sundvollen Hotell AS"));
    EXPECT_EQ(out.field(QStringLiteral("f03")).asString(), QStringLiteral("3531 KROKKLEIVA"));
}

TEST_F(AdrList, TheTreeHasTheCodeGroupsAndTheMunicipalitiesOfTheCounty)
{
    // CountyNo 30 keeps only municipalities whose number starts with 30, so Bodø's 1804 is left
    // out. A node's text is the number's last two digits and the name, as 3007 gives "07
    // Ringerike".
    CountyNo = QStringLiteral("30");
    appendRows("NMK50", {{{"T", "A"}, {"KODE", "HO"}, {"TEKST", "Hotell og restaurant"}, {"TABID", "      5"}},
                         {{"T", "A"}, {"KODE", "OF"}, {"TEKST", "Offentlig"}, {"TABID", "      6"}}});
    appendRows("NMK52", {{{"POSTNR", "3510"}, {"POSTSTED", "HØNEFOSS"}, {"KOMMUNENR", "3007"}, {"KOMMUNE", "Ringerike"}},
                         {{"POSTNR", "3530"}, {"POSTSTED", "RØYSE"}, {"KOMMUNENR", "3038"}, {"KOMMUNE", "Hole"}},
                         {{"POSTNR", "8000"}, {"POSTSTED", "BODØ"}, {"KOMMUNENR", "1804"}, {"KOMMUNE", "Bodø"}}});
    openList();
    list->findChild<QAction*>(QStringLiteral("acUtforsk"))->trigger();
    QTreeWidget* tree = list->findChild<QTreeWidget*>(QStringLiteral("twBrowse"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("HO Hotell og restaurant"));
    QStringList children;
    for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i) children << tree->topLevelItem(1)->child(i)->text(0);
    EXPECT_EQ(children.join(QLatin1Char('|')), QStringLiteral("07 Ringerike|38 Hole"));
    // Ringerike's node under OF shows the OF group's addressees in Ringerike.
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    EXPECT_EQ(shownCodes().join(QLatin1Char(',')), QStringLiteral("OF0701,OF0702"));
    // CountyNo is a global, so it is cleared for the tests after this one.
    CountyNo.clear();
}

// "Endre Rekv. kode" opens the code change on the current addressee;
// leaving it at once changes nothing and keeps the row.
TEST_F(AdrList, TheCodeChangeOpensOnTheCurrentAddressee)
{
    // The windows are installed so the code change dialog can be made.
    InstallRegisterWindows();
    openList();
    TestDialogs dialogs;
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("OF0701")}));
    QString shownCode;
    // Triggering the command blocks in the modal dialog. This zero-delay timer runs inside that
    // dialog's loop, reads the code shown and closes the dialog with bAvslutt. A failed ASSERT
    // here leaves only the lambda.
    QTimer::singleShot(0, list.get(), [&] {
        auto* dialog = qobject_cast<TfrmChangeRekv*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownCode = dialog->findChild<QLineEdit*>(QStringLiteral("eKode"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("bAvslutt"))->click();
    });
    menuAction("acEndreKode")->trigger();
    EXPECT_EQ(shownCode, QStringLiteral("OF0701"));
    // Leaving the dialog at once raises no message.
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("REKV")).asString(), QStringLiteral("OF0701"));
}

} // namespace
