#include "ProgramBlock.h"

#include "dmSysDatasettings.h"
#include "frmStartup.h"
#include "uGlobals.h"

#include <QApplication>

#include <memory>

const char* const kHelpFile = "Zorvo.chm";

void InitialiseApplication(QApplication& app)
{
    Q_UNUSED(app);
    QApplication::setApplicationName(QStringLiteral("Zorvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zorvo"));
    QApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QApplication::processEvents();
}

int RunProgramBlock(QApplication& app, TStartupPlatform& platform)
{
    InitialiseApplication(app);

    auto notice = std::make_unique<TfrmStartup>();
    notice->show();
    QApplication::processEvents();

    platform.reportCrashesTo(platform.registryValue(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QString())
                                 .toString());

    auto settings = std::make_unique<TdmSysDatasettings>(platform);
    QApplication::processEvents();

    notice.reset();
    return 0;
}
