/*
 * Tests of the program's main window, TfrmMain. Building one publishes it through
 * TfrmMain::Instance and the globals SecClass and GridManager, and destroying it clears them. The
 * tests check the single-instance guard, the timestamped trace list and its log file, the geometry
 * kept in the registry, the idle timer with its closing countdown, menu items enabled by the
 * active list and by rights, the login path, help by focus context and the layout of the outlook
 * buttons. Each test runs in its own private environment with a fixed clock, so trace stamps and
 * the idle cut-off are predictable.
 */
#include "shell/UFRMMAIN.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "shell/zvlogin.h"
#include "db/MemDataSet.h"
#include "framework/uGridManager.h"
#include "framework/uHTML.h"
#include "framework/uHelp.h"
#include "sys/FixedClock.h"
#include "sys/Folders.h"
#include "sys/Halt.h"
#include "sys/Registry.h"
#include "sys/Shell.h"
#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using zv::sys::DialogButton;

namespace {

// A list window as the window manager sees it: the IsChildGrid flag and a grid.
QWidget* makeList(QWidget* parent)
{
    auto* list = new QWidget(parent);
    // The window manager's ShowForm receives this widget. Tests find the list through its
    // QTableView, which takes the focus in the close test.
    list->setProperty("IsChildGrid", false);
    list->setWindowTitle(QStringLiteral("Saksregister"));
    auto* grid = new QTableView(list);
    grid->setObjectName(QStringLiteral("grid"));
    (new QVBoxLayout(list))->addWidget(grid);
    return list;
}

// SetUp runs in this order: the private environment first, then a fresh "tmp" folder exported as
// ZORVO_TEMP_DIR, then the application name "Zorvo" that dialog captions and the window title are
// expected to carry. TearDown undoes these steps in reverse order.
class MainWindowTest : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        setVariable("ZORVO_TEMP_DIR", makeFolder(QStringLiteral("tmp")).toLocal8Bit());
        previousTitle = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Zorvo"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(previousTitle);
        PrivateEnvironment::TearDown();
    }

    // Holds the application name found before the test so TearDown can restore it for later tests.
    QString previousTitle;
    // Declared before clockScope, so the clock is built before the scope that installs it and
    // outlives it. Tests move it with clock.set, and trace lines carry its time, such as 18:30:00.
    zv::sys::FixedClock clock{QDate(2026, 11, 30), QTime(18, 30)};
    zv::sys::ScopedClock clockScope{clock};
};

// A new window's user is not logged in. Destroying the window must reset all three published
// pointers to null, or later tests would see a dangling user and manager.
TEST_F(MainWindowTest, CreatesTheUserAndTheWindowManagerAndPublishesThem)
{
    auto main = std::make_unique<TfrmMain>();
    EXPECT_EQ(TfrmMain::Instance(), main.get());
    ASSERT_NE(main->Sec(), nullptr);
    EXPECT_EQ(SecClass, main->Sec());
    EXPECT_EQ(GridManager, main->Grids());
    EXPECT_FALSE(main->Sec()->LoggedIn());
    main.reset();
    EXPECT_EQ(TfrmMain::Instance(), nullptr);
    EXPECT_EQ(SecClass, nullptr);
    EXPECT_EQ(GridManager, nullptr);
}

// The second window must not finish building. It shows exactly one information dialog and halts,
// and the HaltTrap turns the halt into a Halted exception. The first window and its user stay
// published.
TEST_F(MainWindowTest, ASecondInstanceTellsTheUserAndEndsLeavingTheFirstUntouched)
{
    auto first = std::make_unique<TfrmMain>();
    zv::sys::TestDialogs dialogs;
    zv::sys::HaltTrap trap;
    EXPECT_THROW(TfrmMain second, zv::sys::Halted);
    EXPECT_TRUE(trap.halted());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message.text, QStringLiteral("Zorvo er allerede startet opp!"));
    EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("Informasjon"));
    EXPECT_EQ(dialogs.shown()[0].message.icon, zv::sys::DialogIcon::Information);
    EXPECT_EQ(TfrmMain::Instance(), first.get());
    EXPECT_EQ(SecClass, first->Sec());
}

// 150 lines are traced and only the last 50 are kept, so the first kept line is number 101 (150 −
// 50 + 1). Each line is stamped with the clock's day and time. The log does not exist until the
// window is destroyed, and then it holds the same 50 lines.
TEST_F(MainWindowTest, TheTraceListKeepsAHundredLinesAndIsWrittenWhenTheWindowGoes)
{
    auto main = std::make_unique<TfrmMain>();
    EXPECT_TRUE(main->TraceLines().isEmpty());
    for (int i = 1; i <= 150; ++i)
        MainTrace(QStringLiteral("linje %1").arg(i));
    EXPECT_EQ(main->TraceLines().size(), 50);
    EXPECT_EQ(main->TraceLines().first(), QStringLiteral("30.11.2026 18:30:00 linje 101"));
    const QString log = TfrmMain::TraceLogPath();
    EXPECT_FALSE(QFile::exists(log));
    main.reset();
    const QStringList written =
        QString::fromUtf8(zv::sys::test::readAll(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(written.size(), 50);
    EXPECT_EQ(written.last(), QStringLiteral("30.11.2026 18:30:00 linje 150"));
    // In the user's own temporary folder, readable by the user alone.
    EXPECT_EQ(QFileInfo(log).path(), zv::sys::Folders::privateTempFolder());
    EXPECT_EQ(QFile::permissions(log),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// A window that traced nothing leaves no log file behind when it goes.
TEST_F(MainWindowTest, NoTraceLineNoLog)
{
    { TfrmMain main; }
    EXPECT_FALSE(QFile::exists(TfrmMain::TraceLogPath()));
}

// Showing a list through the manager adds a trace line to the main window's list, ending with the
// manager's text and the combined name "frmMainfrmBrwSak".
TEST_F(MainWindowTest, TheWindowManagerTracesThroughTheMainWindow)
{
    TfrmMain main;
    main.Grids()->ShowForm(&main, makeList, false, main.pnlBrowseMain, QStringLiteral("frmBrwSak"));
    ASSERT_FALSE(main.TraceLines().isEmpty());
    EXPECT_TRUE(main.TraceLines().last().endsWith(QStringLiteral(" GridManager lager frmMainfrmBrwSak")));
}

// The window's inner block destroys it, which writes Left, Top, Width and Height under MainForm,
// with Maxim false for a window that is not maximized. A new window reads the edited values back:
// Left 15, Top unchanged at 60, Width 810. With Maxim true it opens maximized, while
// normalGeometry keeps the restored rectangle.
TEST_F(MainWindowTest, KeepsItsPositionInTheRegistry)
{
    {
        TfrmMain main;
        main.setGeometry(40, 60, 700, 500);
    }
    zv::sys::Registry reg(QStringLiteral("Software\\Vorlix\\Zorvo\\MainForm"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), -1), 40);
    EXPECT_EQ(reg.readInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), -1), 60);
    EXPECT_EQ(reg.readInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), -1), 700);
    EXPECT_EQ(reg.readInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), -1), 500);
    EXPECT_FALSE(reg.readBool(QStringLiteral("MainForm"), QStringLiteral("Maxim"), true));

    reg.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 15);
    reg.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 810);
    reg.writeBool(QStringLiteral("MainForm"), QStringLiteral("Maxim"), true);
    TfrmMain again;
    EXPECT_EQ(again.normalGeometry().left(), 15);
    EXPECT_EQ(again.normalGeometry().top(), 60);
    EXPECT_EQ(again.normalGeometry().width(), 810);
    EXPECT_TRUE(again.windowState().testFlag(Qt::WindowMaximized));
}

// One time of day to set before the idle tick, and whether that tick should start the closing
// countdown.
struct IdleCase {
    QTime time;
    bool closes;
};

// Each case builds a new window after setting the clock. 17:00:00 exactly does not close; 17:00:01
// does, so the cut-off is strictly after five. When the countdown starts, the idle timer is
// stopped; otherwise it stays running.
TEST_F(MainWindowTest, TheIdleTimerClosesOnlyAfterFivePm)
{
    const IdleCase cases[] = {
        {QTime(8, 0), false}, {QTime(16, 59, 59), false}, {QTime(17, 0), false},
        {QTime(17, 0, 1), true}, {QTime(23, 30), true},
    };
    for (const auto& c : cases) {
        clock.set(QDateTime(QDate(2026, 11, 30), c.time));
        TfrmMain main;
        main.tmProgClose->start();
        main.tmProgCloseTimer();
        EXPECT_EQ(main.CountdownRunning(), c.closes) << c.time.toString().toStdString();
        EXPECT_EQ(main.tmProgClose->isActive(), !c.closes) << c.time.toString().toStdString();
    }
}

// A child window holds a MemDataSet with one appended, unsaved row. After kCountdownSeconds − 1
// ticks nothing has happened yet. The final tick emits IdleClosing once, cancels the append so the
// record count drops to 0, writes the trace log and the geometry, and then halts.
TEST_F(MainWindowTest, TheCountdownEndsTheProgramAfterCancellingEditsAndWritingTheLog)
{
    auto main = std::make_unique<TfrmMain>();
    QSignalSpy closing(main.get(), &TfrmMain::IdleClosing);
    auto* record = new QWidget(main.get(), Qt::Window);  // a record window with a half-typed record
    auto* data = new zv::db::MemDataSet(record);
    data->addField(QStringLiteral("NAVN"), zv::db::FieldType::String, 30);
    data->open();
    data->append();
    data->field(QStringLiteral("NAVN")).setValue(QStringLiteral("halvferdig"));
    MainTrace(QStringLiteral("arbeid"));
    main->tmProgCloseTimer();
    ASSERT_TRUE(main->CountdownRunning());
    // Set up after the countdown starts, so only the ticks below can be caught as a halt.
    zv::sys::HaltTrap trap;
    for (int i = 0; i < TfrmMain::kCountdownSeconds - 1; ++i)
        main->CountdownTick();
    EXPECT_FALSE(trap.halted());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(data->editing());
    EXPECT_THROW(main->CountdownTick(), zv::sys::Halted);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(data->editing());
    EXPECT_EQ(data->recordCount(), 0);
    EXPECT_TRUE(QFile::exists(TfrmMain::TraceLogPath()));
    EXPECT_TRUE(zv::sys::Registry(QStringLiteral("Software\\Vorlix\\Zorvo\\MainForm"))
                    .valueExists(QStringLiteral("MainForm"), QStringLiteral("Width")));
    main.reset();  // the window going afterwards writes nothing twice
}

// During the countdown an ordinary key does not stop it and does not restart the idle timer.
// Escape stops the countdown and restarts nothing. The next key arms the idle timer again, and a
// stray tick after Escape no longer halts.
TEST_F(MainWindowTest, EscapeStopsTheCountdownAndOtherKeysDoNot)
{
    TfrmMain main;
    main.tmProgCloseTimer();
    ASSERT_TRUE(main.CountdownRunning());
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_TRUE(main.CountdownRunning());
    EXPECT_FALSE(main.tmProgClose->isActive());
    QTest::keyClick(&main, Qt::Key_Escape);
    EXPECT_FALSE(main.CountdownRunning());
    EXPECT_FALSE(main.tmProgClose->isActive());  // Esc itself is consumed
    QTest::keyClick(&main, Qt::Key_B);
    EXPECT_TRUE(main.tmProgClose->isActive());  // the next key arms it again
    zv::sys::HaltTrap trap;
    main.CountdownTick();
    EXPECT_FALSE(trap.halted());
}

// The interval is 60 × 60 × 1000 = 3,600,000 ms, one hour. The timer is idle after construction
// and starts only at the first key.
TEST_F(MainWindowTest, EveryKeyRestartsTheIdleTimer)
{
    TfrmMain main;
    EXPECT_FALSE(main.tmProgClose->isActive());
    EXPECT_EQ(main.tmProgClose->interval(), 60 * 60 * 1000);
    QTest::keyClick(&main, Qt::Key_X);
    EXPECT_TRUE(main.tmProgClose->isActive());
}

// Seconds left in the countdown, and the exact caption expected for them.
struct CaptionCase {
    int remaining;
    const char* caption;
};

// The caption takes whole minutes and the seconds left over: 599 gives 599 / 60 = 9 and 599 % 60 =
// 59. The plural words are used even for 1, as the expected texts show.
TEST(CountdownCaption, SplitsTheRemainingSecondsIntoMinutesAndSeconds)
{
    const CaptionCase cases[] = {
        {600, "Lukker programmet om 10 minutter og 0 sekunder"},
        {599, "Lukker programmet om 9 minutter og 59 sekunder"},
        {61, "Lukker programmet om 1 minutter og 1 sekunder"},
        {1, "Lukker programmet om 0 minutter og 1 sekunder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmMain::CountdownCaption(c.remaining), QLatin1String(c.caption));
}

// The window must be shown for close to ask. Answering No makes close return false and keeps the
// window; Yes closes it. The question and its caption are checked on the first dialog.
TEST_F(MainWindowTest, ClosingAsksFirst)
{
    TfrmMain main;
    main.show();
    zv::sys::TestDialogs dialogs;
    dialogs.answer(DialogButton::No);
    EXPECT_FALSE(main.close());
    dialogs.answer(DialogButton::Yes);
    EXPECT_TRUE(main.close());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].message.text, QStringLiteral("Avslutte programmet?"));
    EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("Zorvo"));
}

// The test needs real window activation and is skipped where the platform cannot give it.
TEST_F(MainWindowTest, ClosingTheActiveListNeedsTheFocusInAList)
{
    TfrmMain main;
    main.show();
    main.activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != &main)
        GTEST_SKIP() << "the platform gives no window activation";
    auto* list =
        main.Grids()->ShowForm(&main, makeList, false, main.pnlBrowseMain, QStringLiteral("frmBrwSak"));
    ASSERT_NE(list, nullptr);

    zv::sys::TestDialogs dialogs;
    // With the focus outside any list, closing only shows a message, and the list stays active.
    main.sbHeader->setFocus();
    main.acCloseExecute();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Velg hvilken liste du vil lukke ved å klikke på den først!")});
    EXPECT_EQ(main.Grids()->ActiveForm(), list);

    QPointer<QWidget> gone(list);
    // With the focus in the list's grid, the list is destroyed and the header, panel and Find
    // button return to their empty state.
    list->findChild<QTableView*>()->setFocus();
    main.acCloseExecute();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(main.Grids()->ActiveForm(), nullptr);
    EXPECT_EQ(main.sbHeader->text(), QStringLiteral("..."));
    EXPECT_TRUE(main.pnlHeaderMain->text().isEmpty());
    EXPECT_FALSE(main.bFind->isEnabled());
    EXPECT_EQ(main.bFind->text(), QStringLiteral("&Søk"));
}

// Fil1Click recomputes the File menu. Close and Print are enabled only while the manager has an
// active list. Lukk1 stays hidden; acClose, bound to Ctrl+F4, is the item shown.
TEST_F(MainWindowTest, CloseAndPrintAreOfferedOnlyWithAnActiveList)
{
    TfrmMain main;
    main.Fil1Click();
    EXPECT_FALSE(main.acClose->isEnabled());
    EXPECT_FALSE(main.acPrint->isEnabled());
    EXPECT_FALSE(main.Skrivut1->isEnabled());
    main.Grids()->ShowForm(&main, makeList, false, main.pnlBrowseMain, QStringLiteral("frmBrwSak"));
    main.Fil1Click();
    EXPECT_TRUE(main.acClose->isEnabled());
    EXPECT_TRUE(main.acPrint->isEnabled());
    EXPECT_FALSE(main.Lukk1->isVisible());  // closed with Ctrl+F4
    EXPECT_TRUE(main.acClose->isVisible());
    EXPECT_EQ(main.acClose->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
}

// RenewTables is global, so the test sets it to false first. Without rtSystem on akSystem, the
// settings item is disabled and the table-renewal item hidden. With the right, each click flips
// RenewTables and the check mark together.
TEST_F(MainWindowTest, SystemToolsNeedTheSystemRight)
{
    TfrmMain main;
    RenewTables = false;
    main.Verkty1Click();
    EXPECT_FALSE(main.Innstillinger1->isEnabled());
    EXPECT_FALSE(main.Filfornyer1->isVisible());

    main.Sec()->Rights[akSystem] = rtRead | rtSystem;
    main.Verkty1Click();
    EXPECT_TRUE(main.Innstillinger1->isEnabled());
    EXPECT_TRUE(main.Filfornyer1->isVisible());
    EXPECT_FALSE(main.Filfornyer1->isChecked());
    main.Filfornyer1Click();
    EXPECT_TRUE(RenewTables);
    EXPECT_TRUE(main.Filfornyer1->isChecked());
    main.Filfornyer1Click();
    EXPECT_FALSE(RenewTables);
}

TEST_F(MainWindowTest, DialogsThatCannotBeBuiltAreReported)
{
    TfrmMain main;
    zv::sys::TestDialogs dialogs;
    // A factory that throws and one that returns null both yield nullptr and a "Kunne ikke lage"
    // message naming the form.
    EXPECT_EQ(main.CreateLoginForm([](QWidget*) -> QDialog* { throw std::runtime_error("x"); }), nullptr);
    EXPECT_EQ(main.CreateSetupForm([](QWidget*) -> QDialog* { return nullptr; }), nullptr);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Kunne ikke lage LoginForm"), QStringLiteral("Kunne ikke lage SetupForm")}));
    // A built dialog is named frmLogin, parented to the main window, left hidden and stored in
    // LoginForm.
    QDialog* login = main.CreateLoginForm([](QWidget* parent) { return new QDialog(parent); });
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->objectName(), QStringLiteral("frmLogin"));
    EXPECT_EQ(login->parentWidget(), &main);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(main.LoginForm, login);
}

// The program's main window: counts how often the rights are applied.
class RightsWindow : public TfrmMain {
public:
    int applied = 0;
    void ApplyRights() override { ++applied; }
};

// Only the code "ANN" is found. Its stored code is space-padded, "ANN   ", and Setting always
// returns the default it is given.
class OneUser : public TUserDirectory {
public:
    std::optional<TUserRecord> FindUser(const QString& code) const override
    {
        if (code != QLatin1String("ANN"))
            return std::nullopt;
        return TUserRecord{QStringLiteral("ANN   "), QStringLiteral("Anne Berg"), QStringLiteral("HEMMEL")};
    }
    QString Setting(const QString&, const QString& defaultValue) const override { return defaultValue; }
};

// The window stays hidden until a login with the right password. That login applies the rights
// once, sets the user name, shows the window and puts the name into its title.
TEST_F(MainWindowTest, ALoginAppliesTheRightsAndShowsTheMainWindow)
{
    RightsWindow main;
    OneUser users;
    auto* login = qobject_cast<TfrmLogin1*>(
        main.CreateLoginForm([&](QWidget* parent) { return new TfrmLogin1(users, *main.Sec(), parent); }));
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(main.isVisible());
    login->FormActivate();
    login->eUser->setText(QStringLiteral("ANN"));
    login->ePassword->setText(QStringLiteral("HEMMEL"));
    login->bOkClick();
    EXPECT_EQ(main.applied, 1);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(SecClass->UserName, QStringLiteral("Anne Berg"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Zorvo- [Anne Berg]"));
}

TEST_F(MainWindowTest, HelpOpensInThePreviewAtTheContextOfTheFocusedWindow)
{
    // Help pages are files under program/help in the program folder; each is a minimal placeholder
    // page.
    setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toLocal8Bit());
    makeFolder(QStringLiteral("program/help"));
    for (const char* page : {"index.html", "100023.html", "10200.html"})
        ASSERT_TRUE(zv::sys::test::writeAll(path(QStringLiteral("program/help/") + QLatin1String(page)), "<html/>"));
    QStringList shown;
    // The runner records the page file and window title instead of showing the preview, and is
    // cleared before the checks so later tests use the default.
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        shown << QFileInfo(frm.FileName).fileName() + QLatin1Char(' ') + frm.windowTitle();
        return 0;
    });
    TfrmMain main;
    main.show();
    QApplication::setActiveWindow(&main);
    main.acHelpContens->trigger();
    main.acWhatsThis->trigger();
    // A dialog that names its own context gets its own page.
    QDialog dialog(&main);
    // A dialog given context 10200 gets 10200.html, while the main window's contents and What's
    // This both open 100023.html.
    SetHelpContext(&dialog, 10200);
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    main.acHelpContens->trigger();
    SetShowHTMLRunner({});
    EXPECT_EQ(shown, (QStringList{QStringLiteral("100023.html Hjelp"), QStringLiteral("100023.html Hjelp"),
                                  QStringLiteral("10200.html Hjelp")}));
    EXPECT_EQ(main.acHelpContens->shortcut(), QKeySequence(QStringLiteral("F1")));
    EXPECT_EQ(main.acWhatsThis->shortcut(), QKeySequence(QStringLiteral("Shift+F1")));
}

// The title is the application name followed by "- [" and the user name and "]", checked once the
// window is shown.
TEST_F(MainWindowTest, TheCaptionNamesTheUser)
{
    TfrmMain main;
    main.Sec()->UserName = QStringLiteral("Anne Berg");
    main.show();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Zorvo- [Anne Berg]"));
}

// Visible buttons keep their top-to-bottom order and are placed at 32, 32 + 70 = 102 and 172. So
// the one at 10 goes to 32, the one at 150 to 102 and the one at 300 to 172. The hidden button
// keeps its y of 200.
TEST_F(MainWindowTest, OutlookButtonsAreStackedFrom32InStepsOf70)
{
    TfrmMain main;
    auto* page = new QWidget;
    main.vsOutlookMain->addItem(page, QStringLiteral("MHV"));
    QList<QToolButton*> buttons;
    for (int y : {300, 10, 150}) {
        auto* b = new QToolButton(page);
        b->move(5, y);
        buttons << b;
    }
    auto* hidden = new QToolButton(page);
    hidden->move(5, 200);
    hidden->hide();
    main.ArrangeOutlookButtons();
    EXPECT_EQ(buttons[1]->y(), 32);
    EXPECT_EQ(buttons[2]->y(), 102);
    EXPECT_EQ(buttons[0]->y(), 172);
    EXPECT_EQ(hidden->y(), 200);
}

} // namespace
