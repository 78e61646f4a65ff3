// The start of work in the main window, on a copy of the demo folder: the
// version records and the renewals after an update, the log-in and log-out
// records of the workstations, the news once a day, the daily backup, the
// undo of a laboratory import, and the Hjelp menu's tools.
#include "DemoProgram.h"
#include "foreign/ForeignProgram.h"

#include "shell/AreaActions.h"
#include "shell/frmTraceList.h"

#include "core/LabTablesBackup.h"
#include "core/uDataModule.h"
#include "core/zvTableConst.h"
#include "db/TableDataSet.h"
#include "framework/uHTML.h"
#include "laboratory/LabDataImport.h"
#include "office/ZipArchive.h"
#include "sys/FixedClock.h"
#include "sys/FixedMachine.h"
#include "sys/Halt.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <optional>

#include <sys/stat.h>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using Stored = zv::test::StoredRecord;

namespace {

const QDate kMonday(2026, 12, 14);

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class StartOfWork : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        stationA.name = QStringLiteral("KONTOR-A");
        stationA.addresses = {QStringLiteral("00-1A-2B-3C-4D-5E")};   // key "300   "
        stationA.ip = QStringLiteral("10.0.0.17");
        version_ = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(QStringLiteral("3.8.0"));
        noWaitingLabData();
    }

    // The setting LABDAT names an empty folder: no notice of waiting data.
    void noWaitingLabData()
    {
        const QString empty = makeFolder(QStringLiteral("labdata-tom"));
        writeStarRecord(QStringLiteral("LABDAT"), {{QStringLiteral("TEKST"), empty.left(30)}, {QStringLiteral("MERKNAD"), empty}});
    }

    // This workstation's identity; its station letter is K.
    void useMachine(zv::sys::FixedMachine& machine)
    {
        machine_.reset();
        machine_ = std::make_unique<zv::sys::ScopedMachine>(machine);
        WriteStation(QStringLiteral("K"));
    }

    void TearDown() override
    {
        main.reset();
        machine_.reset();
        QCoreApplication::setApplicationVersion(version_);
        SetShowHTMLRunner({});
        DemoProgram::TearDown();
    }

    // A new copy of the demo folder and an empty local work folder.
    void freshFolders()
    {
        main.reset();
        demo.reset();
        QDir(path(QStringLiteral("data"))).removeRecursively();
        QDir(LocalPath).removeRecursively();
        QDir().mkpath(LocalPath);
        demo = std::make_unique<zv::test::DemoFolder>(path(QStringLiteral("data")));
        ASSERT_TRUE(demo->ok());
        TdmStandard::CheckedTables().clear();
        dialogs->clear();
        noWaitingLabData();
    }

    // The program of this workstation started: the main window created.
    void start() { main = std::make_unique<TfrmMain1>(); }

    // The login's OK: the user of the run, the window shown.
    void showAfterLogin(const QString& name = QStringLiteral("Demobruker"))
    {
        main->Sec()->UserCode = zv::test::DemoFolder::userCode();
        main->Sec()->UserName = name;
        main->Sec()->Rights.fill(0xFF);
        main->ApplyRights();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    // The shared record "*" + kode of the code table, as stored.
    QList<Stored> starRecords(const QString& kode) const
    {
        return stored(QStringLiteral("NMK50"), [&](const Stored& r) {
            return r.value(QStringLiteral("T")) == QLatin1String("*") && r.value(QStringLiteral("KODE")) == kode;
        });
    }

    // Writes fields of the record "*" + kode as another program would,
    // creating it when missing.
    void writeStarRecord(const QString& kode, const QMap<QString, QVariant>& values)
    {
        TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(QStringLiteral("NMK50.DBF"));
        t.setIndexName(QStringLiteral("NMK50"));
        t.open();
        if (t.findKey(QStringLiteral("*") + kode, true)) {
            t.edit();
        } else {
            t.append();
            t.field(QStringLiteral("T")).setValue(QStringLiteral("*"));
            t.field(QStringLiteral("KODE")).setValue(kode);
        }
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }

    void removeStarRecord(const QString& kode)
    {
        TableDataSet t;
        t.setDatabaseName(demo->path());
        t.setTableName(QStringLiteral("NMK50.DBF"));
        t.setIndexName(QStringLiteral("NMK50"));
        t.open();
        while (t.findKey(QStringLiteral("*") + kode, true))
            t.deleteRecord();
    }

    zv::sys::FixedMachine stationA;
    zv::sys::FixedMachine stationB;
    QString version_;
    std::unique_ptr<zv::sys::ScopedMachine> machine_;
};

// ---------------------------------------------------------------- versions

TEST_F(StartOfWork, TheVersionRecordDecidesTheRenewalsAndIsThenWrittenWithTheRunningVersion)
{
    const struct {
        const char* name;
        const char* recorded;   // nullptr: no record
        bool warned;            // "Du har nå en lavere versjon ..."
        bool carryOn;           // the answer to the warning
        bool labRenewed;        // NMK24 and NMK241
        bool cardsRenewed;      // NMK01
    } cases[] = {
        {"no record", nullptr, false, true, false, false},
        {"from 1.010", "1.010", false, true, true, true},
        {"from 3.000", "3.000", false, true, true, false},
        {"the same version", "3.800", false, true, false, false},
        {"a newer program was here, carry on", "4.100", true, true, false, false},
        {"a newer program was here, stop", "4.100", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolders();
        if (c.recorded)
            writeStarRecord(QStringLiteral("ZORVO "), {{QStringLiteral("TEKST"), QLatin1String(c.recorded)}});
        else
            removeStarRecord(QStringLiteral("ZORVO "));
        // A table an update brought is made when it is missing.
        ASSERT_TRUE(QFile::remove(demo->filePath(QStringLiteral("NMKVARL.CDX"))));
        const ino_t lab = Inode(demo->filePath(QStringLiteral("NMK24.DBF")));
        const ino_t labRows = Inode(demo->filePath(QStringLiteral("NMK241.DBF")));
        const ino_t cards = Inode(demo->filePath(QStringLiteral("NMK01.DBF")));
        const int samples = stored(QStringLiteral("NMK24")).size();
        if (c.warned)
            dialogs->answer(c.carryOn ? DialogButton::Yes : DialogButton::No);
        zv::sys::HaltTrap trap;
        try {
            start();
        } catch (const zv::sys::Halted&) {
        }
        EXPECT_EQ(trap.halted(), !c.carryOn);
        const QStringList texts = dialogs->texts();
        EXPECT_EQ(!texts.isEmpty() && texts.front().startsWith(QStringLiteral("Du har nå en lavere versjon")), c.warned)
            << texts.join(QLatin1Char('|')).toStdString();
        if (c.warned) {
            EXPECT_EQ(texts.front(), QStringLiteral("Du har nå en lavere versjon av programmet enn du tildigere har hatt "
                                                    "installert!\rDu har versjon: 3.800, men burde ha versjon: 4.100\r"
                                                    "Er du helt sikker på at du vil fortsette?"));
        }
        EXPECT_EQ(Inode(demo->filePath(QStringLiteral("NMK24.DBF"))) != lab, c.labRenewed);
        EXPECT_EQ(Inode(demo->filePath(QStringLiteral("NMK241.DBF"))) != labRows, c.labRenewed);
        EXPECT_EQ(Inode(demo->filePath(QStringLiteral("NMK01.DBF"))) != cards, c.cardsRenewed);
        EXPECT_EQ(stored(QStringLiteral("NMK24")).size(), samples) << "a renewal keeps every record";
        const QList<Stored> record = starRecords(QStringLiteral("ZORVO "));
        ASSERT_EQ(record.size(), 1);
        EXPECT_EQ(record[0].value(QStringLiteral("TEKST")).trimmed(), c.carryOn ? QStringLiteral("3.800")
                                                                                 : QString::fromLatin1(c.recorded));
        EXPECT_FALSE(record[0].value(QStringLiteral("TABID")).trimmed().isEmpty());
        if (c.carryOn) {
            EXPECT_TRUE(QFile::exists(demo->filePath(QStringLiteral("NMKVARL.CDX"))));
        }
        main.reset();
    }
}

// ---------------------------------------------------------------- log-in records

TEST_F(StartOfWork, EachWorkstationKeepsItsOwnLogInRecord)
{
    zv::sys::FixedClock clock(kMonday, QTime(8, 0));
    zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
    {
        useMachine(stationA);
        start();
        showAfterLogin(QStringLiteral("Kari Bakken Holm"));
        QList<Stored> a = starRecords(QStringLiteral("300   "));
        ASSERT_EQ(a.size(), 1);
        EXPECT_EQ(a[0].value(QStringLiteral("PLSU")).trimmed(), QStringLiteral("INN14.12.2026 08:00:00"));
        EXPECT_EQ(a[0].value(QStringLiteral("DATO")), QStringLiteral("20261214"));
        EXPECT_EQ(a[0].value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Kari Bakken Holm"));
        EXPECT_EQ(a[0].value(QStringLiteral("DIVERSE")).trimmed(), QStringLiteral("10.0.0.17"));
        EXPECT_FALSE(a[0].value(QStringLiteral("TABID")).trimmed().isEmpty());
        clock.set(QDateTime(kMonday, QTime(15, 45, 30)));
        main.reset();   // the program ends
    }
    // Station B has no address: its computer name stands in the record.
    stationB.name = QStringLiteral("KONTOR-B");
    stationB.addresses = {QStringLiteral("00-00-00-00-00-01")};   // key "1     "
    stationB.ip.clear();
    {
        useMachine(stationB);
        clock.set(QDateTime(kMonday, QTime(16, 0)));
        start();
        showAfterLogin(QStringLiteral("Ola Nordmann"));
    }
    const QList<Stored> a = starRecords(QStringLiteral("300   "));
    const QList<Stored> b = starRecords(QStringLiteral("1     "));
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(a[0].value(QStringLiteral("PLSU")).trimmed(), QStringLiteral("UT14.12.202615:45:30"));
    EXPECT_EQ(a[0].value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Kari Bakken Holm"));
    EXPECT_EQ(b[0].value(QStringLiteral("PLSU")).trimmed(), QStringLiteral("INN14.12.2026 16:00:00"));
    EXPECT_EQ(b[0].value(QStringLiteral("DIVERSE")).trimmed(), QStringLiteral("KONTOR-B"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(StartOfWork, ALogInLeftOpenOnAnEarlierDayIsToldAtTheNextLogIn)
{
    zv::sys::FixedClock clock(kMonday.addDays(-3), QTime(9, 15, 2));
    zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
    useMachine(stationA);
    start();
    showAfterLogin(QStringLiteral("Kari Bakken Holm"));
    clock.set(QDateTime(kMonday, QTime(8, 0)));
    main.reset();
    // The program was killed: no log-out mark.
    writeStarRecord(QStringLiteral("300   "), {{QStringLiteral("PLSU"), QStringLiteral("INN11.12.2026 09:15:02")}});
    // A workstation whose address has the same byte sum shares the record.
    stationB = stationA;
    stationB.addresses = {QStringLiteral("5E-4D-3C-2B-1A-00")};
    useMachine(stationB);
    start();
    dialogs->clear();
    showAfterLogin(QStringLiteral("Ola Nordmann"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Kari Bakken Holm er allerede pålogget på maskin KONTOR-A "
                                                           "10.0.0.17 siden 11.12.2026 09:15:02?")});
    const QList<Stored> shared = starRecords(QStringLiteral("300   "));
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0].value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Ola Nordmann"));
    EXPECT_EQ(shared[0].value(QStringLiteral("PLSU")).trimmed(), QStringLiteral("INN14.12.2026 08:00:00"));
}

// ---------------------------------------------------------------- news

TEST_F(StartOfWork, TheNewsPageOpensOnTheFirstStartOfADayAcrossWorkstations)
{
    const QString site = makeFolder(QStringLiteral("nyheter"));
    QDir().mkpath(site + QStringLiteral("/mhv"));
    QFile page(site + QStringLiteral("/mhv/nyheter.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Nytt i Zorvo</h1><p>Ny rapport for tilsynsplan.</p></body></html>");
    page.close();
    writeStarRecord(QStringLiteral("NYHETS"), {{QStringLiteral("TEKST"), site.left(30)}, {QStringLiteral("MERKNAD"), site}});
    // The news were last shown the day before this test's Monday, whatever
    // day the demo folder was made.
    writeStarRecord(QStringLiteral("NEWS  "), {{QStringLiteral("DATO"), kMonday.addDays(-1)}});
    QStringList shown;
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        shown << preview.windowTitle() + QLatin1Char(':') + preview.WebBrowser->toPlainText().simplified();
        return 0;
    });
    zv::sys::FixedClock clock(kMonday, QTime(7, 30));
    zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
    const QString news = QStringLiteral("eKov Nyheter:Nytt i Zorvo Ny rapport for tilsynsplan.");
    {
        useMachine(stationA);
        start();
        showAfterLogin();
        EXPECT_EQ(shown, QStringList{news});
        main->hide();
        main->show();   // shown again the same day
        EXPECT_EQ(shown.size(), 1);
        main.reset();
    }
    stationB.addresses = {QStringLiteral("00-00-00-00-00-01")};
    useMachine(stationB);
    clock.set(QDateTime(kMonday, QTime(9, 0)));
    start();
    showAfterLogin();
    EXPECT_EQ(shown.size(), 1) << "another workstation the same day";
    main.reset();
    clock.set(QDateTime(kMonday.addDays(1), QTime(8, 0)));
    start();
    showAfterLogin();
    EXPECT_EQ(shown.size(), 2) << "the next day";
    const QList<Stored> record = starRecords(QStringLiteral("NEWS  "));
    ASSERT_EQ(record.size(), 1);
    EXPECT_EQ(record[0].value(QStringLiteral("DATO")), QStringLiteral("20261215"));
    // "&Nyheter" in the Hjelp menu opens it whenever the user asks.
    main->Hjelp1->aboutToShow();
    ASSERT_TRUE(main->Nyheter1->isVisible());
    main->Nyheter1->trigger();
    EXPECT_EQ(shown.size(), 3);
}

// ---------------------------------------------------------------- daily backup

struct BackupCase {
    const char* name;
    const char* letter;        // of the record "*INIT"; nullptr: no record
    int lastDay;               // day of December of the last backup; 0: no date
    std::optional<DialogButton> answer;
    const char* question;      // the text asked or told, "" for none
    bool halted;
    bool madeBackup;
};

TEST_F(StartOfWork, TheDailyBackupFollowsTheLetterOfTheBackupWorkstation)
{
    // This workstation is station K (the fixture's ekovdata.ini).
    const QString lastRun = QStringLiteral("Sikkerhetskopi ble sist kjørt 11.12.2026.\r");
    const BackupCase cases[] = {
        {"mandatory here", "K", 11, {}, "", false, true},
        {"mandatory here, already made today", "K", 14, {}, "", false, false},
        {"mandatory elsewhere", "A", 11, {}, "Stasjon A skal startes først. Dette er stasjon K!\rLukk Pelnis/PC på alle "
                                               "maskiner, og start opp stasjon A på nytt!", true, false},
        {"optional here, yes", "k", 11, DialogButton::Yes, "Vil du kjøre komprimert sikkerhetskopi nå?", false, true},
        {"optional here, no", "k", 11, DialogButton::No, "Vil du kjøre komprimert sikkerhetskopi nå?", false, false},
        {"optional elsewhere, start", "a", 11, DialogButton::Yes,
         "Vil du kjøre starte opp uten at det er kjørt sikkerhetskopiering fra stasjon a?", false, false},
        {"optional elsewhere, stop", "a", 11, DialogButton::No,
         "Vil du kjøre starte opp uten at det er kjørt sikkerhetskopiering fra stasjon a?", true, false},
        {"switched off", " ", 11, {}, "", false, false},
        {"no record", nullptr, 0, {}, "", false, false},
        {"a letter without a date yet", "K", 0, {}, "", false, true},
    };
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolders();
        zv::sys::FixedClock clock(kMonday, QTime(7, 0));
        zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
        if (!c.letter)
            removeStarRecord(QStringLiteral("INIT  "));
        else
            writeStarRecord(QStringLiteral("INIT  "),
                            {{QStringLiteral("DIVERSE"), QLatin1String(c.letter)},
                             {QStringLiteral("PLSU"), (c.lastDay ? QDate(2026, 12, c.lastDay).toString(QStringLiteral("dd.MM.yyyy"))
                                                                : QString(10, QLatin1Char(' ')))
                                                          + QStringLiteral("kept")}});
        if (c.answer)
            dialogs->answer(*c.answer);
        zv::sys::HaltTrap trap;
        try {
            start();
        } catch (const zv::sys::Halted&) {
        }
        EXPECT_EQ(trap.halted(), c.halted);
        const QString expected = QString::fromUtf8(c.question);
        if (expected.isEmpty()) {
            EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(dialogs->texts().size(), 1);
            EXPECT_EQ(dialogs->texts()[0], c.answer ? lastRun + expected : expected);
        }
        const QString copy = QDir(LocalPath).filePath(QStringLiteral("BACKUP2.ZIP"));
        EXPECT_EQ(QFile::exists(copy), c.madeBackup);
        EXPECT_EQ(QFile::exists(QDir(LocalPath).filePath(QStringLiteral("backup.zip"))), c.madeBackup);
        const QList<Stored> record = starRecords(QStringLiteral("INIT  "));
        ASSERT_EQ(record.size(), 1) << "the record is there after every start";
        if (c.madeBackup) {
            EXPECT_EQ(record[0].value(QStringLiteral("PLSU")).trimmed(), QStringLiteral("14.12.2026kept"));
            const zv::office::ZipArchive zip = zv::office::ZipArchive::open(copy);
            for (const char* file : {"NMK50.DBF", "NMK50.FPT", "NMK24.DBF", "NMKK50.FPT", "ZOR.DBC", "ZOR.DCT",
                                     "ZOR.DCX", "firmalogo.bmp", "ordre.htm"})
                EXPECT_GE(zip.find(QLatin1String(file)), 0) << file;
            for (const char* file : {"NMK50.CDX", "eukode.txt"})
                EXPECT_LT(zip.find(QLatin1String(file)), 0) << file;
            QFile log(QDir(LocalPath).filePath(QStringLiteral("Startzip.txt")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(log.readAll());
            EXPECT_TRUE(text.contains(QStringLiteral("Bruker ") + copy)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Setter inn ny dato for siste backup")));
            EXPECT_TRUE(text.endsWith(QStringLiteral("Låser opp NMK50\n")));
        } else if (c.lastDay) {
            EXPECT_TRUE(record[0].value(QStringLiteral("PLSU")).startsWith(QDate(2026, 12, c.lastDay).toString(QStringLiteral("dd.MM.yyyy"))));
        }
        main.reset();
    }
}

TEST_F(StartOfWork, TheBackupCopyOfTheDayReplacesTheOneOfFourWeeksAgo)
{
    writeStarRecord(QStringLiteral("INIT  "), {{QStringLiteral("DIVERSE"), QStringLiteral("K")},
                                               {QStringLiteral("PLSU"), QStringLiteral("27.12.2026")}});
    const QString copy = QDir(LocalPath).filePath(QStringLiteral("BACKUP0.ZIP"));
    QFile old(copy);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the copy of four weeks ago");
    old.close();
    zv::sys::FixedClock clock(QDate(2026, 12, 28), QTime(7, 0));
    zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
    start();
    EXPECT_GE(zv::office::ZipArchive::open(copy).find(QStringLiteral("NMK50.DBF")), 0);
    EXPECT_EQ(QDir(LocalPath).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{QStringLiteral("backup.zip"), QStringLiteral("BACKUP0.ZIP")}));
    // The next start the same day makes none.
    main.reset();
    ASSERT_TRUE(QFile::remove(copy));
    start();
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(StartOfWork, AFailingBackupIsReportedAndTheProgramStarts)
{
    writeStarRecord(QStringLiteral("INIT  "), {{QStringLiteral("DIVERSE"), QStringLiteral("K")},
                                               {QStringLiteral("PLSU"), QStringLiteral("11.12.2026")}});
    QFile damaged(QDir(LocalPath).filePath(QStringLiteral("backup.zip")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no zip at all");
    damaged.close();
    zv::sys::FixedClock clock(kMonday, QTime(7, 0));
    zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
    start();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("Kunne ikke kjøre ZIP-backup: Kan ikke åpne ")))
        << dialogs->texts()[0].toStdString();
    EXPECT_TRUE(main->TraceLines().join(QLatin1Char('\n')).contains(QStringLiteral("***** Feilet med ZIP-backup")));
    // Not marked as made, and the table is free again.
    EXPECT_TRUE(starRecords(QStringLiteral("INIT  ")).value(0).value(QStringLiteral("PLSU")).startsWith(QStringLiteral("11.12.2026")));
    EXPECT_FALSE(QFile::exists(QDir(LocalPath).filePath(QStringLiteral("BACKUP2.ZIP"))));
    TableDataSet codes;
    codes.setDatabaseName(demo->path());
    codes.setTableName(QStringLiteral("NMK50.DBF"));
    codes.setIndexName(QStringLiteral("NMK50"));
    codes.open();
    ASSERT_TRUE(codes.findKey(QStringLiteral("*INIT  "), true));
    EXPECT_NO_THROW(codes.edit());
    codes.cancel();
}

TEST_F(StartOfWork, WhileAnotherWorkstationChecksTheBackupThisOneStartsWithoutIt)
{
    writeStarRecord(QStringLiteral("INIT  "), {{QStringLiteral("DIVERSE"), QStringLiteral("A")},
                                               {QStringLiteral("PLSU"), QStringLiteral("11.12.2026")}});
    TableDataSet other;   // station A checks the day's backup now
    other.setDatabaseName(demo->path());
    other.setTableName(QStringLiteral("NMK50.DBF"));
    other.setIndexName(QStringLiteral("NMK50"));
    other.open();
    ASSERT_TRUE(other.findKey(QStringLiteral("*INIT  "), true));
    other.edit();
    start();   // station K would be told to wait for A, but the check is A's now
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(LocalPath).filePath(QStringLiteral("backup.zip"))));
    EXPECT_TRUE(QFile(QDir(LocalPath).filePath(QStringLiteral("Startzip.txt"))).exists());
    other.cancel();
}

// ---------------------------------------------------------------- laboratory import and its undo

class LabUndo : public StartOfWork {
protected:
    // The copy's own folder of exchange files in the setting LABDAT.
    QString useOwnLabDataFolder()
    {
        const QString folder = demo->filePath(QStringLiteral("Labdata")) + QLatin1Char('/');
        writeStarRecord(QStringLiteral("LABDAT"), {{QStringLiteral("TEKST"), folder.left(30)}, {QStringLiteral("MERKNAD"), folder}});
        return folder;
    }

    QMap<QString, QList<Stored>> labTables() const
    {
        QMap<QString, QList<Stored>> tables;
        for (const QString& t : LabTableNames())
            tables.insert(t, stored(t));
        return tables;
    }

    QAction* verktoy(const char* name)
    {
        main->Verkty1->aboutToShow();
        if (QLatin1String(name) == QLatin1String("acLabImport"))
            return main->AreaActions()->Action(QStringLiteral("acLabImport"));
        return main->AngreLab1;
    }

    void import()
    {
        dialogs->answer(DialogButton::Yes);   // "Vil du importere labprøver nå?"
        SetShowHTMLRunner([](TfrmHTML&) { return 0; });
        QAction* action = verktoy("acLabImport");
        ASSERT_TRUE(action->isVisible());
        action->trigger();
        dialogs->clear();
    }
};

TEST_F(LabUndo, AngreInnlesingPutsBackAllFourTablesAsTheyWereBeforeTheImport)
{
    useOwnLabDataFolder();
    start();
    showAfterLogin();
    dialogs->clear();
    EXPECT_FALSE(verktoy("AngreLab1")->isEnabled()) << "no copy yet";
    const auto before = labTables();
    import();
    EXPECT_NE(labTables(), before) << "the import wrote samples";
    ASSERT_TRUE(QFile::exists(demo->filePath(QStringLiteral("&NMK24.DBF"))));
    EXPECT_TRUE(QFile::exists(demo->filePath(QStringLiteral("&NMK24.FPT"))));
    EXPECT_TRUE(QFile::exists(demo->filePath(QStringLiteral("&NMKK51.DBF"))));

    QAction* undo = verktoy("AngreLab1");
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_EQ(main->Verkty1->actions().indexOf(undo),
              main->Verkty1->actions().indexOf(main->AreaActions()->Action(QStringLiteral("acLabImport"))) + 1);
    dialogs->answer(DialogButton::Yes);   // "Er du helt sikker?"
    dialogs->answer(DialogButton::Yes);   // "Vil du virkelig tilbakestille siste import?"
    undo->trigger();
    EXPECT_EQ(dialogs->texts().value(0), QStringLiteral("Er du helt sikker?"));
    EXPECT_EQ(dialogs->texts().value(1), QStringLiteral("Vil du virkelig tilbakestille siste import?"));
    EXPECT_EQ(labTables(), before);
    for (const QString& t : LabTableNames())
        EXPECT_FALSE(QFile::exists(demo->filePath(QLatin1Char('&') + t + QStringLiteral(".DBF")))) << t.toStdString();
    EXPECT_TRUE(QDir(demo->path()).entryList({QStringLiteral("*.tmp")}).isEmpty());
    EXPECT_FALSE(verktoy("AngreLab1")->isEnabled());
    // The indexes follow the data put back: every sample is found by its id.
    TableDataSet samples;
    samples.setDatabaseName(demo->path());
    samples.setTableName(QStringLiteral("NMK24.DBF"));
    samples.setIndexName(QStringLiteral("NMK24"));
    samples.open();
    for (const Stored& s : before.value(QStringLiteral("NMK24")))
        EXPECT_TRUE(samples.findKey(s.value(QStringLiteral("PRVID")), true)) << s.value(QStringLiteral("PRVID")).toStdString();
    EXPECT_EQ(samples.recordCount(), before.value(QStringLiteral("NMK24")).size());
}

TEST_F(LabUndo, ATableInUseLeavesAllFourTablesAsTheyAre)
{
    useOwnLabDataFolder();
    start();
    showAfterLogin();
    import();
    const auto imported = labTables();
    TableDataSet inUse;   // another workstation has the analyses open
    inUse.setDatabaseName(demo->path());
    inUse.setTableName(QStringLiteral("NMK241.DBF"));
    inUse.open();
    dialogs->answer(DialogButton::Yes);
    dialogs->answer(DialogButton::Yes);
    verktoy("AngreLab1")->trigger();
    ASSERT_EQ(dialogs->texts().size(), 3);
    EXPECT_EQ(dialogs->texts()[2], QStringLiteral("Kunne ikke gjenopprette NMK241.DBF\rTabellen er i bruk. Sørg for at "
                                                  "ingen bruker denne modulen nå!"));
    inUse.close();
    EXPECT_EQ(labTables(), imported);
    for (const QString& t : LabTableNames())
        EXPECT_TRUE(QFile::exists(demo->filePath(QLatin1Char('&') + t + QStringLiteral(".DBF")))) << t.toStdString();
    EXPECT_TRUE(QDir(demo->path()).entryList({QStringLiteral("*.tmp")}).isEmpty());
}

// Another program of the family has the samples open (idle in a form, its
// open marked as such programs mark it on Linux): the import makes no backup
// copy and imports nothing, says which table is in use, and every table
// stays as it was.
TEST_F(LabUndo, AnotherProgramWithASampleTableOpenStopsTheImportBeforeItsBackup)
{
    useOwnLabDataFolder();
    start();
    showAfterLogin();
    dialogs->clear();
    const auto before = labTables();
    zv::testing::ForeignProgram other(demo->filePath(QStringLiteral("NMK24.DBF")).toStdString(), "shared");
    ASSERT_TRUE(other.opened()) << other.greeting();
    dialogs->answer(DialogButton::Yes);   // "Vil du importere labprøver nå?"
    SetShowHTMLRunner([](TfrmHTML&) { return 0; });
    verktoy("acLabImport")->trigger();
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Vil du importere labprøver nå?"),
                                             QStringLiteral("Kunne ikke ta sikkerhetskopi av NMK24.DBF\rTabellen er i "
                                                            "bruk. Sørg for at ingen bruker denne modulen nå!")}));
    other.quit();
    EXPECT_EQ(labTables(), before);
    EXPECT_FALSE(QFile::exists(demo->filePath(QStringLiteral("&NMK24.DBF"))));
    EXPECT_FALSE(verktoy("AngreLab1")->isEnabled());
}

TEST_F(LabUndo, OnlyTheSystemManagerPutsBackTheCopies)
{
    useOwnLabDataFolder();
    start();
    showAfterLogin();
    import();
    main->Sec()->Rights[size_t(akSystem)] = rtRead;
    verktoy("AngreLab1")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Bare systemansvarlig kan lese inn sikkerhetskopien!")});
    EXPECT_TRUE(QFile::exists(demo->filePath(QStringLiteral("&NMK24.DBF"))));
}

TEST_F(LabUndo, WaitingDataAreToldAtTheStartOfWorkByTheRightsOfTheUser)
{
    useOwnLabDataFolder();
    const struct {
        uint8_t mhv;
        QStringList told;
    } cases[] = {
        {0xFF, {QStringLiteral("Det er kommet nye labdata!\rDu kan importere fra Verktøy-menyen!")}},
        {rtRead, {QStringLiteral("Det er kommet nye labdata!\rDu må ha adgang på status-nivå i bedrift for å importere!")}},
        {0, {}},
    };
    for (const auto& c : cases) {
        start();
        main->Sec()->UserName = QStringLiteral("Demobruker");
        main->Sec()->Rights.fill(0xFF);
        main->Sec()->Rights[size_t(akMhv)] = c.mhv;
        dialogs->clear();
        main->show();
        EXPECT_EQ(dialogs->texts(), c.told);
        main.reset();
    }
}

// ---------------------------------------------------------------- Hjelp menu and the main window's tools

TEST_F(StartOfWork, TheHjelpMenuShowsTheToolsOfTheSystemManager)
{
    start();
    showAfterLogin();
    main->Sec()->Rights[size_t(akSystem)] = rtRead;
    main->Hjelp1->aboutToShow();
    EXPECT_FALSE(main->TraceList1->isVisible());
    EXPECT_FALSE(main->TestError1->isVisible());
    EXPECT_TRUE(main->Nyheter1->isVisible());
    main->Sec()->Rights[size_t(akSystem)] = 0xFF;
    main->Hjelp1->aboutToShow();
    ASSERT_TRUE(main->TraceList1->isVisible());
    ASSERT_TRUE(main->TraceList1->isEnabled());

    // "TraceList" shows the trace lines and follows new ones; a second click closes it.
    main->TraceList1->trigger();
    ASSERT_NE(main->TraceWindow(), nullptr);
    ASSERT_TRUE(main->TraceWindow()->isVisible());
    EXPECT_TRUE(main->TraceWindow()->traceMemo->toPlainText().contains(QStringLiteral("Vellykket åpning av oppslagstabeller")));
    main->Trace(QStringLiteral("En ny linje"));
    EXPECT_TRUE(main->TraceWindow()->traceMemo->toPlainText().contains(QStringLiteral("En ny linje")));
    main->Hjelp1->aboutToShow();
    EXPECT_TRUE(main->TraceList1->isChecked());
    main->TraceList1->trigger();
    EXPECT_FALSE(main->TraceWindow()->isVisible());

    // "Test feillogg" raises a conversion error for the crash reporter.
    try {
        main->TestError1->trigger();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("' er ikke et gyldig tall"))) << e.what();
    }
}

TEST_F(StartOfWork, TheShortcutListHoldsTheItemsTheUserMayUse)
{
    start();
    showAfterLogin();
    main->Sec()->Rights[size_t(akMhv)] = 0;
    main->ApplyRights();
    QStringList names;
    for (int i = 0; i < main->lwMain->count(); ++i)
        names << main->lwMain->item(i)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("Adressater")));
    EXPECT_TRUE(names.contains(QStringLiteral("Arkiv")));
    EXPECT_FALSE(names.contains(QStringLiteral("Befaring"))) << "the page MHV is hidden";
    EXPECT_FALSE(names.contains(QStringLiteral("Status"))) << "an item of a visible page the user may not use";
    // A click on an item runs its action: the addressee list docks.
    const int at = names.indexOf(QStringLiteral("Adressater"));
    QListWidgetItem* item = main->lwMain->item(at);
    QTest::mouseClick(main->lwMain->viewport(), Qt::LeftButton, {}, main->lwMain->visualItemRect(item).center());
    EXPECT_NE(GridManager->ActiveForm(), nullptr);
}

TEST_F(StartOfWork, TheControlWithTheKeyboardIsYellowWhileItHasIt)
{
    start();
    showAfterLogin();
    QDialog dialog(main.get());
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    const QColor normal = first->palette().color(QPalette::Base);
    dialog.show();
    ASSERT_TRUE(zv::test::Activate(&dialog));
    first->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(first->palette().color(QPalette::Base), QColor(Qt::yellow));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(second->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(first->palette().color(QPalette::Base), normal);
}

} // namespace
