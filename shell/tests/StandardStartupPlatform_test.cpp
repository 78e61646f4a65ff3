/*
 * Checks how the data settings module starts on the standard platform. The fixture creates private
 * program, Windows and temp folders and points environment variables at them. It links the real
 * libraries into the program folder, has mkdemo build a demo data folder and its ini file, loads
 * the check library and clears the start-up globals. Each StartCase alters that setup, then
 * constructs TdmSysDatasettings, catches any halt, and compares the halt flag and the exact dialog
 * texts before running its own check. PlatformServices calls the platform's methods directly,
 * without a start-up.
 */
#include "shell/StandardStartupPlatform.h"
#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "sys/Halt.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cctype>
#include <functional>
#include <string>

namespace {

// The start-up checks on the program's own platform: the real libraries next
// to the test program, a demo data folder made by mkdemo, and private
// program, Windows and settings folders.
class StandardStartup : public zv::sys::test::PrivateEnvironment {
public:
    using PrivateEnvironment::path;

    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        // The old name is put back in TearDown, so later tests see the name they started with.
        savedName_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Zorvo"));
        program = makeFolder(QStringLiteral("prog"));
        setVariable("ZORVO_PROGRAM_DIR", program.toLocal8Bit());
        setVariable("ZORVO_WINDOWS_DIR", makeFolder(QStringLiteral("windows")).toLocal8Bit());
        setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("temp")).toLocal8Bit());
        // The libraries are linked rather than copied, so a case can remove one link and put its
        // own file in that place.
        for (const char* lib : {"libzvcheck.so", "libZorvRapp.so", "libtextfold.so"})
            ASSERT_TRUE(QFile::link(QStringLiteral(ZV_BIN_DIR "/") + QLatin1String(lib),
                                    QDir(program).filePath(QLatin1String(lib))));
        data = path(QStringLiteral("data"));
        QProcess mk;
        // The ini path points into the program folder, where the upper-case case renames the file.
        mk.start(QStringLiteral(ZV_BIN_DIR "/mkdemo"),
                 {data, QStringLiteral("--ini"), QDir(program).filePath(QStringLiteral("ekovdata.ini"))});
        // mkdemo gets up to 120000 ms, two minutes; a timeout or a non-zero exit stops the setup.
        ASSERT_TRUE(mk.waitForFinished(120000));
        ASSERT_EQ(mk.exitCode(), 0);
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/libzvcheck.so")));
        // These globals are cleared so that a value left by an earlier case cannot pass as one
        // that start-up set.
        DataPath.clear();
        CurTableFile.clear();
        ConnectionString.clear();
        ServerMode = false;
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(savedName_);
        PrivateEnvironment::TearDown();
    }

    QString program;
    QString data;

private:
    QString savedName_;
};

// arrange runs before start-up, and texts lists every dialog text in the order shown. check may be
// null, as it is for the two cases that halt.
struct StartCase {
    const char* name;
    std::function<void(StandardStartup&)> arrange;
    bool halts;
    QStringList texts;
    std::function<void(StandardStartup&)> check;
};

const StartCase kStartCases[] = {
    {"a new demo folder", [](StandardStartup&) {}, false, {},
     [](StandardStartup& t) {
         EXPECT_EQ(DataPath, t.data);
         EXPECT_EQ(CurTableFile, QDir(t.data).filePath(QStringLiteral("NMK50.DBF")));
         EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("windows/sdecdx.udf"))));
     }},
    {"NMK50 without its index is rebuilt",
     [](StandardStartup& t) { ASSERT_TRUE(QFile::remove(QDir(t.data).filePath(QStringLiteral("NMK50.CDX")))); },
     false, {},
     [](StandardStartup& t) { EXPECT_TRUE(QFile::exists(QDir(t.data).filePath(QStringLiteral("NMK50.CDX")))); }},
    {"ekovdata.ini written in upper case",
     [](StandardStartup& t) {
         ASSERT_TRUE(QFile::rename(QDir(t.program).filePath(QStringLiteral("ekovdata.ini")),
                                   QDir(t.program).filePath(QStringLiteral("EKOVDATA.INI"))));
     },
     false, {}, [](StandardStartup& t) { EXPECT_EQ(DataPath, t.data); }},
    {"missing container",
     [](StandardStartup& t) { ASSERT_TRUE(QFile::remove(QDir(t.data).filePath(QStringLiteral("ZOR.DBC")))); }, true,
     {QStringLiteral("Du mangler ZOR.DBC i dataområdet!\rKontakt VORLIX AS for å få tilsendt filen!")}, nullptr},
    {"an active server setting falls back to the data folder",
     [](StandardStartup&) {
         // Server mode is switched on for an address with no port written, so the expected text
         // names the port as 5000. Start-up must report that failure and still open the demo
         // folder.
         zv::sys::Registry reg = zv::sys::Registry::application();
         reg.writeBool(QStringLiteral("Settings\\Server"), QStringLiteral("Active"), true);
         reg.writeString(QStringLiteral("Settings\\Server"), QStringLiteral("Address"), QStringLiteral("tjener"));
     },
     false,
     {QStringLiteral("Serverfeil :Fikk ikke kontakt med databaseserveren tjener:5000 over en kryptert forbindelse. "
                     "Sjekk adressen og porten, og at tjenesten kjører.")},
     [](StandardStartup& t) {
         EXPECT_FALSE(ServerMode);
         EXPECT_EQ(DataPath, t.data);
     }},
    {"a library too old",
     [](StandardStartup& t) {
         // The library is replaced by an empty versioned file with a link to it. Because the file
         // is written during the test, the expected text carries today's date.
         QFile::remove(QDir(t.program).filePath(QStringLiteral("libtextfold.so")));
         QFile f(QDir(t.program).filePath(QStringLiteral("libtextfold.so.1.0.0.0")));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.close();
         ASSERT_TRUE(QFile::link(QStringLiteral("libtextfold.so.1.0.0.0"),
                                 QDir(t.program).filePath(QStringLiteral("libtextfold.so"))));
     },
     true, {QStringLiteral("Du bør minst ha versjon 1.001 av textfold.dll installert!\rDu har nå versjon 1.000 datert ")
            + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))
            + QStringLiteral("\rSjekk at ingen andre maskiner bruker Zor2x eller Zorvo, og installer på nytt!")},
     nullptr},
};

class StandardStartupCases : public StandardStartup, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StandardStartupCases, Run)
{
    const StartCase& c = GetParam();
    c.arrange(*this);
    zv::sys::TestDialogs dialogs;
    zv::sys::HaltTrap trap;
    TStandardStartupPlatform platform;
    // Constructing the module runs the whole start-up. A halt throws Halted, which is caught here
    // so the halt flag and the texts can still be compared.
    try {
        TdmSysDatasettings dm(platform);
    } catch (const zv::sys::Halted&) {
    }
    EXPECT_EQ(trap.halted(), c.halts);
    EXPECT_EQ(dialogs.texts(), c.texts);
    // Cases that halt have no check, because start-up stopped before it set any globals.
    if (c.check)
        c.check(*this);
}

// Test names may only hold letters, digits and underscores, so every other character becomes '_';
// for example, "a library too old" becomes "a_library_too_old".
INSTANTIATE_TEST_SUITE_P(Start, StandardStartupCases, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(StandardStartup, PlatformServices)
{
    TStandardStartupPlatform platform;
    zv::sys::Registry reg = zv::sys::Registry::application();
    // The stored value wins over the default: Port returns 6000, not 5000. User was never written,
    // so its default empty string comes back.
    reg.writeInteger(QStringLiteral("Settings\\Server"), QStringLiteral("Port"), 6000);
    reg.writeBool(QStringLiteral("Settings\\Server"), QStringLiteral("Active"), true);
    EXPECT_EQ(platform.registryValue(QStringLiteral("Settings\\Server"), QStringLiteral("Port"), 5000), QVariant(6000));
    EXPECT_EQ(platform.registryValue(QStringLiteral("Settings\\Server"), QStringLiteral("Active"), false), QVariant(true));
    EXPECT_EQ(platform.registryValue(QStringLiteral("Settings\\Server"), QStringLiteral("User"), QString()),
              QVariant(QString()));

    zv::sys::TestDialogs dialogs;
    // The answers are used in order: the first question gets Yes, so the call returns true, and
    // the second gets No, so it returns false.
    dialogs.answer(zv::sys::DialogButton::Yes).answer(zv::sys::DialogButton::No);
    EXPECT_TRUE(platform.confirmYesNoHelp(QStringLiteral("Vil du fornye X?"), 9999));
    EXPECT_FALSE(platform.confirmYesNoHelp(QStringLiteral("Vil du fornye Y?"), 9999));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].message.helpContext, 9999);
    EXPECT_EQ(dialogs.shown()[0].message.buttons, zv::sys::DialogButtons::YesNoHelp);

    zv::sys::HaltTrap trap;
    // halt() throws rather than ending the process, and the trap records that it was called.
    EXPECT_THROW(platform.halt(), zv::sys::Halted);
    EXPECT_TRUE(trap.halted());

    EXPECT_TRUE(platform.missingSqlProviderPackage().isEmpty());
    // "borte" was never created, so the connection fails; the folder mkdemo made connects.
    EXPECT_THROW(platform.testConnection(TdmSysDatasettings::BuildConnectionString(path(QStringLiteral("borte")))),
                 std::exception);
    EXPECT_NO_THROW(platform.testConnection(TdmSysDatasettings::BuildConnectionString(data)));
    EXPECT_THROW(platform.openCodeTable(QDir(data).filePath(QStringLiteral("NMK99.DBF")), QStringLiteral("NMK50")),
                 std::exception);
    EXPECT_THROW(platform.connectServer(QStringLiteral("tjener"), 5000, QStringLiteral("ola")), std::exception);
    // The path is given in lower case, but the indexes come back the same as for the upper-case
    // name NMK50.
    EXPECT_EQ(platform.tableIndexes(QStringLiteral("/x/nmk50.dbf")), QString::fromLatin1(TableIndexes("NMK50")));
}

} // namespace
