// The program block of Zorvo: the application, the libraries it binds at
// start-up, the start-up checks, the login and the main window.
#include "shell/CheckGauge.h"
#include "shell/ProgramBlock.h"
#include "shell/StandardStartupPlatform.h"
#include "core/zvTableConst.h"
#include "framework/PrintLibraries.h"

#include "sys/CrashReport.h"

int main(int argc, char** argv)
{
    zv::sys::Application app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZV_PROGRAM_VERSION));
    InitialiseApplication(app);
    TCheckGauge checkProgress;
    SetCheckProgress(&checkProgress);
    LoadCheckDll();
    int code = 0;
    {
        TStandardStartupPlatform platform;
        code = RunProgramBlock(app, platform);
    }
    // The printing libraries loaded at the first print stay until here.
    FreeReportDll();
    FreeSvarDll();
    FreeCheckDll();
    SetCheckProgress(nullptr);
    return code;
}
