/*
 * Checks the progress dialog TfrmGauge: its state when built, how FormKeyDown reads a negative key
 * code as a percentage report, and that cancelling or closing only hides it. Each table case
 * builds a fresh gauge, so no case sees the visibility or bar position left by another.
 */
#include "framework/uGauge.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(TfrmGauge, StartsHiddenWithItsTexts)
{
    TfrmGauge gauge;
    EXPECT_FALSE(gauge.isVisible());
    EXPECT_EQ(gauge.windowTitle(), QStringLiteral("Oppdaterer..."));
    EXPECT_EQ(gauge.StatusText, QStringLiteral("Status:"));
    EXPECT_EQ(gauge.Label1->text(), QStringLiteral("Status:"));
    EXPECT_FALSE(gauge.Cancelled);
    EXPECT_FALSE(gauge.bCancel->isVisibleTo(&gauge));
    EXPECT_EQ(gauge.bCancel->text(), QStringLiteral("Avbryt"));
    EXPECT_EQ(gauge.size(), QSize(435, 93));
    EXPECT_TRUE(gauge.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(TfrmGauge, ProgressProtocol)
{
    // Each row is one key sent to FormKeyDown, with the expected visibility, bar position and
    // Label2 text. A percentage p is sent as -p, and 0xFFDB is the same report in 16 bits, since
    // 0x10000 - 0xFFDB = 37.
    const struct {
        const char* name;
        int key;
        bool consumed;
        bool visible;
        int position;
        const char* percentText;
    } cases[] = {
        {"ordinary letter", 'A', false, false, 0, ""},
        {"Escape", Qt::Key_Escape, false, false, 0, ""},
        {"one percent", -1, true, true, 1, "1% utført..."},
        {"37 percent", -37, true, true, 37, "37% utført..."},
        {"16-bit code of 37 percent", 0xFFDB, true, true, 37, "37% utført..."},
        {"99 percent", -99, true, true, 99, "99% utført..."},
        {"done", -100, true, false, 100, "100% utført..."},
        {"a report beyond 100 percent closes", -150, true, false, 0, ""},
        {"a report that is no percentage closes", 0x7001, true, false, 0, ""},
    };
    for (const auto& c : cases) {
        TfrmGauge gauge;
        gauge.StatusText = QStringLiteral("Indekserer NMK50:");
        int key = c.key;
        EXPECT_EQ(gauge.FormKeyDown(key), c.consumed) << c.name;
        // A consumed key is set to 0 through the reference; a key not consumed comes back
        // unchanged.
        EXPECT_EQ(key, c.consumed ? 0 : c.key) << c.name;
        EXPECT_EQ(gauge.isVisible(), c.visible) << c.name;
        EXPECT_EQ(gauge.Gauge1->value(), c.position) << c.name;
        EXPECT_EQ(gauge.Label2->text(), QString::fromUtf8(c.percentText)) << c.name;
        // When a percentage is shown, StatusText moves into Label1 and Label2 sits 3 pixels past
        // Label1's right edge: Label1 at x 8 and 80 wide puts Label2 at x 91.
        if (*c.percentText) {
            EXPECT_EQ(gauge.Label1->text(), QStringLiteral("Indekserer NMK50:")) << c.name;
            EXPECT_EQ(gauge.Label2->x(), gauge.Label1->x() + gauge.Label1->width() + 3) << c.name;
        }
    }
}

TEST(TfrmGauge, ReportsInSequenceAndHidesWhenDone)
{
    TfrmGauge gauge;
    // Steps 1, 8, 15 and so on up to 99 keep the gauge visible with the bar at the reported value,
    // and only the report of 100 hides it.
    for (int p = 1; p < 100; p += 7) {
        gauge.ReportProgress(p);
        EXPECT_TRUE(gauge.isVisible()) << p;
        EXPECT_EQ(gauge.Gauge1->value(), p);
    }
    gauge.ReportProgress(100);
    EXPECT_FALSE(gauge.isVisible());
    EXPECT_EQ(gauge.Gauge1->value(), 100);
}

TEST(TfrmGauge, CancelAndCloseOnlyHide)
{
    TfrmGauge gauge;
    gauge.bCancel->show();
    gauge.show();
    gauge.bCancel->click();
    EXPECT_TRUE(gauge.Cancelled);
    gauge.close();
    EXPECT_FALSE(gauge.isVisible());
    // Without WA_DeleteOnClose, closing only hides the dialog, so the object and its Cancelled
    // flag outlive the window.
    EXPECT_FALSE(gauge.testAttribute(Qt::WA_DeleteOnClose));
}

} // namespace
