/*
 * Checks how the Folders lookups choose their paths: each named folder can be redirected by its
 * own environment variable, and otherwise falls back to a default built from the fixture's paths.
 * The tests also cover the per-user private temporary folder and how it repairs its permissions,
 * the mapping of shell folder numbers and drive-letter paths into the home folder, and the
 * case-insensitive name lookup behind findFile and resolve. Every test runs on the
 * PrivateEnvironment fixture and uses its path, makeFolder and setVariable to build folders and
 * set variables.
 */
#include "sys/Folders.h"

#include "sys/testing/PrivateEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <functional>

using zv::sys::Folders;

namespace {

class FoldersTest : public zv::sys::test::PrivateEnvironment {};

// Pairs a variable name with the lookup it should steer; std::function lets the static member
// functions sit together in one table.
struct Override {
    const char* variable;
    std::function<QString()> folder;
};

// One entry per folder lookup; each entry sets only its own variable.
const Override kOverrides[] = {
    {"ZORVO_PROGRAM_DIR", &Folders::programFolder},
    {"ZORVO_SYSTEM_DIR", &Folders::systemFolder},
    {"ZORVO_WINDOWS_DIR", &Folders::windowsFolder},
    {"ZORVO_TEMP_DIR", &Folders::tempFolder},
    {"ZORVO_HOME_DIR", &Folders::homeFolder},
    {"ZORVO_CONFIG_DIR", &Folders::configFolder},
};

} // namespace

TEST_F(FoldersTest, EveryFolderFollowsItsEnvironmentVariable)
{
    for (const Override& o : kOverrides) {
        const QString dir = makeFolder(QString::fromLatin1(o.variable));
        // The variable gets a trailing slash but the expected value has none, so each lookup is
        // checked to drop it. For example, ZORVO_TEMP_DIR set to "<dir>/" must read back as
        // "<dir>".
        setVariable(o.variable, (dir + u'/').toLocal8Bit());
        EXPECT_EQ(o.folder(), dir) << o.variable;
    }
}

TEST_F(FoldersTest, DefaultsWithoutOverrides)
{
    // With no variables set, the program folder is the executable's directory and the system
    // folder equals it, while home and config come from the fixture's paths.
    EXPECT_EQ(Folders::programFolder(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(Folders::systemFolder(), Folders::programFolder());
    EXPECT_EQ(Folders::homeFolder(), path("home"));
    EXPECT_EQ(Folders::configFolder(), path("config") + "/Vorlix");
    EXPECT_EQ(Folders::windowsFolder(), path("config") + "/Vorlix/windows");
    // The windows folder must exist as a directory, not just be named, so the lookup creates it.
    EXPECT_TRUE(QFileInfo(Folders::windowsFolder()).isDir());
    // cleanPath normalises the platform temp path, such as a trailing slash, before the two are
    // compared.
    EXPECT_EQ(Folders::tempFolder(), QDir::cleanPath(QDir::tempPath()));
}

TEST_F(FoldersTest, ThePrivateTemporaryFolderIsTheUsersAloneAndNeverOneSomebodyElsePutThere)
{
    const QString tmp = makeFolder(QStringLiteral("tmp"));
    setVariable("ZORVO_TEMP_DIR", tmp.toUtf8());
    // The private folder is the temp folder plus a fixed prefix and the numeric user id, so uid
    // 1000 gives "<tmp>/<prefix>1000".
    const QString own = tmp + QStringLiteral("/zorvo-") + QString::number(::getuid());
    // Owner-only read, write and search. Qt reports both the Owner and the User flags for a file
    // the current user owns, so both sets are expected.
    const QFileDevice::Permissions userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(Folders::privateTempFolder(), own);
    EXPECT_EQ(QFile::permissions(own), userOnly);
    // Widened by someone: narrowed again.
    QFile::setPermissions(own, userOnly | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // A second call checks the mode of the existing folder and narrows it again.
    EXPECT_EQ(Folders::privateTempFolder(), own);
    EXPECT_EQ(QFile::permissions(own), userOnly);
    // A link in its place (to a folder others read) is not followed.
    QDir(own).removeRecursively();
    const QString other = makeFolder(QStringLiteral("andres"));
    // A symlink now stands at the expected name and points at a separate folder the fixture made.
    ASSERT_TRUE(QFile::link(other, own));
    const QString chosen = Folders::privateTempFolder();
    // The link is not followed; a fresh folder named by the expected path plus a dash and a suffix
    // is chosen instead.
    EXPECT_TRUE(chosen.startsWith(own + QLatin1Char('-'))) << chosen.toStdString();
    EXPECT_EQ(QFile::permissions(chosen), userOnly);
    // Repeat calls with the same temp folder return that same chosen folder, even though the link
    // is still there.
    EXPECT_EQ(Folders::privateTempFolder(), chosen) << "made once for the run";
    // A file that cannot be a folder: none.
    setVariable("ZORVO_TEMP_DIR", (tmp + QStringLiteral("/fil")).toUtf8());
    QFile f(tmp + QStringLiteral("/fil"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(Folders::privateTempFolder().isEmpty());
}

TEST_F(FoldersTest, BlankOverrideIsIgnored)
{
    // A value of only blanks counts as unset, so the default home is used.
    setVariable("ZORVO_HOME_DIR", QByteArray("  "));
    EXPECT_EQ(Folders::homeFolder(), path("home"));
}

TEST_F(FoldersTest, SpecialFoldersByShellNumber)
{
    // Numbers 36 and 37 map to the windows and system folders; 43 and 0 give an empty optional
    // rather than any path.
    EXPECT_EQ(Folders::specialFolder(36), Folders::windowsFolder());
    EXPECT_EQ(Folders::specialFolder(37), Folders::systemFolder());
    EXPECT_FALSE(Folders::specialFolder(43).has_value());
    EXPECT_FALSE(Folders::specialFolder(0).has_value());
}

TEST_F(FoldersTest, WindowsPathsMapUnderHome)
{
    // Creates the on-disk spelling PELNIS/Arkiv so that differently cased input can take it up.
    makeFolder("home/PELNIS/Arkiv");
    const QString home = path("home");
    // C: paths land directly under home and take the on-disk spelling of folders that exist, but
    // keep the given spelling past them. Other drive letters become a subfolder named by the
    // letter, and a path with no drive only has its separators turned into slashes. For example,
    // "c:\pelnis\arkiv\brev.doc" finds PELNIS and Arkiv, then keeps brev.doc as given; a trailing
    // backslash is dropped.
    const struct {
        const char* windows;
        QString local;
    } cases[] = {
        {"c:\\pelnis", home + "/PELNIS"},
        {"C:\\PELNIS\\", home + "/PELNIS"},
        {"c:\\pelnis\\arkiv\\brev.doc", home + "/PELNIS/Arkiv/brev.doc"},
        {"c:\\ny\\mappe", home + "/ny/mappe"},
        {"C:", home},
        {"c:\\", home},
        {"d:\\Data\\x.ini", home + "/d/Data/x.ini"},
        {"relativ\\sti", "relativ/sti"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Folders::fromWindowsPath(QString::fromUtf8(c.windows)), c.local) << c.windows;
}

TEST_F(FoldersTest, FindFileIgnoresLetterCase)
{
    const QString dir = makeFolder("data");
    ASSERT_TRUE(zv::sys::test::writeAll(dir + "/NMK50.DBF", "x"));
    ASSERT_TRUE(zv::sys::test::writeAll(dir + "/zor.dbc", "x"));
    makeFolder("data/Imported");
    // A null found means no match is expected; an empty name finds nothing rather than the folder
    // itself, and folders are matched as well as files.
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"NMK50.DBF", "NMK50.DBF"}, {"nmk50.dbf", "NMK50.DBF"}, {"Nmk50.Dbf", "NMK50.DBF"},
        {"ZOR.DBC", "zor.dbc"},     {"imported", "Imported"},   {"nmk50.cdx", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const QString expected = c.found ? dir + u'/' + QString::fromLatin1(c.found) : QString();
        EXPECT_EQ(Folders::findFile(dir, QString::fromLatin1(c.name)), expected) << c.name;
    }
}

TEST_F(FoldersTest, FindFilePrefersTheExactName)
{
    const QString dir = makeFolder("data");
    // Two names that differ only in case can coexist on a case-sensitive file system, and the
    // exact match wins over a case-insensitive one.
    ASSERT_TRUE(zv::sys::test::writeAll(dir + "/Tempfil.dbf", "a"));
    ASSERT_TRUE(zv::sys::test::writeAll(dir + "/TEMPFIL.DBF", "b"));
    EXPECT_EQ(Folders::findFile(dir, "Tempfil.dbf"), dir + "/Tempfil.dbf");
    EXPECT_EQ(Folders::findFile(dir, "TEMPFIL.DBF"), dir + "/TEMPFIL.DBF");
}

TEST_F(FoldersTest, ResolveKeepsSpellingOnDiskAndGivenSpellingBeyond)
{
    makeFolder("base/Mail/IN");
    // Backslashes count as separators, and parts that exist take their disk spelling (Mail/IN)
    // while the rest keep the given spelling (Ny.eml, out). An empty relative path gives the base
    // unchanged.
    EXPECT_EQ(Folders::resolve(path("base"), "mail\\in\\Ny.eml"), path("base") + "/Mail/IN/Ny.eml");
    EXPECT_EQ(Folders::resolve(path("base"), "mail/out"), path("base") + "/Mail/out");
    EXPECT_EQ(Folders::resolve(path("base"), ""), path("base"));
}
