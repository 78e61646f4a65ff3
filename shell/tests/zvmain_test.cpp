// The program's main window as the program block creates it: the lookup
// module, the settings, the settings dialog and the login, and what it asks
// for before the login.
#include "core/tests/LookupFixture.h"

#include "WhenShown.h"

#include "shell/ProgramBlock.h"
#include "shell/StandardStartupPlatform.h"
#include "shell/zvmain.h"
#include "shell/zvlogin.h"
#include "shell/zvsetup.h"

#include "db/TableDataSet.h"
#include "framework/uHTML.h"
#include "framework/uHelp.h"
#include "sys/CrashReport.h"
#include "sys/Folders.h"
#include "sys/Halt.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include "net/tests/TinySmtpServer.h"

#include <QTcpServer>
#include <QTest>
#include <QToolBox>

using zv::sys::DialogButton;
using zv::sys::Registry;
using zv::sys::TestDialogs;

namespace {

// 30 + 1 + 30 characters: the longest office name an addressee can have.
const QString kLongNavn = QStringLiteral("Miljørettet helsevern i Salten");
const QString kLongNavn2 = QStringLiteral("og Ytre Helgeland kommuner IKS");
const QString kLongOffice = kLongNavn + QLatin1Char(' ') + kLongNavn2;

// The fixture behind every main-window test: it fills the lookup tables and the application
// registry with a complete set of office-wide and workstation settings, so a TfrmMain1 built in a
// test starts without asking for anything unless the test removes a setting first.
class MainStart : public zv::lookuptest::LookupTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first; the rows, folders and registry values below go into
        // what it prepares.
        LookupTest::SetUp();
        SecClass = nullptr;   // the main window brings the user of the run
        // Help pages are created empty; the help tests only need the files to exist, and they look
        // for 10200.html and 10203.html by name.
        makeFolder(QStringLiteral("program/help"));
        for (const char* page : {"index.html", "10200.html", "10203.html"}) {
            QFile f(path(QStringLiteral("program/help/") + QLatin1String(page)));
            // An ASSERT in a loop inside SetUp stops SetUp at the first page that cannot be
            // written.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        WriteStation(QStringLiteral("K"));
        // Rows with T "*" are the office-wide settings keyed by KODE. TEKSTR is stored with a
        // trailing separator that loading drops ("/srv/dok/" becomes "/srv/dok"), GRENSE "J" turns
        // UseLimits on, and the T "I" row is the user ABC whose name the login shows. TABID is
        // right-aligned in seven characters.
        appendRows("NMK50", {{{"T", "*"}, {"KODE", "TEKSTR"}, {"TEKST", "/srv/dok/"}, {"TABID", "      1"}},
                             {{"T", "*"}, {"KODE", "SMTPAD"}, {"TEKST", "smtp.kommune.no"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", "18"}, {"TABID", "      3"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "1804"}, {"TABID", "      4"}},
                             {{"T", "*"}, {"KODE", "GRENSE"}, {"TEKST", "J"}, {"TABID", "      5"}},
                             {{"T", "*"}, {"KODE", "KONTOR"}, {"TEKST", "100"}, {"TABID", "      6"}},
                             {{"T", "*"}, {"KODE", "KONNAV"}, {"TEKST", "Miljøkontoret"}, {"TABID", "      7"}},
                             {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      8"}}});
        // Addressee 100 is the office that KONTOR names. Addressee 200 has a name spread over NAVN
        // and NAVN2, which the long-office test picks in the dialog.
        appendRows("NMKADR", {{{"REKV", "100"}, {"VIRID", "      7"}, {"NAVN", "Miljøkontoret"}},
                              {{"REKV", "200"}, {"VIRID", "      8"}, {"NAVN", kLongNavn.toStdString()},
                               {"NAVN2", kLongNavn2.toStdString()}}});
        // These three registry values are what the start treats as this workstation's settings;
        // the missing-settings test deletes the first two to force the settings dialog.
        localDir = makeFolder(QStringLiteral("lokal"));
        Registry app = Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));
        // "1" is read as true, which the first test checks through DevMode.
        app.writeString(QStringLiteral("Dev"), QStringLiteral("DevMode"), QStringLiteral("1"));
        // The program-wide variables are cleared so each test sees only what its own main window
        // loaded, not what an earlier test left behind.
        for (QString* v : {&DocPath, &SmtpServer, &CountyNo, &HostMunicipality, &MyAddr, &LocalPath})
            v->clear();
        // Both start false so the later EXPECT_TRUE checks prove the main window set them.
        UseLimits = DevMode = false;
    }

    void TearDown() override
    {
        // The news and help tests replace the HTML runner, and the main window hands the crash
        // reporter an address and a server; both are reset so they do not carry into the next
        // test.
        SetShowHTMLRunner({});
        zv::sys::CrashReport::setAddress({});
        zv::sys::CrashReport::setSmtpServer({});
        LookupTest::TearDown();
    }

    // The logged-in user of a main window, with every right.
    static void LogIn(TfrmMain1& main)
    {
        // The user is set directly on the security object, with no pass through the login dialog.
        main.Sec()->UserCode = QStringLiteral("ABC");
        main.Sec()->UserName = QStringLiteral("Anne B. Carlsen");
        // Every bit set gives every right, including the system right the settings dialog needs
        // before it allows changes.
        main.Sec()->Rights.fill(0xFF);
    }

    // "&Innstillinger" from the "Verktøy" menu, with `drive` acting in the
    // dialog as a user would.
    static void OpenSettings(TfrmMain1& main, const std::function<void(TfrmSetup1*)>& drive)
    {
        // The watcher is in place before the action fires, so it catches the dialog as it opens.
        // `drive` gets null when the widget is no TfrmSetup1, which is why the callers assert on
        // the pointer first.
        WhenShown shown(QStringLiteral("frmSetup"), [&](QWidget* w) { drive(qobject_cast<TfrmSetup1*>(w)); });
        // Clicking the menu first lets it set the item's enabled state, which is checked next.
        main.Verkty1Click();
        ASSERT_TRUE(main.Innstillinger1->isEnabled());
        main.Innstillinger1->trigger();
        // Exactly one settings dialog appeared for the one trigger.
        EXPECT_EQ(shown.shown(), 1);
    }

    QString localDir;
};

TEST_F(MainStart, TheMainWindowOpensTheLookupModuleAndLoadsTheSettings)
{
    // TestDialogs captures every message box, so texts() lists what the user would have seen, in
    // order.
    TestDialogs dialogs;
    TfrmMain1 main;
    // With every setting present, the start shows no message at all.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The main window creates the global lookup module and opens its tables.
    ASSERT_NE(dmLookup, nullptr);
    EXPECT_TRUE(dmLookup->tNmk50->active());
    EXPECT_TRUE(dmLookup->tKoder->active());

    // The trailing separator stored in TEKSTR is dropped on load.
    EXPECT_EQ(DocPath, QStringLiteral("/srv/dok"));
    EXPECT_EQ(SmtpServer, QStringLiteral("smtp.kommune.no"));
    EXPECT_EQ(CountyNo, QStringLiteral("18"));
    EXPECT_EQ(HostMunicipality, QStringLiteral("1804"));
    EXPECT_TRUE(UseLimits);
    EXPECT_EQ(LocalPath, localDir);
    EXPECT_EQ(MyAddr, QStringLiteral("anne@kommune.no"));
    EXPECT_TRUE(DevMode);
    // The office name comes from the shared settings, where KONTOR 100 and KONNAV both give the
    // same name.
    EXPECT_EQ(main.GetOfficeName(), QStringLiteral("Miljøkontoret"));
    // Error reports go to the user's address through the office's server.
    EXPECT_EQ(zv::sys::CrashReport::address(), QStringLiteral("anne@kommune.no"));
    EXPECT_EQ(zv::sys::CrashReport::smtpServer(), QStringLiteral("smtp.kommune.no"));

    // The settings dialog is built together with the main window but stays hidden until it is
    // asked for.
    ASSERT_NE(main.Setup(), nullptr);
    EXPECT_EQ(main.SetupForm->objectName(), QStringLiteral("frmSetup"));
    EXPECT_FALSE(main.SetupForm->isVisible());
    ASSERT_NE(qobject_cast<TfrmLogin1*>(main.LoginForm.data()), nullptr);
    EXPECT_EQ(main.LoginForm->objectName(), QStringLiteral("frmLogin"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("VORLIX Zorvo"));
    // The outlook bar starts on its main group.
    EXPECT_EQ(main.vsOutlookMain->currentWidget(), main.vsgMain);

    // The creation's own steps in the trace, among the tables' open lines.
    QStringList steps;
    for (const QString& line : main.TraceLines()) {
        // section(' ', 2) drops the first two space-separated fields of each trace line and keeps
        // the rest, text included.
        const QString text = line.section(QLatin1Char(' '), 2);
        // Only the creation's own steps are kept; the lines for each table opened are filtered
        // out.
        if (text.contains(QLatin1String("oppslagstabeller")) || text.contains(QLatin1String("ZIP-backup")))
            steps << text;
    }
    // The lookup tables are opened, and reported opened, before the ZIP backup starts.
    EXPECT_EQ(steps.join(QLatin1Char('|')), QStringLiteral("Åpner oppslagstabeller|Vellykket åpning av oppslagstabeller|"
                                                           "Kjører ZIP-backup|Ferdig med ZIP-backup"));
}

TEST_F(MainStart, TheLoginFindsItsUsersThroughTheLookupModule)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    auto* login = qobject_cast<TfrmLogin1*>(main.LoginForm.data());
    ASSERT_NE(login, nullptr);
    // FormActivate prepares the login as it would be when it is shown.
    login->FormActivate();
    login->eUser->setText(QStringLiteral("ABC"));
    // Leaving the user field looks the code ABC up among the T "I" rows of NMK50 and shows that
    // user's name.
    login->eUserExit();
    EXPECT_EQ(login->lblUser->text(), QStringLiteral("Anne B. Carlsen"));
}

// One start of the main window with some of this workstation's settings removed, and what the
// start must show for it.
struct ForcedCase {
    const char* name;
    bool local;       // a local work folder is set
    bool myAddr;      // an e-mail address of the user's own is set
    bool ok;          // the user fills the page in and presses OK
    // The texts of the message boxes, in the order they must appear.
    QStringList messages;
    QStringList pages;   // the pages the dialog came up on
};

TEST_F(MainStart, MissingSettingsOfThisWorkstationAreAskedForBeforeTheLogin)
{
    // "\r" is the line break inside the message text.
    const QString askLocal = QStringLiteral("Du må minst definere lokalt areal!\rVelg OK for å fortsette til innstillinger!");
    const QString askMail = QStringLiteral("Du må definere epostinnstillinger!\rVelg OK for å fortsette til innstillinger!");
    // In the third case the address is deleted; loading then falls back to the example address,
    // which still counts as unset, so only the mail page is asked for.
    const ForcedCase cases[] = {
        {"both missing, filled in", false, false, true, {askLocal, askMail},
         {QStringLiteral("Database-opplysninger"), QStringLiteral("Epost/Intranett")}},
        {"no local folder, cancelled", false, true, false, {askLocal}, {QStringLiteral("Database-opplysninger")}},
        {"the example address", true, false, true, {askMail}, {QStringLiteral("Epost/Intranett")}},
    };
    // Each case deletes its values, runs one start, then writes the fixture's values back at the
    // end, so the next case starts from complete settings.
    for (const ForcedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Registry app = Registry::application();
        if (!c.local)
            app.deleteValue(QStringLiteral("Settings\\Data"), QStringLiteral("Local"));
        if (!c.myAddr)
            app.deleteValue(QStringLiteral("Intranet"), QStringLiteral("MyAddr"));
        const QString chosen = makeFolder(QStringLiteral("valgt"));
        TestDialogs dialogs;
        QStringList pages;
        // The callback runs every time the settings dialog comes up during the start, once for
        // each missing setting.
        WhenShown shown(QStringLiteral("frmSetup"), [&](QWidget* w) {
            auto* d = qobject_cast<TfrmSetup1*>(w);
            ASSERT_NE(d, nullptr);
            // Before the login, the dialog runs in startup mode.
            EXPECT_TRUE(d->StartupMode);
            EXPECT_FALSE(d->eSmtp->isEnabled()) << "office-wide settings wait for the login";
            // The tab the dialog opened on shows which missing setting it was brought up for.
            pages << d->PageControl1->tabText(d->PageControl1->currentIndex());
            if (!c.ok) {
                // Cancel; the start then goes on without the setting.
                d->BitBtn2->click();
                return;
            }
            // Only the field of the page the dialog opened on is filled before OK.
            if (d->PageControl1->currentWidget() == d->TabSheetData)
                d->eLocalData->setText(chosen);
            else
                d->eMyAddr->setText(QStringLiteral("ola@kommune.no"));
            d->BitBtn1->click();
        });
        {
            // The main window lives in its own scope, so it is gone before the registry values are
            // restored.
            TfrmMain1 main;
            EXPECT_EQ(dialogs.texts(), c.messages);
            EXPECT_EQ(pages, c.pages);
            if (!c.local) {
                // A cancelled local folder falls back to the temporary folder.
                EXPECT_EQ(LocalPath, c.ok ? chosen : zv::sys::Folders::tempFolder());
            }
            if (!c.myAddr && c.ok) {
                EXPECT_EQ(MyAddr, QStringLiteral("ola@kommune.no"));
            }
            // Once the start is over, startup mode is off again, so a later opening of the
            // settings is a normal one.
            EXPECT_FALSE(main.Setup()->StartupMode);
        }
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));
    }
}

TEST_F(MainStart, ASharedSettingChangedInTheDialogIsReadBackAtTheNextStart)
{
    {
        TestDialogs dialogs;
        TfrmMain1 main;
        LogIn(main);
        OpenSettings(main, [](TfrmSetup1* d) {
            ASSERT_NE(d, nullptr);
            EXPECT_FALSE(d->StartupMode);
            d->eSmtp->setText(QStringLiteral("post.kommune.no"));
            // An office whose name fills NAVN and NAVN2: 61 characters.
            d->eOwnOffice->setText(QStringLiteral("200"));
            // Leaving the office field looks up addressee 200 and takes its name from NAVN and
            // NAVN2 together.
            d->eOwnOfficeExit();
            d->BitBtn1->click();
            EXPECT_FALSE(d->isVisible());
        });
        // Saving loads the new value into the program-wide variable at once.
        EXPECT_EQ(SmtpServer, QStringLiteral("post.kommune.no"));
    }
    // Destroying the main window frees the lookup module and sets the global back to null.
    EXPECT_EQ(dmLookup, nullptr);
    // Clearing the variable means the next check can only pass if the second start reads the value
    // from the table again.
    SmtpServer.clear();

    TestDialogs dialogs;
    TfrmMain1 next;
    EXPECT_EQ(SmtpServer, QStringLiteral("post.kommune.no"));
    EXPECT_EQ(next.Setup()->eSmtp->text(), QStringLiteral("post.kommune.no"));
    ASSERT_EQ(kLongOffice.size(), 61);
    EXPECT_EQ(next.GetOfficeName(), kLongOffice);
    // The e-mail registry key gets the whole 61-character name, not the 30 characters that fit in
    // TEKST.
    EXPECT_EQ(Registry(QStringLiteral("Software\\Vorlix\\email")).readString({}, QStringLiteral("Office")), kLongOffice);
    // The code table keeps the first 30 characters in TEKST for the programs
    // that read only TEKST.
    ASSERT_TRUE(dmLookup->tNmk50->findKey(QStringLiteral("*KONNAV"), true));
    // TEKST is padded to its field width, so both sides are trimmed before they are compared.
    EXPECT_EQ(dmLookup->tNmk50->field(QStringLiteral("TEKST")).asString().trimmed(), kLongOffice.left(30).trimmed());
}

// The office sets the news address in "Innstillinger" > "Epost/Intranett";
// then "Hjelp" > "Nyheter" shows the page that lies under it.
TEST_F(MainStart, TheNewsAddressSetInTheSettingsIsWhereHjelpNyheterReads)
{
    // The news page lies at mhv/nyheter.htm under the address typed in the settings.
    const QString site = makeFolder(QStringLiteral("nyheter"));
    QDir().mkpath(site + QStringLiteral("/mhv"));
    QFile page(site + QStringLiteral("/mhv/nyheter.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Ny versjon av tilsynsplanen.</p></body></html>");
    page.close();
    TestDialogs dialogs;
    TfrmMain1 main;
    LogIn(main);
    QAction* news = main.findChild<QAction*>(QStringLiteral("Nyheter1"));
    ASSERT_NE(news, nullptr);
    news->trigger();
    // With no address set, the action only reports that and shows nothing.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Det er ikke satt noen adresse for nyheter.")});
    dialogs.clear();
    OpenSettings(main, [&](TfrmSetup1* d) {
        ASSERT_NE(d, nullptr);
        // The page holding the news field is found through the field's parent and made current, so
        // the field is visible and can take typing.
        d->PageControl1->setCurrentIndex(d->PageControl1->indexOf(d->eNews->parentWidget()));
        ASSERT_TRUE(d->eNews->isVisible());
        ASSERT_TRUE(d->eNews->isEnabled());
        d->eNews->setFocus();
        // The address is typed key by key, as a user would enter it.
        QTest::keyClicks(d->eNews, site);
        d->BitBtn1->click();
        EXPECT_FALSE(d->isVisible());
    });
    QStringList shown;
    // The runner replaces the HTML preview and records its title and plain text; returning 0 ends
    // the preview at once.
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        shown << preview.windowTitle() + QLatin1Char(':') + preview.WebBrowser->toPlainText().simplified();
        return 0;
    });
    news->trigger();
    EXPECT_EQ(shown, QStringList{QStringLiteral("eKov Nyheter:Ny versjon av tilsynsplanen.")});
    // The second trigger finds the address and shows no message.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MainStart, ASettingHeldByAnotherWorkstationKeepsTheDialogOpen)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    LogIn(main);
    // Another workstation holds the record of the SMTP server.
    zv::db::TableDataSet other;
    other.setDatabaseName(DataPath);
    other.setTableName(QStringLiteral("NMK50"));
    other.setIndexName(QStringLiteral("NMK50"));
    other.open();
    ASSERT_TRUE(other.findKey(QStringLiteral("*SMTPAD"), true));
    const uint32_t held = other.recNo();
    ASSERT_TRUE(other.lockRecord(held));
    // The answer is queued before the dialog opens; No stops retrying and gives up on the locked
    // record.
    dialogs.answer(DialogButton::No);    // "Systemet er låst av en annen bruker. Prøve igjen?"
    OpenSettings(main, [&](TfrmSetup1* d) {
        d->eSmtp->setText(QStringLiteral("post.kommune.no"));
        d->eCounty->setText(QStringLiteral("19"));
        d->BitBtn1->click();
        EXPECT_TRUE(d->isVisible()) << "nothing is reported saved";
        // At least the retry question and the refusal were shown; the refusal is the last.
        ASSERT_GE(dialogs.texts().size(), 2);
        EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Innstillingen SMTPAD ble ikke lagret")));
        // The settings after the one refused are not written either.
        EXPECT_EQ(dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("FYLKEN")), QStringLiteral("18"));
        // With the lock released, a second OK writes both values and closes the dialog.
        other.unlockRecord(held);
        d->BitBtn1->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(SmtpServer, QStringLiteral("post.kommune.no"));
    EXPECT_EQ(CountyNo, QStringLiteral("19"));
}

// A station whose user may only read the shared tables: the refusal says
// why, and blames no other user.
TEST_F(MainStart, ASettingTheTableRefusesNamesItsReasonAndNoOtherUser)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    LogIn(main);
    // The code table is reopened read-only, so every write to it is refused.
    zv::db::TableDataSet& codes = *dmLookup->tNmk50;
    codes.close();
    codes.setReadOnly(true);
    codes.open();
    OpenSettings(main, [&](TfrmSetup1* d) {
        d->eSmtp->setText(QStringLiteral("post.kommune.no"));
        d->BitBtn1->click();
        EXPECT_TRUE(d->isVisible()) << "nothing is reported saved";
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        // The first setting written, BARCOD, is the one refused; the message names the data path
        // that cannot be written.
        EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Innstillingen BARCOD ble ikke lagret: du har ikke "
                                                                 "skrivetilgang til ") + DataPath))
            << dialogs.texts()[0].toStdString();
        EXPECT_FALSE(dialogs.texts()[0].contains(QStringLiteral("en annen bruker"))) << dialogs.texts()[0].toStdString();
        // Cancel; the SMTP value below proves nothing was written.
        d->BitBtn2->click();
    });
    EXPECT_EQ(dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("SMTPAD")), QStringLiteral("smtp.kommune.no"));
}

TEST_F(MainStart, EachSettingsPageOpensItsOwnHelp)
{
    TestDialogs dialogs;
    TfrmMain1 main;
    LogIn(main);
    QStringList opened;
    // The runner records only the file name of each help page opened, without showing it.
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        opened << QFileInfo(frm.FileName).fileName();
        return 0;
    });
    OpenSettings(main, [&](TfrmSetup1* d) {
        // The data page, at index 0, has context 10200; the e-mail page has 10203, one below what
        // its index alone would give.
        for (QWidget* page : {d->TabSheetData, d->TabSheetPrinters, d->TabSheetGenerelt, d->TabSheetEmail}) {
            d->PageControl1->setCurrentWidget(page);
            EXPECT_EQ(HelpContextOf(d), 10200 + d->PageControl1->currentIndex() - (page == d->TabSheetEmail ? 1 : 0));
        }
        // The help button opens the help for the current page, here the e-mail page.
        d->BitBtn3->click();   // on "Epost/Intranett"
        d->PageControl1->setCurrentWidget(d->TabSheetData);
        // The dialog must be the active window and the field must have focus for F1 to reach it.
        QApplication::setActiveWindow(d);
        d->eLocalData->setFocus();
        QTest::keyClick(d->eLocalData, Qt::Key_F1);
        d->BitBtn2->click();
    });
    // Help opens in the order asked for: the e-mail page's first, then the data page's.
    EXPECT_EQ(opened.join(QLatin1Char(' ')), QStringLiteral("10203.html 10200.html"));
}

// "Test..." says the server works only when it answers as a mail server:
// a listener that takes the connection and says nothing is no SMTP server.
TEST_F(MainStart, TheSmtpTestNeedsAMailServersAnswerAndLeavesTheDialogUsableWhileItWaits)
{
    // A small mail server that answers as SMTP does and records the commands it gets.
    TinySmtpServer mail;
    const QString mailServer = QStringLiteral("127.0.0.1:%1").arg(mail.port());
    // This one accepts connections but never sends a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString listener = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    // Listening and then closing gives a port with nothing behind it, so the connection is
    // refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    TestDialogs dialogs;
    TfrmMain1 main;
    LogIn(main);
    OpenSettings(main, [&](TfrmSetup1* d) {
        // A short wait keeps the silent case from slowing the test.
        d->EmailTestTimeoutMs = 500;
        const struct {
            QString server;
            QString said;
        } cases[] = {
            {mailServer, QStringLiteral("Vellykket oppkobling til ") + mailServer},
            {listener, QStringLiteral("Kunne ikke koble opp til SMTP-server. \r\nÅrsak: "
                                      "Serveren svarte ikke som en e-postserver innen 1 sekund.\r\n"
                                      "Klikk hjelp for mere informasjon!")},
            {nobody, QStringLiteral("Kunne ikke koble opp til SMTP-server. \r\nÅrsak: "
                                    "Serveren avviste tilkoblingen (ingen e-postserver på den porten).\r\n"
                                    "Klikk hjelp for mere informasjon!")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.server.toStdString());
            dialogs.clear();
            d->PageControl1->setCurrentWidget(d->TabSheetEmail);
            d->eSmtp->setText(c.server);
            // The test runs in the background; the checks below see it while it is still waiting.
            QTest::mouseClick(d->bTestEmail, Qt::LeftButton);
            EXPECT_TRUE(d->EmailTestRunning());
            EXPECT_TRUE(d->lTesting->isVisible());
            EXPECT_EQ(d->lTesting->text(), QStringLiteral("Vent litt, tester...."));
            EXPECT_FALSE(d->bTestEmail->isEnabled());
            // The dialog still takes typing while it waits.
            QTest::keyClicks(d->eMyAddr, QStringLiteral("x"));
            // Up to 5 seconds for the background test to finish and report.
            QTRY_VERIFY_WITH_TIMEOUT(!d->EmailTestRunning(), 5000);
            EXPECT_FALSE(d->lTesting->isVisible());
            EXPECT_TRUE(d->bTestEmail->isEnabled());
            ASSERT_EQ(dialogs.shown().size(), 1u);
            // Every result comes in one message box with help context 10203.
            EXPECT_EQ(dialogs.shown()[0].message.helpContext, 10203);
            EXPECT_EQ(dialogs.texts()[0], c.said);
        }
        d->BitBtn2->click();
    });
    // After the dialog is gone, the mail server's log shows a proper greeting first and a sign-off
    // last.
    mail.wait();
    EXPECT_EQ(mail.commands.front().substr(0, 5), "EHLO ");
    EXPECT_EQ(mail.commands.back(), "QUIT");
}

TEST_F(MainStart, UnreadableRegistryKeysAreReported)
{
    // A key whose file is a folder cannot be read.
    QDir().mkpath(Registry::rootFolder() + QStringLiteral("/Software/VB and VBA Program Settings/Vorlix.ini"));
    TestDialogs dialogs;
    TfrmMain1 main;
    EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Registry-feil 2")))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The application's own settings file is swapped for a folder, and loading the local settings
    // then reports error 3, so the number tells which key failed.
    QFile::remove(Registry::rootFolder() + QStringLiteral("/Software/Vorlix/") + QCoreApplication::applicationName()
                  + QStringLiteral(".ini"));
    QDir().mkpath(Registry::rootFolder() + QStringLiteral("/Software/Vorlix/") + QCoreApplication::applicationName()
                  + QStringLiteral(".ini"));
    dialogs.clear();
    main.Setup()->LoadLocalSettings();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registry-feil 3")});
}

// A fault in some window of the running program: the event loop catches it.
class FaultyWindow : public QWidget {
protected:
    // The exception leaves the key handler and is caught by the event loop, not by the test.
    void keyPressEvent(QKeyEvent*) override { throw std::runtime_error("'x' er ikke et gyldig tall"); }
};

TEST_F(MainStart, AnExceptionInTheRunningProgramWritesACrashReportWithTheTraceList)
{
    // The reporter's temporary folder is pointed into the test folder, so the report file can be
    // found there.
    setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("tmp")).toUtf8());
    InstallCrashReporter();
    // The platform's own report address; once the settings load, the user's address takes its
    // place.
    TStandardStartupPlatform().reportCrashesTo(QStringLiteral("feil@kommune.no"));
    TestDialogs dialogs;
    // No to sending, so the report stays a local file.
    dialogs.answer(DialogButton::No);   // "Vil du sende feilrapporten til ...?"
    const QString version = QCoreApplication::applicationVersion();
    // The version is fixed for the check below and put back afterwards.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    {
        TfrmMain1 main;
        LogIn(main);
        FaultyWindow window;
        // The key press raises the exception while the main window, and its trace list, are alive.
        QTest::keyClick(&window, Qt::Key_X);
    }
    QCoreApplication::setApplicationVersion(version);
    // The reporter is turned off so later tests write no reports.
    zv::sys::CrashReport::setEnabled(false);
    const QDir reportFolder(zv::sys::Folders::privateTempFolder());
    const QStringList reports = reportFolder.entryList({QStringLiteral("Feilrapport-*.txt")});
    ASSERT_EQ(reports.size(), 1);
    QFile report(reportFolder.filePath(reports.front()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Feil: 'x' er ikke et gyldig tall\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Vellykket åpning av oppslagstabeller"))) << text.toStdString();
    // The program's user and version, as the main window and the about box name them.
    EXPECT_TRUE(text.contains(QStringLiteral("\nBruker: ABC (Anne B. Carlsen)\n"))) << text.toStdString();
    // The report writes version 1.0.0 as "1.000".
    EXPECT_TRUE(text.contains(QStringLiteral("\nVersjon: 1.000\n"))) << text.toStdString();
    // The second message asks about sending to the user's own address, not the platform's.
    ASSERT_EQ(dialogs.texts().size(), 2);
    // The settings hand the reporter the user's own address once they load.
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Vil du sende feilrapporten til anne@kommune.no?"));
}

TEST_F(MainStart, ALookupModuleThatCannotOpenEndsTheProgram)
{
    // Cutting the table down to 10 bytes keeps the lookup module from opening it.
    QFile::resize(dataFile("NMK52.DBF").c_str(), 10);   // a damaged table of the lookup module
    TestDialogs dialogs;
    // No ends the retry question, so the failure stands.
    dialogs.answer(DialogButton::No);   // "... er midlertidig opptatt! ... Forsøke igjen?"
    // The trap turns the program's halt into a Halted exception the test can catch.
    zv::sys::HaltTrap trap;
    EXPECT_THROW(TfrmMain1 main, zv::sys::Halted);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Kunne ikke åpne dmLookup!")));
    // The failed module is freed, and the global is left null.
    EXPECT_EQ(dmLookup, nullptr);
}

} // namespace
