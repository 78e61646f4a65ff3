// The journal browse and the compact list: the columns by the K-code
// setting, the details of the current card, "Status til Behandlet" on marked
// rows, and the read right they need.
#include "ArchiveFixture.h"

#include "archive/frmInfoArkivMain.h"
#include "archive/zvBrowseArkiv.h"
#include "archive/zvBrwArkivMain.h"
#include "archive/zvdmBrwArkiv.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/tests/WindowParts.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QMenu>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

using zv::sys::TestDialogs;
using zv::test::part;

namespace {

// Adds three helpers to the fixture: the grid row of a journal number, the status stored on file
// for a journal number, and the visible texts of a menu bar.
class Journal : public archivetest::ArchiveWindowTest {
protected:
    // The row of journal number `jrnlnr` in the list's grid.
    static int RowOf(TfrmBrowse& list, const char* jrnlnr)
    {
        // Scans grid column 1, which holds the journal number, and returns -1 if no row matches.
        zv::db::GridModel* model = list.Model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == QLatin1String(jrnlnr))
                return r;
        return -1;
    }
    QString StatusOnFile(const char* jrnlnr)
    {
        // Reads the two columns straight from NMK01.DBF rather than through the window's data set,
        // and pairs them by index. A number that is not found gives an empty string.
        const auto numbers = column(dataFile("NMK01.DBF"), "JRNLNR");
        const auto statuses = column(dataFile("NMK01.DBF"), "STATUS");
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == jrnlnr)
                return QString::fromStdString(statuses[i]);
        return {};
    }
    static QStringList MenuTexts(QMenuBar* bar)
    {
        QStringList texts;
        // Recursive, so submenus at any depth are included. Hidden actions and entries with empty
        // text are skipped.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->isVisible() && !a->text().isEmpty())
                    texts << a->text();
                if (a->menu())
                    walk(a->menu());
            }
        };
        for (QAction* a : bar->actions())
            if (a->menu())
                walk(a->menu());
        return texts;
    }
};

TEST_F(Journal, OpensOnTheLastCardWithItsDetails)
{
    TestDialogs dialogs;
    TfrmBrwArkivMain list;
    list.resize(900, 600);
    list.show();
    // The details stand under the grid.
    auto* grid = part<QWidget>(&list, "dbgBrowse");
    // The details panel's top must be at or below the grid's bottom edge; the -1 lets them touch.
    EXPECT_GT(list.Info()->mapTo(&list, QPoint(0, 0)).y(), grid->mapTo(&list, QPoint(0, grid->height())).y() - 1);
    // The list opens on the last card, 00003. first() then moves the details to card 1.
    EXPECT_EQ(list.ListTable()->field(QStringLiteral("JRNLNR")).asString(), QStringLiteral("00003"));
    list.ListTable()->first();
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Jrnlnr:")), QStringLiteral("1/26"));
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Sak:")), QStringLiteral("2026/1-1"));
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Saksbehandler:")), QStringLiteral("Ola Lie Sundby"));
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Type:")), QStringLiteral("Inngående brev"));
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Status:")), QStringLiteral("Saksbehandling"));
    list.ListTable()->next();
    // A handled card shows its status with the date in front.
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Status:")), QStringLiteral("10.04.2026 Behandlet"));
}

TEST_F(Journal, TheKCodeSettingChoosesTheCodeColumnsAndTables)
{
    const struct {
        const char* setting;   // nullptr: no setting record
        bool kcodes;
    } cases[] = {{nullptr, true}, {"J", true}, {"N", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        if (c.setting) {
            freshTable("NMK50");
            appendTo("NMK50", {{{"T", "*"}, {"KODE", "KKODER"}, {"TEKST", c.setting}, {"TABID", "      9"}}});
            openLookup();
        }
        TestDialogs dialogs;
        TfrmBrwArkivMain list;
        const QStringList columns = list.Module()->Columns();
        EXPECT_EQ(columns.contains(QStringLiteral("KFAG")), c.kcodes);
        EXPECT_EQ(columns.contains(QStringLiteral("ARKSAK")), !c.kcodes);
        const QStringList menus = MenuTexts(part<QMenuBar>(&list, "MainMenu1"));
        EXPECT_EQ(menus.contains(QStringLiteral("Fagkoder")), c.kcodes);
        EXPECT_EQ(menus.contains(QStringLiteral("Arkivkoder")), !c.kcodes);
    }
}

TEST_F(Journal, StatusToHandledClosesTheMarkedCardsNotHandledYet)
{
    TestDialogs dialogs;
    TfrmBrwArkivMain list;
    list.show();
    QAction* handled = part<QAction>(&list, "acBehandlet");
    // No row marked: nothing changes.
    handled->trigger();
    EXPECT_EQ(StatusOnFile("00003"), QStringLiteral("U"));

    // Card 1 is held by another workstation; 2 is handled already.
    zv::db::TableDataSet other;
    other.setDatabaseName(dataDir);
    other.setTableName(QStringLiteral("NMK01.DBF"));
    other.open();
    // A second data set on the same file locks record 1, so the command skips card 1 and reports
    // it as 26/00001. Card 2, already handled, keeps its old deadline, while card 3 gets the new
    // one.
    ASSERT_TRUE(other.lockRecord(1));
    for (const char* n : {"00001", "00002", "00003"})
        list.Model()->setMarked(RowOf(list, n), true);
    handled->trigger();
    EXPECT_EQ(StatusOnFile("00001"), QStringLiteral("S"));
    EXPECT_EQ(StatusOnFile("00003"), QStringLiteral("B"));
    zv::db::TableDataSet& cards = *lookup->tNMK01Check;
    cards.refresh();
    // Keys join the year and the journal number: 2026 and 00003 give "202600003".
    ASSERT_TRUE(cards.findKey(QStringLiteral("202600003"), true));
    EXPECT_EQ(cards.field(QStringLiteral("FRIST")).asDate(), QDate(2026, 5, 6));
    ASSERT_TRUE(cards.findKey(QStringLiteral("202600002"), true));
    EXPECT_EQ(cards.field(QStringLiteral("FRIST")).asDate(), QDate(2026, 4, 10));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Disse kortene var låst av en annen bruker og ble ikke satt til Behandlet:\r26/00001")});
}

TEST_F(Journal, SortedByJournalNumberTheListStandsOnTheLastCardOfTheNumber)
{
    // Adds a card numbered 00002 in each of two earlier years, so three cards share that number.
    appendTo("NMK01", {{{"AAR", "25"}, {"JRNLNR", "00002"}, {"INNUT", "I"}, {"OVERSKRIFT", "Fjorårets brev"}},
                       {{"AAR", "24"}, {"JRNLNR", "00002"}, {"INNUT", "I"}, {"OVERSKRIFT", "Forfjorårets brev"}}});
    TestDialogs dialogs;
    TfrmBrwArkivMain list;
    list.resize(900, 600);
    list.show();
    ASSERT_TRUE(list.ListTable()->findKey(QStringLiteral("202600002"), true));
    auto* header = part<QTableView>(&list, "dbgBrowse")->horizontalHeader();
    // Clicks 5 pixels into header section 1, the journal number column, to sort by it. The list
    // stays on a card numbered 00002 and the next card has another number, so the current card is
    // the last of the three.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(list.ListTable()->field(QStringLiteral("JRNLNR")).asString(), QStringLiteral("00002"));
    list.ListTable()->next();
    EXPECT_NE(list.ListTable()->field(QStringLiteral("JRNLNR")).asString(), QStringLiteral("00002"));
}

TEST_F(Journal, AUserWithoutTheArchiveReadRightGetsNoList)
{
    // Every right except the archive right: the constructor of each window throws TZvError.
    user.Rights.fill(0xFF);
    user.Rights[akArkiv] = 0;
    TestDialogs dialogs;
    EXPECT_THROW(TfrmBrwArkivMain list, TZvError);
    EXPECT_THROW(TfrmBrwArkiv compact, TZvError);
}

} // namespace
