// Help from the list and record windows and the dialog base: F1, the list's
// "&Hjelp", the record window's "Hjelp" and the dialog's "&Hjelp" open the
// help at the window's context, a sub-list at its host's, and F1 is never
// claimed twice.
#include "WindowParts.h"
#include "TestRegister.h"

#include "framework/uDlgBase.h"
#include "framework/uHTML.h"
#include "framework/uHelp.h"

#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace testreg;

namespace {

// Fixture that gives each test a private program folder with help pages and data tables, and
// records the base name of every help file asked for instead of showing it.
class WindowHelp : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("prog")).toLocal8Bit());
        makeFolder(QStringLiteral("prog/help"));
        // One page for each help context the tests expect, so looking up any of these contexts
        // finds a file.
        for (const char* page : {"index.html", "2010.html", "4040.html", "100001.html", "10200.html"})
            ASSERT_TRUE(zv::sys::test::writeAll(path(QStringLiteral("prog/help/") + QLatin1String(page)), "<html/>"));
        Folder() = makeFolder(QStringLiteral("data"));
        CreateTables(Folder());
        // Each table gets one row, with "A1" in whichever of REKV, NAVN and TEKST it has, so a
        // list has a row to open and a record window has a record to show.
        for (const char* table : {"TESTREG", "HOST", "CHILD"}) {
            std::unique_ptr<TableDataSet> t(OpenTable(nullptr, Folder(), table, ""));
            t->append();
            for (const char* field : {"REKV", "NAVN", "TEKST"})
                if (t->findField(field)) t->field(field).setValue("A1");
            t->post();
        }
        services = std::make_unique<TScopedFormServices>(
            TFormServices{[](TKind) { return uint8_t(0x3F); }, [] { return QStringLiteral("ABC"); }, {}});
        // The runner replaces showing the page: a request for prog/help/2010.html adds "2010" to
        // shown and returns 0.
        SetShowHTMLRunner([this](TfrmHTML& frm) {
            shown << QFileInfo(frm.FileName).completeBaseName();
            return 0;
        });
    }
    void TearDown() override
    {
        // Cleared before the environment goes, since the runner captures this and writes to shown.
        SetShowHTMLRunner({});
        PrivateEnvironment::TearDown();
    }
    // Shows the window and makes it the active one, so key clicks on its shortcuts, such as F1,
    // reach it as they would for a user.
    static void Activate(QWidget* window)
    {
        window->show();
        QApplication::setActiveWindow(window);
    }

    std::unique_ptr<TScopedFormServices> services;
    QStringList shown;
};

} // namespace

TEST_F(WindowHelp, AFloatingListAndItsRecordWindowOpenTheirOwnPages)
{
    TfrmBrwTest list;
    list.HelpContext = 2010;
    Activate(&list);
    auto* grid = zv::test::part<QTableView>(&list, "dbgBrowse");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F1);
    // The tool bar's help button stands for the same action.
    zv::test::part<QAction>(&list, "HelpContents1")->trigger();
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_NE(list.EditForm, nullptr);
    Activate(list.EditForm);
    auto* name = zv::test::part<QLineEdit>(list.EditForm, "edNAVN");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_F1);
    // Two "2010" entries come from the grid's F1 and the triggered action; "100001" comes from F1
    // in the record window.
    EXPECT_EQ(shown, QStringList({"2010", "2010", "100001"}));
    EXPECT_TRUE(zv::test::part<QToolBar>(list.EditForm, "tbEdit")->actions().contains(
        zv::test::part<QAction>(list.EditForm, "HelpContents1")));
}

TEST_F(WindowHelp, ASubListInARecordWindowOpensItsHostsPage)
{
    TfrmEdtTest host(nullptr, "HOST", "HREKV");
    host.HelpContext = 4040;
    host.EditTable()->first();
    // Not deleted here: the layout reparents it to panel, which host owns.
    auto* child = new TfrmBrwTest(nullptr, "CHILD", "CREKV");
    child->setObjectName("frmBrwChild");
    child->HelpContext = 2010;
    auto* panel = new QWidget(&host);
    (new QVBoxLayout(panel))->addWidget(child);
    host.setCentralWidget(panel);
    Activate(&host);
    // Linking docks the child: it takes the host's context 4040 and gives up its F1 shortcut.
    host.LinkChild(child, "REKV");
    EXPECT_EQ(child->HelpContext, 4040);
    EXPECT_TRUE(zv::test::part<QAction>(child, "HelpContents1")->shortcut().isEmpty())
        << "docked, F1 is the record window's";
    auto* grid = zv::test::part<QTableView>(child, "dbgBrowse");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F1);
    // A single entry shows that one F1 press opened help only once.
    EXPECT_EQ(shown, QStringList({"4040"}));
}

TEST_F(WindowHelp, TheDialogBasesHelpButtonAndF1OpenTheDialogsPage)
{
    TfrmDlgBase dialog;
    SetHelpContext(&dialog, 10200);
    Activate(&dialog);
    zv::test::part<QPushButton>(&dialog, "BitBtn3")->click();
    dialog.BitBtn1->setFocus();
    QTest::keyClick(dialog.BitBtn1, Qt::Key_F1);
    // One entry comes from the help button and one from F1.
    EXPECT_EQ(shown, QStringList({"10200", "10200"}));
    EXPECT_TRUE(dialog.isVisible()) << "help leaves the dialog open";
}
