// A new user's first hour in the main window, on a copy of the demo data
// folder: the tool bar and menus acting on the docked list, the quick search
// in the order a list opens in, the filters of the area actions and their
// header, the info window and the lists following what was saved, the drawn
// colours and the text that must not overlap.
#include "MainWindowUser.h"
#include "WhenShown.h"

#include "shell/AreaActions.h"
#include "shell/zvmain.h"

#include "archive/ArchiveWindows.h"
#include "laboratory/Laboratory.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvDmLabOppslag.h"
#include "registers/Registers.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/frmInfoAdrMain.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"

#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/zvUp.h"
#include "framework/ListTabs.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/VxLookDlg.h"
#include "framework/VxWWW.h"
#include "framework/uGridManager.h"
#include "framework/uHTML.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"
#include "textfold/testing/BindUp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// Fixture for a new user's first steps. Each test gets a private environment, a fresh copy of the
// demo folder as its data folder, station "A", the windows of the four areas installed and the
// laboratory lookups created, all before any log-in. A test calls logIn before it touches `main`,
// since click and the tests dereference it. There is no served station here, so every run reads
// the copy directly.
class FirstHour : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        // The base set-up runs first: the path, makeFolder and setVariable calls below all come
        // from it.
        PrivateEnvironment::SetUp();
        zv::testing::bindUpThroughRegistration();
        // In SetUp a fatal assertion returns at once and gtest skips the test body, so a missing
        // textfold library stops the test here rather than failing later inside the main window.
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("tmp")).toUtf8());
        makeFolder(QStringLiteral("program/help"));
        // Writes an empty help index under the program folder. The temporary QFile closes it again
        // at the end of the statement.
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        // The copy is made before DataPath and ConnectionString are set from its path, because
        // both are read from `demo`. The main window made later in logIn finds them already
        // pointing at the copy.
        demo = std::make_unique<zv::test::DemoFolder>(path(QStringLiteral("data")));
        ASSERT_TRUE(demo->ok());
        DataPath = demo->path();
        ConnectionString = TdmSysDatasettings::BuildConnectionString(DataPath);
        WriteStation(QStringLiteral("A"));
        zv::sys::Registry app = zv::sys::Registry::application();
        // The local work folder is made and handed to the registry in one step; `LocalPath` itself
        // is not set in this fixture.
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), makeFolder(QStringLiteral("lokal")));
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("ola@kommune.no"));
        InstallRecordWindows();
        InstallRegisterWindows();
        InstallArchiveWindows();
        InstallLaboratoryWindows();
        dialogs = std::make_unique<TestDialogs>();
        // The laboratory lookups live for the whole test, from before log-in to TearDown, so every
        // main window made in a test shares one set.
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
    }

    void TearDown() override
    {
        // Teardown runs in reverse order: the main window first, then the lookups and dialogs it
        // used while open, then the globals, so the next test starts from none of them.
        main.reset();
        labLookups.reset();
        dialogs.reset();
        ConnectionString.clear();
        DataPath.clear();
        LocalPath.clear();
        PrivateEnvironment::TearDown();
    }

    // The window comes ready from LoggedInMainWindow. Dialog texts recorded during log-in are
    // cleared, so a test's checks on `dialogs` see only what the test itself caused. A second call
    // builds the new window before the assignment drops the old one.
    TfrmMain1& logIn()
    {
        main = zv::test::LoggedInMainWindow();
        dialogs->clear();
        return *main;
    }

    // Needs logIn first, since it dereferences `main`.
    void click(const char* action) { zv::test::ClickOutlookItem(*main, action); }

    template <class List>
    List* active() const
    {
        // nullptr when no list is docked or the active one is of another type. The helper does not
        // fail the test itself; callers assert on the result.
        return qobject_cast<List*>(GridManager->ActiveForm());
    }

    // The list's grid, focused as a click in it focuses it.
    static QTableView* grid(QWidget* list)
    {
        // Found by its object name. The EXPECT is non-fatal, so a caller still gets nullptr back
        // and focus is set only on a grid that exists. Tests call this before acClose and before
        // key clicks so that those act on this list, as after a user's click.
        auto* g = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
        EXPECT_NE(g, nullptr);
        if (g) g->setFocus();
        return g;
    }

    static QString field(TableDataSet& t, const char* name)
    {
        // Both ends are trimmed, so a right-aligned id stored as "  12" reads "12".
        return t.field(QString::fromLatin1(name)).asString().trimmed();
    }

    // The mouse comes over a page control's tabs and clicks the one named.
    static void clickTab(QTabWidget* pages, const QString& caption)
    {
        // When two tabs share a caption, the last one wins.
        QTabBar* bar = pages->tabBar();
        int index = -1;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption) index = i;
        ASSERT_GE(index, 0) << caption.toStdString();
        const QPoint at = bar->tabRect(index).center();
        // A bare mouse move goes first, so the tab bar sees the pointer come over the tab before
        // it sees the press.
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        // An ASSERT inside a helper returns only from the helper: the caller keeps running after a
        // failure here.
        ASSERT_EQ(pages->currentIndex(), index) << caption.toStdString();
    }

    // The texts of a menu's items as the menu shows them when it opens.
    static QStringList shownItems(QMenu* menu)
    {
        // The menu's aboutToShow is emitted by hand so that whatever fills, hides or enables its
        // items runs before they are read. Hidden items and separators are left out, and texts
        // keep their & marks.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) texts << a->text();
        return texts;
    }

    // "Adressater", then Enter on the first addressee attached to another:
    // its record window (nullptr when the demo has none).
    TfrmAdrEditMain* openAttachedAddressee()
    {
        click("acAdr");
        auto* list = active<TfrmBrowseAdrMain>();
        if (!list) return nullptr;
        // Walking this table moves the list's current row. Enter in the grid then opens the row
        // the loop stopped on, the first whose TILKNYTTET is not blank.
        TableDataSet& t = *list->ListTable();
        for (t.first(); !t.eof(); t.next()) {
            if (field(t, "TILKNYTTET").isEmpty()) continue;
            QTest::keyClick(grid(list), Qt::Key_Return);
            return qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
        }
        // Reached when no row is attached; the table is then left at eof.
        return nullptr;
    }

    static QMenu* mainMenu(TfrmMain1& main, const QString& title)
    {
        // The title must match exactly, & included, and only a visible top-level menu counts.
        // Tests look a menu up again after a list docks, because the bar may then carry a
        // different one.
        for (QAction* a : main.menuBar()->actions())
            if (a->isVisible() && a->menu() && a->text() == title) return a->menu();
        return nullptr;
    }

    std::unique_ptr<zv::test::DemoFolder> demo;
    std::unique_ptr<TestDialogs> dialogs;
    std::unique_ptr<TdmLabOppslag> labLookups;
    std::unique_ptr<TfrmMain1> main;
};

// How many pixels of a widget, drawn as on screen, have about this colour.
int PixelsOf(QWidget* w, const QColor& colour)
{
    // The widget is rendered off screen with grab, so hidden overlap or a wrong palette shows in
    // the count.
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel must lie strictly within 39 of the target. With (0,0,128), a pixel
            // (30,10,100) counts (differences 30, 10, 28), while (40,0,128) does not (40 is not
            // below 40).
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}

// A widget's rectangle in the coordinates of `in`.
QRect RectIn(QWidget* w, QWidget* in)
{
    // The top-left corner is mapped and the size kept. `in` must be an ancestor of `w`, as
    // QWidget::mapTo requires.
    return QRect(w->mapTo(in, QPoint(0, 0)), w->size());
}

TEST_F(FirstHour, TheMainToolBarActsOnTheDockedListAndGoesGreyWhenItCloses)
{
    logIn();
    // The eight buttons that depend on a docked list are checked together, before, during and
    // after.
    const QList<QToolButton*> tools{main->bNew, main->bFirst, main->bPrev, main->bNext,
                                    main->bLast, main->bDelete, main->bFind, main->bPrint};
    for (QToolButton* b : tools) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    for (QToolButton* b : tools) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(main->bNext->text(), QStringLiteral(">"));
    TableDataSet& t = *list->ListTable();
    // The ids are trimmed, so the moves compare as the user reads them.
    const QString first = field(t, "REKV");
    QTest::mouseClick(main->bNext, Qt::LeftButton);
    const QString second = field(t, "REKV");
    EXPECT_NE(second, first);
    QTest::mouseClick(main->bLast, Qt::LeftButton);
    // Last either leaves the table at eof or on a row other than the second one; either state
    // proves that the button moved the table.
    EXPECT_TRUE(t.eof() || field(t, "REKV") != second);
    QTest::mouseClick(main->bFirst, Qt::LeftButton);
    EXPECT_EQ(field(t, "REKV"), first);

    // "Søk" shows the list's search panel.
    QWidget* panel = list->findChild<QWidget*>(QStringLiteral("pnlFind"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(main->bFind, Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    // A second click leaves the search panel as it was found; its state afterwards is not checked.
    QTest::mouseClick(main->bFind, Qt::LeftButton);

    // "Ny" opens the record window on a new record.
    QTest::mouseClick(main->bNew, Qt::LeftButton);
    // The list keeps its record window in EditForm. A new record shows as the Insert state of the
    // window's table.
    auto* form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditTable()->state(), zv::db::DataSetState::Insert);
    form->close();

    // Closed with Ctrl+F4, the list takes its actions with it.
    grid(list);
    main->acClose->trigger();
    EXPECT_EQ(GridManager->ActiveForm(), nullptr);
    for (QToolButton* b : tools) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The whole walk through the tool bar must raise no dialog at all.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FirstHour, TheFileMenuKeepsItsReportsAfterAListDocksAndCloses)
{
    logIn();
    QMenu* fil = mainMenu(*main, QStringLiteral("&Fil"));
    ASSERT_NE(fil, nullptr);
    const QStringList before = shownItems(fil);
    // Without a list, the first item reads "&Skriv ut"; once a list docks, it reads "&Skriv ut..".
    // "Rapporter" must be there in both states.
    EXPECT_EQ(before.value(0), QStringLiteral("&Skriv ut"));
    EXPECT_TRUE(before.contains(QStringLiteral("Rapporter"))) << before.join(QLatin1Char('|')).toStdString();

    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    QStringList docked = shownItems(fil);
    EXPECT_EQ(docked.value(0), QStringLiteral("&Skriv ut.."));
    EXPECT_TRUE(docked.contains(QStringLiteral("Rapporter"))) << docked.join(QLatin1Char('|')).toStdString();

    grid(list);
    main->acClose->trigger();
    // After the close the menu must show exactly the items it had before, in the same order.
    EXPECT_EQ(shownItems(fil), before);
}

TEST_F(FirstHour, TheEditMenuCopiesAndPastesWhereTheUserIs)
{
    logIn();
    // No list, no text field: nothing to copy, cut or paste.
    QMenu* edit = mainMenu(*main, QStringLiteral("&Rediger"));
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    // Read after aboutToShow, so these are the states the menu would really show.
    for (QAction* a : {main->EditCopy1, main->EditCut1, main->EditPaste1}) EXPECT_FALSE(a->isEnabled());

    // With the addressee list: the grid's cell is copied, the search text
    // takes it.
    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    // The clipboard is cleared first, so that its text afterwards can only come from the copy.
    QApplication::clipboard()->clear();
    QTableView* g = grid(list);
    const QString cell = g->model()->data(g->currentIndex()).toString();
    ASSERT_FALSE(cell.isEmpty());
    // Looked up again because the menu bar can change once a list docks.
    QMenu* listEdit = mainMenu(*main, QStringLiteral("&Rediger"));
    ASSERT_NE(listEdit, nullptr);
    emit listEdit->aboutToShow();
    // The list carries its own EditCopy1, and that is the one triggered, rather than the main
    // window's.
    QAction* copy = list->findChild<QAction*>(QStringLiteral("EditCopy1"));
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), cell);
    auto* search = list->ListToolBar()->findChild<QComboBox*>(QStringLiteral("cbSok"));
    // Focus is in the search box when the menu updates, so paste is enabled for that box and acts
    // on it.
    search->setFocus();
    search->lineEdit()->clear();
    emit listEdit->aboutToShow();
    QAction* paste = list->findChild<QAction*>(QStringLiteral("EditPaste1"));
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    EXPECT_EQ(search->currentText(), cell);
}

TEST_F(FirstHour, AListOpensWithItsOrderMarkedAndTheQuickSearchTypedIntoTheBoxFindsTheRecord)
{
    logIn();
    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    auto* label = list->ListToolBar()->findChild<QLabel*>(QStringLiteral("lblSok"));
    auto* search = list->ListToolBar()->findChild<QComboBox*>(QStringLiteral("cbSok"));
    TableDataSet& t = *list->ListTable();
    // Ordered by name: the label and the box say so, with the name as the user reads it.
    EXPECT_EQ(label->text(), QStringLiteral("Navn:"));
    EXPECT_EQ(search->currentText(), field(t, "NAVN"));

    // A name with Norwegian letters, typed into the box.
    search->setFocus();
    search->lineEdit()->selectAll();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("Hønefoss Gj"));
    // The search may land only after the typed keys are processed, so QTRY re-reads the current
    // row until it matches or 3000 ms pass.
    QTRY_COMPARE_WITH_TIMEOUT(field(t, "REKV"), QStringLiteral("HO0501"), 3000);

    // Ctrl+Left moves the order to the code, and a typed code opens its record.
    QTableView* g = grid(list);
    int codeColumn = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Kode")) codeColumn = c;
    ASSERT_GE(codeColumn, 0);
    // Ctrl+Left moves the order one column at a time. The loop stops as soon as the label reads
    // "Kode:", and the bound of five keeps a list whose order never reaches it from looping
    // forever.
    for (int i = 0; i < 5 && label->text() != QLatin1String("Kode:"); ++i) QTest::keyClick(g, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QStringLiteral("Kode:"));
    search->setFocus();
    search->lineEdit()->selectAll();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("SE0504"));
    QTRY_COMPARE_WITH_TIMEOUT(field(t, "REKV"), QStringLiteral("SE0504"), 3000);
    // Return in the search box opens the record of the row it found.
    QTest::keyClick(search->lineEdit(), Qt::Key_Return);
    auto* form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("REKV")).asString(), QStringLiteral("SE0504"));
    form->close();

    // The post journal opens with its order marked too; the inspections,
    // in the order they were made, sort by the column the cursor is in:
    // Ctrl+arrows work in both at once.
    for (const auto& [action, marked] : {std::pair{"acArkiv", true}, std::pair{"acBefaring", false}}) {
        SCOPED_TRACE(action);
        click(action);
        auto* other = active<TfrmBrowse>();
        ASSERT_NE(other, nullptr);
        auto* otherLabel = other->ListToolBar()->findChild<QLabel*>(QStringLiteral("lblSok"));
        const QString before = otherLabel->text();
        EXPECT_EQ(before != QLatin1String("..."), marked) << before.toStdString();
        QTest::keyClick(grid(other), Qt::Key_Right, Qt::ControlModifier);
        EXPECT_NE(otherLabel->text(), QStringLiteral("..."));
        EXPECT_NE(otherLabel->text(), before);
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FirstHour, AdressaterShowsEveryAddresseeAgainAfterAFilterAndTheHeaderNamesTheFilter)
{
    logIn();
    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    TableDataSet& t = *list->ListTable();
    // The count is taken before the filter, so that the unfiltered list can be compared with it
    // afterwards.
    const int all = t.recordCount();

    click("acMhvAdr");
    // The filter action reuses the list already docked instead of opening a second one.
    EXPECT_EQ(active<TfrmBrowseAdrMain>(), list);
    int sites = 0;
    for (t.first(); !t.eof(); t.next()) {
        // Every row left by the filter has INSPSTED "H", and there must be fewer of them than in
        // the whole list.
        EXPECT_EQ(field(t, "INSPSTED"), QStringLiteral("H"));
        ++sites;
    }
    EXPECT_LT(sites, all);
    EXPECT_EQ(main->pnlHeaderMain->text(), QStringLiteral("MHV adressat"));

    click("acAdr");
    // Back on "Adressater", every row returns and the header is empty again.
    EXPECT_EQ(t.recordCount(), all);
    EXPECT_EQ(main->pnlHeaderMain->text(), QString());
}

TEST_F(FirstHour, TheTradeFilteredListShowsItsHeaderBesideTheCaptionAndNoStrayName)
{
    logIn();
    // WhenShown runs the action on the dialog whose object name is frmLookDlg: it picks the order,
    // searches and accepts, as a user would. `shown()` counts how often the dialog appeared.
    WhenShown pick(QStringLiteral("frmLookDlg"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfrmLookDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->SelectOrder(QStringLiteral("NMK50"));
        dlg->Search(QStringLiteral("SEGA"));
        dlg->accept();
    });
    click("acAdrBransje");
    EXPECT_EQ(pick.shown(), 1);
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(main->pnlHeaderMain->text(), QStringLiteral("Bransje SEGA Gatekjøkken"));
    // The search box names the row the filter left current.
    EXPECT_EQ(list->ListToolBar()->findChild<QComboBox*>(QStringLiteral("cbSok"))->currentText(),
              QStringLiteral("Grillen på Hvervenmoen"));
    // Pending layout work runs before geometry is read; otherwise the rectangles could still be
    // the ones from before the header was filled.
    QApplication::processEvents();
    // The header's text lies beside the caption button, not under it.
    const QRect button = RectIn(main->sbHeader, main.get());
    const QRect text = RectIn(main->pnlHeaderMain->TextLabel(), main.get());
    EXPECT_FALSE(button.intersects(text)) << "button " << button.x() << "+" << button.width() << ", text " << text.x();
    // QRect::right is left + width - 1. A button at x 10 with width 20 ends at 29: text starting
    // at 29 still intersects it, and only text at 30 or beyond passes both checks.
    EXPECT_GE(text.left(), button.right());
    // No label of the list lies over the grid's titles.
    QTableView* g = grid(list);
    const QRect titles = RectIn(g->horizontalHeader(), list);
    for (QLabel* l : list->findChildren<QLabel*>()) {
        // Hidden labels are skipped, as are labels inside the grid itself.
        if (!l->isVisible() || g->isAncestorOf(l)) continue;
        EXPECT_FALSE(RectIn(l, list).intersects(titles)) << l->text().toStdString();
    }
}

TEST_F(FirstHour, TheInfoWindowDrawsTheApprovalDateInItsColourAndShowsASavedChange)
{
    logIn();
    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    TableDataSet& t = *list->ListTable();
    auto* info = list->findChild<TfrmInfoAdrMain*>();
    ASSERT_NE(info, nullptr);
    auto* approved = info->findChild<QLabel*>(QStringLiteral("lblGodkjTil"));
    ASSERT_NE(approved, nullptr);
    const QDate today = QDate::currentDate();
    int seen = 0;
    // Rows without an approval date are skipped. The loop stops once two run-out approvals have
    // been seen, so rows still valid are all checked until then.
    for (t.first(); !t.eof() && seen < 2; t.next()) {
        const QDate until = t.field(QStringLiteral("GODKJTIL")).asDate();
        if (!until.isValid()) continue;
        // The info window is refreshed by hand for each row, because walking the table does not
        // move the grid a user would click in.
        list->UpdateInfoWin();
        QApplication::processEvents();
        SCOPED_TRACE(field(t, "REKV").toStdString());
        const bool passed = until < today;
        // A run-out approval (before today) must be drawn in red with no blue at all; one still
        // valid must be blue with no red.
        EXPECT_GT(PixelsOf(approved, passed ? QColor(Qt::red) : QColor(Qt::blue)), 5);
        EXPECT_EQ(PixelsOf(approved, passed ? QColor(Qt::blue) : QColor(Qt::red)), 0);
        seen += passed ? 1 : 0;
    }
    EXPECT_GT(seen, 0) << "the demo has run-out approvals";

    // A telephone number changed and saved in the record window shows at once.
    ASSERT_TRUE(t.locate({QStringLiteral("REKV")}, {QStringLiteral("SE0502")}));
    QTest::keyClick(grid(list), Qt::Key_Return);
    auto* form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(zv::test::Activate(form));
    auto* phone = form->findChild<QLineEdit*>(QStringLiteral("dbeTelefon"));
    phone->setFocus();
    phone->selectAll();
    QTest::keyClicks(phone, QStringLiteral("32 11 22 33"));
    QTest::keyClick(phone, Qt::Key_Tab);
    // Ctrl+S saves the record; a table no longer editing means the record was stored.
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->EditTable()->editing());
    // The info window shows the new number without a call to UpdateInfoWin.
    EXPECT_EQ(info->ValueText(QStringLiteral("Telefon:")), QStringLiteral("32 11 22 33"));
    form->close();
}

TEST_F(FirstHour, ClosingANewRecordTheUserLeftEmptyAsksNothingAndSavesNothing)
{
    logIn();
    click("acAdr");
    auto* list = active<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const int before = list->ListTable()->recordCount();
    QTest::mouseClick(main->bNew, Qt::LeftButton);
    auto* form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(zv::test::Activate(form));
    // A new record left untouched closes without asking, and the count shows that nothing was
    // stored.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(list->ListTable()->recordCount(), before);

    // A code and a name typed in: the question comes, and No leaves nothing behind.
    QTest::mouseClick(main->bNew, Qt::LeftButton);
    form = qobject_cast<TfrmAdrEditMain*>(list->EditForm.data());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(zv::test::Activate(form));
    auto* kode = form->findChild<QLineEdit*>(QStringLiteral("dbeKode"));
    kode->setFocus();
    QTest::keyClicks(kode, QStringLiteral("SE0599"));
    QTest::keyClick(kode, Qt::Key_Tab);
    auto* navn = form->findChild<QLineEdit*>(QStringLiteral("dbeNavn"));
    // Tab from the code must land in the name field: the test types the name through that path.
    ASSERT_EQ(QApplication::focusWidget(), navn);
    QTest::keyClicks(navn, QStringLiteral("Prøvekjøkkenet"));
    QTest::keyClick(navn, Qt::Key_Tab);
    // The answer is queued before the close, so the save question finds it waiting.
    dialogs->answer(DialogButton::No);
    EXPECT_TRUE(form->close());
    ASSERT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Exactly one question, and it must be the save question.
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("Vil du lagre endringene i "))) << dialogs->texts()[0].toStdString();
    EXPECT_EQ(list->ListTable()->recordCount(), before);
}

TEST_F(FirstHour, AnAttachedAddresseesWindowGivesItsParentsNameRoomAndGreysADeadMailLink)
{
    logIn();
    TfrmAdrEditMain* form = openAttachedAddressee();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(zv::test::Activate(form));
    QApplication::processEvents();

    // The parent's name, in lines, ends above the trade's row.
    auto* attached = form->findChild<QLineEdit*>(QStringLiteral("vxTilknyttet"));
    auto* trade = form->findChild<QLineEdit*>(QStringLiteral("vxBransje"));
    ASSERT_NE(attached, nullptr);
    ASSERT_NE(trade, nullptr);
    QLabel* name = nullptr;
    // Among the visible direct children of the attached field's parent, the name is the multi-line
    // label to the right of the field. When several match, the last one found is taken.
    for (QLabel* l : attached->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (l->isVisible() && l->text().contains(QLatin1Char('\n')) && l->x() > attached->x()) name = l;
    ASSERT_NE(name, nullptr) << "the parent's name in its lines";
    EXPECT_LE(RectIn(name, form).bottom(), RectIn(trade, form).top());

    // The mail link: grey and dead without an address, in link colour with one.
    auto* link = form->findChild<TVxWWW*>(QStringLiteral("VxWWW1"));
    auto* mail = form->findChild<QLineEdit*>(QStringLiteral("dbeEpost"));
    ASSERT_NE(link, nullptr);
    mail->setFocus();
    mail->selectAll();
    // Delete on the selected text leaves the mail field empty.
    QTest::keyClick(mail, Qt::Key_Delete);
    EXPECT_FALSE(link->isEnabled());
    // (0,0,128) is the link colour checked: none of it may show while the link is dead, and more
    // than 5 pixels of it once an address is typed.
    EXPECT_EQ(PixelsOf(link, QColor(0, 0, 128)), 0);
    QTest::keyClicks(mail, QStringLiteral("post@firma.example.no"));
    EXPECT_TRUE(link->isEnabled());
    EXPECT_GT(PixelsOf(link, QColor(0, 0, 128)), 5);
    // The edit is cancelled first, so the window closes over no unsaved change and no question
    // comes.
    form->EditTable()->cancel();
    form->close();
}

TEST_F(FirstHour, AnInspectionMadeFromAnAddresseeShowsInTheInspectionListWhenItComesBack)
{
    logIn();
    click("acBefaring");
    auto* inspections = active<TfrmBrwMhvMain>();
    ASSERT_NE(inspections, nullptr);
    // The count is taken before, so that the one inspection added can be told from the others.
    const int before = inspections->ListTable()->recordCount();

    click("acAdr");
    auto* addressees = active<TfrmBrowseAdrMain>();
    ASSERT_NE(addressees, nullptr);
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("SE0501")}));
    // The info window and tabs are refreshed for the located row before the tab is clicked, so
    // that "Tilsyn" lists this addressee's inspections.
    addressees->UpdateInfoWin();
    clickTab(addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Tilsyn"));
    TfrmBrowse* tab = addressees->Tabs()->List(QStringLiteral("Tilsyn"));
    ASSERT_NE(tab, nullptr);
    tab->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* inspection = qobject_cast<TfrmEdtMhvMain*>(tab->EditForm.data());
    ASSERT_NE(inspection, nullptr);
    ASSERT_TRUE(zv::test::Activate(inspection));
    auto* kind = inspection->findChild<TDBVlxComboBox*>(QStringLiteral("dbcGjelder"));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Inspeksjon")));
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice, so it
    // is emitted by hand as a pick from the list would.
    emit kind->activated(kind->currentIndex());
    for (const auto& [name, text] : {std::pair{"dbkalTilsynsDato", "06.05.2026"}, std::pair{"edSaksbeh", "ols"}}) {
        auto* edit = inspection->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QTest::keyClick(inspection, Qt::Key_S, Qt::ControlModifier);
    // On failure the message carries every dialog text, since a refusal to save shows up there.
    ASSERT_FALSE(inspection->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // The new inspection's TSNID is read after the save, so it is the id that was stored.
    const QString made = inspection->EditTable()->field(QStringLiteral("TSNID")).asString();
    inspection->close();

    click("acBefaring");
    // "Befaring" brings back the same list it opened before, not a new one.
    EXPECT_EQ(active<TfrmBrwMhvMain>(), inspections);
    EXPECT_EQ(inspections->ListTable()->recordCount(), before + 1);
    EXPECT_TRUE(inspections->ListTable()->locate({QStringLiteral("TSNID")}, {made}));
}

TEST_F(FirstHour, TheSampleListShowsTheAnalysesOfItsFirstSampleAtOnce)
{
    logIn();
    click("acMhvProver");
    auto* samples = active<TfrmBrwTsnLab>();
    ASSERT_NE(samples, nullptr);
    TableDataSet& t = *samples->ListTable();
    ASSERT_FALSE(t.isEmpty());
    auto* pages = samples->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    clickTab(pages, QStringLiteral("Analyser"));
    TfrmBrowse* analyses = nullptr;
    for (TfrmBrowse* b : samples->findChildren<TfrmBrowse*>())
        if (b->IsChildGrid()) analyses = b;
    ASSERT_NE(analyses, nullptr);
    const QString prvid = t.field(QStringLiteral("PRVID")).asString();
    TableDataSet& rows = *analyses->ListTable();
    // Gathers the distinct PRVID values over the child's rows, moving that table's cursor on the
    // way.
    const auto samplesShown = [&] {
        QStringList shown;
        for (rows.first(); !rows.eof(); rows.next()) shown << rows.field(QStringLiteral("PRVID")).asString();
        shown.removeDuplicates();
        return shown;
    };
    // The child may fill only after the tab shows, so the comparison is retried until it lists
    // only the first sample's id or 3000 ms pass.
    QTRY_COMPARE_WITH_TIMEOUT(samplesShown(), QStringList{prvid}, 3000);
}

// The lists a new user opens first name their columns in words: no title is
// a table's field name ("NAVN2", "JRNLNR", "SAKSBEH").
TEST_F(FirstHour, ColumnTitlesAreWordsNotFieldNames)
{
    logIn();
    // A capital letter followed by at least two capitals, digits or underscores. "NAVN2" matches;
    // "Navn" and two-letter titles such as "ID" do not.
    const QRegularExpression fieldName(QStringLiteral("^[A-Z][A-Z0-9_]{2,}$"));
    // Titles allowed to stay in capitals, since they read as words.
    const QStringList words{QStringLiteral("NACE")};
    for (const char* action : {"acAdr", "acBefaring", "acMhvProver", "acArkiv", "acSak"}) {
        SCOPED_TRACE(action);
        click(action);
        auto* list = active<TfrmBrowse>();
        ASSERT_NE(list, nullptr);
        QList<TfrmBrowse*> lists{list};
        // The child lists docked in the list's tabs are checked as well, not just the list itself.
        lists << list->findChildren<TfrmBrowse*>();
        for (TfrmBrowse* l : lists) {
            QTableView* g = l->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
                // Hidden columns are skipped, since the user never sees their titles.
                if (g->isColumnHidden(c) || words.contains(title)) continue;
                EXPECT_FALSE(fieldName.match(title).hasMatch()) << l->windowTitle().toStdString() << ": " << title.toStdString();
            }
        }
    }
}

// Pictures for a look by eye at a default-sized main window: the
// trade-filtered addressee list and an attached addressee's record window.
// Run with ZV_SCREENSHOT_DIR set (on a display or offscreen); skipped otherwise.
TEST_F(FirstHour, ScreensOfTheTradeFilteredListAndAnAttachedAddressee)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    // Without the folder the test is skipped, not failed.
    if (out.isEmpty()) GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    logIn();
    WhenShown pick(QStringLiteral("frmLookDlg"), [](QWidget* w) {
        auto* dlg = qobject_cast<TfrmLookDlg*>(w);
        // The cast is not checked here, unlike in the header test above.
        dlg->SelectOrder(QStringLiteral("NMK50"));
        dlg->Search(QStringLiteral("SEGA"));
        dlg->accept();
    });
    click("acAdrBransje");
    // Several rounds of event processing let layout and painting finish before the picture is
    // taken.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    main->grab().save(QDir(out).filePath(QStringLiteral("trade-filtered-list.png")));
    TfrmAdrEditMain* form = openAttachedAddressee();
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    form->grab().save(QDir(out).filePath(QStringLiteral("attached-addressee.png")));
    // The main window is taken again with the record window open over the list.
    main->grab().save(QDir(out).filePath(QStringLiteral("addressee-list.png")));
    form->close();
}

} // namespace

