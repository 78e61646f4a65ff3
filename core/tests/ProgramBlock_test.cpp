#include "core/ProgramBlock.h"
#include "core/dmSysDatasettings.h"
#include "core/frmStartup.h"
#include "FakeStartupPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(ProgramBlock, RunsTheStartUpAndEndsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakePlatform platform(dir.path());
    platform.registry[QStringLiteral("Intranet/MyAddr")] = QStringLiteral("ola@kommune.no");
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);

    EXPECT_EQ(RunProgramBlock(*app, platform), 0);
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Zorvo"));
    EXPECT_EQ(platform.crashAddress, QStringLiteral("ola@kommune.no"));
    EXPECT_TRUE(platform.log.isEmpty());
    EXPECT_EQ(dmSysDatasettings, nullptr);   // freed when the run ends
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmStartup*>(w), nullptr) << "the notice is freed";
}

TEST(ProgramBlock, AFatalStartUpEndsAfterItsMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakePlatform platform(dir.path());
    platform.ini.clear();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    EXPECT_THROW(RunProgramBlock(*app, platform), TStartupHalted);
    EXPECT_EQ(platform.log, QStringList{QStringLiteral("test dialog")});
}

TEST(TfrmStartup, Notice)
{
    TfrmStartup notice;
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Oppstart"));
    EXPECT_EQ(notice.Label1->text(), QStringLiteral("Starter opp programmet.\nVent litt..."));
    EXPECT_EQ(notice.Label1->font().pixelSize(), 32);
    EXPECT_TRUE(notice.Label1->font().bold());
    EXPECT_TRUE(notice.Label1->font().italic());
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace

#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/RecordingShell.h"

namespace {

class HelpTest : public zv::sys::test::PrivateEnvironment {};

TEST_F(HelpTest, OpensThePageOfAContext)
{
    const QString program = makeFolder(QStringLiteral("prog"));
    setVariable("ZORVO_PROGRAM_DIR", program.toLocal8Bit());
    const QString help = makeFolder(QStringLiteral("prog/help"));
    QFile page(help + QStringLiteral("/9999.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_EQ(HelpFolder(), help);

    const struct {
        int context;
        const char* page;
    } cases[] = {{9999, "9999.html"}, {1010, "index.html"}, {0, "index.html"}, {-1, "index.html"}};
    for (const auto& c : cases) {
        zv::sys::RecordingShell shell;
        ShowHelpContext(c.context);
        ASSERT_EQ(shell.opened.size(), 1u) << c.context;
        EXPECT_EQ(shell.opened[0], QUrl::fromLocalFile(help + QLatin1Char('/') + QLatin1String(c.page))) << c.context;
    }
}

} // namespace
