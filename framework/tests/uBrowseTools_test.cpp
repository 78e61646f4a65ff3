// The search, sort and layout tools on a real list window.
#include "WindowParts.h"
#include "ListFixture.h"

#include "framework/uBrowseTools.h"
#include "framework/uColumnLayout.h"
#include "framework/uFrmBrowse.h"
#include "framework/uFrmBrowsePanel.h"
#include "framework/uFrmEdit.h"
#include "framework/VxDbLookUp.h"

#include "core/uGlobals.h"
#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QComboBox>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// LocalPath, a global, is pointed at the test directory so that files the window writes under it
// land there; TearDown puts the old value back.
class BrowseTools : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        savedLocal = LocalPath;
        LocalPath = dir.path();
    }
    void TearDown() override { LocalPath = savedLocal; }
    QString savedLocal;
    zv::sys::TestDialogs dialogs;
};

TEST_F(BrowseTools, FindTitleClicksAndTheLayoutWorkOnTheListWindow)
{
    // Created with new and never deleted by the test; the table is handed over to it later.
    auto* list = new TfrmBrowse;
    list->setObjectName(QStringLiteral("frmPerson"));
    list->SetListDataSet(table.get());
    TBrowseTools* tools = TBrowseTools::Of(list);
    ASSERT_NE(tools, nullptr);
    list->show();

    // acFind opens the search panel, whose rows are built from the window's table.
    zv::test::part<QAction>(list, "acFind")->trigger();
    EXPECT_TRUE(tools->Search->pnlFind->isVisible());
    tools->Search->SearchFrames[3]->eText->setText(QStringLiteral("OSLO"));
    // The panel's Search button filters the list to the POSTSTED "OSLO" records.
    tools->Search->sbOk->click();
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Åsen"));
    // No sorting while the search panel is open.
    zv::test::part<QTableView>(list, "dbgBrowse")->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(tools->Sort->SortColumn, -1);
    // Turning acFind off closes the panel and resets the search, so all five records are back.
    zv::test::part<QAction>(list, "acFind")->trigger();
    EXPECT_FALSE(tools->Search->pnlFind->isVisible());
    EXPECT_EQ(table->recordCount(), 5);

    // With the panel closed, the same signal sorts by column 0, NAVN.
    zv::test::part<QTableView>(list, "dbgBrowse")->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(zv::test::part<QLabel>(list, "lblSok")->text(), QStringLiteral("NAVN:"));
    EXPECT_EQ(names(*table), QStringLiteral("aas,Berg,Brun,Ødegård,Åsen"));

    // Ctrl+Right sorts by the next column, Ctrl+Down by the same one again (reversed).
    const struct {
        int key;
        const char* label;
        const char* names;
    } keys[] = {{Qt::Key_Right, "KODE:", "Ødegård,Brun,Berg,Åsen,aas"},
                {Qt::Key_Down, "KODE:", "aas,Åsen,Berg,Brun,Ødegård"},
                {Qt::Key_Left, "NAVN:", "aas,Berg,Brun,Ødegård,Åsen"},
                {Qt::Key_Left, "NAVN:", "aas,Berg,Brun,Ødegård,Åsen"}};
    for (const auto& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::ControlModifier);
        QApplication::sendEvent(zv::test::part<QTableView>(list, "dbgBrowse"), &press);
        EXPECT_EQ(zv::test::part<QLabel>(list, "lblSok")->text(), QString::fromUtf8(k.label));
        EXPECT_EQ(names(*table), QString::fromUtf8(k.names));
    }
    // A character key in the grid restarts the quick search's timer; other keys do not.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        bool restarts;
    } typed[] = {{Qt::Key_A, Qt::NoModifier, "a", true},
                 {Qt::Key_Odiaeresis, Qt::ShiftModifier, "Ø", true},
                 {Qt::Key_5, Qt::NoModifier, "5", true},
                 {Qt::Key_Space, Qt::NoModifier, " ", true},
                 {Qt::Key_Down, Qt::NoModifier, "", false},
                 {Qt::Key_Return, Qt::NoModifier, "\r", false},
                 {Qt::Key_F2, Qt::NoModifier, "", false},
                 {Qt::Key_C, Qt::ControlModifier, "\x03", false},
                 {Qt::Key_A, Qt::AltModifier, "a", false}};
    for (const auto& k : typed) {
        SCOPED_TRACE(k.key);
        // The timer is stopped first, so the check below sees only what this key press did.
        tools->Sort->tmrSok->stop();
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, QString::fromUtf8(k.text));
        // IsCharacterKey decides from the event alone; sending the same event to the grid then
        // shows that this decision drives the timer.
        EXPECT_EQ(TBrowseTools::IsCharacterKey(press), k.restarts);
        QApplication::sendEvent(zv::test::part<QTableView>(list, "dbgBrowse"), &press);
        EXPECT_EQ(tools->Sort->tmrSok->isActive(), k.restarts);
    }
    // No quick search is left pending for the checks that follow.
    tools->Sort->tmrSok->stop();
    table->first();

    // A date column puts the date edit in the combo's place on the tool bar.
    const auto shownEdit = [&]() -> QString {
        QStringList shown;
        for (QAction* a : list->ListToolBar()->actions())
            if (QWidget* w = list->ListToolBar()->widgetForAction(a);
                w && a->isVisible()
                && QStringList({QStringLiteral("cbSok"), QStringLiteral("vxLookUp"), QStringLiteral("vxKal")}).contains(w->objectName()))
                shown << w->objectName();
        return shown.join(QLatin1Char(','));
    };
    ASSERT_NE(tools->Sort->vxKal, nullptr);
    zv::test::part<QComboBox>(list, "cbSok")->setObjectName(QStringLiteral("cbSok"));
    const struct {
        const char* field;
        const char* shown;
    } columns[] = {{"DATO", "vxKal"}, {"NAVN", "cbSok"}};
    for (const auto& c : columns) {
        // DATO shows only vxKal, and NAVN brings back only the combo.
        zv::test::part<QTableView>(list, "dbgBrowse")->horizontalHeader()->sectionClicked(int(list->Model()->columns().indexOf(QString::fromUtf8(c.field))));
        EXPECT_EQ(shownEdit(), QString::fromUtf8(c.shown));
    }
    table->first();

    // Column 1, KODE, is widened to 133 pixels so that the stored layout can be checked.
    zv::test::part<QTableView>(list, "dbgBrowse")->horizontalHeader()->resizeSection(1, 133);
    const QString layout = tools->ColumnLayoutFile();
    list->close();   // the window closes its table
    table->setParent(list);   // and its data module goes with it
    // release keeps the fixture's unique_ptr from deleting the table, which now has the window as
    // its parent.
    table.release();
    // The layout read back after the close holds the widened column.
    const auto stored = LoadColumnLayout(layout);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)[1], (TColumnState{QStringLiteral("KODE"), 133, true}));
}

TEST_F(BrowseTools, AListWithABottomPanelKeepsItsGridAboveThePanel)
{
    TfrmBrowsePanel list;
    list.SetListDataSet(table.get());
    list.resize(600, 400);
    list.show();
    auto* grid = zv::test::part<QTableView>(&list, "dbgBrowse");
    const QWidget* panel = list.panelUnder;
    // Compared in the window's coordinates: the grid's top edge lies above the panel's.
    EXPECT_LT(grid->mapTo(&list, QPoint(0, 0)).y(), panel->mapTo(&list, QPoint(0, 0)).y());
    // The grid sits in the splitter's first pane, the widget named brwSplitTreeView.
    EXPECT_EQ(grid->parentWidget()->objectName(), QStringLiteral("brwSplitTreeView"));
    EXPECT_EQ(list.Splitter1->indexOf(grid->parentWidget()), 0);
}

TEST_F(BrowseTools, TheSearchPanelBorrowsTheLookupEditsOfAHiddenRecordWindow)
{
    // The cursor the record window's lookup searches in.
    auto codes = open();
    auto list = std::make_unique<TfrmBrowse>();
    list->setObjectName(QStringLiteral("frmPerson"));
    int made = 0;
    // Makes the record window; the counter shows it is made only once, however often the panel
    // opens.
    list->EditFormClass = [&](TfrmBrowse* owner) {
        ++made;
        auto* form = new TfrmEdit(owner);
        // This lookup is bound to no field and reaches the KODE row through FindResultKey.
        auto* kode = new TVxDbLookUp(form);
        kode->FindTable = codes.get();
        kode->FindResultKey = QStringLiteral("KODE");
        return form;
    };
    list->SetListDataSet(table.get());
    TBrowseTools* tools = TBrowseTools::Of(list.get());
    list->show();
    // Two open and close rounds and then a final open: the record window is made on the first
    // opening and used again after that.
    for (int round = 0; round < 2; ++round) {
        zv::test::part<QAction>(list, "acFind")->setChecked(true);
        zv::test::part<QAction>(list, "acFind")->setChecked(false);
    }
    zv::test::part<QAction>(list, "acFind")->setChecked(true);
    EXPECT_EQ(made, 1);
    ASSERT_NE(tools->LookupSourceForm, nullptr);
    // The record window the panel borrows from stays hidden.
    EXPECT_FALSE(tools->LookupSourceForm->isVisible());
    // Row numbers are the column index plus one, because slot 0 is empty; only the KODE row gets a
    // lookup edit.
    const int kode = int(list->Model()->columns().indexOf(QStringLiteral("KODE"))) + 1;
    ASSERT_GT(kode, 0);
    for (int i = 1; i < tools->Search->SearchEdits.size(); ++i)
        EXPECT_EQ(tools->Search->SearchEdits[i] != nullptr, i == kode) << i;
    zv::test::part<QAction>(list, "acFind")->setChecked(false);
    list->close();
    codes->close();
}

TEST_F(BrowseTools, TheTreeShowsOnlyForListsWithATreeKey)
{
    auto list = std::make_unique<TfrmBrowse>();
    list->setObjectName(QStringLiteral("frmPerson"));
    list->SetListDataSet(table.get());
    zv::db::TableDataSet* t = table.get();
    // The window becomes the table's parent, and t keeps a plain pointer to it for the checks
    // below.
    table.release()->setParent(list.get());   // the window's data module owns its table
    TBrowseTools* tools = TBrowseTools::Of(list.get());
    list->show();
    const auto searchShown = [&] {
        for (QAction* a : list->ListToolBar()->actions())
            if (list->ListToolBar()->widgetForAction(a) == zv::test::part<QComboBox>(list, "cbSok")) return a->isVisible();
        return false;
    };
    // Without tree fields, acUtforsk is hidden, and triggering it shows no tree.
    EXPECT_FALSE(tools->acUtforsk->isVisible());
    tools->acUtforsk->trigger();
    EXPECT_FALSE(tools->Tree->twBrowse->isVisible());
    tools->acUtforsk->setChecked(false);
    // Setting the tree key KODE+POSTSTED makes the action available.
    list->SetTreeFields(QStringLiteral("KODE+POSTSTED"), QString(), QStringLiteral("KODE"));
    EXPECT_TRUE(tools->acUtforsk->isVisible());
    // The first time, without a cached tree, the tree is built (after the question).
    dialogs.answer(zv::sys::DialogButton::Ok);
    tools->acUtforsk->trigger();
    EXPECT_TRUE(tools->Tree->twBrowse->isVisible());
    // After the build there is one root node with five children.
    ASSERT_EQ(tools->Tree->twBrowse->topLevelItemCount(), 1);
    EXPECT_EQ(tools->Tree->twBrowse->topLevelItem(0)->childCount(), 5);
    // Its popup: "&Lukk alle", "&Ekspander".
    zv::test::part<QAction>(list, "Lukkalle1")->trigger();
    EXPECT_FALSE(tools->Tree->twBrowse->topLevelItem(0)->isExpanded());
    zv::test::part<QAction>(list, "Ekspander1")->trigger();
    EXPECT_TRUE(tools->Tree->twBrowse->topLevelItem(0)->isExpanded());
    // While the tree is shown, the quick-search combo is hidden and the table runs on the tree's
    // index, KODE.
    EXPECT_FALSE(searchShown());
    EXPECT_EQ(t->indexName(), QStringLiteral("KODE"));
    // Closing the tree brings the combo back and leaves the table without an index.
    tools->acUtforsk->setChecked(false);
    EXPECT_FALSE(tools->Tree->twBrowse->isVisible());
    EXPECT_TRUE(searchShown());
    EXPECT_EQ(t->indexName(), QString());
    t->close();
}


// A register's list window that replaces the list's search, filter, record
// test and tree: the panel's buttons, its hiding and "&Utforsk" reach the
// register's own operations.
class TRegisterList : public TfrmBrowse {
public:
    // Each overridden hook appends its name, and for filters also the expression, so the test can
    // check which hooks ran and in what order.
    QStringList calls;
    // Called for each record while a filter is evaluated.
    bool RecordMatches(zv::db::DataSet& ds, const QString& e) override
    {
        calls << QStringLiteral("RecordMatches");
        // The register's own notion of a match for its marker expression.
        if (e == QStringLiteral("SUBSTR(POSTSTED,1,2)=\"5\""))
            return ds.field(QStringLiteral("KODE")).asString() == QStringLiteral("K02");
        return TfrmBrowse::RecordMatches(ds, e);
    }
    void BeforeFilter(const QString& e) override { calls << QStringLiteral("BeforeFilter ") + e; }
    void Search() override
    {
        calls << QStringLiteral("Search");
        // A row that reads "5" puts the register's marker filter in force.
        for (TSearchFrame* row : SearchFrames())
            if (row && row->eText->text().trimmed() == QStringLiteral("5")) {
                ApplyFilter(QStringLiteral("SUBSTR(POSTSTED,1,2)=\"5\""));
                return;
            }
        // Any other text falls back to the list's own search.
        TfrmBrowse::Search();
    }
    void ResetSearch() override
    {
        calls << QStringLiteral("ResetSearch");
        TfrmBrowse::ResetSearch();
    }
    bool ApplyFilter(const QString& e) override
    {
        calls << QStringLiteral("ApplyFilter ") + e;
        return TfrmBrowse::ApplyFilter(e);
    }
    // Builds a fixed tree instead of reading the table: one root "K0" with a single child "2".
    void BuildTree() override
    {
        calls << QStringLiteral("BuildTree");
        ShowTreeNodes({{QStringLiteral("K0"), QStringLiteral("K0 Koder"), {{QStringLiteral("2"), QStringLiteral("2 To"), {}}}}});
    }
};

TEST_F(BrowseTools, ARegistersOwnSearchFilterRecordTestAndTreeAreWhatTheUserGets)
{
    auto list = std::make_unique<TRegisterList>();
    list->setObjectName(QStringLiteral("frmPerson"));
    list->SetListDataSet(table.get());
    zv::db::TableDataSet* t = table.get();
    // The window takes over the table, and t stays usable for the checks.
    table.release()->setParent(list.get());
    // A tree key makes acUtforsk available for the tree part of this test.
    list->SetTreeFields(QStringLiteral("KODE"), QString(), QStringLiteral("KODE"));
    list->show();
    TBrowseTools* tools = TBrowseTools::Of(list.get());

    zv::test::part<QAction>(list, "acFind")->trigger();
    tools->Search->SearchFrames[3]->eText->setText(QStringLiteral("5"));
    // The register's Search finds "5" in the POSTSTED row and applies its marker filter, which
    // only Brun, the K02 record, meets.
    zv::test::part<QPushButton>(list, "sbOk")->click();
    EXPECT_EQ(names(*t), QStringLiteral("Brun"));
    ASSERT_GE(list->calls.size(), 4);
    // Search, then ApplyFilter, then BeforeFilter, then the record test: the filter passes through
    // each of the register's hooks in this order.
    EXPECT_EQ(list->calls.mid(0, 4), QStringList({QStringLiteral("Search"),
                                                   QStringLiteral("ApplyFilter SUBSTR(POSTSTED,1,2)=\"5\""),
                                                   QStringLiteral("BeforeFilter SUBSTR(POSTSTED,1,2)=\"5\""),
                                                   QStringLiteral("RecordMatches")}));
    // The record test runs once for each of the five records.
    EXPECT_EQ(list->calls.count(QStringLiteral("RecordMatches")), 5);

    // "Tilbakestill" and hiding the panel both reset through the register.
    for (const char* how : {"sbCancel", "acFind"}) {
        SCOPED_TRACE(how);
        list->calls.clear();
        if (QLatin1String(how) == QLatin1String("sbCancel")) zv::test::part<QPushButton>(list, "sbCancel")->click();
        else zv::test::part<QAction>(list, "acFind")->trigger();
        EXPECT_EQ(list->calls, QStringList({QStringLiteral("ResetSearch"), QStringLiteral("ApplyFilter ")}));
        EXPECT_EQ(t->recordCount(), 5);
    }

    // "&Utforsk" shows the register's tree; the tree's "&Oppdater" builds it again.
    list->calls.clear();
    ASSERT_TRUE(tools->acUtforsk->isVisible());
    // Opening the tree builds the register's tree instead of the list's own.
    tools->acUtforsk->trigger();
    EXPECT_EQ(list->calls, QStringList({QStringLiteral("BuildTree")}));
    ASSERT_EQ(tools->Tree->twBrowse->topLevelItemCount(), 1);
    EXPECT_EQ(tools->Tree->twBrowse->topLevelItem(0)->text(0), QStringLiteral("K0 Koder"));
    EXPECT_TRUE(tools->acUtforsk->isChecked());
    // Oppdater builds the tree again by calling BuildTree a second time.
    zv::test::part<QAction>(list, "Oppdater1")->trigger();
    EXPECT_EQ(list->calls, QStringList({QStringLiteral("BuildTree"), QStringLiteral("BuildTree")}));
    // Choosing the child node narrows the list to Brun.
    tools->Tree->twBrowse->setCurrentItem(tools->Tree->twBrowse->topLevelItem(0)->child(0));
    EXPECT_EQ(names(*t), QStringLiteral("Brun"));
    // Closing the tree removes that narrowing.
    tools->acUtforsk->trigger();
    EXPECT_EQ(t->recordCount(), 5);
    list->close();
}

} // namespace
