#include "ProgramBlock.h"

#include "dmSysDatasettings.h"
#include "frmStartup.h"
#include "uGlobals.h"

#include "sys/Folders.h"
#include "sys/QtDialogs.h"
#include "sys/Shell.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <memory>

QString HelpFolder()
{
    return QDir(zv::sys::Folders::programFolder()).filePath(QStringLiteral("help"));
}

void ShowHelpContext(int context)
{
    const QDir folder(HelpFolder());
    QString page = folder.filePath(QString::number(context) + QStringLiteral(".html"));
    if (context <= 0 || !QFileInfo::exists(page))
        page = folder.filePath(QStringLiteral("index.html"));
    zv::sys::Shell::current().open(QUrl::fromLocalFile(page));
}

void InitialiseApplication(QApplication& app)
{
    Q_UNUSED(app);
    QApplication::setApplicationName(QStringLiteral("Zorvo"));
    if (auto* dialogs = dynamic_cast<zv::sys::QtDialogs*>(&zv::sys::Dialogs::standard()))
        dialogs->setHelpHandler(ShowHelpContext);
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
