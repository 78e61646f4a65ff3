/*
 * Tests how TGridManager opens list windows under a name made from the sender's object name and
 * the given name. It reuses an open window whose name matches in any letter case, and either docks
 * the window into a panel's stacked layout or shows it floating. A list docked in the main
 * window's browse panel lends the main window merged menus, the print action, a header caption and
 * its toolbar, and gives them back when it closes; lists docked elsewhere keep their own. The
 * manager keeps a name list and an active form, and both follow focus, closing and the destruction
 * of lists, hosts and owners.
 */
#include "framework/uGridManager.h"

#include "FakeListWindow.h"

#include "core/uTraceList.h"
#include "framework/uActionLink.h"
#include "sys/testing/TestDialogs.h"

#include <QApplication>
#include <QPointer>
#include <QStackedLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using zv::test::FakeHostWindow;
using zv::test::FakeListWindow;
using zv::test::FakeMainWindow;

namespace {

// Collects each trace message so tests can compare the manager's create and show lines in order.
struct TraceCapture : TTraceSink {
    QStringList lines;
    void Trace(const QString& msg) override { lines << msg; }
};

class GridManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The capture replaces the main trace sink for each test, and the displaced sink is kept
        // so TearDown can put it back.
        previousSink = SetMainTraceSink(&trace);
        main = std::make_unique<FakeMainWindow>();
        manager = new TGridManager(main.get());
        // Links the main window's print item to its own print action, which is the state that
        // closing an area list must restore.
        BindActionLink(main->printItem, main->ownPrint);
        // created is a static counter shared by all tests, so it is reset before any list is
        // built.
        FakeListWindow::created = 0;
    }
    void TearDown() override
    {
        // main is freed before the old sink returns, so the capture is still installed while the
        // main window and its lists are destroyed.
        main.reset();
        SetMainTraceSink(previousSink);
    }

    // Opens a docked, non-floating list in the main window's browse panel. With no sender given,
    // the main window, named frmMain1 here, supplies the name prefix.
    FakeListWindow* openArea(const QString& name, QObject* sender = nullptr)
    {
        return manager->ShowForm<FakeListWindow>(sender ? sender : main.get(), false, main->pnlBrowseMain, name);
    }

    TraceCapture trace;
    TTraceSink* previousSink = nullptr;
    std::unique_ptr<FakeMainWindow> main;
    TGridManager* manager = nullptr;
};

struct NameCase {
    const char* senderName;  // nullptr: no sender
    // When senderName is null, this flag chooses the application object as the sender.
    bool application;
    const char* name;
    const char* expected;
};

TEST(GridManagerNames, WindowNameIsTheSenderNameFollowedByTheGivenName)
{
    // The sender's object name is put in front of the given name with no separator. No sender, or
    // an empty name, leaves the given name alone, and the application object gives the prefix
    // Application.
    const NameCase cases[] = {
        {"frmAdrEditMain", false, "frmBrwArkivP", "frmAdrEditMainfrmBrwArkivP"},
        {"frmMain1", false, "frmBrwSak", "frmMain1frmBrwSak"},
        {nullptr, false, "frmBrwMakro", "frmBrwMakro"},
        {nullptr, true, "frmBrwSak", "ApplicationfrmBrwSak"},
        {"", false, "frmBrwOnline", "frmBrwOnline"},
    };
    for (const auto& c : cases) {
        QObject sender;
        // A given senderName overrides the application flag: the local QObject, carrying that
        // name, becomes the sender.
        QObject* s = c.application ? QCoreApplication::instance() : nullptr;
        if (c.senderName) {
            sender.setObjectName(QLatin1String(c.senderName));
            s = &sender;
        }
        EXPECT_EQ(TGridManager::WindowName(s, QLatin1String(c.name)), QLatin1String(c.expected)) << c.expected;
    }
}

TEST_F(GridManagerTest, OpensADockedListNamedAfterItsSender)
{
    FakeListWindow* list = openArea(QStringLiteral("frmBrwSak"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("frmMain1frmBrwSak"));
    EXPECT_EQ(list->parentWidget(), main->pnlBrowseMain);
    EXPECT_FALSE(list->isWindow());
    EXPECT_EQ(manager->FormNames(), QStringList{QStringLiteral("frmMain1frmBrwSak")});
    EXPECT_EQ(manager->ActiveForm(), list);
    EXPECT_EQ(FakeListWindow::created, 1);
    EXPECT_TRUE(list->isVisibleTo(main.get()));
}

TEST_F(GridManagerTest, ASecondOpenBringsTheSameWindowForward)
{
    FakeListWindow* first = openArea(QStringLiteral("frmBrwSak"));
    FakeListWindow* other = openArea(QStringLiteral("frmAdrBrowseMain"));
    // Docked lists share the panel's QStackedLayout, and showing one makes it the current page.
    auto* stack = qobject_cast<QStackedLayout*>(main->pnlBrowseMain->layout());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), other);
    EXPECT_EQ(manager->ActiveForm(), other);

    // Reopening by the same name in either letter case finds the first window instead of building
    // a third, as created staying at 2 confirms.
    for (const QString& name : {QStringLiteral("frmBrwSak"), QStringLiteral("FRMBRWSAK")}) {
        FakeListWindow* again = openArea(name);
        EXPECT_EQ(again, first) << name.toStdString();
        EXPECT_EQ(stack->currentWidget(), first);
        EXPECT_EQ(manager->ActiveForm(), first);
    }
    EXPECT_EQ(FakeListWindow::created, 2);
    EXPECT_EQ(manager->FormNames().size(), 2);
    // A creation traces lager with the built name. A reuse traces viser with the name as
    // requested, so the upper-case lookup appears as frmMain1FRMBRWSAK even though the window
    // keeps its first name.
    EXPECT_EQ(trace.lines, (QStringList{QStringLiteral("GridManager lager frmMain1frmBrwSak"),
                                        QStringLiteral("GridManager lager frmMain1frmAdrBrowseMain"),
                                        QStringLiteral("GridManager viser frmMain1frmBrwSak"),
                                        QStringLiteral("GridManager viser frmMain1FRMBRWSAK")}));
}

TEST_F(GridManagerTest, TheSameListForTwoHostsIsTwoWindows)
{
    // The sender's name is part of the key, so the same list name opened from two hosts gives two
    // windows, each docked in its own host's panel.
    FakeHostWindow a(QStringLiteral("frmAdrEditMain")), b(QStringLiteral("frmTilsynEdit"));
    auto* listA = manager->ShowForm<FakeListWindow>(&a, false, a.panel, QStringLiteral("frmBrwArkivP"));
    auto* listB = manager->ShowForm<FakeListWindow>(&b, false, b.panel, QStringLiteral("frmBrwArkivP"));
    ASSERT_NE(listA, nullptr);
    ASSERT_NE(listB, nullptr);
    EXPECT_NE(listA, listB);
    EXPECT_EQ(listA->objectName(), QStringLiteral("frmAdrEditMainfrmBrwArkivP"));
    EXPECT_EQ(listB->objectName(), QStringLiteral("frmTilsynEditfrmBrwArkivP"));
    EXPECT_EQ(listA->parentWidget(), a.panel);
    EXPECT_EQ(listB->parentWidget(), b.panel);
}

TEST_F(GridManagerTest, AnAreaListLendsTheMainWindowItsMenuPrintCaptionAndToolBar)
{
    FakeListWindow* list = openArea(QStringLiteral("frmBrwSak"));
    ASSERT_NE(list, nullptr);
    // Compared with the main window's own five titles, Vis becomes V&is and &Handling and Vindu
    // are added, for seven.
    EXPECT_EQ(main->menuTitles(), (QStringList{QStringLiteral("&Fil"), QStringLiteral("V&is"),
                                               QStringLiteral("&Rediger"), QStringLiteral("&Handling"),
                                               QStringLiteral("&Verktøy"), QStringLiteral("Vindu"),
                                               QStringLiteral("Hjelp")}));
    // The print item is re-linked to the list's acPrint and takes its text and icon, so triggering
    // it prints the list.
    EXPECT_EQ(ActionLinkTarget(main->printItem), list->acPrint);
    EXPECT_EQ(main->printItem->text(), QStringLiteral("&Skriv ut liste"));
    EXPECT_EQ(main->printItem->icon().cacheKey(), main->printIcon.cacheKey());
    main->printItem->trigger();
    EXPECT_EQ(list->printed, 1);

    // The caption goes to sbHeader, sized 120, and pnlHeaderMain stays empty. The list's toolbar
    // moves into pnlTools, and the list's own menu bar is hidden.
    EXPECT_EQ(main->pnlHeaderMain->text(), QString());
    EXPECT_EQ(main->sbHeader->text(), QStringLiteral("Saksregister"));
    EXPECT_EQ(main->sbHeader->width(), 120);
    EXPECT_EQ(list->tbBrowse->parentWidget(), main->pnlTools);
    EXPECT_TRUE(list->tbBrowse->isVisibleTo(main.get()));
    EXPECT_FALSE(list->MainMenu1->isVisibleTo(list));

    // The main window's print and export commands reach the active list.
    manager->PrintActiveList();
    manager->ExportActiveList();
    EXPECT_EQ(list->listPrinted, 1);
    EXPECT_EQ(list->listExported, 1);
    // Deleting the list clears the active form, so the following PrintActiveList has no list to
    // reach.
    delete list;
    manager->PrintActiveList();  // no active list: nothing
}

TEST_F(GridManagerTest, ClosingAListFreesItAndGivesTheMainWindowItsOwnPartsBack)
{
    // QPointer turns null once its object is deleted. The toolbar is watched as well because it
    // was reparented into pnlTools and so does not go with the list on its own.
    QPointer<FakeListWindow> list = openArea(QStringLiteral("frmBrwSak"));
    QPointer<QToolBar> bar = list->tbBrowse;
    // These are the main window's own groups: plain Vis instead of V&is, and no &Handling or
    // Vindu.
    const QStringList ownMenus = {QStringLiteral("&Fil"), QStringLiteral("Vis"), QStringLiteral("&Rediger"),
                                  QStringLiteral("&Verktøy"), QStringLiteral("Hjelp")};
    manager->CloseActiveForm();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(bar.isNull());
    EXPECT_TRUE(manager->FormNames().isEmpty());
    EXPECT_EQ(manager->ActiveForm(), nullptr);
    EXPECT_EQ(main->menuTitles(), ownMenus);
    EXPECT_EQ(ActionLinkTarget(main->printItem), main->ownPrint);

    // Opening it again builds a new window.
    EXPECT_NE(openArea(QStringLiteral("frmBrwSak")), nullptr);
    EXPECT_EQ(FakeListWindow::created, 2);
}

TEST_F(GridManagerTest, AListWindowsOwnCloseTakesItsNameOut)
{
    FakeListWindow* list = openArea(QStringLiteral("frmBrwSak"));
    // FormClosed alone drops the name and the active form without deleting the window.
    manager->FormClosed(list);
    EXPECT_TRUE(manager->FormNames().isEmpty());
    EXPECT_EQ(manager->ActiveForm(), nullptr);
    delete list;  // freeing it afterwards takes out nothing more
    // The next open lists only the new name, so the earlier removal left no stale entry.
    openArea(QStringLiteral("frmBrwPostListe"));
    EXPECT_EQ(manager->FormNames(), QStringList{QStringLiteral("frmMain1frmBrwPostListe")});
}

TEST_F(GridManagerTest, ASubListShowsItsOwnToolBarWithoutSearchAndWindowButtons)
{
    FakeHostWindow host(QStringLiteral("frmAdrEditMain"));
    const QStringList menusBefore = main->menuTitles();
    // A list docked in another host is a sub-list. Its search, close and help parts are hidden,
    // its toolbar stays in the host, and the main window's menus and print link stay as they were.
    auto* list = manager->ShowForm<FakeListWindow>(&host, false, host.panel, QStringLiteral("frmBrwArkivP"));
    ASSERT_NE(list, nullptr);
    for (const char* hidden : {"bFind", "bClose", "bHelp", "lblSok", "cbSok"})
        EXPECT_FALSE(list->partShown(hidden)) << hidden;
    EXPECT_TRUE(list->partShown("bNew"));
    EXPECT_TRUE(host.isAncestorOf(list->tbBrowse));
    EXPECT_TRUE(list->tbBrowse->isVisibleTo(list));
    EXPECT_EQ(main->menuTitles(), menusBefore);
    EXPECT_EQ(ActionLinkTarget(main->printItem), main->ownPrint);
}

TEST_F(GridManagerTest, AFloatingListIsASizeableWindowWithMinimiseAndMaximise)
{
    // With floating true and no sender or panel, the list becomes a top-level window named just
    // frmBrwMakro, and the test owns and frees it.
    auto* list = manager->ShowForm<FakeListWindow>(nullptr, true, nullptr, QStringLiteral("frmBrwMakro"));
    ASSERT_NE(list, nullptr);
    std::unique_ptr<FakeListWindow> owned(list);
    EXPECT_TRUE(list->isWindow());
    const Qt::WindowFlags flags = list->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    EXPECT_EQ(list->objectName(), QStringLiteral("frmBrwMakro"));
    EXPECT_TRUE(list->isVisible());
}

TEST_F(GridManagerTest, AListDestroyedWithItsHostLeavesNothingBehind)
{
    auto host = std::make_unique<FakeHostWindow>(QStringLiteral("frmAdrEditMain"));
    QPointer<FakeListWindow> list =
        manager->ShowForm<FakeListWindow>(host.get(), false, host->panel, QStringLiteral("frmBrwArkivP"));
    ASSERT_EQ(manager->ActiveForm(), list.data());
    // Destroying the host destroys the docked list with it, and the manager drops its name and its
    // active form.
    host.reset();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(manager->FormNames().isEmpty());
    EXPECT_EQ(manager->ActiveForm(), nullptr);
}

TEST_F(GridManagerTest, AFloatingListGoesWithAnOwnerThatIsNoWindow)
{
    // An owner that is no widget still bounds the floating list's life: freeing the owner deletes
    // the list and takes its name out.
    auto owner = std::make_unique<QObject>();
    owner->setObjectName(QStringLiteral("dmLookup"));
    QPointer<FakeListWindow> list =
        manager->ShowForm<FakeListWindow>(owner.get(), true, nullptr, QStringLiteral("frmBrwSakLookup"));
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(list->objectName(), QStringLiteral("dmLookupfrmBrwSakLookup"));
    owner.reset();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(manager->FormNames().isEmpty());
}

TEST_F(GridManagerTest, ANameListedWithoutItsWindowIsBuiltAgainAndListedTwice)
{
    FakeListWindow* list = openArea(QStringLiteral("frmBrwSak"));
    // Renaming hides the window from lookup by name, so the same request builds a second window
    // and the list holds the name twice. Deleting the new window removes just one entry.
    list->setObjectName(QStringLiteral("omdøpt"));
    FakeListWindow* again = openArea(QStringLiteral("frmBrwSak"));
    EXPECT_NE(again, list);
    EXPECT_EQ(manager->FormNames(),
              (QStringList{QStringLiteral("frmMain1frmBrwSak"), QStringLiteral("frmMain1frmBrwSak")}));
    delete again;
    EXPECT_EQ(manager->FormNames(), QStringList{QStringLiteral("frmMain1frmBrwSak")});
}

TEST_F(GridManagerTest, AWindowThatCannotBeBuiltIsReportedAndChangesNothing)
{
    FakeListWindow* list = openArea(QStringLiteral("frmBrwSak"));
    zv::sys::TestDialogs dialogs;
    // This factory throws when called with the parent widget, so ShowForm fails while building.
    // The dialog shows the exception text after a fixed prefix, and the name list, the active form
    // and the cursor stay as they were.
    const TFormClass failing = [](QWidget*) -> QWidget* { throw std::runtime_error("tabellen mangler"); };
    QWidget* none = manager->ShowForm(main.get(), failing, false, main->pnlBrowseMain, QStringLiteral("frmBrwX"));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kunne ikke åpne vinduet:\rtabellen mangler")});
    EXPECT_EQ(manager->FormNames(), QStringList{QStringLiteral("frmMain1frmBrwSak")});
    EXPECT_EQ(manager->ActiveForm(), list);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(trace.lines.last(), QStringLiteral("GridManager kunne ikke lage frmMain1frmBrwX"));
}

TEST_F(GridManagerTest, DockingWithoutAPanelIsAnError)
{
    // Docking needs a panel: a null one with floating false throws EGridManager, whose text starts
    // with "GridManager: ", and no override cursor is left set.
    try {
        manager->ShowForm<FakeListWindow>(main.get(), false, nullptr, QStringLiteral("frmBrwSak"));
        FAIL() << "no error";
    } catch (const EGridManager& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("GridManager: "))) << e.what();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GridManagerTest, AnotherAreaListHidesTheToolBarOfTheActiveOne)
{
    FakeListWindow* first = openArea(QStringLiteral("frmBrwSak"));
    FakeListWindow* second = openArea(QStringLiteral("frmAdrBrowseMain"));
    // Only the current area list's toolbar is visible in pnlTools. Reopening the first list swaps
    // the visibility back and re-links print to it.
    EXPECT_FALSE(first->tbBrowse->isVisibleTo(main.get()));
    EXPECT_TRUE(second->tbBrowse->isVisibleTo(main.get()));
    openArea(QStringLiteral("frmBrwSak"));
    EXPECT_TRUE(first->tbBrowse->isVisibleTo(main.get()));
    EXPECT_FALSE(second->tbBrowse->isVisibleTo(main.get()));
    EXPECT_EQ(ActionLinkTarget(main->printItem), first->acPrint);
}

TEST_F(GridManagerTest, AnAreaListOpenedWhileAFloatingListIsActiveStillHidesTheDockedToolBar)
{
    FakeListWindow* first = openArea(QStringLiteral("frmBrwSak"));
    auto* floating = manager->ShowForm<FakeListWindow>(main.get(), true, nullptr, QStringLiteral("frmBrwLab"));
    // The docked first list's toolbar is still hidden when the second area list opens, even though
    // the active form is the floating list.
    manager->SetActiveForm(floating);
    FakeListWindow* second = openArea(QStringLiteral("frmAdrBrowseMain"));
    EXPECT_FALSE(first->tbBrowse->isVisibleTo(main.get()));
    EXPECT_TRUE(second->tbBrowse->isVisibleTo(main.get()));
}

TEST_F(GridManagerTest, TheActiveListFollowsTheFocus)
{
    FakeHostWindow host(QStringLiteral("frmAdrEditMain"));
    auto* area = openArea(QStringLiteral("frmBrwSak"));
    main->show();
    main->activateWindow();
    QApplication::processEvents();
    // Focus tracking needs the main window to be active, so the test is skipped where the platform
    // cannot activate it.
    if (QApplication::activeWindow() != main.get())
        GTEST_SKIP() << "the platform gives no window activation";
    auto* sub = manager->ShowForm<FakeListWindow>(main.get(), false, main->pnlTools, QStringLiteral("frmBrwSub"));
    ASSERT_NE(sub, nullptr);
    // processEvents delivers the focus change, after which the list holding the focused grid is
    // the active form. SetActiveForm sets it directly.
    area->grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(manager->ActiveForm(), area);
    sub->grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(manager->ActiveForm(), sub);
    manager->SetActiveForm(area);
    EXPECT_EQ(manager->ActiveForm(), area);
}

TEST(GridManagerMenus, MergeReplacesTheGroupsOfTheChildAndUnmergeRestoresThem)
{
    FakeMainWindow main;
    FakeListWindow list;
    TGridManager::MergeMenus(main.mmMain, list.MainMenu1);
    EXPECT_EQ(main.menuTitles().size(), 7);
    FakeListWindow second;
    second.MainMenu1->actions().first()->setText(QStringLiteral("Vis 2"));
    // A second merge replaces the first merge's groups instead of adding more: the count stays 7
    // and index 1 takes the renamed Vis 2.
    TGridManager::MergeMenus(main.mmMain, second.MainMenu1);
    EXPECT_EQ(main.menuTitles().at(1), QStringLiteral("Vis 2"));
    EXPECT_EQ(main.menuTitles().size(), 7);
    list.MainMenu1->deleteLater();
    // Deleting the first list's menu bar through a deferred delete leaves the later merge in
    // place. UnmergeMenus then brings back the main window's five own groups.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.menuTitles().at(1), QStringLiteral("Vis 2"));  // the later merge stays
    TGridManager::UnmergeMenus(main.mmMain);
    EXPECT_EQ(main.menuTitles(), (QStringList{QStringLiteral("&Fil"), QStringLiteral("Vis"), QStringLiteral("&Rediger"),
                                              QStringLiteral("&Verktøy"), QStringLiteral("Hjelp")}));
}

} // namespace
