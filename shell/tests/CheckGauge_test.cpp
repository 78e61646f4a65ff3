/*
 * Checks that TCheckGauge passes what a table check reports to its TfrmGauge window: the caption
 * becomes the title, the status the first label, and the percent both the bar's value and a second
 * label such as "42% utført...".
 */
#include "shell/CheckGauge.h"

#include "framework/uGauge.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

TEST(TCheckGauge, ShowsWhatTheTableChecksReport)
{
    TCheckGauge progress;
    TfrmGauge& g = progress.gauge();
    // The window starts hidden, before any report.
    EXPECT_FALSE(g.isVisible());
    progress.caption(QStringLiteral("Fornyer tabell"));
    progress.status(QStringLiteral("NMKADR.DBF:"));
    progress.visible(true);
    progress.percent(42);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.windowTitle(), QStringLiteral("Fornyer tabell"));
    EXPECT_EQ(g.Label1->text(), QStringLiteral("NMKADR.DBF:"));
    EXPECT_EQ(g.Gauge1->value(), 42);
    EXPECT_EQ(g.Label2->text(), QStringLiteral("42% utført..."));
    // Reaching 100 percent does not hide the window; only visible(false) does.
    progress.percent(100);
    EXPECT_TRUE(g.isVisible());   // the library hides the window itself
    progress.visible(false);
    EXPECT_FALSE(g.isVisible());
}

} // namespace
