/*
 * Checks the about box, the splash window and the trace list through their public widgets, without
 * running an event loop. The about box's version text is tested as a pure function over rows of
 * version, date and server flag.
 */
#include "shell/uAbout.h"
#include "shell/uSplash.h"
#include "shell/frmTraceList.h"

#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* version;
    bool server;
    const char* text;
};

TEST(TAboutBox, VersionTextNamesVersionDateAndServerMode)
{
    const QDate date(2026, 2, 3);
    // The date is written as dd.MM.yyyy after the version, and server mode adds a suffix. An empty
    // version, or the no-info text itself, yields only the no-info text, without date or suffix.
    const VersionCase cases[] = {
        {"1.000", false, "Versjon: 1.000 datert 03.02.2026"},
        {"7.300", true, "Versjon: 7.300 datert 03.02.2026 [Klient/Server]"},
        {"Ingen versjonsinfo", false, "Ingen versjonsinfo"},
        {"", true, "Ingen versjonsinfo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAboutBox::VersionText(QLatin1String(c.version), date, c.server), QLatin1String(c.text));
}

TEST(TAboutBox, ShowsTheTitleAndAnOkButtonAndGoesWhenClosed)
{
    // Made on the heap because the box deletes itself on close. It is never shown or closed here,
    // so the test deletes it.
    auto* box = new TAboutBox;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Om.."));
    EXPECT_EQ(box->ProductName->text(), QCoreApplication::applicationName());
    EXPECT_EQ(box->OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    delete box;
}

TEST(TfrmSplash, ShowsTheTitleAndTheStatus)
{
    TfrmSplash splash;
    EXPECT_EQ(splash.Label2->text(), QStringLiteral("Starter opp programmet..."));
    splash.SetStatus(QStringLiteral("Leser innstillinger..."));
    EXPECT_EQ(splash.Label2->text(), QStringLiteral("Leser innstillinger..."));
    EXPECT_EQ(splash.Label1->text(), QCoreApplication::applicationName());
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(TfrmTraceList, ShowsTheLinesOneALine)
{
    TfrmTraceList window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TraceList"));
    // Each string becomes one line of the read-only memo, joined by newlines.
    window.ShowLines({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(window.traceMemo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(window.traceMemo->isReadOnly());
}

} // namespace
