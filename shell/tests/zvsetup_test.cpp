/*
 * Tests of the settings dialog and of the functions that read and write the shared settings, kept
 * as T "*" rows of the code table, and the workstation's local settings, kept in the registry.
 * SetupTest fills the lookup tables, sets the station and a local folder, and opens the lookup
 * module; fillEverything then sets every field to a value unlike its default. Most tests press OK
 * through BitBtn1Click and compare what ReadSharedSettings and ReadLocalSettings return with what
 * the dialog's fields give, and Describe turns each set of shared settings into named lines so a
 * difference names its setting. Tests that check the dialog while it is on screen run exec with a
 * zero-delay timer that does the checks and closes it.
 */
#include "core/tests/LookupFixture.h"

#include "shell/zvsetup.h"
#include "testsupport/ServerFixture.h"

#include "archive/ArchiveSettings.h"

#include "sys/Registry.h"
#include "sys/SecretStore.h"
#include "sys/testing/TestDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using zv::lookuptest::LookupTest;
using zv::sys::Registry;
using zv::sys::TestDialogs;

namespace {

// Every setting as "NAME=value", so a difference names its setting.
std::vector<std::string> Describe(const TSharedSettings& s)
{
    // Flags are written as J and N, as the code table stores them.
    auto f = [](bool b) { return std::string(b ? "J" : "N"); };
    std::vector<std::string> out = {
        "KKODER=" + f(s.KKoder), "USELAB=" + f(s.UseLab), "USEMHV=" + f(s.UseMhv), "BARCOD=" + f(s.BarCode),
        "GRENSE=" + f(s.Limits), "TILSYN=" + f(s.Prosjekt), "SMTPAD=" + s.Smtp.toStdString(),
        "NYHETS=" + s.News.toStdString(),
        "KONTOR=" + s.Kontor.toStdString(), "KONNAV=" + s.Konnav.toStdString(), "MHVKUN=" + s.MhvKunde.toStdString(),
        "TEKSTR=" + s.DocFolder.toStdString(), "FYLKEN=" + s.County.toStdString(),
        "LABDAT=" + s.LabDataFolder.toStdString(), "IDENT=" + s.Ident.toStdString(),
        "GJELDE=" + s.Gjelder.toStdString(), "PROSED=" + s.Prosedyre.toStdString(),
        "PROVET=" + s.Provetager.toStdString(), "INIT=" + s.BackupMachine.toStdString()};
    // The five frequencies follow as repeated TKFREQ lines, in order.
    for (const QString& m : s.Frequencies)
        out.push_back("TKFREQ=" + m.toStdString());
    return out;
}

class SetupTest : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        // The T "W" rows are the sample takers; the sample-taker list's index 1 is stored as P2.
        appendRows("NMK50", {{{"T", "W"}, {"KODE", "P1"}, {"TEKST", "Per Prøvetaker"}, {"TABID", "      1"}},
                             {{"T", "W"}, {"KODE", "P2"}, {"TEKST", "Pål Prøvetaker"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "1804"}, {"TABID", "      3"}}});
        appendRows("NMKADR", {{{"REKV", "100"}, {"VIRID", "      7"}, {"NAVN", "Miljøkontoret"}},
                              {{"REKV", "MHV1"}, {"VIRID", "      8"}, {"NAVN", "Mattilsynet"}}});
        // The contact person with initials ABC at office 100 supplies the user's own address,
        // which the save stores with the local settings.
        appendRows("NMK54", {{{"REKV", "100"}, {"INITIAL", "ABC"}, {"EPOST", "anne@kommune.no"}}});
        // Station K; the refused-save test checks that it is still K afterwards.
        WriteStation(QStringLiteral("K"));
        // The lookup module is opened only after all rows are in place.
        openLookup();
        localDir = makeFolder(QStringLiteral("lokal"));
        // A local folder is set, so no test meets that field empty unless it clears it.
        Registry::application().writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
    }

    // Fills every field of the dialog with a value unlike its default.
    void fillEverything(TfrmSetup1& d)
    {
        // All five items of the general list are checked; item 0 is the K-code flag.
        for (int i = 0; i < 5; ++i)
            d.clbGenerelt->item(i)->setCheckState(Qt::Checked);
        d.cbBarCode->setChecked(true);
        d.cbLimits->setChecked(true);
        d.eSmtp->setText(QStringLiteral("smtp.kommune.no"));
        d.eNews->setText(QStringLiteral("https://nyheter.example.no/zorvo"));
        d.eOwnOffice->setText(QStringLiteral("100"));
        // Leaving the office field fills the office name from the addressee table.
        d.eOwnOfficeExit();
        d.eMhvCustomer->setText(QStringLiteral("MHV1"));
        d.eDocData->setText(QStringLiteral("/srv/dok"));
        d.eCounty->setText(QStringLiteral("18"));
        d.edLabdataPath->setText(QStringLiteral("/srv/lab"));
        d.eBackupMachine->setText(QStringLiteral("B"));
        d.eIdent->setText(QStringLiteral("1805"));
        d.edLocal->setText(QStringLiteral("M"));
        // Indexes 1, 4 and 1 are stored as E, H and P2.
        d.cbGjelder->setCurrentIndex(1);
        d.cbProsedyre->setCurrentIndex(4);
        d.cbProvetager->setCurrentIndex(1);
        // The empty third value is stored as 0.
        const char* months[5] = {"6", "120", "", "36", "1"};
        for (int i = 0; i < 5; ++i)
            d.mnd[size_t(i)]->setText(QString::fromLatin1(months[i]));
        // A new local folder, so the saved value is not the fixture's own.
        d.eLocalData->setText(makeFolder(QStringLiteral("lokal2")));
        d.eServerAddress->setText(QStringLiteral("tjener"));
        d.ePort->setText(QStringLiteral("6000"));
        d.eUser->setText(QStringLiteral("ola"));
        d.eServerDataPath->setText(QStringLiteral("ZOR"));
        d.cbLocalPrinter->setCurrentText(QStringLiteral("Skriver 1"));
        d.cbLabelPrinter->setCurrentText(QStringLiteral("Etikett 2"));
        d.cbCommonPrinter->setCurrentText(QStringLiteral("Felles 3"));
    }

    QString localDir;
};

TEST_F(SetupTest, FrequencyTextKeepsFixedPositions)
{
    // FrequencyText trims each value, writes 0 for an empty one, puts each into a 3-character slot
    // starting at its left edge and pads the whole text to 30. In the second case, "120" fills its
    // slot and the empty second value becomes "0", giving "1200" with no space between them;
    // FrequenciesOf reads the slots back by position, so it still gets 120 and 0.
    const struct {
        std::array<QString, 5> months;
        const char* text;
    } cases[] = {
        {{QStringLiteral("12"), QStringLiteral("24"), QStringLiteral("48"), QStringLiteral("72"), QStringLiteral("0")},
         "12 24 48 72 0                 "},
        {{QStringLiteral("120"), QString(), QStringLiteral(" 6 "), QStringLiteral("1"), QString()},
         "1200  6  1  0                 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrequencyText(c.months), QString::fromLatin1(c.text));
        std::array<QString, 5> back = FrequenciesOf(QString::fromLatin1(c.text));
        for (int i = 0; i < 5; ++i) {
            // A blank value reads back as 0, and the others trimmed.
            const QString expected = c.months[size_t(i)].trimmed().isEmpty() ? QStringLiteral("0") : c.months[size_t(i)].trimmed();
            EXPECT_EQ(back[size_t(i)], expected) << i;
        }
    }
}

TEST_F(SetupTest, EverySettingTheDialogWritesIsReadBack)
{
    // Every right, including the system right the save needs.
    user.Rights.fill(0xFF);
    TestDialogs dialogs;
    TfrmSetup1 d;
    fillEverything(d);
    // OK is pressed without exec; result() still shows whether the dialog accepted.
    d.BitBtn1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    const TSharedSettings stored = ReadSharedSettings(*lookup);
    // The stored shared settings equal what the filled-in fields give, setting by setting.
    EXPECT_EQ(Describe(stored), Describe(d.SharedFromFields()));
    EXPECT_TRUE(stored.KKoder && stored.UseLab && stored.UseMhv && stored.BarCode && stored.Limits && stored.Prosjekt);
    EXPECT_EQ(stored.Kontor, QStringLiteral("100"));
    EXPECT_EQ(stored.News, QStringLiteral("https://nyheter.example.no/zorvo"));
    EXPECT_EQ(stored.Konnav, QStringLiteral("Miljøkontoret"));
    EXPECT_EQ(stored.MhvKunde, QStringLiteral("MHV1"));
    EXPECT_EQ(stored.Gjelder, QStringLiteral("E"));
    EXPECT_EQ(stored.Prosedyre, QStringLiteral("H"));
    EXPECT_EQ(stored.Provetager, QStringLiteral("P2"));
    EXPECT_EQ(stored.BackupMachine, QStringLiteral("B"));
    EXPECT_EQ(stored.Frequencies, (std::array<QString, 5>{QStringLiteral("6"), QStringLiteral("120"), QStringLiteral("0"),
                                                          QStringLiteral("36"), QStringLiteral("1")}));
    // The dialog adds a trailing separator to the shared folders.
    EXPECT_EQ(stored.LabDataFolder, QStringLiteral("/srv/lab/"));
    EXPECT_EQ(stored.DocFolder, QStringLiteral("/srv/dok/"));

    const TLocalSettings local = ReadLocalSettings();
    EXPECT_EQ(local, d.LocalFromFields());
    // The address field was not filled; the value comes from the contact person with the user's
    // initials.
    EXPECT_EQ(local.MyAddr, QStringLiteral("anne@kommune.no"));   // from the user's contact person
    EXPECT_TRUE(local.WordLang);
    // The station code typed into edLocal.
    EXPECT_EQ(ReadStation(), QStringLiteral("M"));

    // Closing the dialog loaded them into the program-wide variables.
    EXPECT_EQ(DocPath, QStringLiteral("/srv/dok"));
    EXPECT_EQ(SmtpServer, QStringLiteral("smtp.kommune.no"));
    EXPECT_EQ(CountyNo, QStringLiteral("18"));
    EXPECT_EQ(HostMunicipality, QStringLiteral("1805"));
    EXPECT_TRUE(UseLimits);
    // The local path has no trailing separator.
    EXPECT_EQ(LocalPath, path(QStringLiteral("lokal2")));
    EXPECT_EQ(MyAddr, QStringLiteral("anne@kommune.no"));
    const Registry email(QStringLiteral("Software\\Vorlix\\email"));
    EXPECT_EQ(email.readString({}, QStringLiteral("Office")), QStringLiteral("Miljøkontoret"));
    EXPECT_EQ(email.readString({}, QStringLiteral("SMTP")), QStringLiteral("smtp.kommune.no"));
    const Registry app = Registry::application();
    EXPECT_EQ(app.readString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label")), QStringLiteral("Etikett 2"));
    EXPECT_EQ(app.readString(QStringLiteral("Settings\\Data"), QStringLiteral("Document")), QStringLiteral("/srv/dok"));

    // A second dialog shows what the first one stored.
    TfrmSetup1 again;
    // A new dialog loads what the first one stored.
    EXPECT_EQ(Describe(again.SharedFromFields()), Describe(stored));
    EXPECT_EQ(again.LocalFromFields(), local);
}

TEST_F(SetupTest, StartupModeChangesOnlyThisWorkstation)
{
    // With no user, only this workstation's settings can change.
    SecClass = nullptr;   // nobody has logged in
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("IDENT"), QString());   // not asked for now
    TestDialogs dialogs;
    const TSharedSettings before = ReadSharedSettings(*lookup);
    TfrmSetup1 d;
    d.StartupMode = true;
    // The zero-delay timer fires once exec is running, while the dialog is on screen.
    QTimer::singleShot(0, &d, [&] {
        EXPECT_TRUE(d.BitBtn1->isEnabled());
        EXPECT_FALSE(d.eSmtp->isEnabled());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(bool(d.clbGenerelt->item(i)->flags() & Qt::ItemIsEnabled), i == 2) << i;
        EXPECT_TRUE(d.eMyAddr->isEnabled());
        EXPECT_TRUE(d.eLocalData->isEnabled());
        // The office-wide fields are filled too, yet the check after exec shows none of them was
        // written.
        fillEverything(d);
        d.eMyAddr->setText(QStringLiteral("ola@kommune.no"));
        d.BitBtn1Click();
    });
    d.exec();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Describe(ReadSharedSettings(*lookup)), Describe(before));
    EXPECT_EQ(ReadLocalSettings().MyAddr, QStringLiteral("ola@kommune.no"));
    EXPECT_EQ(LocalPath, path(QStringLiteral("lokal2")));
}

TEST_F(SetupTest, WithoutTheSystemRightEverythingIsLocked)
{
    // Read and change rights, but not the system right.
    user.Rights.fill(rtRead | rtChange);
    TestDialogs dialogs;
    TfrmSetup1 d;
    QTimer::singleShot(0, &d, [&] {
        EXPECT_FALSE(d.BitBtn1->isEnabled());
        for (int i = 0; i < d.PageControl1->count(); ++i)
            EXPECT_FALSE(d.PageControl1->widget(i)->isEnabled()) << i;
        // The title names the user who lacks the system right.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Innstillinger-[Anne B. Carlsen må ha systemtilgang for å endre]"));
        // The laboratory page is hidden.
        EXPECT_FALSE(d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.TabSheetLabsystem)));
        // Reject ends exec; nothing is saved.
        d.reject();
    });
    d.exec();
}

TEST_F(SetupTest, RefusedSavesWriteNothing)
{
    user.Rights.fill(0xFF);
    const struct {
        const char* name;
        std::function<void(TfrmSetup1&)> arrange;
        QStringList texts;
        // The page the dialog must switch to after the refusal; nullptr skips that check.
        QWidget* TfrmSetup1::*page;
    } cases[] = {
        {"no own office", [](TfrmSetup1& d) { d.eOwnOffice->clear(); },
         {QStringLiteral("Fyll ut:\rNavn til eget kontor på side \"Generelt\".")}, &TfrmSetup1::TabSheetGenerelt},
        {"no local folder", [](TfrmSetup1& d) { d.eLocalData->setText(QStringLiteral(" \\ ")); },
         {QStringLiteral("Du må sette inn en katalog i \"Lokale data\"")}, nullptr},
    };
    for (const auto& c : cases) {
        TestDialogs dialogs;
        TfrmSetup1 d;
        fillEverything(d);
        d.eDocData->setText(QStringLiteral("/d"));
        c.arrange(d);
        // Page 0 is made current, so a switch to the refused setting's page can be seen.
        d.PageControl1->setCurrentIndex(0);
        const TSharedSettings before = ReadSharedSettings(*lookup);
        d.BitBtn1Click();
        EXPECT_NE(d.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(dialogs.texts(), c.texts) << c.name;
        // A refused save writes nothing, shared settings included.
        EXPECT_EQ(Describe(ReadSharedSettings(*lookup)), Describe(before)) << c.name;
        // The station typed by fillEverything is not written either.
        EXPECT_EQ(ReadStation(), QStringLiteral("K")) << c.name;
        if (c.page) {
            EXPECT_EQ(d.PageControl1->currentWidget(), d.*(c.page)) << c.name;
        }
    }
}

// Folders longer than the settings' text field are stored whole: the field
// keeps their first characters and the memo the rest, and they read back as
// typed, with the separator the dialog adds.
TEST_F(SetupTest, LongSharedFoldersAreStoredWhole)
{
    user.Rights.fill(0xFF);
    // Longer than the field's 30 characters, so part of it must go into the memo.
    const QString longFolder = makeFolder(QStringLiteral("en/svaert/lang/katalog/som/ikke/passer/i/feltet"));
    // A folder of exactly the field's 30 characters, 31 with the separator,
    // where the temporary folder is short enough to make one.
    QStringList folders{longFolder};
    // makeFolder("t") returns a path of length b that ends in "t"; replacing that name with "t"
    // plus 30 - b letters gives exactly 30, e.g. b = 25 adds 5 letters.
    const QString base = makeFolder(QStringLiteral("t"));
    if (base.size() < 30)
        folders << makeFolder(QStringLiteral("t") + QString(30 - base.size(), QLatin1Char('e')));
    for (const QString& folder : folders) {
        TestDialogs dialogs;
        TfrmSetup1 d;
        fillEverything(d);
        d.eDocData->clear();
        QTest::keyClicks(d.eDocData, folder);
        // Tab leaves the field as a user would, so its exit handling runs before OK.
        QTest::keyClick(d.eDocData, Qt::Key_Tab);
        d.edLabdataPath->clear();
        QTest::keyClicks(d.edLabdataPath, longFolder);
        d.BitBtn1Click();
        EXPECT_EQ(d.result(), QDialog::Accepted) << folder.toStdString();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        const TSharedSettings s = ReadSharedSettings(*lookup);
        // The folder reads back whole, with the separator added.
        EXPECT_EQ(s.DocFolder, folder + QLatin1Char('/'));
        EXPECT_EQ(s.LabDataFolder, longFolder + QLatin1Char('/'));
    }
}

TEST_F(SetupTest, TheServerPasswordStaysInTheKeyStoreAndIsNeverShown)
{
    user.Rights.fill(0xFF);
    TestDialogs dialogs;
    {
        TfrmSetup1 d;
        fillEverything(d);
        QTest::keyClicks(d.ePassword, QStringLiteral("hemmelig"));
        // Leaving the password field turns on the server box.
        d.ePasswordExit();
        EXPECT_TRUE(d.cbCS->isChecked());
        d.BitBtn1Click();
    }
    // The password is read from the key store, and the registry holds no value for it.
    EXPECT_EQ(ReadServerPassword(), QStringLiteral("hemmelig"));
    EXPECT_FALSE(Registry::application().valueExists(QStringLiteral("Settings\\Server"), QStringLiteral("Password")));
    EXPECT_TRUE(ReadLocalSettings().ServerActive);
    // No plain settings file holds it.
    QDirIterator it(Registry::rootFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        EXPECT_FALSE(zv::sys::test::readAll(file).contains("hemmelig")) << file.toStdString();
    }
    // The next dialog shows an empty field and keeps the password when it is left alone.
    TfrmSetup1 again;
    EXPECT_TRUE(again.ePassword->text().isEmpty());
    // OK with the field left empty keeps the stored password.
    again.BitBtn1Click();
    EXPECT_EQ(ReadServerPassword(), QStringLiteral("hemmelig"));
}

TEST_F(SetupTest, LettersTypedIntoAFrequencyBecomeZero)
{
    TfrmSetup1 d;
    d.mnd[0]->clear();
    // Each character that is not a digit is replaced by 0: "1a," becomes "100" and "Ø2" becomes
    // "02".
    QTest::keyClicks(d.mnd[0], QStringLiteral("1a,"));
    EXPECT_EQ(d.mnd[0]->text(), QStringLiteral("100"));
    d.mnd[1]->clear();
    QTest::keyClicks(d.mnd[1], QStringLiteral("Ø2"));
    EXPECT_EQ(d.mnd[1]->text(), QStringLiteral("02"));
}

TEST_F(SetupTest, AMissingHostMunicipalityIsAskedForAndACancelLeavesItEmpty)
{
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("IDENT"), QString());
    {
        TestDialogs dialogs;
        // The input prompt for the host municipality will be cancelled.
        dialogs.cancelInput();
        LoadSharedSettings(*lookup, QString());
        // After a cancel the value stays empty, and nothing is written to the table.
        EXPECT_EQ(HostMunicipality, QString());
        EXPECT_EQ(lookup->CodeText(QStringLiteral("*"), QStringLiteral("IDENT")), QString());
    }
    TestDialogs dialogs;
    // An answer to the prompt is loaded and written back to IDENT.
    dialogs.answerInput(QStringLiteral("1804"));
    LoadSharedSettings(*lookup, QString());
    EXPECT_EQ(HostMunicipality, QStringLiteral("1804"));
    EXPECT_EQ(lookup->CodeText(QStringLiteral("*"), QStringLiteral("IDENT")), QStringLiteral("1804"));
}

TEST_F(SetupTest, LocalSettingsDefaults)
{
    Registry app = Registry::application();
    // All of the application's registry values are removed, so loading shows the defaults.
    app.deleteKey();
    ::LoadLocalSettings();
    EXPECT_EQ(LocalPath, QString());
    // Without a stored address, loading gives the example address.
    EXPECT_EQ(MyAddr, kExampleMyAddr);
    EXPECT_FALSE(DevMode);
    app.writeString(QStringLiteral("Dev"), QStringLiteral("DevMode"), QStringLiteral("1"));
    app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), QStringLiteral("/lokal/"));
    ::LoadLocalSettings();
    EXPECT_TRUE(DevMode);
    // The trailing separator is dropped from the local path.
    EXPECT_EQ(LocalPath, QStringLiteral("/lokal"));
}

} // namespace

namespace {

// Pictures of every page for a person to look at; run by hand with
// --gtest_also_run_disabled_tests and ZV_SHOT_DIR set (under a real display).
TEST_F(SetupTest, DISABLED_PicturesOfEveryPage)
{
    // The pictures go into the folder that ZV_SHOT_DIR names; without it the test fails at once.
    const QString dir = qEnvironmentVariable("ZV_SHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    user.Rights.fill(0xFF);
    // Turning on MHV and laboratory use makes their pages visible, so they get pictures too.
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("USEMHV"), QStringLiteral("J"));
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("USELAB"), QStringLiteral("J"));
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("KONTOR"), QStringLiteral("100"));
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("KONNAV"), QStringLiteral("Miljøkontoret"));
    lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("SMTPAD"), QStringLiteral("smtp.kommune.no"));
    TestDialogs dialogs;
    TfrmSetup1 d;
    // With ZV_SHOT_STARTUP set, the pictures show the dialog in startup mode.
    d.StartupMode = qEnvironmentVariableIsSet("ZV_SHOT_STARTUP");
    QTimer::singleShot(0, &d, [&] {
        for (int i = 0; i < d.PageControl1->count(); ++i) {
            // Hidden tabs are skipped, so the file numbers follow the tab indexes and some can be
            // missing.
            if (!d.PageControl1->isTabVisible(i))
                continue;
            d.PageControl1->setCurrentIndex(i);
            // Events are processed so the new page is painted before it is grabbed.
            QCoreApplication::processEvents();
            d.grab().save(dir + QStringLiteral("/setup-%1.png").arg(i));
        }
        // ZV_SHOT_WAIT keeps the dialog open that many milliseconds for a person to look at it.
        if (qEnvironmentVariableIsSet("ZV_SHOT_WAIT"))
            QTest::qWait(qEnvironmentVariableIntValue("ZV_SHOT_WAIT"));
        d.reject();
    });
    d.exec();
}

} // namespace

namespace {

TEST_F(SetupTest, TheKCodeBoxShowsWhatTheArchiveDoesAndOkKeepsIt)
{
    // The office has not stored the setting yet, then it has.
    const struct {
        const char* stored;   // nullptr: no setting record
        bool kcodes;
    } cases[] = {{nullptr, true}, {"N", false}, {"J", true}, {"", true}};
    user.Rights.fill(0xFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        // nullptr writes nothing, so the first case sees the table before any KKODER record
        // exists.
        if (c.stored) {
            ASSERT_TRUE(lookup->WriteCodeText(QStringLiteral("*"), QStringLiteral("KKODER"), QString::fromLatin1(c.stored)));
        }
        EXPECT_EQ(UsesKCodes(), c.kcodes);
        TestDialogs dialogs;
        TfrmSetup1 d;
        EXPECT_EQ(d.clbGenerelt->item(0)->checkState() == Qt::Checked, c.kcodes);
        // The office and the local folder are both required before OK is accepted, so both are
        // filled.
        d.eOwnOffice->setText(QStringLiteral("100"));
        d.eLocalData->setText(makeFolder(QStringLiteral("lokal-kkoder")));
        d.BitBtn1->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // OK without a change writes back what the box showed, so the K-code setting is the same
        // as before.
        EXPECT_EQ(UsesKCodes(), c.kcodes) << "OK without a change keeps how the archive files";
    }
}

TEST_F(SetupTest, LaboratoryDefaultsAreWrittenUpToTheFirstUnchosenOne)
{
    const struct {
        const char* gjelder;
        const char* prosedyre;
        const char* provetager;
        // Each default is stored only while every one before it is set. Once one is empty, later
        // ones stay empty even when given, as in "", "S", "P1" giving "- - -".
        const char* stored;   // GJELDE PROSED PROVET after the save
    } cases[] = {
        {"R", "S", "P1", "R S P1"},
        {"", "S", "P1", "- - -"},
        {"E", "", "P2", "E - -"},
        {"E", "B", "", "E B -"},
    };
    for (const auto& c : cases) {
        // All three codes are cleared before each case, so what is read back comes from this
        // case's write alone.
        for (const char* code : {"GJELDE", "PROSED", "PROVET"})
            lookup->WriteCodeText(QStringLiteral("*"), QString::fromLatin1(code), QString());
        TSharedSettings s = ReadSharedSettings(*lookup);
        s.Gjelder = QString::fromLatin1(c.gjelder);
        s.Prosedyre = QString::fromLatin1(c.prosedyre);
        s.Provetager = QString::fromLatin1(c.provetager);
        WriteSharedSettings(*lookup, s);
        const TSharedSettings back = ReadSharedSettings(*lookup);
        QStringList stored;
        for (const QString& v : {back.Gjelder, back.Prosedyre, back.Provetager})
            stored << (v.isEmpty() ? QStringLiteral("-") : v);
        EXPECT_EQ(stored.join(QLatin1Char(' ')), QString::fromLatin1(c.stored));
    }
}

} // namespace

// "&Test forbindelsen" on the (hidden) server page connects to a running
// zvserver with the page's fields: the first contact shows the server's
// fingerprint, the login succeeds and the served databases fill the list; a
// wrong password is refused with the failed-connect message.
TEST_F(SetupTest, TheConnectionTestLogsInAndListsTheServedDatabases)
{
    user.Rights.fill(0xFF);
    zv::test::TestServer server;
    ASSERT_TRUE(server.ok());
    TestDialogs dialogs;
    TfrmSetup1 d;
    // The server page is hidden, but its fields and button still work.
    EXPECT_FALSE(d.PageControl1->isTabVisible(d.PageControl1->indexOf(d.TabSheetServer)));
    d.eServerAddress->setText(QStringLiteral("127.0.0.1"));
    d.ePort->setText(QString::number(server.port()));
    d.eUser->setText(zv::test::TestServer::user());
    QTest::keyClicks(d.ePassword, zv::test::TestServer::password());
    // Yes accepts the server's fingerprint on first contact, which pins it.
    dialogs.answer(zv::sys::DialogButton::Yes);
    QTest::mouseClick(d.bTestConnect, Qt::LeftButton);
    // Two messages: the fingerprint question, then the success.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[0].contains(server.fingerprint())) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Vellykket tilkobling til 127.0.0.1!"));
    // The list holds the one database the server serves.
    ASSERT_EQ(d.cbDatabases->count(), 1);
    EXPECT_EQ(d.cbDatabases->itemText(0), zv::test::TestServer::database());
    // The pinned server asks nothing the next time; a wrong password fails.
    d.ePassword->clear();
    QTest::keyClicks(d.ePassword, QStringLiteral("feil"));
    QTest::mouseClick(d.bTestConnect, Qt::LeftButton);
    // Pinned now, the server brings no question; the only new message is the failure for the wrong
    // password.
    ASSERT_EQ(dialogs.texts().size(), 3);
    EXPECT_TRUE(dialogs.texts()[2].startsWith(
        QStringLiteral("Kunne ikke koble til serveren. Sjekk innstillingene, og at den er slått på!")));
}
