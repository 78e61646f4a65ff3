// The search, sort and layout tools on a real list window.
#include "ListFixture.h"

#include "framework/uBrowseTools.h"
#include "framework/uColumnLayout.h"
#include "framework/uFrmBrowse.h"

#include "core/uGlobals.h"
#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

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
    auto* list = new TfrmBrowse;
    list->setObjectName(QStringLiteral("frmPerson"));
    list->SetListDataSet(table.get());
    TBrowseTools* tools = TBrowseTools::Of(list);
    ASSERT_NE(tools, nullptr);
    list->show();

    list->acFind->trigger();
    EXPECT_TRUE(tools->Search->pnlFind->isVisible());
    tools->Search->SearchFrames[3]->eText->setText(QStringLiteral("OSLO"));
    tools->Search->sbOk->click();
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Åsen"));
    // No sorting while the search panel is open.
    list->dbgBrowse->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(tools->Sort->SortColumn, -1);
    list->acFind->trigger();
    EXPECT_FALSE(tools->Search->pnlFind->isVisible());
    EXPECT_EQ(table->recordCount(), 5);

    list->dbgBrowse->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(list->lblSok->text(), QStringLiteral("NAVN:"));
    EXPECT_EQ(names(*table), QStringLiteral("aas,Berg,Brun,Ødegård,Åsen"));

    list->dbgBrowse->horizontalHeader()->resizeSection(1, 133);
    const QString layout = tools->ColumnLayoutFile();
    table.release();   // the window closes the table
    list->close();
    const auto stored = LoadColumnLayout(layout);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)[1], (TColumnState{QStringLiteral("KODE"), 133, true}));
}

} // namespace
