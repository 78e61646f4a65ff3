/*
 * Runs the start-up data module against a FakePlatform set up in a temporary folder, from one
 * table of cases. Each case alters the platform, builds TdmSysDatasettings and checks three
 * things: whether construction halted by throwing TStartupHalted, every message in the order
 * logged, and, where given, the platform calls and the globals the module writes. The globals are
 * cleared before each case, because all cases share one process and one test. Further tests pin
 * the required library versions and the connection string, and show that the engine settings the
 * module sets reach an open TableDataSet.
 */
#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "FakeStartupPlatform.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

namespace {

struct StartCase {
    const char* name;
    std::function<void(FakePlatform&)> arrange;
    bool halts;
    // Lines may contain %1 for the data folder and %2 for today's date as dd.MM.yyyy; both are
    // filled in before comparing.
    QStringList log;                                     // every message, in order
    std::function<void(FakePlatform&)> check = nullptr;  // further expectations
};

// Shared last line of each library-version message.
const QString kTooOld = QStringLiteral(
    "Sjekk at ingen andre maskiner bruker Zor2x eller Zorvo, og installer på nytt!");

class StartupTest : public ::testing::Test {
protected:
    // Resets every global the start-up module assigns. The case loop calls it again before each
    // case, so no case sees values left by the one before it.
    void SetUp() override
    {
        DataPath.clear();
        LocalPath.clear();
        ServerMode = false;
        ServerDataPath.clear();
        ConnectionString.clear();
        RenewTables = false;
        CurTableFile.clear();
    }
};

TEST_F(StartupTest, Cases)
{
    const StartCase cases[] = {
        {"everything in place", [](FakePlatform&) {}, false, {},
         [](FakePlatform& p) {
             // With nothing changed the start-up runs in this order: the module checks that it is
             // alone on NMK50, checks the NMK50 index, then opens NMK50 on its first tag. The
             // connection it tests is the one it stores.
             EXPECT_EQ(DataPath, p.dataFolder());
             EXPECT_FALSE(ServerMode);
             EXPECT_FALSE(RenewTables);
             EXPECT_EQ(CurTableFile, p.dataFolder() + QStringLiteral("/NMK50.DBF"));
             EXPECT_EQ(p.testedConnection, ConnectionString);
             EXPECT_TRUE(ConnectionString.startsWith(
                 QStringLiteral("Provider=VFPOLEDB.1;Data Source=") + p.dataFolder() + QStringLiteral("/zor.dbc;")));
             EXPECT_EQ(p.calls, (QStringList{
                 QStringLiteral("AmAlone ") + CurTableFile,
                 QStringLiteral("CheckIndex ") + CurTableFile + QStringLiteral(" NMK50,T+KODE"),
                 QStringLiteral("open ") + CurTableFile + QStringLiteral(" NMK50")}));
         }},
        {"no ekovdata.ini", [](FakePlatform& p) { p.ini.clear(); }, true, {QStringLiteral("test dialog")},
         [](FakePlatform& p) { EXPECT_TRUE(p.calls.isEmpty()); }},
        {"blank data path", [](FakePlatform& p) { p.ini[QStringLiteral("Data/DataPath")] = QStringLiteral("  "); },
         true, {QStringLiteral("test dialog")}},
        {"data path that does not exist",
         [](FakePlatform& p) { p.ini[QStringLiteral("Data/DataPath")] = p.dataFolder() + QStringLiteral("/borte"); },
         true, {QStringLiteral("test dialog")}},
        {"missing zor.dbc", [](FakePlatform& p) { QFile::remove(p.dataFolder() + QStringLiteral("/ZOR.DBC")); },
         true,
         {QStringLiteral("message: Du mangler ZOR.DBC i dataområdet!\rKontakt VORLIX AS for å få tilsendt filen!")}},
        {"container found without regard to case",
         [](FakePlatform& p) {
             // Only the case of the container's name changes, and the start-up must still find it.
             QFile::rename(p.dataFolder() + QStringLiteral("/ZOR.DBC"), p.dataFolder() + QStringLiteral("/zor.dbc"));
         },
         false, {}},
        {"NMK50 without its index is rebuilt",
         [](FakePlatform& p) { QFile::remove(p.dataFolder() + QStringLiteral("/NMK50.CDX")); }, false, {},
         [](FakePlatform& p) {
             ASSERT_FALSE(p.calls.isEmpty());
             // A missing NMK50.CDX is rebuilt before anything else is done with the table, from
             // the full NMK50 tag list.
             EXPECT_EQ(p.calls.first(), QStringLiteral("TabReindex ") + p.dataFolder()
                                            + QStringLiteral("/NMK50.DBF NMK50,T+KODE,NMK502,T+UP(TEKST),TABID,TABID"));
         }},
        {"NMK50 index cannot be rebuilt",
         [](FakePlatform& p) {
             QFile::remove(p.dataFolder() + QStringLiteral("/NMK50.CDX"));
             // A failed rebuild halts the start-up with a message telling the user to start ZOR.
             p.reindexResult = -1;
         },
         true, {QStringLiteral("message: Kunne ikke åpne NMK50. Start opp ZOR for å rette feilen!")}},
        {"NMK50 missing altogether",
         [](FakePlatform& p) {
             // With the table itself gone the message names the missing file, and no rebuild is
             // attempted.
             QFile::remove(p.dataFolder() + QStringLiteral("/NMK50.DBF"));
             QFile::remove(p.dataFolder() + QStringLiteral("/NMK50.CDX"));
         },
         true, {QStringLiteral("message: Kunne ikke åpne %1/NMK50.DBF for TabID-kontroll. Kontakt VORLIX\rFeil: Filen finnes ikke")},
         [](FakePlatform& p) { EXPECT_FALSE(p.calls.join(' ').contains(QStringLiteral("TabReindex"))); }},
        {"a library too old",
         [](FakePlatform& p) { p.setLibrary(QStringLiteral("zvcheck"), QStringLiteral("7.10.0.0")); }, true,
         {QStringLiteral("message: Du bør minst ha versjon 7.300 av zvcheck.dll installert!\rDu har nå versjon 7.1000 datert %2\r") + kTooOld}},
        {"a library without version",
         [](FakePlatform& p) { p.setLibrary(QStringLiteral("ZorvRapp"), QString()); }, true,
         {QStringLiteral("message: Du bør minst ha versjon 1.701 av ZorvRapp.dll installert!\rDu har nå versjon \r") + kTooOld}},
        {"a missing library",
         [](FakePlatform& p) { QFile::remove(p.programFolder() + QStringLiteral("/libtextfold.so")); }, true,
         {QStringLiteral("message: Du bør minst ha versjon 1.001 av textfold.dll installert!\rDu har nå versjon \r") + kTooOld}},
        {"a newer library",
         [](FakePlatform& p) { p.setLibrary(QStringLiteral("textfold"), QStringLiteral("1.1.0.0")); }, false, {}},
        {"upper-case library cannot be loaded", [](FakePlatform& p) { p.upperLoads = false; }, true, {}},
        {"UP cannot be bound", [](FakePlatform& p) { p.bindFails = QStringLiteral("MyUpper mangler"); }, true,
         {QStringLiteral("message: Kunne ikke knytte UP til textfold.dll!\rMyUpper mangler")}},
        {"UP bound from an existing registration file of any case",
         [](FakePlatform& p) { FakePlatform::touch(p.windowsFolder() + QStringLiteral("/SDECDX.UDF")); }, false, {},
         [](FakePlatform& p) { EXPECT_EQ(p.boundFrom, p.windowsFolder() + QStringLiteral("/SDECDX.UDF")); }},
        {"existing registration file left alone",
         [](FakePlatform& p) {
             // A registration file already present under the upper-case name, with other content,
             // is used as it stands; it is neither rewritten nor joined by a lower-case one.
             QFile f(p.windowsFolder() + QStringLiteral("/SDECDX.UDF"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("[udf01]\nDLLName32=annet.dll\n");
         },
         false, {},
         [](FakePlatform& p) {
             QFile f(p.windowsFolder() + QStringLiteral("/SDECDX.UDF"));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             EXPECT_EQ(f.readAll(), QByteArray("[udf01]\nDLLName32=annet.dll\n"));
             EXPECT_FALSE(QFile::exists(p.windowsFolder() + QStringLiteral("/sdecdx.udf")));
         }},
        {"registration file written",
         [](FakePlatform&) {}, false, {},
         [](FakePlatform& p) {
             // Without an existing file one is written under the lower-case name with the UP
             // binding to MyUpper in textfold.dll, and nothing is left behind in the temp folder.
             EXPECT_EQ(p.boundFrom, p.windowsFolder() + QStringLiteral("/sdecdx.udf"));
             QFile f(p.windowsFolder() + QStringLiteral("/sdecdx.udf"));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             EXPECT_EQ(QString::fromUtf8(f.readAll()),
                       QStringLiteral("[udf01]\nDLLName32=textfold.dll\nDLLFuncName=MyUpper\n"
                                      "xBaseFuncName=UP\nReturnType=STRING\nParam1Type=STRING\n"));
             EXPECT_TRUE(QDir(p.tempFolder()).entryList(QDir::Files).isEmpty());
         }},
        {"registration file cannot be placed",
         [](FakePlatform& p) {
             // A plain file where the windows folder should be makes placing the registration file
             // fail. The start-up halts with an information message and still leaves the temp
             // folder empty.
             QDir(p.windowsFolder()).removeRecursively();
             FakePlatform::touch(p.windowsFolder());   // a file where the folder should be
         },
         true,
         {QStringLiteral("information: Installasjonskontroll...: Du mangler en driver som må installeres av en "
                         "administrator!\rDriveren er delvis installert!\r\rDu må starte maskinen på nytt for å "
                         "fullføre installasjonen.")},
         [](FakePlatform& p) { EXPECT_TRUE(QDir(p.tempFolder()).entryList(QDir::Files).isEmpty()); }},
        {"/I renews NMK50 on Yes",
         [](FakePlatform& p) {
             // The switch is accepted in lower case. One Yes is queued for the renewal question,
             // and after renewing, the index check is not run.
             p.args << QStringLiteral("/i");
             p.answers = {true};
         },
         false, {QStringLiteral("question 9999: Vil du fornye %1/NMK50.DBF?")},
         [](FakePlatform& p) {
             EXPECT_TRUE(RenewTables);
             EXPECT_TRUE(p.calls.contains(QStringLiteral("TabForny ") + p.dataFolder()
                                          + QStringLiteral("/NMK50.DBF T,C,1,0 NMK50,T+KODE")));
             EXPECT_FALSE(p.calls.join(' ').contains(QStringLiteral("CheckIndex")));
         }},
        {"/I answered No leaves NMK50",
         [](FakePlatform& p) {
             // Answering No skips renewal, and the index check is skipped as well.
             p.args << QStringLiteral("/I");
             p.answers = {false};
         },
         false, {QStringLiteral("question 9999: Vil du fornye %1/NMK50.DBF?")},
         [](FakePlatform& p) {
             EXPECT_FALSE(p.calls.join(' ').contains(QStringLiteral("TabForny")));
             EXPECT_FALSE(p.calls.join(' ').contains(QStringLiteral("CheckIndex")));
         }},
        {"another switch is not /I", [](FakePlatform& p) { p.args << QStringLiteral("/X") << QStringLiteral("/I"); },
         false, {}, [](FakePlatform&) { EXPECT_FALSE(RenewTables); }},
        {"NMK50 in use elsewhere is not examined", [](FakePlatform& p) { p.alone = false; }, false, {},
         [](FakePlatform& p) {
             // When NMK50 is not held alone the table is not examined, so CurTableFile stays empty
             // and only two platform calls are logged.
             EXPECT_TRUE(CurTableFile.isEmpty());
             EXPECT_EQ(p.calls.size(), 2);
         }},
        {"server that does not answer",
         [](FakePlatform& p) {
             // No port is set, so the connect line shows 5000. The server does not answer, so the
             // module falls back to the local data folder but keeps the server's data path.
             p.registry[QStringLiteral("Settings\\Server/Active")] = true;
             p.registry[QStringLiteral("Settings\\Server/Address")] = QStringLiteral("tjener");
             p.registry[QStringLiteral("Settings\\Server/User")] = QStringLiteral("ola");
             p.registry[QStringLiteral("Settings\\Server/Datapath")] = QStringLiteral("/srv/data");
         },
         false,
         {QStringLiteral("connect tjener:5000 ola"), QStringLiteral("message: Serverfeil :Tjeneren svarer ikke")},
         [](FakePlatform& p) {
             EXPECT_FALSE(ServerMode);
             EXPECT_EQ(ServerDataPath, QStringLiteral("/srv/data"));
             EXPECT_EQ(DataPath, p.dataFolder());
         }},
        {"server that answers",
         [](FakePlatform& p) {
             // Only a port is set, so address and user are empty in the connect line.
             p.registry[QStringLiteral("Settings\\Server/Active")] = true;
             p.registry[QStringLiteral("Settings\\Server/Port")] = 6000;
             p.registry[QStringLiteral("Settings\\Server/Datapath")] = p.serverFolder();
             p.serverAnswers = true;
         },
         false, {QStringLiteral("connect :6000 ")},
         [](FakePlatform& p) {
             EXPECT_TRUE(ServerMode);
             // The SQL provider's statements go to the server's database.
             EXPECT_TRUE(ConnectionString.startsWith(QStringLiteral("Provider=VFPOLEDB.1;Data Source=")
                                                     + p.serverFolder() + QStringLiteral("/zor.dbc;")));
             // The code table is opened on the server's data folder, and
             // neither checked nor mended through the station's folder.
             EXPECT_EQ(p.calls, QStringList{QStringLiteral("open ") + p.serverFolder() + QStringLiteral("/NMK50.DBF NMK50")});
         }},
        {"/I in server mode says the tables are renewed on the server",
         [](FakePlatform& p) {
             // NMK50.CDX is removed locally, yet only the server's NMK50 is opened: in server mode
             // the switch only sets RenewTables and explains that renewal must be done on the
             // server machine.
             p.registry[QStringLiteral("Settings\\Server/Active")] = true;
             p.registry[QStringLiteral("Settings\\Server/Port")] = 6000;
             p.registry[QStringLiteral("Settings\\Server/Datapath")] = p.serverFolder();
             p.serverAnswers = true;
             p.args << QStringLiteral("/I");
             QFile::remove(QDir(p.dataFolder()).filePath(QStringLiteral("NMK50.CDX")));
         },
         false,
         {QStringLiteral("connect :6000 "),
          QStringLiteral("message: Dette gjøres på databaseserveren: Tabellene kontrolleres og fornyes i datamappen på "
                         "servermaskinen.\r\rLogg på maskinen der zvserver kjører, stopp tjenesten, start Zorvo der med "
                         "datamappen som lokal datamappe (uten server), gjør det der, og start tjenesten igjen.")},
         [](FakePlatform& p) {
             EXPECT_TRUE(RenewTables);
             EXPECT_EQ(p.calls, QStringList{QStringLiteral("open ") + p.serverFolder() + QStringLiteral("/NMK50.DBF NMK50")});
         }},
        {"connection test fails", [](FakePlatform& p) { p.connectionOpens = false; }, true,
         {QStringLiteral("message: VFPOLEDB - drivere!\rKontakt VORLIX AS for å få tilsendt filen!\rDataområde: "
                         "%1/\rFeilmelding: Finner ikke ZOR.DBC")}},
        {"SQL provider missing", [](FakePlatform& p) { p.missingPackage = QStringLiteral("libsqlite3-0"); }, true,
         {QStringLiteral("message: Programmet mangler datadrivere. Installer pakken libsqlite3-0 og start opp "
                         "programmet på nytt!")}},
        {"local work folder c:\\pelnis",
         [](FakePlatform& p) { QDir(p.localFixedPath(QStringLiteral("c:\\"))).mkpath(QStringLiteral("pelnis")); },
         false, {},
         [](FakePlatform& p) { EXPECT_EQ(LocalPath, p.localFixedPath(QStringLiteral("c:\\pelnis"))); }},
    };

    // Each case runs on a new temporary folder and platform, so files a case removes or writes
    // never reach the next one.
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        FakePlatform platform(dir.path());
        c.arrange(platform);
        bool halted = false;
        try {
            // The constructor runs the whole start-up and registers itself in dmSysDatasettings; a
            // halt is signalled only by TStartupHalted.
            TdmSysDatasettings dm(platform);
            EXPECT_EQ(dmSysDatasettings, &dm);
            EXPECT_TRUE(dm.CheckedTables.isEmpty());
        } catch (const TStartupHalted&) {
            halted = true;
        }
        EXPECT_EQ(halted, c.halts);
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        QStringList expected;
        for (const QString& line : c.log)
            expected << QString(line).replace(QStringLiteral("%1"), platform.dataFolder())
                            .replace(QStringLiteral("%2"), today);
        EXPECT_EQ(platform.log, expected);
        // Each queued answer must have been taken by a question, so a question the start-up no
        // longer asks is caught here.
        EXPECT_TRUE(platform.answers.empty()) << "unanswered questions";
        if (c.check)
            c.check(platform);
    }
}

TEST(TdmSysDatasettings, RequiredVersionsInOrder)
{
    // The versions must come in this order, which is the order their messages are checked in.
    const auto v = TdmSysDatasettings::RequiredVersions();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_STREQ(v[0].dll, "zvcheck.dll");
    EXPECT_STREQ(v[0].version, "7.300");
    EXPECT_STREQ(v[1].dll, "ZorvRapp.dll");
    EXPECT_STREQ(v[1].version, "1.701");
    EXPECT_STREQ(v[2].dll, "textfold.dll");
    EXPECT_STREQ(v[2].version, "1.001");
}

TEST(TdmSysDatasettings, ConnectionString)
{
    // The data folder gets /zor.dbc in lower case, followed by a fixed list of provider options.
    EXPECT_EQ(TdmSysDatasettings::BuildConnectionString(QStringLiteral("/srv/zor")),
              QStringLiteral("Provider=VFPOLEDB.1;Data Source=/srv/zor/zor.dbc;Mode=Share Deny None;"
                             "Extended Properties=\"\";User ID=\"\";Password=\"\";Mask Password=False;"
                             "Cache Authentication=False;Encrypt Password=False;Collating Sequence=MACHINE;"
                             "DSN=\"\";Deleted=True;ENGINEBEHAVIOR=90;TABLEVALIDATE=0;REFRESH=5;REPROCESS=5"));
}

} // namespace

#include "db/EngineSettings.h"
#include "db/TableDataSet.h"
#include "sys/FixedClock.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

namespace {

// The engine settings the start-up module makes reach every table: exact
// seeks and comparisons while the switch is on, two-digit years in the
// hundred years from ten years back.
TEST_F(StartupTest, TheEngineSettingsReachTheTables)
{
    // A fixed clock at 2026-06-01 makes the century window run from 2016 to 2115, ten years back
    // from the clock's year.
    zv::sys::FixedClock clock(QDate(2026, 6, 1));
    zv::sys::ScopedService<zv::sys::Clock> clockScope(clock);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakePlatform platform(dir.path());
    // Exact matching is left switched on beforehand; building the module must turn it off again.
    zv::db::engineSettings().exact = true;   // left on by an earlier run of the switch
    TdmSysDatasettings dm(platform);
    EXPECT_FALSE(dm.ApolloEnv1.exact);
    EXPECT_EQ(dm.ApolloEnv1.centuryWindow, 10);
    EXPECT_TRUE(dm.ApolloEnv1.deleted);

    // Two rows, ABC and AB, in a six-character field with a KODE tag, so that partial and padded
    // keys can be told apart.
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("NMK97.DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0"));
    {
        auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        for (const char* kode : {"ABC", "AB"}) {
            xb::Record rec = cursor->table().blank();
            cursor->table().setValue(rec, 0, xb::Value::chars(kode));
            cursor->append(rec);
        }
        xb::TagDefinition tag;
        tag.name = "KODE";
        tag.keyExpression = "KODE";
        cursor->createTag(tag);
    }
    zv::db::TableDataSet table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("NMK97"));
    table.setIndexName(QStringLiteral("KODE"));
    table.open();
    table.first();
    // With exact off, "A" is found as a prefix of a key, and KODE = "A" holds for a longer value.
    EXPECT_TRUE(table.findKey(QStringLiteral("A")));
    EXPECT_TRUE(table.test(QStringLiteral("KODE = \"A\"")));
    {
        // Exact is on only while the scope lives. Then "A" is no longer found, while "AB" padded
        // to the field's width of six is; after the scope ends, the prefix match works again.
        zv::db::ExactScope exact;
        EXPECT_TRUE(dm.ApolloEnv1.exact);
        EXPECT_FALSE(table.findKey(QStringLiteral("A")));
        EXPECT_TRUE(table.findKey(QStringLiteral("AB    ")));
        EXPECT_FALSE(table.test(QStringLiteral("KODE = \"A\"")));
    }
    EXPECT_FALSE(dm.ApolloEnv1.exact);
    EXPECT_TRUE(table.findKey(QStringLiteral("A")));
    // "15" lies before the window (2016 to 2115), "16" in it.
    EXPECT_EQ(table.evaluate(QStringLiteral("DTOS(CTOD(\"01.01.15\"))")).toString(), QStringLiteral("21150101"));
    EXPECT_EQ(table.evaluate(QStringLiteral("DTOS(CTOD(\"01.01.16\"))")).toString(), QStringLiteral("20160101"));
}

} // namespace
