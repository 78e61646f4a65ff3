// The case register and the case window: a new case numbered on its first
// save, the fields a case needs, its cards on the tab "Arkivkort", and the
// change of a case number by hand that only the system right may make.
#include "ArchiveFixture.h"

#include "archive/zvBrwSak.h"
#include "archive/zvEdtSak.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/tests/WindowParts.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using zv::sys::TestDialogs;
using archivetest::Press;
using zv::test::part;

namespace {

class CaseRegister : public archivetest::ArchiveWindowTest {};

TEST_F(CaseRegister, ANewCaseGetsTheNextNumberOfTheYearWhenSaved)
{
    TestDialogs dialogs;
    TfrmBrwSak list;
    list.show();
    part<QAction>(&list, "DataSetInsert1")->trigger();
    auto* sak = qobject_cast<TfrmEdtSak*>(list.EditForm.data());
    ASSERT_NE(sak, nullptr);
    EXPECT_EQ(sak->windowTitle(), QStringLiteral("Sak: Ny..."));
    EXPECT_TRUE(part<QLabel>(sak, "lblNotice")->isVisible());
    EXPECT_EQ(sak->EditTable()->field(QStringLiteral("SAKSBEH")).asString(), QStringLiteral("KBH"));

    Press(sak, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registreringsdato, Overskrift og Saksbeh. må fylles ut !")});
    QTest::keyClicks(part<QLineEdit>(sak, "edTittel"), QStringLiteral("Radon i Hønefoss barnehage"));
    dialogs.clear();
    Press(sak, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(sak->EditTable()->field(QStringLiteral("SAKAAR")).asString() + QLatin1Char('/')
                  + sak->EditTable()->field(QStringLiteral("SAKNR")).asString(),
              QStringLiteral("2026/00003"));
    EXPECT_EQ(sak->windowTitle(), QStringLiteral("Sak: Radon i Hønefoss barnehage"));
    EXPECT_FALSE(part<QLabel>(sak, "lblNotice")->isVisible());
    EXPECT_EQ(list.Info()->Text(QStringLiteral("lblSaksnr")), QStringLiteral("2026/00003"));
    sak->close();
}

TEST_F(CaseRegister, TheTabArkivkortListsTheCardsOfTheCurrentCase)
{
    TestDialogs dialogs;
    TfrmBrwSak list;
    list.show();
    ASSERT_TRUE(list.ListTable()->findKey(QStringLiteral("202600001"), true));
    list.Pages()->setCurrentIndex(1);
    ASSERT_NE(list.CardList(), nullptr);
    list.UpdateRelations();
    EXPECT_EQ(list.CardList()->Model()->rowCount(), 1);
    EXPECT_EQ(list.CardList()->ListTable()->field(QStringLiteral("JRNLNR")).asString(), QStringLiteral("00001"));
    ASSERT_TRUE(list.ListTable()->findKey(QStringLiteral("202500007"), true));
    list.UpdateRelations();
    EXPECT_EQ(list.CardList()->Model()->rowCount(), 0);
}

TEST_F(CaseRegister, OnlyTheSystemRightChangesACaseNumberByHand)
{
    for (const bool system : {false, true}) {
        SCOPED_TRACE(system);
        user.Rights.fill(0xFF);
        if (!system)
            user.Rights[akSystem] = rtRead;
        TestDialogs dialogs;
        TfrmEdtSak sak;
        sak.show();
        ASSERT_TRUE(sak.EditTable()->findKey(QStringLiteral("202600002"), true));
        QAction* byHand = part<QAction>(&sak, "acEndreNr");
        EXPECT_EQ(byHand->isEnabled(), system);
        if (system) {
            byHand->trigger();
            EXPECT_TRUE(part<QWidget>(&sak, "pnlNumber")->isVisible());
            EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Endring av Saksnummer er noe man KUN")));
        }
    }
}

} // namespace
