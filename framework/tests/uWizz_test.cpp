// The small window bases: the wizard's page stepping, the list with a bottom
// panel, the dialog and info window bases.
#include "TestRegister.h"

#include "framework/uDlgBase.h"
#include "framework/uInfoWindow.h"
#include "framework/uWizz.h"

#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <gtest/gtest.h>

// With tab 5 removed, pages 0–4 remain and page 3 is disabled. Next and Back both step over page
// 3, so 2→4 and 4→2. On the last page Next is off and OK is on. On the first page Back is off.
// Pressing a button where it cannot move leaves the page as it is.
TEST(TfrmWizz, StepsOverDisabledPagesAndOffersOkOnTheLastOne)
{
    TfrmWizz wizz;
    wizz.PageControl1->removeTab(5);  // five pages
    wizz.SetPageEnabled(3, false);    // the fourth
    EXPECT_EQ(wizz.windowTitle(), QString("Veiviser for..."));
    EXPECT_EQ(wizz.ActivePage(), 0);
    EXPECT_FALSE(wizz.bBack->isEnabled());
    EXPECT_FALSE(wizz.bOK->isEnabled());
    // Each row gives the button pressed, the page expected after the press, and the enabled state
    // expected for Back, Next and OK at that point.
    const struct {
        QPushButton* button;
        int page;
        bool back, next, ok;
    } steps[] = {
        {wizz.bNext, 1, true, true, false}, {wizz.bNext, 2, true, true, false}, {wizz.bNext, 4, true, false, true},
        {wizz.bNext, 4, true, false, true}, {wizz.bBack, 2, true, true, false}, {wizz.bBack, 1, true, true, false},
        {wizz.bBack, 0, false, true, false}, {wizz.bBack, 0, false, true, false},
    };
    int i = 0;
    for (const auto& s : steps) {
        // The step index appears in any failure message, so a failing row can be found.
        SCOPED_TRACE(i++);
        // A single handler serves both buttons; the button passed in decides the direction.
        wizz.bNextClick(s.button);
        EXPECT_EQ(wizz.ActivePage(), s.page);
        EXPECT_EQ(wizz.bBack->isEnabled(), s.back);
        EXPECT_EQ(wizz.bNext->isEnabled(), s.next);
        EXPECT_EQ(wizz.bOK->isEnabled(), s.ok);
    }
}

TEST(SmallBases, DialogAndInfoWindowCarryTheirTexts)
{
    TfrmDlgBase dlg;
    EXPECT_EQ(dlg.BitBtn2->text(), QString("Avbryt"));
    EXPECT_EQ(dlg.BitBtn3->text(), QString("&Hjelp"));
    TfrmInfoWin info;
    EXPECT_EQ(info.windowTitle(), QString("Detaljer"));
}

// Each case uses a new list so the child setting of one case does not carry into the next.
TEST(TfrmBrowsePanel, ASubListNeverShowsItsBottomPanel)
{
    const struct {
        bool child;
        bool panelShown;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        TfrmBrowsePanel list;
        list.SetIsChildGrid(c.child);
        // isVisible is only true once the window is shown, so the panel's state can only be read
        // after show().
        list.show();
        EXPECT_EQ(list.panelUnder->isVisible(), c.panelShown);
    }
}
