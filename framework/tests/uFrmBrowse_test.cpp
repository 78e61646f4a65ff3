// The list window of the test register in the main window: the header and
// menu it lends the main window, Ctrl+Tab to the page control, the placing
// of its info window, marking all rows and when its sub-lists follow it.
#include "WindowParts.h"
#include "FakeListWindow.h"
#include "TestRegister.h"

#include "core/uGlobals.h"
#include "db/GridModel.h"
#include "framework/uGauge.h"
#include "framework/uGridManager.h"
#include "framework/uInfoWindow.h"
#include "sys/testing/TestDialogs.h"
#include "xbase/Cursor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace testreg;
using zv::test::FakeMainWindow;

namespace {

// The test register's list under another caption.
class TfrmBrwOther : public TfrmBrwTest {
public:
    explicit TfrmBrwOther(QWidget* parent) : TfrmBrwTest(parent) { setWindowTitle(QStringLiteral("Saksregister")); }
};

// A register that puts a code table under "&Tabeller".
class TfrmBrwWithTables : public TfrmBrwTest {
public:
    explicit TfrmBrwWithTables(QWidget* parent) : TfrmBrwTest(parent)
    {
        Tabeller1->addAction(QStringLiteral("&Postnr./Sted"));
    }
};

class ListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Folder() = dir.path();
        CreateTables(dir.path());
        AddRows(5);
        services = std::make_unique<TScopedFormServices>(
            TFormServices{[](TKind) { return uint8_t(0x3F); }, [] { return QStringLiteral("ABC"); }, {}});
        previousManager = GridManager;
        NewMainWindow();
    }
    void TearDown() override
    {
        main.reset();
        GridManager = previousManager;
    }

    // A fresh main window with its window manager (cases of a table start with one).
    void NewMainWindow()
    {
        main.reset();
        main = std::make_unique<FakeMainWindow>();
        manager = new TGridManager(main.get());
        GridManager = manager;
    }

    // Rows numbered 1.. with the names "Navn 1"... and amounts falling
    // with the number (so that ordering by amount turns the rows round).
    void AddRows(int count)
    {
        std::unique_ptr<TableDataSet> t(OpenTable(nullptr, dir.path(), "TESTREG", "ID"));
        for (int i = 1; i <= count; ++i) {
            t->append();
            t->field("ID").setValue(QString::number(i).rightJustified(7));
            t->field("NAVN").setValue(QStringLiteral("Navn ") + QString::number(i));
            t->field("BELOP").setValue((count + 1 - i) * 10);
            t->post();
        }
    }

    // The ids of a table's rows in its order, from the first.
    static QString Walk(TableDataSet& t)
    {
        QStringList ids;
        for (t.first(); !t.eof(); t.next()) ids << t.field("ID").asString().trimmed();
        return ids.join(' ');
    }

    template <class List = TfrmBrwTest>
    TfrmBrowse* OpenArea(const QString& name)
    {
        return qobject_cast<TfrmBrowse*>(manager->ShowForm(
            main.get(), [](QWidget* p) -> QWidget* { return new List(p); }, false, main->pnlBrowseMain, name));
    }

    bool MenuMergedFrom(TfrmBrowse* list) const
    {
        return main->mmMain->actions().contains(list->ListMenu()->actions().first());
    }

    QTemporaryDir dir;
    std::unique_ptr<TScopedFormServices> services;
    std::unique_ptr<FakeMainWindow> main;
    TGridManager* manager = nullptr;
    TGridManager* previousManager = nullptr;
};

} // namespace

TEST_F(ListWindow, ADockedAreaListPutsItsCaptionAndMenuOnTheMainWindowWhenEnteredOrDrawn)
{
    enum Trigger { Enter, Draw };
    const struct {
        const char* what;
        Trigger trigger;
        bool inMainPanel;
        bool headerLeftEmpty;  // else another list's caption is on the header
        const char* header;    // the header afterwards
    } cases[] = {
        {"entering a list takes the header from another", Enter, true, false, "Testregister"},
        {"entering a list fills an empty header", Enter, true, true, "Testregister"},
        {"drawing a list fills an empty header", Draw, true, true, "Testregister"},
        {"drawing a list leaves another's caption", Draw, true, false, "Saksregister"},
        {"a sub-list never takes the header (enter)", Enter, false, true, "..."},
        {"a sub-list never takes the header (draw)", Draw, false, true, "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewMainWindow();
        main->show();
        TfrmBrowse* other = OpenArea<TfrmBrwOther>("frmBrwSak");
        ASSERT_NE(other, nullptr);
        TfrmBrowse* list = nullptr;
        zv::test::FakeHostWindow host("frmEdtHost");
        if (c.inMainPanel) {
            list = OpenArea("frmBrwTest");
        } else {
            list = qobject_cast<TfrmBrowse*>(manager->ShowForm(
                &host, [](QWidget* p) -> QWidget* { return new TfrmBrwTest(p); }, false, host.panel, "frmBrwTest"));
            list->SetIsChildGrid(true);
        }
        ASSERT_NE(list, nullptr);
        if (c.headerLeftEmpty) manager->ResetListHeader();
        else manager->ShowListHeader(other);

        if (c.trigger == Enter) {
            QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(zv::test::part<QTableView>(list, "dbgBrowse"), &focusIn);
        } else {
            zv::test::part<QTableView>(list, "dbgBrowse")->viewport()->grab();
        }
        EXPECT_EQ(manager->HeaderText(), QString(c.header));
        EXPECT_EQ(main->sbHeader->width(), c.header == QString("...") ? 82 : 120);
        EXPECT_EQ(MenuMergedFrom(list), c.header == QString("Testregister"));
    }
}

TEST_F(ListWindow, AFloatingListActivatedBecomesTheActiveListWithoutTouchingTheHeader)
{
    TfrmBrowse* area = OpenArea("frmBrwTest");
    auto* floating = qobject_cast<TfrmBrowse*>(
        manager->ShowForm(main.get(), FormClass<TfrmBrwOther>(), true, nullptr, "frmBrwMakro"));
    ASSERT_NE(floating, nullptr);
    manager->SetActiveForm(area);
    floating->FormActivate();
    EXPECT_EQ(manager->ActiveForm(), floating);
    EXPECT_EQ(manager->HeaderText(), QString("Testregister"));
    EXPECT_TRUE(MenuMergedFrom(area));
}

TEST_F(ListWindow, DrawingAListThatIsNoSubListBringsBackItsHiddenToolBar)
{
    for (bool subList : {false, true}) {
        SCOPED_TRACE(subList ? "sub-list" : "list");
        NewMainWindow();
        TfrmBrowse* list = OpenArea("frmBrwTest");
        list->SetIsChildGrid(subList);
        list->ListToolBar()->hide();
        zv::test::part<QTableView>(list, "dbgBrowse")->viewport()->grab();
        EXPECT_EQ(list->ListToolBar()->isHidden(), subList);
    }
}

TEST_F(ListWindow, ClosingADockedListEmptiesTheHeader)
{
    TfrmBrowse* list = OpenArea("frmBrwTest");
    EXPECT_EQ(manager->HeaderText(), QString("Testregister"));
    main->pnlHeaderMain->setText("Velkommen");
    list->close();
    EXPECT_EQ(manager->HeaderText(), QString("..."));
    EXPECT_EQ(main->sbHeader->width(), 82);
    EXPECT_EQ(main->pnlHeaderMain->text(), QString());
    EXPECT_FALSE(manager->FormNames().contains("frmMain1frmBrwTest"));
}

TEST_F(ListWindow, CtrlTabFocusesThePageControlOfTheListOrOfTheTabItSitsOn)
{
    enum Place { OwnPages, OnTab, OnPanelOnTab, NoTabs };
    const struct {
        const char* what;
        Place place;
    } cases[] = {
        {"the list's own page control", OwnPages},
        {"the page control of the tab the list sits on", OnTab},
        {"the page control of the tab under the list's panel", OnPanelOnTab},
        {"no page control: the grid keeps the focus", NoTabs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* hostPages = new QTabWidget(&window);
        layout->addWidget(hostPages);
        auto* page = new QWidget;
        page->setLayout(new QVBoxLayout);
        hostPages->addTab(page, "Arkiv");
        QWidget* holder = &window;
        if (c.place == OnTab) holder = page;
        if (c.place == OnPanelOnTab) {
            holder = new QWidget(page);
            holder->setLayout(new QVBoxLayout);
            page->layout()->addWidget(holder);
        }
        auto* list = new TfrmBrowsePanel(holder);
        holder->layout()->addWidget(list);
        QTabWidget* ownPages = nullptr;
        if (c.place == OwnPages) {
            ownPages = new QTabWidget(list->panelUnder);
            ownPages->addTab(new QWidget, "Detaljer");
        }
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        if (QApplication::activeWindow() != &window) GTEST_SKIP() << "the platform gives no window activation";
        zv::test::part<QTableView>(list, "dbgBrowse")->setFocus();
        QTest::keyClick(zv::test::part<QTableView>(list, "dbgBrowse"), Qt::Key_Tab, Qt::ControlModifier);
        QWidget* expected = c.place == OwnPages ? ownPages : c.place == NoTabs ? nullptr : hostPages;
        QWidget* focused = QApplication::focusWidget();
        if (expected)
            EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused));
        else
            EXPECT_EQ(focused, zv::test::part<QTableView>(list, "dbgBrowse"));
    }
}

TEST_F(ListWindow, TheInfoWindowSitsOnTheListsBottomLeftCorner)
{
    for (bool ownWindow : {false, true}) {
        SCOPED_TRACE(ownWindow ? "a window of its own" : "inside the list");
        TfrmBrwTest list;
        list.setWindowTitle("Adresseregister");
        list.resize(600, 400);
        list.show();
        QWidget* info = list.CreateInfoWin([ownWindow](QWidget* owner) -> QWidget* {
            auto* w = new TfrmInfoWin(ownWindow ? nullptr : owner);
            w->resize(200, 100);
            return w;
        });
        ASSERT_NE(info, nullptr);
        std::unique_ptr<QWidget> own(ownWindow ? info : nullptr);
        EXPECT_EQ(list.InfoWin, info);
        EXPECT_EQ(info->objectName(), QString("frmBrwTestInfo"));
        EXPECT_EQ(info->windowTitle(), QString("Adresseregister [Detaljer]"));
        const QPoint topLeft = ownWindow ? info->pos() : info->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(topLeft, list.mapToGlobal(QPoint(0, 300)));
    }
}

TEST_F(ListWindow, ARecordWindowTakesTheListsOrderWhetherATagAnExtraIndexFileOrATemporaryIndex)
{
    const QString extra = dir.filePath("TESTX.CDX");
    xb::Cursor::open(dir.filePath("TESTREG.DBF").toStdString())->createTag({"XBELOP", "BELOP", "", false, false},
                                                                         extra.toStdString());
    enum Order { RecordOrder, Tag, TagReversed, ExtraFile, Temporary };
    const struct {
        const char* what;
        Order order;
        const char* index;  // the record window's order afterwards
        const char* rows;
    } cases[] = {
        {"record order", RecordOrder, "", "1 2 3 4 5"},
        {"a tag of the table", Tag, "ID", "1 2 3 4 5"},
        {"a tag walked backwards", TagReversed, "ID", "5 4 3 2 1"},
        {"a tag of an extra index file", ExtraFile, "XBELOP", "5 4 3 2 1"},
        {"a temporary index", Temporary, "TXBELOP", "5 4 3 2 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmBrwTest list;
        list.show();
        TableDataSet* lt = list.ListTable();
        switch (c.order) {
        case RecordOrder: lt->setIndexName(""); break;
        case Tag: break;
        case TagReversed: lt->setDescending(true); break;
        case ExtraFile:
            lt->addIndexFile(extra);
            lt->setIndexName("XBELOP");
            break;
        case Temporary:
            lt->cursor()->createTemporaryTag({"TXBELOP", "STR(BELOP,10,2)", "", false, false});
            lt->setIndexName("TXBELOP");
            break;
        }
        ASSERT_EQ(Walk(*lt), QString(c.rows));
        lt->first();
        lt->next();
        list.OpenRow();
        ASSERT_NE(list.EditForm, nullptr);
        TableDataSet* et = list.EditForm->EditTable();
        EXPECT_EQ(et->recNo(), lt->recNo()) << "on the list's record";
        EXPECT_EQ(et->indexName().toUpper(), QString(c.index));
        EXPECT_EQ(et->indexFiles().contains(extra), c.order == ExtraFile);
        EXPECT_EQ(Walk(*et), QString(c.rows));
    }
}

TEST_F(ListWindow, MarkAllMarksRowAfterRowUntilEscStopsIt)
{
    enum Stop { Never, EscInGrid, EscInProgress, CancelInProgress, NoActiveList };
    const struct {
        const char* what;
        Stop stop;
        int step;
        int marked;
        bool progressShown;
    } cases[] = {
        {"a short list: every row, no progress window", Never, 500, 5, false},
        {"a long list: every row, with progress", Never, 2, 5, true},
        {"Esc in the grid stops after the rows marked so far", EscInGrid, 2, 2, true},
        {"Esc in the progress window stops too", EscInProgress, 2, 2, true},
        {"so does its Avbryt button", CancelInProgress, 2, 2, true},
        {"nothing without an active list", NoActiveList, 500, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewMainWindow();
        TfrmBrowse* list = OpenArea("frmBrwTest");
        ASSERT_NE(list, nullptr);
        list->MarkAllStep = c.step;
        if (c.stop == NoActiveList) manager->SetActiveForm(nullptr);
        if (c.stop == EscInGrid)
            QCoreApplication::postEvent(zv::test::part<QTableView>(list, "dbgBrowse"),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        bool progressShown = false;
        // Runs at the first look at the keyboard, after the first rows.
        QTimer::singleShot(0, list, [&] {
            auto* gauge = list->findChild<TfrmGauge*>();
            progressShown = gauge && gauge->isVisible();
            if (!gauge) return;
            EXPECT_EQ(gauge->windowTitle(), QString("Merk alt"));
            if (c.stop == EscInProgress) QTest::keyClick(gauge, Qt::Key_Escape);
            if (c.stop == CancelInProgress) gauge->bCancel->click();
        });
        zv::test::part<QTimer>(list, "timerBrowse")->stop();
        list->MarkAll();
        QCoreApplication::processEvents();
        EXPECT_EQ(list->Model()->markedCount(), c.marked);
        EXPECT_EQ(progressShown, c.progressShown);
        EXPECT_EQ(list->findChild<TfrmGauge*>(), nullptr) << "the progress window is gone";
        if (c.marked > 0) {
            EXPECT_EQ(list->Model()->currentRow(), c.marked - 1) << "on the last row marked";
        }
        EXPECT_EQ(zv::test::part<QTimer>(list, "timerBrowse")->isActive(), c.stop != NoActiveList);
    }
}

TEST_F(ListWindow, HistoryLabelAndMacroActionsAreHiddenHooksThatReachTheSubclass)
{
    struct Hooks : TfrmBrwTest {
        QStringList calls;
        void ShowRowHistory() override { calls << "historikk"; }
        void LabelAction(int tag) override { calls << "etiketter " + QString::number(tag); }
    };
    struct EditHooks : TfrmEdtTest {
        using TfrmEdtTest::TfrmEdtTest;
        QStringList calls;
        void ShowRecordHistory() override { calls << "historikk"; }
        void LabelAction(int tag) override { calls << "etiketter " + QString::number(tag); }
        void InsertMacroText() override { calls << "makro"; }
    };
    zv::sys::TestDialogs dialogs;
    Hooks list;
    EditHooks edit(&list);
    const struct {
        QWidget* window;
        const char* action;
        const char* caption;
        const char* call;
        bool visible;   // history and labels only where the rows name an addressee
    } cases[] = {
        {&list, "acHistorikk", "Historikk", "historikk", false},
        {&list, "acLabelprint", "Etiketter: Skriv ut", "etiketter 1", false},
        {&list, "acLabelDlg", "Etiketter: Oppsett", "etiketter 2", false},
        {&edit, "acHistorikk", "Historikk", "historikk", false},
        {&edit, "acLabelprint", "Etiketter: Skriv ut", "etiketter 1", false},
        {&edit, "acLabelDlg", "Etiketter: Oppsett", "etiketter 2", false},
        {&edit, "acMakro", "Makrotekst", "makro", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        auto* a = c.window->findChild<QAction*>(c.action);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(a->isVisible(), c.visible);
        list.calls.clear();
        edit.calls.clear();
        a->trigger();
        EXPECT_EQ(c.window == &list ? list.calls : edit.calls, QStringList({c.call}));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "the base shows nothing";
}

TEST_F(ListWindow, TheMenusOfAnAreaListTakeThePlacesOfTheMainWindowsAndHoldTheirItems)
{
    const auto items = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) texts << a->text();
        return texts;
    };
    const auto openMenu = [](QMenu* menu) {
        emit menu->aboutToShow();
        return menu;
    };
    for (bool addTable : {false, true}) {
        SCOPED_TRACE(addTable ? "a register with code tables" : "no code tables");
        NewMainWindow();
        TfrmBrowse* list = addTable ? OpenArea<TfrmBrwWithTables>("frmBrwTest") : OpenArea("frmBrwTest");
        ASSERT_NE(list, nullptr);
        main->show();
        EXPECT_EQ(main->menuTitles(), QStringList({"&Fil", "V&is", "&Rediger", "&Handling", "&Verktøy", "Vindu", "Hjelp"}));
        EXPECT_EQ(items(openMenu(zv::test::part<QMenu>(list, "Vis1Browse"))),
                  QStringList({"&Vis outlookfeltet", "Tilbakestill kolonner"}))
            << "no tree key: no Utforsk";
        EXPECT_EQ(items(openMenu(zv::test::part<QMenu>(list, "Rediger1Browse"))),
                  QStringList({"&Kopier", "K&lipp ut", "Lim &inn", "&Merk alt", "&Første", "&Tilbake", "&Neste",
                               "&Siste", "&Opprett", "Slett", "Sø&k", "Hurtigredigering"}));
        EXPECT_EQ(items(openMenu(zv::test::part<QMenu>(list, "Data1"))),
                  addTable ? QStringList({"&Tabeller", "&Skriv ut..", "Kopier til &Excel"}) : QStringList({"&Skriv ut..", "Kopier til &Excel"}));
        // "&Vis outlookfeltet" hides and shows the main window's outlook panel.
        QAction* outlook = zv::test::part<QAction>(list, "Mappeliste1");
        EXPECT_TRUE(outlook->isChecked());
        outlook->trigger();
        EXPECT_FALSE(main->panleOutlook->isVisible());
        openMenu(zv::test::part<QMenu>(list, "Vis1Browse"));
        EXPECT_FALSE(outlook->isChecked());
        outlook->trigger();
        EXPECT_TRUE(main->panleOutlook->isVisible());
    }
}

TEST_F(ListWindow, MerkAltIsOfferedOnlyWhileTheWindowManagerHasAnActiveList)
{
    TfrmBrowse* list = OpenArea("frmBrwTest");
    ASSERT_NE(list, nullptr);
    QMenu* edit = zv::test::part<QMenu>(list, "Rediger1Browse");
    QAction* markAll = zv::test::part<QAction>(list, "acMarkAll");
    emit edit->aboutToShow();
    EXPECT_TRUE(markAll->isEnabled());
    manager->SetActiveForm(nullptr);
    emit edit->aboutToShow();
    EXPECT_FALSE(markAll->isEnabled());
    markAll->trigger();
    EXPECT_EQ(list->Model()->markedCount(), 0);
    // Entering the list's grid makes it the list the user works with again.
    manager->SetActiveForm(list);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(zv::test::part<QTableView>(list, "dbgBrowse"), &in);
    EXPECT_TRUE(markAll->isEnabled());
}

namespace {

// A click on a row of a list's grid, with the keys held.
void ClickRow(TfrmBrowse* list, int row, Qt::KeyboardModifiers keys = {})
{
    auto* grid = zv::test::part<QTableView>(list, "dbgBrowse");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, grid->visualRect(list->Model()->index(row, 1)).center());
}

// "Merk alt" chosen from the list's edit menu.
void MarkAllFromMenu(TfrmBrowse* list)
{
    emit zv::test::part<QMenu>(list, "Rediger1Browse")->aboutToShow();
    zv::test::part<QAction>(list, "acMarkAll")->trigger();
}

} // namespace

TEST_F(ListWindow, APlainClickChoosesItsRowAloneAndCtrlOrShiftClicksMarkBesideIt)
{
    zv::sys::TestDialogs dialogs;
    main->show();
    TfrmBrowse* list = OpenArea("frmBrwTest");
    ASSERT_NE(list, nullptr);
    zv::test::part<QTimer>(list, "timerBrowse")->stop();
    const struct {
        const char* what;
        int row;
        Qt::KeyboardModifiers keys;
        int marked;
    } clicks[] = {
        {"a plain click drops every mark Ctrl+A made", 1, {}, 0},
        {"Ctrl+click marks its row", 2, Qt::ControlModifier, 1},
        {"Shift+click marks from there to its row", 4, Qt::ShiftModifier, 3},
        {"Ctrl+click takes one off", 3, Qt::ControlModifier, 2},
        {"a plain click again: its row alone", 0, {}, 0},
    };
    MarkAllFromMenu(list);
    ASSERT_EQ(list->Model()->markedCount(), 5);
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        ClickRow(list, c.row, c.keys);
        EXPECT_EQ(list->Model()->markedCount(), c.marked);
        EXPECT_EQ(list->Model()->currentRow(), c.row);
    }
    // Slett asks about the row the user clicked, not the rows marked before.
    MarkAllFromMenu(list);
    ClickRow(list, 2);
    dialogs.answer(zv::sys::DialogButton::No);
    zv::test::part<QAction>(list, "DataSetDelete1")->trigger();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Slette posten «3 Navn 3»?")) << dialogs.texts().join('|').toStdString();
}

TEST_F(ListWindow, APartlyRefusedDeleteOfMarkedRowsNamesEachRowKeptAndWhyAndWhatWent)
{
    zv::sys::TestDialogs dialogs;
    main->show();
    TfrmBrowse* list = OpenArea<TfrmBrwTest>("frmBrwTest");
    ASSERT_NE(list, nullptr);
    zv::test::part<QTimer>(list, "timerBrowse")->stop();
    // Rows 2 and 4 are still named elsewhere, the way the table rules refuse them.
    static_cast<TfrmBrwTest*>(list)->Module()->tMain->setHandler(DataSetEvent::BeforeDelete, [](DataSet& ds) {
        const QString id = ds.field(QStringLiteral("ID")).asString().trimmed();
        if (id == QLatin1String("2") || id == QLatin1String("4")) {
            zv::sys::Dialogs::current().message(QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i CHILD.DBF!"));
            throw zv::db::Abort();
        }
    });
    MarkAllFromMenu(list);
    dialogs.answer(zv::sys::DialogButton::Yes);
    zv::test::part<QAction>(list, "DataSetDelete1")->trigger();
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Slette disse 5 postene?"));
    EXPECT_EQ(dialogs.texts()[1],
              QStringLiteral("Slettet 3 av 5 poster.\r\r"
                             "Beholdt:\r"
                             "- posten «2 Navn 2»: Du kan ikke slette denne posten fordi den refererer til data i CHILD.DBF!\r"
                             "- posten «4 Navn 4»: Du kan ikke slette denne posten fordi den refererer til data i CHILD.DBF!\r\r"
                             "Slettet:\r"
                             "- posten «1 Navn 1»\r- posten «3 Navn 3»\r- posten «5 Navn 5»"));
    std::unique_ptr<TableDataSet> stored(OpenTable(nullptr, dir.path(), "TESTREG", "ID"));
    EXPECT_EQ(Walk(*stored), QStringLiteral("2 4"));
    EXPECT_EQ(list->Model()->markedCount(), 0);

    // Every row deleted: no summary beside the question.
    dialogs.clear();
    static_cast<TfrmBrwTest*>(list)->Module()->tMain->setHandler(DataSetEvent::BeforeDelete, {});
    MarkAllFromMenu(list);
    dialogs.answer(zv::sys::DialogButton::Yes);
    zv::test::part<QAction>(list, "DataSetDelete1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Slette disse 2 postene?")});
    stored.reset(OpenTable(nullptr, dir.path(), "TESTREG", "ID"));
    EXPECT_EQ(Walk(*stored), QString());
}
