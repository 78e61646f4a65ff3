/*
 * Builds and runs the program's single main window: a header panel for lists, an outlook toolbox
 * beside a stacked list area, menus, a toolbar and a status bar. The constructor first makes the
 * actions that the menus and tool buttons copy, then the window, menus and toolbar, and finally
 * FormCreate registers the window, the security object and the grid manager in shared globals. The
 * grid manager's activeFormChanged signal drives the close and print actions and the list tool
 * buttons. Window position goes to the registry and the trace list to a log file once, through the
 * destroyed_ guard in FormDestroy. An application-wide key filter restarts an idle timer, and
 * after 17:00 that timer starts a countdown that ends the program.
 */
#include "UFRMMAIN.h"

#include "ProgramBlock.h"
#include "uAbout.h"
#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "uLogin.h"
#include "core/uSecClass.h"

#include "db/DataSet.h"
#include "framework/EditCommands.h"
#include "framework/uActionLink.h"
#include "framework/uFrmEdit.h"
#include "framework/uGauge.h"
#include "framework/uGridManager.h"
#include "framework/WindowTeardown.h"
#include "framework/uHelp.h"
#include "sys/ApplicationTitle.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Halt.h"
#include "sys/Registry.h"
#include "sys/SingleInstance.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The one live main window, set in FormCreate and cleared in the destructor only when it still
// points to that window.
TfrmMain* g_instance = nullptr;

// Dynamic property put on each top menu's action, numbered 0 to 7 in menu bar order.
const char* const kGroupIndex = "GroupIndex";

QString registryKey()
{
    // The key includes the application title, so programs with different titles keep their window
    // positions apart.
    return QStringLiteral("Software\\Vorlix\\") + zv::sys::applicationTitle() + QStringLiteral("\\MainForm");
}

const QString kPosSection = QStringLiteral("MainForm");

} // namespace

TListHeaderPanel::TListHeaderPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(26);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(8);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("lblHeaderText"));
    layout->addWidget(text_, 1);
}

QString TListHeaderPanel::text() const
{
    return text_->text();
}

void TListHeaderPanel::setText(const QString& text)
{
    text_->setText(text);
}

TfrmMain* TfrmMain::Instance()
{
    return g_instance;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // Order matters: actions come first because BuildMenu and BuildToolBar copy their texts and
    // tooltips, and FormCreate comes last so the single-instance check and LoadWindowPos see a
    // fully built window.
    SetHelpContext(this, kHelpContext);
    BuildActions();
    BuildWindow();
    BuildMenu();
    BuildToolBar();
    tmProgClose = new QTimer(this);
    tmProgClose->setObjectName(QStringLiteral("tmProgClose"));
    // Not started here; StartIdleTimer starts it on the first key press.
    tmProgClose->setInterval(kIdleInterval);
    connect(tmProgClose, &QTimer::timeout, this, &TfrmMain::tmProgCloseTimer);
    countdownTimer_ = new QTimer(this);
    countdownTimer_->setInterval(1000);
    connect(countdownTimer_, &QTimer::timeout, this, &TfrmMain::CountdownTick);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Runs first, while the widgets still exist, so the saved geometry and trace log come from a
    // complete window; its guard makes it a no-op after an idle close or a refused second
    // instance.
    FormDestroy();
    // Removed before the parts go, so no key press reaches a window that is being destroyed.
    qApp->removeEventFilter(this);
    if (g_instance == this) {
        g_instance = nullptr;
        SetMainTraceSink(nullptr);
        // Each global is cleared only if it still holds this window's object, so a global that
        // points elsewhere is left alone.
        if (SecClass == secClass_.get())
            SecClass = nullptr;
        if (GridManager == gridManager_)
            GridManager = nullptr;
    }
    // Its parts go after this body, the lists first: the grid manager then
    // tells of no active list, and no handler of the window runs on them.
    if (gridManager_) disconnect(gridManager_, nullptr, nullptr, nullptr);
    DisconnectPartsFrom(this, this);
}

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

void TfrmMain::BuildActions()
{
    auto make = [this](QAction*& action, const char* name, const QString& text, const QKeySequence& key = {},
                       const QString& hint = {}) {
        // Each action is parented to the window and added to it, so its shortcut works anywhere in
        // the window.
        action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            action->setShortcut(key);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        addAction(action);
    };
    make(acAvslutt, "acAvslutt", QStringLiteral("&Avslutt"), QKeySequence(QStringLiteral("Ctrl+Alt+X")),
         QStringLiteral("Avslutt applikajonen"));
    make(acPrint, "acPrint", QStringLiteral("&Skriv ut"), QKeySequence(QStringLiteral("Ctrl+P")));
    make(acFind, "acFind", QStringLiteral("&Søk"), QKeySequence(QStringLiteral("Ctrl+F")));
    make(acHelp, "acHelp", QStringLiteral("&Hjelp"));
    make(acClose, "acClose", QStringLiteral("&Lukk"), QKeySequence(QStringLiteral("Ctrl+F4")),
         QStringLiteral("Lukker aktiv grid"));
    // Stays disabled until the grid manager reports an active list (see FormCreate).
    acClose->setEnabled(false);
    make(acWhatsThis, "acWhatsThis", QStringLiteral("&Hva er dette"), QKeySequence(QStringLiteral("Shift+F1")));
    make(acExcel, "acExcel", QStringLiteral("Excel"), {}, QStringLiteral("Kopier til Excel"));
    make(acHelpContens, "acHelpContens", QStringLiteral("&Innhold"), QKeySequence(QStringLiteral("F1")));
    make(EditCopy1, "EditCopy1", QStringLiteral("&Kopier"), QKeySequence(QStringLiteral("Ctrl+C")));
    make(EditCut1, "EditCut1", QStringLiteral("Kl&ipp ut"), QKeySequence(QStringLiteral("Ctrl+X")));
    make(EditPaste1, "EditPaste1", QStringLiteral("&Lim inn"), QKeySequence(QStringLiteral("Ctrl+V")));
    // The clipboard shortcuts belong to the focused edit; the menu items only
    // show them.
    for (QAction* a : {EditCopy1, EditCut1, EditPaste1})
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(EditCopy1, &QAction::triggered, this, [] { EditFocused(TEditCommand::Copy); });
    connect(EditCut1, &QAction::triggered, this, [] { EditFocused(TEditCommand::Cut); });
    connect(EditPaste1, &QAction::triggered, this, [] { EditFocused(TEditCommand::Paste); });
    connect(acAvslutt, &QAction::triggered, this, &QWidget::close);
    connect(acPrint, &QAction::triggered, this, &TfrmMain::acPrintExecute);
    acPrint->setEnabled(false);
    connect(acExcel, &QAction::triggered, this, &TfrmMain::acExcelExecute);
    connect(acClose, &QAction::triggered, this, &TfrmMain::acCloseExecute);
    connect(acHelpContens, &QAction::triggered, this, &TfrmMain::HelpContents);
    // "Hva er dette" does the same as "Innhold": both show help for the focused widget.
    connect(acWhatsThis, &QAction::triggered, this, &TfrmMain::HelpContents);
}

void TfrmMain::BuildWindow()
{
    setWindowTitle(zv::sys::applicationTitle());
    resize(900, 640);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));

    panleOutlook = new QWidget(Splitter1);
    panleOutlook->setObjectName(QStringLiteral("panleOutlook"));
    auto* outlookLayout = new QVBoxLayout(panleOutlook);
    outlookLayout->setContentsMargins(0, 0, 0, 0);
    vsOutlookMain = new QToolBox(panleOutlook);
    vsOutlookMain->setObjectName(QStringLiteral("vsOutlookMain"));
    outlookLayout->addWidget(vsOutlookMain);

    panelBrowse = new QWidget(Splitter1);
    panelBrowse->setObjectName(QStringLiteral("panelBrowse"));
    auto* browseLayout = new QVBoxLayout(panelBrowse);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    browseLayout->setSpacing(0);

    pnlHeaderMain = new TListHeaderPanel(panelBrowse);
    pnlHeaderMain->setObjectName(QStringLiteral("pnlHeaderMain"));
    // The cast relies on TListHeaderPanel's constructor installing a QHBoxLayout; inserting at 0
    // puts the button to the left of the stretching label.
    auto* headerLayout = static_cast<QHBoxLayout*>(pnlHeaderMain->layout());
    sbHeader = new QToolButton(pnlHeaderMain);
    sbHeader->setObjectName(QStringLiteral("sbHeader"));
    sbHeader->setText(QStringLiteral("...."));
    sbHeader->setAutoRaise(true);
    QFont headerFont = sbHeader->font();
    headerFont.setBold(true);
    sbHeader->setFont(headerFont);
    headerLayout->insertWidget(0, sbHeader);
    browseLayout->addWidget(pnlHeaderMain);

    pnlBrowseMain = new QWidget(panelBrowse);
    pnlBrowseMain->setObjectName(QStringLiteral("pnlBrowseMain"));
    // A stacked layout shows one child at a time, so only one list fills the browse area.
    auto* stack = new QStackedLayout(pnlBrowseMain);
    stack->setContentsMargins(0, 0, 0, 0);
    browseLayout->addWidget(pnlBrowseMain, 1);

    Splitter1->addWidget(panleOutlook);
    Splitter1->addWidget(panelBrowse);
    // Extra width on resize goes to the browse side; 150 and 750 together match the 900 pixel
    // starting width.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({150, 750});
    setCentralWidget(Splitter1);

    sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    setStatusBar(sbMain);
}

void TfrmMain::BuildMenu()
{
    QMenuBar* mmMain = menuBar();
    mmMain->setObjectName(QStringLiteral("mmMain"));
    auto menu = [this, mmMain](QMenu*& m, const char* name, const QString& title, int group) {
        m = mmMain->addMenu(title);
        m->setObjectName(QLatin1String(name));
        // Numbers run 0 for Fil through 7 for Hjelp.
        m->menuAction()->setProperty(kGroupIndex, group);
    };
    auto item = [this](QAction*& a, QMenu* m, const char* name, const QString& text) {
        a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
    };

    menu(Fil1, "Fil1", QStringLiteral("&Fil"), 0);
    item(Skrivut1, Fil1, "Skrivut1", acPrint->text());
    BindActionLink(Skrivut1, acPrint);
    item(Skriveroppsett1, Fil1, "Skriveroppsett1", QStringLiteral("Skriver&oppsett"));
    Skriveroppsett1->setVisible(false);
    item(Login1, Fil1, "Login1", QStringLiteral("&Login"));
    // "Lukk" stays hidden: the list is closed with Ctrl+F4.
    item(Lukk1, Fil1, "Lukk1", acClose->text());
    BindActionLink(Lukk1, acClose);
    Lukk1->setVisible(false);
    Fil1->addSeparator();
    Fil1->addAction(acAvslutt);
    // Avslutt1, Innhold1 and Hvaerdette1 are aliases of the shared actions, not separate menu
    // items.
    Avslutt1 = acAvslutt;

    menu(Vis1, "Vis1", QStringLiteral("Vis"), 1);
    item(VisOutlookfeltet1, Vis1, "VisOutlookfeltet1", QStringLiteral("Vis Outlookfeltet"));
    VisOutlookfeltet1->setCheckable(true);
    VisOutlookfeltet1->setChecked(true);

    menu(Rediger1, "Rediger1", QStringLiteral("&Rediger"), 2);
    Rediger1->addActions({EditCopy1, EditCut1, EditPaste1});
    menu(Oppgaver1, "Oppgaver1", QStringLiteral("&Oppgaver"), 3);
    menu(Handling1, "Handling1", QStringLiteral("&Handling"), 4);

    menu(Verkty1, "Verkty1", QStringLiteral("&Verktøy"), 5);
    item(Brukerbehandling1, Verkty1, "Brukerbehandling1", QStringLiteral("&Brukerbehandling"));
    item(Innstillinger1, Verkty1, "Innstillinger1", QStringLiteral("&Innstillinger"));
    item(Feilmeldinger1, Verkty1, "Feilmeldinger1", QStringLiteral("Feil&meldinger"));
    item(Filfornyer1, Verkty1, "Filfornyer1", QStringLiteral("&Filfornyer"));
    // Checkable, so Qt flips the check mark before triggered fires; Filfornyer1Click then sets it
    // from RenewTables.
    Filfornyer1->setCheckable(true);

    menu(Vindu1, "Vindu1", QStringLiteral("Vindu"), 6);
    menu(Hjelp1, "Hjelp1", QStringLiteral("Hjelp"), 7);
    Hjelp1->addActions({acHelpContens, acWhatsThis});
    Innhold1 = acHelpContens;
    Hvaerdette1 = acWhatsThis;
    item(Omprogrammet1, Hjelp1, "Omprogrammet1", QStringLiteral("&Om programmet"));

    // The menus refresh their items each time they open instead of tracking state.
    connect(Fil1, &QMenu::aboutToShow, this, &TfrmMain::Fil1Click);
    connect(Rediger1, &QMenu::aboutToShow, this, &TfrmMain::UpdateEditItems);
    connect(Verkty1, &QMenu::aboutToShow, this, &TfrmMain::Verkty1Click);
    connect(Filfornyer1, &QAction::triggered, this, &TfrmMain::Filfornyer1Click);
    connect(VisOutlookfeltet1, &QAction::triggered, this, &TfrmMain::VisOutlookfeltet1Click);
    connect(Login1, &QAction::triggered, this, &TfrmMain::Login1Click);
    connect(Innstillinger1, &QAction::triggered, this, &TfrmMain::Innstillinger1Click);
    connect(Omprogrammet1, &QAction::triggered, this, &TfrmMain::Omprogrammet1Click);
}

void TfrmMain::BuildToolBar()
{
    CoolBar1 = new QToolBar(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setMovable(false);
    CoolBar1->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, CoolBar1);

    pnlTools = new QWidget(CoolBar1);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    auto* toolsLayout = new QHBoxLayout(pnlTools);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    toolsLayout->setSpacing(4);
    tbMain = new QToolBar(pnlTools);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolsLayout->addWidget(tbMain);
    CoolBar1->addWidget(pnlTools);

    auto button = [this](QToolButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QToolButton(tbMain);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        // Every button starts disabled; bClose and bHelp take their state from their default
        // action, and the other eight get theirs in BindListTools.
        b->setEnabled(false);
        b->setAutoRaise(true);
        tbMain->addWidget(b);
    };
    button(bNew, "bNew", QStringLiteral("Ny"), QStringLiteral("Insert"));
    button(bFirst, "bFirst", QStringLiteral("|<"), QStringLiteral("Første post"));
    button(bPrev, "bPrev", QStringLiteral("<"), QStringLiteral("Forrige post"));
    button(bNext, "bNext", QStringLiteral(">"), QStringLiteral("Neste post"));
    button(bLast, "bLast", QStringLiteral(">|"), QStringLiteral("Siste post"));
    button(bDelete, "bDelete", QStringLiteral("Slett"), QStringLiteral("Delete"));
    button(bFind, "bFind", QStringLiteral("&Søk"), QStringLiteral("Søk etter en post"));
    button(bPrint, "bPrint", QStringLiteral("&Skriv ut"), QStringLiteral("Skriv ut"));
    button(bClose, "bClose", acAvslutt->text(), acAvslutt->toolTip());
    button(bHelp, "bHelp", acHelpContens->text(), acHelpContens->text());
    // With a default action the button shows that action's text and enabled state and triggers it
    // when clicked.
    bClose->setDefaultAction(acAvslutt);
    bHelp->setDefaultAction(acHelpContens);
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    // Checked before anything global is set, so a refused second instance never registers itself,
    // its security object or its grid manager.
    CheckSingleInstance();
    g_instance = this;
    SetMainTraceSink(this);
    secClass_ = std::make_unique<TSecClass>();
    SecClass = secClass_.get();
    gridManager_ = new TGridManager(this);
    // "Lukk" (Ctrl+F4) and print are there while a list is active, menu opened or not.
    for (QAction* action : {acClose, acPrint})
        connect(gridManager_, &TGridManager::activeFormChanged, action,
                [this, action] { action->setEnabled(gridManager_->ActiveForm() != nullptr); });
    connect(gridManager_, &TGridManager::activeFormChanged, this, &TfrmMain::BindListTools);
    GridManager = gridManager_;
    // Installed on the application, so key presses in every window, dialogs included, reach
    // eventFilter and restart the idle timer.
    qApp->installEventFilter(this);
    LoadWindowPos();
}

void TfrmMain::CheckSingleInstance()
{
    instance_ = std::make_unique<zv::sys::SingleInstance>(zv::sys::applicationTitle());
    if (instance_->acquire())
        return;
    instance_.reset();
    // The refused window is never shown while the message box is up.
    setAttribute(Qt::WA_DontShowOnScreen);
    zv::sys::Dialogs::current().ask({zv::sys::applicationTitle() + QStringLiteral(" er allerede startet opp!"),
                                     QStringLiteral("Informasjon"), zv::sys::DialogIcon::Information});
    destroyed_ = true;  // nothing of this window may be written back
    zv::sys::halt(0);
}

void TfrmMain::FormDestroy()
{
    // Guard against a second run: the destructor and BeforeIdleClose both call this, and
    // CheckSingleInstance sets the flag to skip it entirely.
    if (destroyed_)
        return;
    destroyed_ = true;
    SaveWindowPos();
    if (TraceList) {
        // Written only when something has been traced; the list is then dropped, so a later Trace
        // starts a new one.
        TraceList->SaveToFile(TraceLogPath());
        TraceList.reset();
    }
}

// ---------------------------------------------------------------------------
// Trace list
// ---------------------------------------------------------------------------

QWidget* TfrmMain::ListPanel() const
{
    return pnlBrowseMain;
}

QMenuBar* TfrmMain::MainMenu() const
{
    return menuBar();
}

QWidget* TfrmMain::ListHeader() const
{
    return pnlHeaderMain;
}

QAbstractButton* TfrmMain::ListHeaderButton() const
{
    return sbHeader;
}

QWidget* TfrmMain::ListToolPanel() const
{
    return pnlTools;
}

void TfrmMain::Trace(const QString& msg)
{
    // The list is made lazily on the first message.
    if (!TraceList)
        TraceList = std::make_unique<TTraceList>();
    TraceList->Add(msg, zv::sys::Clock::current().now());
    TraceChanged();
}

QStringList TfrmMain::TraceLines() const
{
    return TraceList ? TraceList->Lines() : QStringList();
}

QString TfrmMain::TraceLogPath()
{
    return zv::sys::Folders::privateTempFolder() + QStringLiteral("/TraceLst.log");
}

QString TfrmMain::GetOfficeName() const
{
    return {};
}

// Empty hook: Trace calls it after each new line.
void TfrmMain::TraceChanged() {}

void TfrmMain::ApplyRights() {}

// ---------------------------------------------------------------------------
// Dialogs owned by the main window
// ---------------------------------------------------------------------------

QDialog* TfrmMain::CreateDialog(const TDialogClass& formClass, const QString& name, const QString& failure)
{
    QDialog* dialog = nullptr;
    try {
        // A null factory, a factory that throws a std::exception, or one that returns null all end
        // in the failure message and a null result; other exception types are not caught here.
        dialog = formClass ? formClass(this) : nullptr;
    } catch (const std::exception&) {
        dialog = nullptr;
    }
    if (!dialog) {
        zv::sys::Dialogs::current().message(failure);
        return nullptr;
    }
    dialog->setObjectName(name);
    // Created hidden; the menu handlers show it modally later.
    dialog->hide();
    return dialog;
}

QDialog* TfrmMain::CreateSetupForm(const TDialogClass& formClass)
{
    SetupForm = CreateDialog(formClass, QStringLiteral("frmSetup"), QStringLiteral("Kunne ikke lage SetupForm"));
    return SetupForm;
}

QDialog* TfrmMain::CreateLoginForm(const TDialogClass& formClass)
{
    LoginForm = CreateDialog(formClass, QStringLiteral("frmLogin"), QStringLiteral("Kunne ikke lage LoginForm"));
    // Only a dialog that really is a TfrmLogin gets the hook that reapplies rights and repaints
    // the outlook bar after a login.
    if (auto* login = qobject_cast<TfrmLogin*>(LoginForm.data()))
        connect(login, &TfrmLogin::LoginApplied, this, [this] {
            ApplyRights();
            vsOutlookMain->update();
        });
    return LoginForm;
}

// ---------------------------------------------------------------------------
// Window position
// ---------------------------------------------------------------------------

void TfrmMain::LoadWindowPos()
{
    zv::sys::Registry reg(registryKey());
    // Each default is the current value, so the first run with an empty key keeps the 900 by 640
    // size from BuildWindow.
    const bool maximised = reg.readBool(kPosSection, QStringLiteral("Maxim"), isMaximized());
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int top = reg.readInteger(kPosSection, QStringLiteral("Top"), g.top());
    const int left = reg.readInteger(kPosSection, QStringLiteral("Left"), g.left());
    const int width = reg.readInteger(kPosSection, QStringLiteral("Width"), g.width());
    const int height = reg.readInteger(kPosSection, QStringLiteral("Height"), g.height());
    // Stored sizes are raised to at least 200 by 150; a stored width of 50 gives 200.
    setGeometry(left, top, qMax(width, 200), qMax(height, 150));
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::SaveWindowPos()
{
    zv::sys::Registry reg(registryKey());
    // When maximised the normal rectangle is stored, so the next start restores the un-maximised
    // size under the maximised state.
    const QRect g = isMaximized() && normalGeometry().isValid() ? normalGeometry() : geometry();
    reg.writeBool(kPosSection, QStringLiteral("Maxim"), isMaximized());
    reg.writeInteger(kPosSection, QStringLiteral("Top"), g.top());
    reg.writeInteger(kPosSection, QStringLiteral("Left"), g.left());
    reg.writeInteger(kPosSection, QStringLiteral("Width"), g.width());
    reg.writeInteger(kPosSection, QStringLiteral("Height"), g.height());
}

// ---------------------------------------------------------------------------
// Outlook bar
// ---------------------------------------------------------------------------

void TfrmMain::ArrangeOutlookButtons()
{
    QWidget* page = vsOutlookMain->currentWidget();
    if (!page)
        return;
    QList<QWidget*> buttons;
    // Only direct children of the current page that would be visible on it are placed; hidden
    // buttons keep their spot.
    for (QObject* o : page->children()) {
        auto* b = qobject_cast<QAbstractButton*>(o);
        if (b && b->isVisibleTo(page))
            buttons.append(b);
    }
    // The stable sort keeps the current top-to-bottom order, and buttons at the same height stay
    // in child order.
    std::stable_sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    int top = 32;
    for (QWidget* b : buttons) {
        b->move(b->x(), top);
        // Buttons land at y = 32, 102, 172 and so on, 70 pixels apart, with x unchanged.
        top += 70;
    }
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs on every show, so the layout and the title with the user name are refreshed each time.
    FormActivate();
}

void TfrmMain::FormActivate()
{
    ArrangeOutlookButtons();
    // Gives "<title>- [<user>]", with no space before the dash.
    setWindowTitle(zv::sys::applicationTitle() + QStringLiteral("- [") + secClass_->UserName + QLatin1Char(']'));
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Every question comes before anything closes: "Avbryt" at a record
    // window's save question keeps the program and all its windows.
    if (zv::sys::Dialogs::current().yesNo(QStringLiteral("Avslutte programmet?"), zv::sys::applicationTitle())
        && CloseQueryRecordWindows())
        event->accept();
    else
        event->ignore();
}

void TfrmMain::Fil1Click()
{
    // Refreshed each time the Fil menu opens, beside the live update from activeFormChanged.
    acClose->setEnabled(gridManager_ && gridManager_->ActiveForm());
    acPrintUpdate();
}

void TfrmMain::acPrintUpdate()
{
    acPrint->setEnabled(gridManager_ && gridManager_->ActiveForm());
}

void TfrmMain::acCloseExecute()
{
    QWidget* focused = QApplication::focusWidget();
    // Closing needs both an item view with the focus and an active form; otherwise the user is
    // told to click the list first.
    if (!qobject_cast<QAbstractItemView*>(focused) || !gridManager_->ActiveForm()) {
        zv::sys::Dialogs::current().message(
            QStringLiteral("Velg hvilken liste du vil lukke ved å klikke på den først!"));
        return;
    }
    // CloseActiveForm may refuse, for example when the list will not close, and then the header
    // and tools stay as they are.
    if (!gridManager_->CloseActiveForm())
        return;
    // Resets the header to three dots, where BuildWindow set four.
    sbHeader->setText(QStringLiteral("..."));
    pnlHeaderMain->setText(QString());
    BindListTools();
}

void TfrmMain::BindListTools()
{
    // With no active list each of the eight buttons is bound to null, which clears its action.
    const TListWindow* list = gridManager_ ? gridManager_->ActiveList() : nullptr;
    const std::pair<QToolButton*, TListTool> tools[] = {
        {bNew, TListTool::New},       {bFirst, TListTool::First}, {bPrev, TListTool::Prev},
        {bNext, TListTool::Next},     {bLast, TListTool::Last},   {bDelete, TListTool::Delete},
        {bFind, TListTool::Find},     {bPrint, TListTool::Print}};
    for (const auto& [button, tool] : tools)
        BindButtonAction(button, list ? list->ListToolAction(tool) : nullptr);
}

void TfrmMain::UpdateEditItems()
{
    EditCopy1->setEnabled(CanEditFocused(TEditCommand::Copy));
    EditCut1->setEnabled(CanEditFocused(TEditCommand::Cut));
    EditPaste1->setEnabled(CanEditFocused(TEditCommand::Paste));
}

void TfrmMain::acPrintExecute()
{
    if (gridManager_)
        gridManager_->PrintActiveList();
}

void TfrmMain::acExcelExecute()
{
    if (gridManager_)
        gridManager_->ExportActiveList();
}

void TfrmMain::Verkty1Click()
{
    // Settings are enabled and the table renewer shown only for users with the system right.
    const bool system = secClass_->Has(akSystem, rtSystem);
    Innstillinger1->setEnabled(system);
    Filfornyer1->setVisible(system);
    Filfornyer1->setChecked(RenewTables);
}

void TfrmMain::Filfornyer1Click()
{
    // On the server path the toggle is undone: Qt has already flipped the checkable item, so it is
    // reset to RenewTables.
    if (DoneOnServer(QStringLiteral("Tabellene kontrolleres og fornyes i datamappen på servermaskinen."))) {
        Filfornyer1->setChecked(RenewTables);
        return;
    }
    RenewTables = !RenewTables;
    Filfornyer1->setChecked(RenewTables);
}

void TfrmMain::VisOutlookfeltet1Click()
{
    // isVisibleTo checks visibility relative to the window, so the toggle works even while the
    // window itself is hidden.
    const bool show = !panleOutlook->isVisibleTo(this);
    panleOutlook->setVisible(show);
    VisOutlookfeltet1->setChecked(show);
}

void TfrmMain::Login1Click()
{
    // Null when CreateLoginForm failed or was never called; nothing happens then.
    if (LoginForm)
        LoginForm->exec();
}

void TfrmMain::Innstillinger1Click()
{
    if (SetupForm)
        SetupForm->exec();
}

void TfrmMain::HelpContents()
{
    ShowHelpForFocus();
}

void TfrmMain::Omprogrammet1Click()
{
    auto* box = new TAboutBox(this);
    box->exec();
}

// ---------------------------------------------------------------------------
// Idle close
// ---------------------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press in the application, while the window is live, restarts the idle timer; the
    // one exception is Esc during a visible countdown.
    if (event->type() == QEvent::KeyPress && !destroyed_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (countdown_ && countdown_->isVisible() && key->key() == Qt::Key_Escape) {
            StopCountdown();
            // Esc is consumed so it does not also reach the gauge or another widget.
            return true;
        }
        StartIdleTimer();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::StartIdleTimer()
{
    // During a countdown the idle timer stays stopped, so typing does not start a second
    // countdown.
    if (!countdownRunning_)
        tmProgClose->start();
}

QString TfrmMain::CountdownCaption(int remainingSeconds)
{
    // 75 seconds gives "1 minutter og 15 sekunder"; 600 gives "10 minutter og 0 sekunder".
    return QStringLiteral("Lukker programmet om ") + QString::number(remainingSeconds / 60) +
           QStringLiteral(" minutter og ") + QString::number(remainingSeconds % 60) + QStringLiteral(" sekunder");
}

void TfrmMain::tmProgCloseTimer()
{
    const QTime evening(17, 0);
    // Up to and including 17:00 the timer keeps running and tries again one interval later; only
    // after that is the countdown started.
    if (zv::sys::Clock::current().now().time() <= evening)
        return;
    raise();
    activateWindow();
    // The idle timer is stopped so it cannot open another gauge while this one runs.
    tmProgClose->stop();
    countdown_ = new TfrmGauge(this);
    countdown_->setWindowTitle(
        QStringLiteral("Programmet har vært inaktivt i en time. Lukker programmet om 10 minutter."));
    countdown_->Label2->hide();
    countdown_->Label1->setText(QStringLiteral("Sikkerhetslukking av programmet. Trykk Esc for å avbryte..."));
    countdown_->Label1->adjustSize();
    countdown_->Gauge1->setRange(1, kCountdownSeconds);
    countdown_->Gauge1->setValue(1);
    countdown_->show();
    countdownRunning_ = true;
    countdownRemaining_ = kCountdownSeconds;
    countdownTimer_->start();
}

void TfrmMain::CountdownTick()
{
    // A tick already queued when StopCountdown ran is ignored.
    if (!countdownRunning_)
        return;
    countdown_->Gauge1->setValue(countdown_->Gauge1->value() + 1);
    // The caption shows the count before it is lowered, so with 3 seconds the captions read 3, 2
    // and 1 seconds, and the program ends on the tick that brings the count to 0.
    countdown_->setWindowTitle(CountdownCaption(countdownRemaining_));
    --countdownRemaining_;
    if (countdownRemaining_ > 0)
        return;
    countdownTimer_->stop();
    BeforeIdleClose();
    zv::sys::halt(0);
}

void TfrmMain::StopCountdown()
{
    countdownRunning_ = false;
    countdownTimer_->stop();
    if (countdown_) {
        countdown_->hide();
        // Deleted later, because StopCountdown can run from eventFilter while a key event for the
        // gauge is still being delivered.
        countdown_->deleteLater();
        countdown_ = nullptr;
    }
}

void TfrmMain::BeforeIdleClose()
{
    // Listeners hear first, while all windows and datasets are still open.
    emit IdleClosing();
    CancelOpenEdits();
    // Run now because the program halts right after; the destroyed_ guard stops the destructor
    // from saving again. Trace lines from CancelOpenEdits are in the saved log, because it runs
    // first.
    FormDestroy();
}

void TfrmMain::CancelOpenEdits()
{
    QList<QObject*> roots{this};
    // Other top-level windows are searched too, because their datasets are not children of the
    // main window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this)
            roots << w;
    for (QObject* root : roots) {
        for (zv::db::DataSet* ds : root->findChildren<zv::db::DataSet*>()) {
            try {
                // Unsaved edits are thrown away, not posted; one dataset's failure is traced and
                // the loop goes on to the rest.
                if (ds->editing())
                    ds->cancel();
            } catch (const std::exception& e) {
                Trace(QStringLiteral("Kunne ikke avbryte redigering i ") + ds->name() + QStringLiteral(": ") +
                      QString::fromUtf8(e.what()));
            }
        }
    }
}
