/*
 * Checks that the special-folder lookups follow the ZORVO_WINDOWS_DIR, ZORVO_SYSTEM_DIR and
 * ZORVO_TEMP_DIR variables set in a private environment. It also checks that GetSpecialFolder
 * answers an unsupported id with false and leaves its output argument as it was.
 */
#include "core/CommonFolders.h"

#include "sys/testing/PrivateEnvironment.h"

namespace {

class CommonFoldersTest : public zv::sys::test::PrivateEnvironment {};

TEST_F(CommonFoldersTest, SpecialFolders)
{
    const QString windows = makeFolder(QStringLiteral("win"));
    const QString system = makeFolder(QStringLiteral("sys"));
    const QString temp = makeFolder(QStringLiteral("tmp"));
    setVariable("ZORVO_WINDOWS_DIR", windows.toLocal8Bit());
    setVariable("ZORVO_SYSTEM_DIR", system.toLocal8Bit());
    setVariable("ZORVO_TEMP_DIR", temp.toLocal8Bit());

    const struct {
        int id;
        bool found;
        QString path;
    } cases[] = {
        {CSIDL_WINDOWS, true, windows},
        {CSIDL_SYSTEM, true, system},
        {CSIDL_PROGRAM_FILES_COMMON, false, QStringLiteral("uendret")},
        {0, false, QStringLiteral("uendret")},
    };
    for (const auto& c : cases) {
        // The sentinel shows whether a failed lookup wrote to the output argument.
        QString path = QStringLiteral("uendret");
        EXPECT_EQ(GetSpecialFolder(c.id, path), c.found) << c.id;
        EXPECT_EQ(path, c.path) << c.id;
    }
    EXPECT_EQ(WindowsFolder(), windows);
    EXPECT_EQ(SystemFolder(), system);
    EXPECT_EQ(TempFolder(), temp);
}

} // namespace
