// The help pages installed next to the program, opened in the preview window.
#include "framework/uHTML.h"
#include "framework/uHelp.h"

#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

class Help : public zv::sys::test::PrivateEnvironment {
protected:
    // The runner is cleared before the base teardown because the lambda installed by shown() still
    // holds a reference to that call's local string after it returns.
    void TearDown() override
    {
        SetShowHTMLRunner({});
        PrivateEnvironment::TearDown();
    }
    // Opens the help at a context; the file and caption the preview showed.
    QString shown(int context)
    {
        QString seen;
        // The runner stands in for showing the preview window; it records what would have been
        // shown and returns 0.
        SetShowHTMLRunner([&](TfrmHTML& frm) {
            seen = QFileInfo(frm.FileName).fileName() + QLatin1Char(' ') + frm.windowTitle();
            return 0;
        });
        ShowHelp(context);
        // Stays empty when the runner was never called, as happens when no page could be found.
        return seen;
    }
};

TEST_F(Help, OpensThePageOfAContextOrTheContents)
{
    // Pointing the program folder at a private folder makes HelpFolder() resolve to prog/help
    // inside it.
    setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("prog")).toLocal8Bit());
    const QString help = makeFolder(QStringLiteral("prog/help"));
    for (const char* page : {"index.html", "9999.html"}) {
        QFile f(help + QLatin1Char('/') + QLatin1String(page));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body>side</body></html>");
    }
    EXPECT_EQ(HelpFolder(), help);
    const struct {
        int context;
        const char* shown;
    } cases[] = {{9999, "9999.html Hjelp"}, {1010, "index.html Hjelp"}, {0, "index.html Hjelp"}, {-1, "index.html Hjelp"}};
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.context), QString::fromLatin1(c.shown)) << c.context;
}

TEST_F(Help, WithoutInstalledPagesTheUserIsToldWhere)
{
    setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("prog")).toLocal8Bit());
    // Captures dialog texts instead of showing them, so the missing-file message can be checked.
    zv::sys::TestDialogs dialogs;
    EXPECT_EQ(shown(2010), QString());
    // The message names the full path of the missing index.html.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Finner ikke hjelpefilen ") + path(QStringLiteral("prog/help/index.html"))});
}

TEST_F(Help, AWindowsContextIsFoundFromAnyOfItsControls)
{
    QWidget window;
    SetHelpContext(&window, 2010);
    QWidget panel(&window);
    QWidget edit(&panel);
    // A context of 0 counts as unset, so the lookup passes the panel and reaches the window's
    // 2010.
    SetHelpContext(&panel, 0);
    EXPECT_EQ(HelpContextOf(&edit), 2010);
    // Once the panel has a nonzero context, the nearest ancestor wins over the window.
    SetHelpContext(&panel, 2040);
    EXPECT_EQ(HelpContextOf(&edit), 2040);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
}

// The pages the build installs next to the program: one for every context a
// window of the program names, each reachable from the contents, in Norwegian,
// with links that lead to installed pages.
TEST(InstalledHelp, EveryNamedContextHasAPageReachableFromTheContents)
{
    const QDir help(QStringLiteral(ZV_BIN_DIR "/help"));
    QFile indexFile(help.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(indexFile.open(QIODevice::ReadOnly)) << "help pages are not installed";
    const QString index = QString::fromUtf8(indexFile.readAll());
    // Each number here must have a NNNN.html page beside index.html.
    const int contexts[] = {100023, 100002, 100001, 1010, 1021, 9999, 9910, 9920, 2820, 10200, 10201, 10202,
                            10203, 10204, 2010, 2020, 2030, 2031, 2040, 2041, 2050, 2060, 2070, 2080, 2086,
                            2870, 3010, 3020, 3040, 4010, 4020, 5010, 5020, 7020, 7030, 7070, 8010, 8020,
                            8030, 8040, 8070, 8080};
    for (const int context : contexts) {
        const QString name = QString::number(context) + QStringLiteral(".html");
        QFile page(help.filePath(name));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << context;
        const QString text = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<html lang=\"nb\">"))) << context;
        // The contents must link to the exact file name in double quotes.
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"") + name + QLatin1Char('"'))) << context;
        // Targets containing '#' or ':' are skipped, so fragment links and links with a scheme are
        // not checked.
        const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Targets are resolved relative to the help folder.
            EXPECT_TRUE(help.exists(target)) << context << " links to " << target.toStdString();
        }
    }
}

} // namespace
