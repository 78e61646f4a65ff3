// A list docked in the program's main window, as the program block creates
// it: the main window's Excel, print, close and help commands reach the list,
// its tree opens from its menu, the search combo opens a row, and a list
// closed with Ctrl+F4 asks about its record window's changes first.
#include "core/tests/LookupFixture.h"
#include "framework/tests/TestRegister.h"

#include "shell/zvmain.h"
#include "core/uGlobals.h"

#include "framework/uHTML.h"
#include "framework/uGridManager.h"
#include "framework/zvWebDeploySetup.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include "db/GridModel.h"

using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// The test register's list with a tree of the names' first letters.
class TfrmBrwTreeTest : public testreg::TfrmBrwTest {
public:
    explicit TfrmBrwTreeTest(QWidget* parent) : TfrmBrwTest(parent, QStringLiteral("TESTREG"), QStringLiteral("NAVN"))
    {
        SetTreeFields(QStringLiteral("UPPER(NAVN)"), QString(), QStringLiteral("NAVN"));
    }
};

class ListInMainWindow : public zv::lookuptest::LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        SecClass = nullptr;   // the main window brings the user of the run
        makeFolder(QStringLiteral("program/help"));
        for (const char* page : {"index.html", "100001.html", "100002.html", "100023.html"})
            ASSERT_TRUE(zv::sys::test::writeAll(path(QStringLiteral("program/help/") + QLatin1String(page)), "<html/>"));
        WriteStation(QStringLiteral("K"));
        appendRows("NMK50", {{{"T", "*"}, {"KODE", "FTPPASSORD"}, {"TEKST", "kontorpass"}, {"TABID", "      1"}},
                             {{"T", "*"}, {"KODE", "SMTPAD"}, {"TEKST", "smtp.kommune.no"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", "18"}, {"TABID", "      3"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "1804"}, {"TABID", "      4"}},
                             {{"T", "*"}, {"KODE", "KONTOR"}, {"TEKST", "100"}, {"TABID", "      5"}},
                             {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      6"}}});
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), makeFolder(QStringLiteral("lokal")));
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));

        testreg::Folder() = makeFolder(QStringLiteral("register"));
        testreg::CreateTables(testreg::Folder());
        std::unique_ptr<testreg::TableDataSet> t(testreg::OpenTable(nullptr, testreg::Folder(), "TESTREG", "ID"));
        const char* rows[][2] = {{"     11", "Ås kommune"}, {"     12", "Bø"}, {"     13", "Ørsta"}};
        for (auto& r : rows) {
            t->append();
            t->field("ID").setValue(QString::fromUtf8(r[0]));
            t->field("NAVN").setValue(QString::fromUtf8(r[1]));
            t->post();
        }
        SetShowHTMLRunner([this](TfrmHTML& frm) {
            shown << QFileInfo(frm.FileName).completeBaseName();
            pages << frm.WebBrowser->toPlainText();
            if (onPreview) onPreview(frm);
            return 0;
        });
    }
    void TearDown() override
    {
        SetShowHTMLRunner({});
        LookupTest::TearDown();
    }

    // The main window with the user logged in and the test register's list
    // docked as the area list.
    template <class List = testreg::TfrmBrwTest>
    TfrmBrowse* OpenMain(TfrmMain1& main)
    {
        main.Sec()->UserCode = QStringLiteral("ABC");
        main.Sec()->Rights.fill(0xFF);
        main.show();
        QApplication::setActiveWindow(&main);
        TfrmBrowse* list = qobject_cast<TfrmBrowse*>(main.Grids()->ShowForm(
            &main, [](QWidget* p) -> QWidget* { return new List(p); }, false, main.pnlBrowseMain,
            QStringLiteral("frmBrwTest")));
        grid = list ? list->findChild<QTableView*>(QStringLiteral("dbgBrowse")) : nullptr;
        if (grid) grid->setFocus();
        return list;
    }

    static QString NameOnFile(uint32_t recno)
    {
        std::unique_ptr<testreg::TableDataSet> t(testreg::OpenTable(nullptr, testreg::Folder(), "TESTREG", ""));
        t->gotoRecNo(recno);
        return t->field("NAVN").asString().trimmed();
    }

    // The item of the main menu's merged menu `menu` with the text `item`.
    static QAction* MenuItem(TfrmMain1& main, const QString& menu, const QString& item)
    {
        for (QAction* m : main.menuBar()->actions())
            if (m->isVisible() && m->text() == menu && m->menu()) {
                emit m->menu()->aboutToShow();
                for (QAction* a : m->menu()->actions())
                    if (a->text() == item) return a;
            }
        ADD_FAILURE() << "no item " << item.toStdString() << " under " << menu.toStdString();
        return nullptr;
    }

    QTableView* grid = nullptr;
    QStringList shown;
    QStringList pages;
    std::function<void(TfrmHTML&)> onPreview;
};

} // namespace

TEST_F(ListInMainWindow, TheMainWindowsExcelAndPrintCommandsListTheActiveList)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    ASSERT_NE(OpenMain(main), nullptr);
    // From the preview the page can be published with the office's FTP password.
    QString password;
    onPreview = [&](TfrmHTML& frm) {
        frm.RunSetup = [&](TwebSetup& setup) {
            password = setup.Value(3);
            return int(QDialog::Rejected);
        };
        frm.btnFtp->trigger();
    };
    main.acExcel->trigger();
    main.acPrint->trigger();
    ASSERT_EQ(pages.size(), 2);
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Testregister")));
        EXPECT_TRUE(page.contains(QStringLiteral("Utlisting : ")));
        for (const char* name : {"Ås kommune", "Bø", "Ørsta"}) EXPECT_TRUE(page.contains(QString::fromUtf8(name))) << name;
    }
    EXPECT_EQ(password, QStringLiteral("kontorpass"));
}

// A docked list's "V&is" stands in the place of the main window's: it offers
// "&Utvidet meny" too, and the item works from there; closed, the list takes
// the item with it no more.
TEST_F(ListInMainWindow, TheExtendedMenuIsReachableWhileAListIsDocked)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    TfrmBrowse* list = OpenMain(main);
    ASSERT_NE(list, nullptr);
    QAction* item = MenuItem(main, QStringLiteral("V&is"), QStringLiteral("&Utvidet meny"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, main.UtvidetMeny1);
    EXPECT_TRUE(item->isVisible());
    dialogs.answerInput(QStringLiteral("torgh"));
    item->trigger();
    EXPECT_TRUE(ExtendedMenu);
    EXPECT_TRUE(main.UtvidetMeny1->isChecked());
    // The list's own item of the menu is there once, beside it.
    int outlook = 0;
    for (QAction* m : main.menuBar()->actions())
        if (m->isVisible() && m->menu())
            for (QAction* a : m->menu()->actions())
                if (QString(a->text()).remove(QLatin1Char('&')).compare(QStringLiteral("Vis outlookfeltet"), Qt::CaseInsensitive) == 0
                    && a->isVisible())
                    ++outlook;
    EXPECT_EQ(outlook, 1);
    // With the list closed the main window's own "Vis" has it again, alone.
    ASSERT_TRUE(main.Grids()->CloseActiveForm());
    QAction* again = MenuItem(main, QStringLiteral("V&is"), QStringLiteral("&Utvidet meny"));
    EXPECT_EQ(again, main.UtvidetMeny1);
    ExtendedMenu = false;
    ExtendedMenuEntry.clear();
}

TEST_F(ListInMainWindow, CtrlF4OnAListWithAnEditedRecordWindowAsksAndSavesOnYes)
{
    const struct {
        DialogButton answer;
        bool closed;
        const char* onFile;
    } cases[] = {{DialogButton::Cancel, false, "Ås kommune"}, {DialogButton::Yes, true, "Endret"}};
    TestDialogs dialogs;
    TfrmMain1 main;
    QPointer<TfrmBrowse> list = OpenMain(main);
    ASSERT_NE(list, nullptr);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_NE(list->EditForm, nullptr);
    auto* name = list->EditForm->findChild<QLineEdit*>(QStringLiteral("edNAVN"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Endret"));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        QApplication::setActiveWindow(&main);
        grid->setFocus();
        dialogs.answer(c.answer);
        QTest::keyClick(grid, Qt::Key_F4, Qt::ControlModifier);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Vil du lagre endringene i Testregister - [Under redigering]?"));
        EXPECT_EQ(list.isNull(), c.closed);
        EXPECT_EQ(NameOnFile(1), QString::fromUtf8(c.onFile));
    }
    EXPECT_EQ(main.Grids()->ActiveForm(), nullptr);
    EXPECT_EQ(main.sbHeader->text(), QStringLiteral("..."));
}

TEST_F(ListInMainWindow, TheTreeOpensFromItsMenuItemAndItsPopupWorks)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    TfrmBrowse* list = OpenMain<TfrmBrwTreeTest>(main);
    ASSERT_NE(list, nullptr);
    QAction* explore = MenuItem(main, QStringLiteral("V&is"), QStringLiteral("&Utforsk"));
    ASSERT_NE(explore, nullptr);
    ASSERT_TRUE(explore->isVisible());
    dialogs.answer(DialogButton::Ok);
    explore->trigger();
    auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("twBrowse"));
    ASSERT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    // A node shows its group's rows.
    QTreeWidgetItem* bo = tree->findItems(QString::fromUtf8("BØ"), Qt::MatchExactly).value(0);
    ASSERT_NE(bo, nullptr);
    tree->setCurrentItem(bo);
    EXPECT_EQ(list->Model()->rowCount(), 1);
    // The popup builds the tree again after the question.
    dialogs.answer(DialogButton::Ok);
    list->findChild<QAction*>(QStringLiteral("Oppdater1"))->trigger();
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Denne rutinen kan ta litt tid første gang.")));
    explore->trigger();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(list->Model()->rowCount(), 3);
}

TEST_F(ListInMainWindow, F1OpensTheHelpOfTheDockedListAndOfItsRecordWindow)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    TfrmBrowse* list = OpenMain(main);
    ASSERT_NE(list, nullptr);
    QTest::keyClick(grid, Qt::Key_F1);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_NE(list->EditForm, nullptr);
    QApplication::setActiveWindow(list->EditForm);
    auto* name = list->EditForm->findChild<QLineEdit*>(QStringLiteral("edNAVN"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F1);
    EXPECT_EQ(shown, QStringList({"100002", "100001"}));
}

TEST_F(ListInMainWindow, EnterInTheSearchComboOpensTheRecord)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    TfrmBrowse* list = OpenMain(main);
    ASSERT_NE(list, nullptr);
    // The area list's search combo sits in the main window's tool panel.
    auto* combo = main.findChild<QComboBox*>(QStringLiteral("cbSok"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(main.pnlTools->isAncestorOf(combo));
    QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);   // sorted by name
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QString::fromUtf8("bø"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    ASSERT_NE(list->EditForm, nullptr);
    EXPECT_EQ(list->EditForm->EditTable()->field("NAVN").asString().trimmed(), QString::fromUtf8("Bø"));
}

// Pictures for review: the main window with the test register's list and its
// tree, and the help page F1 opens from the list. Run on a display with
// ZV_SCREENSHOT_DIR set; skipped otherwise.
TEST_F(ListInMainWindow, ScreensOfTheTreeListAndItsHelp)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    // The help pages the build installs.
    const QDir installed(QStringLiteral(ZV_BIN_DIR "/help"));
    for (const QString& page : installed.entryList(QDir::Files)) {
        QFile::remove(path(QStringLiteral("program/help/") + page));
        ASSERT_TRUE(QFile::copy(installed.filePath(page), path(QStringLiteral("program/help/") + page)));
    }
    {
        std::unique_ptr<testreg::TableDataSet> t(testreg::OpenTable(nullptr, testreg::Folder(), "TESTREG", "ID"));
        const char* names[] = {"Bodø bakeri AS", "Bodø havn KF", "Ålesund fiskemottak", "Ørland kafé",
                               "Steinkjer slakteri", "Stjørdal bryggeri", "Trondheim sjømat", "Tromsø is AS",
                               "Arendal vannverk", "Askøy kjøkken"};
        int id = 14;
        for (const char* n : names) {
            t->append();
            t->field("ID").setValue(QString::number(id++).rightJustified(7));
            t->field("NAVN").setValue(QString::fromUtf8(n));
            t->field("BELOP").setValue(id * 125.5);
            t->field("DATO").setValue(QDate(2026, 1, 1).addDays(id * 9));
            t->post();
        }
    }
    TestDialogs dialogs;
    TfrmMain1 main;
    main.resize(1200, 720);
    TfrmBrowse* list = OpenMain<TfrmBrwTreeTest>(main);
    ASSERT_NE(list, nullptr);
    dialogs.answer(DialogButton::Ok);
    MenuItem(main, QStringLiteral("V&is"), QStringLiteral("&Utforsk"))->trigger();
    auto* tree = list->findChild<QTreeWidget*>(QStringLiteral("twBrowse"));
    tree->setCurrentItem(tree->findItems(QStringLiteral("BO"), Qt::MatchStartsWith).value(0));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    main.grab().save(QDir(out).filePath(QStringLiteral("treelist.png")));
    onPreview = [&](TfrmHTML& frm) {
        frm.resize(900, 640);
        frm.show();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        frm.grab().save(QDir(out).filePath(QStringLiteral("listhelp.png")));
    };
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F1);
    EXPECT_EQ(shown, QStringList({"100002"}));
}
