/*
 * Runs the program's start-up block, RunProgramBlock, end to end over a demo data folder that
 * mkdemo builds for each test, and checks the order of windows, refused and accepted logins,
 * cancelling, and halts after a data module fails to open. Dialogs are answered through
 * TestDialogs, and windows are caught by class name with WhenShown. With a HaltTrap in place, a
 * halt shows up as a thrown zv::sys::Halted and is recorded in the trap. After each run the tests
 * check that the globals the block set up are null again. A second group checks that Qt's own
 * dialogs, the line-edit menu and the XML parser's errors come out in Bokmål after
 * InitialiseApplication.
 */
#include "shell/ProgramBlock.h"
#include "shell/UFRMMAIN.h"
#include "core/dmSysDatasettings.h"
#include "shell/frmStartup.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"
#include "laboratory/zvDmLabOppslag.h"
#include "core/uSecClass.h"
#include "shell/zvlogin.h"
#include "core/tests/FakeStartupPlatform.h"
#include "WhenShown.h"

#include "sys/Halt.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"
#include "textfold/testing/BindUp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using zv::sys::DialogButton;

namespace {

// Assumes the test main created a QApplication: qobject_cast gives null for any other kind of
// instance, and that null would be dereferenced here.
QApplication& App()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// A start-up world over a new demo data folder: the folder and this user's
// workstation settings for it are made by the program's own demo tool, as
// scripts/run makes them; the rest of the start-up is scripted.
class ProgramBlockTest : public zv::sys::test::PrivateEnvironment {
protected:
    // The environment's own set-up must run first, because makeFolder, path and setVariable work
    // inside it; mkdemo then writes the data folder and demo.ini with this user's workstation
    // settings.
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("tmp")).toLocal8Bit());
        QProcess mkdemo;
        mkdemo.start(QStringLiteral(ZV_BIN_DIR "/mkdemo"),
                     {path(QStringLiteral("world/data")), QStringLiteral("--ini"), path(QStringLiteral("demo.ini")),
                      QStringLiteral("--workstation")});
        // Waits up to two minutes; a timeout fails the set-up before the exit code is read.
        ASSERT_TRUE(mkdemo.waitForFinished(120000));
        const QString out = QString::fromUtf8(mkdemo.readAllStandardOutput());
        ASSERT_EQ(mkdemo.exitCode(), 0) << out.toStdString();
        // The demo user's password is read back from mkdemo's output: one or more spaces between
        // "ADM" and "Passord:", then the first run of non-space characters.
        const auto printed = QRegularExpression(QStringLiteral("Bruker: ADM +Passord: (\\S+)")).match(out);
        ASSERT_TRUE(printed.hasMatch()) << out.toStdString();
        password = printed.captured(1);
        // The scripted start-up leaves the binding of UP to the test.
        zv::testing::bindUpThroughRegistration();
        // The platform is rooted at the world folder; the registry value set here is what the
        // login test later expects in crashAddress.
        platform = std::make_unique<FakePlatform>(path(QStringLiteral("world")));
        platform->registry[QStringLiteral("Intranet/MyAddr")] = QStringLiteral("ola@kommune.no");
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("prog")).toLocal8Bit());
        makeFolder(QStringLiteral("prog/help"));
        // Opening for writing is enough: the file is created empty and closed when help leaves
        // scope.
        QFile help(path(QStringLiteral("prog/help/index.html")));
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        WriteStation(QStringLiteral("A"));
    }

    // Filled in SetUp from mkdemo's output; a "*" in kAttempts stands for it.
    QString password;
    std::unique_ptr<FakePlatform> platform;
};

// One row typed into the login dialog: what labels the SCOPED_TRACE, and userLabel is the text
// expected in lblUser once the code and password are typed.
struct LoginAttempt {
    const char* what;
    const char* code;     // typed as it stands
    const char* typed;    // the password; "*" types the demo user's own
    bool lowerCase;       // the password typed in small letters
    bool accepted;        // OK enabled
    const char* userLabel;
};

// The rows run in order against one dialog. Each refused row also clicks OK, to show the dialog
// stays open. The last row ends the loop: "adm" with the password lower-cased is expected to
// enable OK and show "Demobruker", so the table expects both to match regardless of case.
const LoginAttempt kAttempts[] = {
    {"wrong password", "ADM", "FEIL10", false, false, "Demobruker"},
    {"no password", "ADM", "", false, false, "Demobruker"},
    {"unknown user with the right password", "XYZ", "*", false, false, "Ugyldig brukernavn"},
    {"master password without a valid user", "XYZ", "TRUVEK", false, false, "Ugyldig brukernavn"},
    {"the built-in master password, where the folder has its own", "ADM", "TRUVEK", false, false, "Demobruker"},
    {"right password typed in small letters", "adm", "*", true, true, "Demobruker"},
};

// The demo's workstation settings are in place, so "Pålogging" is the first
// window after the start-up notice: no message and no settings dialog before it.
TEST_F(ProgramBlockTest, TheLoginRefusesAWrongPasswordAndTheRightOneOpensTheMainWindow)
{
    // The exit question is answered Yes, so closing the main window lets the block return.
    zv::sys::TestDialogs dialogs;
    dialogs.answer(DialogButton::Yes);   // "Avslutte programmet?"
    QStringList seen;
    WhenShown settings(QStringLiteral("frmSetup"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });

    // Runs while the login is modal and checks the state before any login: the data modules
    // loaded, the start-up notice freed, and the main window made but hidden.
    WhenShown login(QStringLiteral("frmLogin"), [&](QWidget* w) {
        auto* dlg = qobject_cast<TfrmLogin1*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pålogging"));
        EXPECT_EQ(QApplication::activeModalWidget(), dlg);
        EXPECT_NE(dmSysDatasettings, nullptr) << "the start-up module comes before the login";
        EXPECT_NE(dmLabOppslag, nullptr) << "and the laboratory lookups";
        EXPECT_GT(dmLabOppslag->cdsAnalyser->recordCount(), 0);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TfrmStartup*>(top), nullptr) << "the notice is freed before the login";
        EXPECT_FALSE(TfrmMain::Instance()->isVisible());
        // The dialog opens with "XXX" in the user field and OK disabled until a valid pair is
        // typed.
        EXPECT_EQ(dlg->eUser->text(), QStringLiteral("XXX"));
        EXPECT_FALSE(dlg->bOk->isEnabled());
        EXPECT_FALSE(dlg->imgLogin->pixmap().isNull()) << "the program's icon";

        for (const LoginAttempt& a : kAttempts) {
            SCOPED_TRACE(a.what);
            // "*" becomes the demo password; lowerCase then lowers the whole password, as in the
            // last row.
            QString typed = QString::fromLatin1(a.typed) == QLatin1String("*") ? password : QString::fromLatin1(a.typed);
            if (a.lowerCase)
                typed = typed.toLower();
            // Both fields are cleared first, because keyClicks appends to the text already there.
            dlg->eUser->clear();
            QTest::keyClicks(dlg->eUser, QString::fromLatin1(a.code));
            dlg->ePassword->clear();
            QTest::keyClicks(dlg->ePassword, typed);
            EXPECT_EQ(dlg->lblUser->text(), QString::fromLatin1(a.userLabel));
            EXPECT_EQ(dlg->bOk->isEnabled(), a.accepted);
            // The accepted row leaves the right credentials in the fields; the OK click for it
            // comes at the end, after the main-window check is registered.
            if (a.accepted)
                break;
            // OK is disabled here, so the click must leave the dialog open and nobody logged in.
            QTest::mouseClick(dlg->bOk, Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible()) << "a refused login keeps the dialog";
            EXPECT_FALSE(SecClass->LoggedIn());
        }
        seen << QStringLiteral("login");
        // Registered before the accepting click, so the main-window checks are in place when that
        // click closes the dialog.
        AfterModalLoop(dlg, [&] {
            TfrmMain* main = TfrmMain::Instance();
            ASSERT_NE(main, nullptr);
            EXPECT_TRUE(main->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(QApplication::activeWindow(), main) << "the keyboard goes to the main window";
            // The title carries the user's label, the same "Demobruker" shown in the login.
            EXPECT_EQ(main->windowTitle(), QStringLiteral("Zorvo- [Demobruker]"));
            EXPECT_EQ(SecClass->UserCode, QStringLiteral("ADM"));
            // The demo user is expected to hold every listed right on akAdressat.
            EXPECT_TRUE(SecClass->Has(akAdressat, rtRead | rtChange | rtCreate | rtDelete | rtStatus | rtSystem));
            // The area pages of the demo user: the laboratory waits for the extended menu.
            EXPECT_EQ(main->vsOutlookMain->count(), 3) << "the area pages";
            EXPECT_EQ(main->vsOutlookMain->itemText(main->vsOutlookMain->currentIndex()), QStringLiteral("Adressater"));
            EXPECT_NE(dmLookup, nullptr) << "the lookup module lives as long as the main window";
            seen << QStringLiteral("main window");
            // Closing raises the exit question, which is answered Yes, and the block then returns.
            main->close();
        });
        QTest::mouseClick(dlg->bOk, Qt::LeftButton);
    });

    // A normal close ends the block with 0.
    EXPECT_EQ(RunProgramBlock(App(), *platform), 0);

    EXPECT_EQ(seen, (QStringList{QStringLiteral("login"), QStringLiteral("main window")}));
    EXPECT_EQ(login.shown(), 1);
    EXPECT_EQ(settings.shown(), 0);
    // The demo's laboratory has left an exchange file: the user is told at the start of work.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Det er kommet nye labdata!\rDu kan importere fra Verktøy-menyen!"),
                                            QStringLiteral("Avslutte programmet?")}));
    // The crash address is the Intranet/MyAddr registry value set in SetUp.
    EXPECT_EQ(platform->crashAddress, QStringLiteral("ola@kommune.no"));
    // Nothing went to the platform's log in a normal run; on failure the log is printed.
    EXPECT_TRUE(platform->log.isEmpty()) << platform->log.join(QLatin1Char('\n')).toStdString();
    // The block owned the main window and the start-up module and freed them
    // when the loop ended: the window wrote its position on the way out.
    EXPECT_EQ(TfrmMain::Instance(), nullptr);
    // SecClass and the laboratory lookups are freed as well.
    EXPECT_EQ(SecClass, nullptr);
    EXPECT_EQ(dmSysDatasettings, nullptr);
    EXPECT_EQ(dmLabOppslag, nullptr);
    // The main window stores its size under this key; a Width above 0 shows it was written, since
    // -1 is returned when it is absent.
    const zv::sys::Registry reg(QStringLiteral("Software\\Vorlix\\Zorvo\\MainForm"));
    EXPECT_GT(reg.readInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), -1), 0);
}

// A way to leave the first login; ends is true when the action by itself halts the program.
struct CancelWay {
    const char* what;
    std::function<void(TfrmLogin1*)> act;
    bool ends;   // the program ends; otherwise the dialog stays
};

TEST_F(ProgramBlockTest, CancelAtTheFirstLoginEndsTheProgramWithoutTheMainWindow)
{
    // Avbryt and Esc are expected to halt at once; the close button is expected to leave the
    // dialog open.
    const CancelWay ways[] = {
        {"Avbryt", [](TfrmLogin1* d) { d->btnCancel->click(); }, true},
        {"Esc", [](TfrmLogin1* d) { QTest::keyClick(d, Qt::Key_Escape); }, true},
        {"the window's close button", [](TfrmLogin1* d) { d->close(); }, false},
    };
    for (const CancelWay& way : ways) {
        SCOPED_TRACE(way.what);
        // A new trap and dialog recorder are made for each way, so no halt or message carries over
        // between them.
        zv::sys::HaltTrap trap;
        zv::sys::TestDialogs dialogs;
        bool ended = false;    // by the action itself
        bool stayed = false;   // the dialog still open after it
        // Does nothing but count; the main window must never be shown.
        WhenShown main(QStringLiteral("frmMain"), [](QWidget*) {});
        WhenShown login(QStringLiteral("frmLogin"), [&](QWidget* w) {
            auto* dlg = qobject_cast<TfrmLogin1*>(w);
            ASSERT_NE(dlg, nullptr);
            // Swallows Halted, so the handler goes on after a halt and can record the outcome and
            // close the dialog.
            const auto endsHere = [&](const std::function<void()>& act) {
                try {
                    act();
                } catch (const zv::sys::Halted&) {
                }
            };
            endsHere([&] { way.act(dlg); });
            ended = trap.halted();
            // stayed is true only when the action did not halt and the dialog is still visible.
            stayed = !ended && dlg->isVisible();
            if (!trap.halted())
                endsHere([&] { dlg->btnCancel->click(); });
            // Here the process has ended; the test leaves the dialog the way
            // Cancel leaves it once a user has logged in.
            dlg->done(QDialog::Rejected);
        });
        // Even with the halt caught, the block returns 0, and the halt asked for exit code 0.
        EXPECT_EQ(RunProgramBlock(App(), *platform), 0);
        EXPECT_TRUE(trap.halted());
        EXPECT_EQ(trap.exitCode(), 0);
        EXPECT_EQ(ended, way.ends);
        EXPECT_EQ(stayed, !way.ends);
        EXPECT_EQ(login.shown(), 1);
        EXPECT_EQ(main.shown(), 0);
        // Cancelling shows no message at all, not even the exit question.
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(TfrmMain::Instance(), nullptr);
        EXPECT_EQ(dmSysDatasettings, nullptr);
    }
}

TEST_F(ProgramBlockTest, ACodeTableTheLookupModuleCannotOpenEndsAfterItsMessage)
{
    // The postcodes are an empty file: the laboratory lookups load (they do
    // not read them), the lookup module cannot open them.
    QFile postcodes(path(QStringLiteral("world/data/NMK52.DBF")));
    // Truncating leaves the postcode file at zero bytes.
    ASSERT_TRUE(postcodes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    postcodes.close();
    zv::sys::TestDialogs dialogs;
    // The retry question is answered No, so the start-up gives up after its message.
    dialogs.answer(DialogButton::No);    // "... er midlertidig opptatt! ... Forsøke igjen?"
    zv::sys::HaltTrap trap;
    // The halt comes out of the block as Halted because of the trap.
    EXPECT_THROW(RunProgramBlock(App(), *platform), zv::sys::Halted);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().back().startsWith(QStringLiteral("Kunne ikke åpne dmLookup!")))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Every module and the notice are freed on this exit path too.
    EXPECT_EQ(dmSysDatasettings, nullptr);
    EXPECT_EQ(TfrmMain::Instance(), nullptr);
    EXPECT_EQ(dmLookup, nullptr);
    EXPECT_EQ(dmLabOppslag, nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmStartup*>(w), nullptr) << "the notice is freed";
}

TEST_F(ProgramBlockTest, LaboratoryLookupsThatCannotLoadEndTheStartAfterTheirMessage)
{
    // The code table cannot be read: the laboratory's analysis codes are the
    // first thing the SQL provider is asked for.
    QFile codes(path(QStringLiteral("world/data/NMK50.DBF")));
    ASSERT_TRUE(codes.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file gets bytes that are not a table, so reading the codes fails rather than finding an
    // empty table.
    codes.write("ikke en tabell");
    codes.close();
    zv::sys::TestDialogs dialogs;
    // If a login ever appears it is rejected; it must not appear.
    WhenShown login(QStringLiteral("frmLogin"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // This failure throws TStartupHalted, not Halted, and its message goes to the platform's log
    // with a "message: " prefix rather than through TestDialogs.
    EXPECT_THROW(RunProgramBlock(App(), *platform), TStartupHalted);
    ASSERT_FALSE(platform->log.isEmpty());
    const QString message = platform->log.back();
    EXPECT_TRUE(message.startsWith(QStringLiteral("message: "))) << message.toStdString();
    // The message has to name the dataset cdsAnalyser and the provider text as given.
    EXPECT_TRUE(message.contains(QStringLiteral(" cdsAnalyser (11) (Ikke åpnet) Provider=VFPOLEDB.1;")))
        << message.toStdString();
    EXPECT_EQ(login.shown(), 0) << "no main window and no login without the laboratory lookups";
    EXPECT_EQ(TfrmMain::Instance(), nullptr);
    EXPECT_EQ(dmLabOppslag, nullptr);
    EXPECT_EQ(dmSysDatasettings, nullptr);
}

// Uses no fixture, so there is no demo world, and with the ini cleared the start-up fails; "test
// dialog" is the only entry in the log.
TEST(ProgramBlock, AFatalStartUpEndsAfterItsMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakePlatform platform(dir.path());
    platform.ini.clear();
    EXPECT_THROW(RunProgramBlock(App(), platform), TStartupHalted);
    EXPECT_EQ(platform.log, QStringList{QStringLiteral("test dialog")});
    EXPECT_EQ(TfrmMain::Instance(), nullptr);
}

// The notice: its title and two-line text, a bold italic 32-pixel font, and no frame.
TEST(TfrmStartup, Notice)
{
    TfrmStartup notice;
    EXPECT_EQ(notice.windowTitle(), QStringLiteral("Oppstart"));
    EXPECT_EQ(notice.Label1->text(), QStringLiteral("Starter opp programmet.\nVent litt..."));
    EXPECT_EQ(notice.Label1->font().pixelSize(), 32);
    EXPECT_TRUE(notice.Label1->font().bold());
    EXPECT_TRUE(notice.Label1->font().italic());
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QXmlStreamReader>

namespace {

// What a dialog shows in words: its title, its labels, buttons, group
// titles and actions.
QStringList ShownTexts(QWidget& w)
{
    // findChildren searches all descendants; texts are grouped by kind, duplicates are kept and
    // empty strings dropped, so only contains checks make sense.
    QStringList texts{w.windowTitle()};
    for (QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) texts << b->text();
    for (QGroupBox* g : w.findChildren<QGroupBox*>()) texts << g->title();
    for (QAction* a : w.findChildren<QAction*>()) texts << a->text();
    texts.removeAll(QString());
    return texts;
}

// Qt's own dialogs speak Bokmål once the program has started: neither
// English nor Nynorsk reaches the user.
TEST(QtTranslations, QtsOwnDialogsSpeakBokmaal)
{
    // Every expectation below depends on InitialiseApplication having run before any dialog is
    // built.
    InitialiseApplication(App());
    // A PDF printer needs no installed printer; it serves the page set-up and preview dialogs and
    // outlives them, since each dialog dies within its iteration.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Each row builds its dialog only when reached and lists words that must appear in it.
    const struct {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> make;
        QStringList shown;
    } dialogs[] = {
        {"message box",
         [] {
             auto box = std::make_unique<QMessageBox>();
             box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel | QMessageBox::Yes
                                     | QMessageBox::No | QMessageBox::Retry | QMessageBox::Close);
             return box;
         },
         {QStringLiteral("Lagre"), QStringLiteral("Forkast"), QStringLiteral("Avbryt"), QStringLiteral("&Ja"),
          QStringLiteral("&Nei"), QStringLiteral("Prøv på nytt"), QStringLiteral("Lukk")}},
        {"file dialog",
         [] {
             auto d = std::make_unique<QFileDialog>();
             // The non-native dialog is built from Qt widgets, so ShownTexts can find its labels
             // and buttons.
             d->setOption(QFileDialog::DontUseNativeDialog);
             return d;
         },
         {QStringLiteral("Se i:"), QStringLiteral("Fil&navn:"), QStringLiteral("Filer av typen:"),
          QStringLiteral("&Åpne"), QStringLiteral("Avbryt")}},
        {"page set-up", [&] { return std::make_unique<QPageSetupDialog>(&printer); },
         {QStringLiteral("Papir"), QStringLiteral("Sidestørrelse:"), QStringLiteral("Retning"),
          QStringLiteral("Stående"), QStringLiteral("Liggende"), QStringLiteral("Marger")}},
        {"print preview", [&] { return std::make_unique<QPrintPreviewDialog>(&printer); },
         {QStringLiteral("Forhåndsvisning"), QStringLiteral("Neste side"), QStringLiteral("Forrige side"),
          QStringLiteral("Sideoppsett"), QStringLiteral("Skriv ut")}},
    };
    // Words of Nynorsk and English that a Bokmål dialog never shows.
    const QStringList foreign{QStringLiteral("Lagra"), QStringLiteral("Opna"), QStringLiteral("Leit i"),
                              QStringLiteral("Liggjande"), QStringLiteral("Ståande"), QStringLiteral("Margar"),
                              QStringLiteral("Førehandsvising"), QStringLiteral("Sidestorleik"),
                              QStringLiteral("Look in"), QStringLiteral("Cancel"), QStringLiteral("Save"),
                              QStringLiteral("Portrait"), QStringLiteral("Print Preview")};
    // Two checks per dialog: each expected word is among the texts, and no text contains any
    // foreign word, even as part of a longer word.
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        const std::unique_ptr<QWidget> dialog = d.make();
        const QStringList texts = ShownTexts(*dialog);
        for (const QString& expected : d.shown)
            EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
        for (const QString& text : texts)
            for (const QString& word : foreign)
                EXPECT_FALSE(text.contains(word)) << text.toStdString();
    }
    // The edit menu of every text field.
    QLineEdit field(QStringLiteral("tekst"));
    // createStandardContextMenu hands the menu to the caller, which the unique_ptr deletes.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList items;
    // Cutting at the tab keeps only the item's name and drops its shortcut.
    for (QAction* a : menu->actions()) items << a->text().section(QLatin1Char('\t'), 0, 0);
    for (const char* item : {"&Angre", "&Gjør om", "Klipp &ut", "&Kopier", "&Lim inn", "Slett", "Merk alt"})
        EXPECT_TRUE(items.contains(QString::fromUtf8(item))) << item << " in " << items.join(QLatin1Char('|')).toStdString();
}

} // namespace

// The reason a damaged document or template gives, from Qt's XML parser, is
// Bokmål too.
TEST(QtTranslations, TheXmlParsersReasonsSpeakBokmaal)
{
    // The reasons are only checked after InitialiseApplication has run.
    InitialiseApplication(App());
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<dokument>", "For tidlig slutt på dokumentet."},
        {"<office:dokument/>", "Navneromsprefikset «office» er ikke deklarert"},
        {"<a></b>", "Start- og sluttagg stemmer ikke overens."},
        {"<a/><b/>", "Ekstra innhold på slutten av dokumentet."},
        {"<a>&ukjent;</a>", "Entiteten «ukjent» er ikke deklarert."},
    };
    for (const auto& c : cases) {
        // Reading stops at the first error, since atEnd turns true once an error is set, so
        // errorString gives the first reason for each case.
        QXmlStreamReader reader(QByteArray(c.xml));
        while (!reader.atEnd()) reader.readNext();
        ASSERT_TRUE(reader.hasError()) << c.xml;
        EXPECT_EQ(reader.errorString(), QString::fromUtf8(c.reason)) << c.xml;
    }
}
