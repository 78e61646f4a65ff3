// Test main for test programs that need a QApplication. Windows are shown on
// Qt's offscreen platform unless the caller chose another one. The
// application is the program's own, so its event loop handles exceptions as
// the program's does (crash reports only where a test switches them on).
#include "sys/CrashReport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    zv::sys::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
