/*
 * Builds and runs the program's main window. The constructor adds the outlook pages, the extra
 * menu items and the area actions. FormCreate then runs the start-up steps in order: splash,
 * lookup module, version and table checks, the setup and login dialogs, missing settings, the help
 * check and the daily backup. At the first show the window records the login and checks for
 * waiting lab data, and the user's rights decide which pages and shortcuts show. The lookup module
 * is read by most steps, so it is made early and released last; a focus hook colours the focused
 * edit field.
 */
#include "zvmain.h"

#include "AreaActions.h"
#include "CheckGauge.h"
#include "frmTraceList.h"
#include "framework/uGauge.h"
#include "uSplash.h"
#include "zvlogin.h"
#include "zvsetup.h"

#include "core/LabTablesBackup.h"
#include "core/ServerWork.h"
#include "core/StartRecords.h"
#include "core/UserDirectory.h"
#include "core/uSecClass.h"
#include "core/uStartZ.h"
#include "core/zvTableConst.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"
#include "framework/uHTML.h"
#include "framework/uHelp.h"
#include "laboratory/LabDataImport.h"
#include "net/HttpsGet.h"
#include "db/TableDataSet.h"
#include "framework/zvWebDeploySetup.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Halt.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTabWidget>
#include <QToolBox>

#include <algorithm>
#include <exception>
#include <stdexcept>

using zv::sys::Dialogs;

namespace {

bool FolderExists(const QString& folder)
{
    // Blank text counts as missing; any other text is turned from a Windows-style path before the
    // directory test.
    return !folder.trimmed().isEmpty() && QFileInfo(zv::sys::Folders::fromWindowsPath(folder)).isDir();
}

} // namespace

const char* const TfrmMain1::kExtendedMenuSetting = "UTVMEN";
const char* const TfrmMain1::kNewsSetting = "NYHETS";
const char* const TfrmMain1::kExtendedMenuDefault = "TORGH";

TfrmMain1::TfrmMain1(QWidget* parent) : TfrmMain(parent)
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QStringLiteral("VORLIX Zorvo"));
    BuildOutlookPages();
    BuildExtendedMenuItem();
    areas_ = new TAreaActions(*this);
    // areas_ must exist here, because the undo item is placed after the acLabImport action that
    // areas_ looks up.
    BuildStartOfWorkItems();
    // Runs last, after all the widgets, actions and the timer have been built.
    FormCreate();
}

TfrmMain1::~TfrmMain1()
{
    // Focus moves while the windows close; this window colours nothing then.
    disconnect(focusHook_);
    // The destroyed connection is removed so its lambda cannot write colouredControl_ once this
    // window is gone.
    if (colouredControl_)
        disconnect(colouredControl_, &QObject::destroyed, this, nullptr);
    colouredControl_ = nullptr;
    // Written while lookup_ still exists; RegisterLogout returns at once if the idle close already
    // ran it.
    RegisterLogout();
    // Clears the backup callback, which captures this window.
    SetLabTablesBackup({});
    delete traceWindow_;
    // The dialogs read the lookup module; they go before it.
    delete SetupForm.data();
    delete LoginForm.data();
    // Web publishing holds a pointer to users_, which is released next.
    TfrmWebDeploySetup::SetSharedSettings(nullptr);
    users_.reset();
    // The lookup module goes last, after the users object that is built on its code table.
    lookup_.reset();
}

void TfrmMain1::BuildOutlookPages()
{
    // Each page is also kept in pages_ in this order, which SetPageVisible uses to put a hidden
    // page back in its place.
    auto page = [this](QWidget*& w, const char* name, const QString& title) {
        w = new QWidget(vsOutlookMain);
        w->setObjectName(QLatin1String(name));
        vsOutlookMain->addItem(w, title);
        pages_.append({w, title});
    };
    page(vsgMain, "vsgMain", QStringLiteral("Adressater"));
    page(vsgTilsyn, "vsgTilsyn", QStringLiteral("MHV"));
    page(vsgArkiv, "vsgArkiv", QStringLiteral("Arkiv"));
    page(vsLab, "vsLab", QStringLiteral("Laboratorium"));
}

// The steps before the login, in order; TfrmMain has already kept the
// program to one instance and created the user and the window manager.
void TfrmMain1::FormCreate()
{
    // The extended menu starts off, and no password is remembered for it.
    ExtendedMenu = false;
    ExtendedMenuEntry.clear();
    ShowSplash();
    OpenLookupModule();
    CheckVersions();
    CreateDialogs();
    AskForMissingSettings();
    GetStation(QString());
    CheckHelpInstalled();
    DailyBackup();
    vsOutlookMain->setCurrentWidget(vsgMain);
    splash_->SetStatus(QStringLiteral("Forbereder login..."));
    // Closing deletes the splash (WA_DeleteOnClose), so the pointer is cleared at once.
    splash_->close();
    splash_ = nullptr;
}

void TfrmMain1::ShowSplash()
{
    splash_ = new TfrmSplash;
    splash_->SetStatus(ServerMode ? QStringLiteral("Kobler til databaseserveren...")
                                  : QStringLiteral("Leser innstillinger..."));
    splash_->show();
    // Lets the splash paint before the blocking start-up steps that follow.
    QApplication::processEvents();
}

void TfrmMain1::OpenLookupModule()
{
    Trace(QStringLiteral("Åpner oppslagstabeller"));
    // A failure here ends the program with exit code 1, since the later steps read the lookup
    // module.
    try {
        lookup_ = std::make_unique<TdmLookup>();
        dmLookup = lookup_.get();
        lookup_->DoCreate();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Kunne ikke åpne oppslagstabeller: ") + QString::fromUtf8(e.what()));
        Dialogs::current().message(QStringLiteral("Kunne ikke åpne dmLookup!\r") + QString::fromUtf8(e.what()));
        zv::sys::halt(1);
    }
    Trace(QStringLiteral("Vellykket åpning av oppslagstabeller"));
}

// A table of the dictionary made anew (or created) in the data folder.
void TfrmMain1::RenewTable(const QString& fileName)
{
    const QString found = zv::sys::Folders::findFile(DataPath, fileName);
    // Uses the file found in the data folder if there is one; otherwise the name is joined to
    // DataPath, so a missing table is created there.
    const QByteArray path = QFile::encodeName(found.isEmpty() ? QDir(DataPath).filePath(fileName) : found);
    TCheckDll& dll = CheckDll();
    // In server mode only a trace line is written and nothing is renewed here.
    if (ServerMode) {
        Trace(QStringLiteral("Fornyes på databaseserveren: ") + fileName);
        return;
    }
    // A missing TabForny entry or a negative result is traced as a failure, and start-up goes on.
    if (!dll.TabForny || dll.TabForny(path.constData(), TableStruct(path.toStdString()), TableIndexes(path.toStdString())) < 0)
        Trace(QStringLiteral("Kunne ikke fornye ") + fileName);
}

void TfrmMain1::CheckVersions()
{
    const QString program = GetExeVersion();
    // A program without a version of its own neither warns nor records one.
    const bool versioned = program != QLatin1String("Ingen versjonsinfo");
    const QString recorded = ReadVersion(QStringLiteral("ZORVO"));
    // The warning comes only when the recorded version compares greater than this program's;
    // answering no halts with exit code 0.
    if (versioned && recorded > program
        && !Dialogs::current().yesNo(QStringLiteral("Du har nå en lavere versjon av programmet enn du tildigere har hatt "
                                                    "installert!\rDu har versjon: ")
                                         + program + QStringLiteral(", men burde ha versjon: ") + recorded
                                         + QStringLiteral("\rEr du helt sikker på at du vil fortsette?"),
                                     QStringLiteral("Advarsel"), zv::sys::DialogButton::Yes,
                                     zv::sys::DialogIcon::Warning))
        zv::sys::halt(0);

    // True as soon as any of the given extensions is missing; for example, NMKSAK with NMKSAK.DBF
    // present but no NMKSAK.CDX is renewed.
    const auto missing = [](const QString& name, std::initializer_list<const char*> extensions) {
        for (const char* ext : extensions)
            if (zv::sys::Folders::findFile(DataPath, name + QLatin1String(ext)).isEmpty())
                return true;
        return false;
    };
    for (const char* table : {"NMKSAK", "NMKKONTO", "NMKKONOVER", "NMKFAKT", "NMKVARER", "NMKVARL", "NMKNACE"})
        if (missing(QLatin1String(table), {".DBF", ".CDX"}))
            RenewTable(QLatin1String(table) + QStringLiteral(".DBF"));
    // NMKSQL is also checked for its .FPT file.
    if (missing(QStringLiteral("NMKSQL"), {".FPT", ".DBF", ".CDX"}))
        RenewTable(QStringLiteral("NMKSQL.DBF"));

    // The renewals depend on the version recorded before this run, read above before WriteVersion
    // replaces it below.
    const TVersionRenewals renew = RenewalsAfter(recorded);
    if (renew.labTables) {
        RenewTable(QStringLiteral("NMK24.DBF"));
        RenewTable(QStringLiteral("NMK241.DBF"));
    }
    if (renew.archiveCards) {
        try {
            // The lookup module's NMK01 table is closed around the renewal and opened again
            // afterwards.
            lookup_->tNMK01Check->close();
            RenewTable(QStringLiteral("NMK01.DBF"));
            lookup_->tNMK01Check->open();
        } catch (const std::exception&) {
            Dialogs::current().message(QStringLiteral("Det skjedde en feil under oppdatering av NMK01! Prøv igjen!"));
        }
    }
    // Recorded only after the checks, so a run that halts leaves the old version in place.
    if (versioned)
        WriteVersion();
}

QString TfrmMain1::ReadVersion(const QString& name)
{
    return TStartRecords(*lookup_).ReadVersion(name);
}

void TfrmMain1::WriteVersion(const QString& name, const QString& version)
{
    TStartRecords(*lookup_).WriteVersion(name, version);
}

void TfrmMain1::RegisterLogin()
{
    // Skipped without a lookup module or a security object.
    if (lookup_ && Sec())
        TStartRecords(*lookup_).RegisterLogin(Sec()->UserName);
}

// Once, when the window goes (or the idle close ends the program), and only
// for a run that was shown after its login.
void TfrmMain1::RegisterLogout()
{
    if (loggedOut_ || !shownBefore_ || !lookup_)
        return;
    // Set before the write, so a write that throws is not tried again at the next close.
    loggedOut_ = true;
    try {
        TStartRecords(*lookup_).RegisterLogout();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Kunne ikke skrive utlogging: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmMain1::CheckNews()
{
    return lookup_ && TStartRecords(*lookup_).CheckNews();
}

void TfrmMain1::showEvent(QShowEvent* event)
{
    TfrmMain::showEvent(event);
    // The login record and the lab data check happen only at the first show; news and the shortcut
    // list are done at every show.
    if (!shownBefore_) {
        shownBefore_ = true;
        try {
            RegisterLogin();
            try {
                // Checks for waiting lab data at once instead of waiting for the timer; the
                // handler stops tmrLabImport first.
                tmrLabImportTimer();
            } catch (const std::exception&) {
                // The notice is a courtesy; the import itself reports its errors.
            }
        } catch (const std::exception& e) {
            Trace(QStringLiteral("Kunne ikke registrere innlogging: ") + QString::fromUtf8(e.what()));
        }
    }
    try {
        // The news page opens by itself only where the office has news.
        if (CheckNews() && !NewsAddress().isEmpty())
            Nyheter1->trigger();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Kunne ikke vise nyheter: ") + QString::fromUtf8(e.what()));
    }
    // Rebuilt from the visible page buttons at each show.
    FillShortcutList();
}

void TfrmMain1::BeforeIdleClose()
{
    TfrmMain::BeforeIdleClose();
    // The base work comes first, then the logout record, which RegisterLogout writes only once.
    RegisterLogout();
}

void TfrmMain1::tmrLabImportTimer()
{
    // Stopped first, so the timer cannot show the notice again. Users with only read right are
    // told why they cannot import, and users with neither right get no message.
    tmrLabImport->stop();
    if (!LabDataWaiting())
        return;
    if (Sec()->Has(akMhv, rtStatus))
        Dialogs::current().message(QStringLiteral("Det er kommet nye labdata!\rDu kan importere fra Verktøy-menyen!"));
    else if (Sec()->Has(akMhv, rtRead))
        Dialogs::current().message(
            QStringLiteral("Det er kommet nye labdata!\rDu må ha adgang på status-nivå i bedrift for å importere!"));
}

QString TfrmMain1::BackupLabTables()
{
    // The laboratory tables lie on the server's machine and are backed up there.
    if (ServerMode) {
        Trace(QStringLiteral("Sikkerhetskopi av labdata tas på databaseserveren"));
        return {};
    }
    TCheckGauge gauge;
    gauge.gauge().setObjectName(QStringLiteral("frmGaugeLabBackup"));
    return ::BackupLabTables(DataPath, &gauge);
}

void TfrmMain1::AngreLabClick()
{
    if (!Sec()->Has(akSystem, rtSystem)) {
        Dialogs::current().message(QStringLiteral("Bare systemansvarlig kan lese inn sikkerhetskopien!"));
        return;
    }
    // When DoneOnServer returns true, nothing more is done here.
    if (DoneOnServer(QStringLiteral("Labdata legges tilbake fra sikkerhetskopien i datamappen på servermaskinen.")))
        return;
    const QString table = zv::sys::Folders::findFile(DataPath, QStringLiteral("NMK24.DBF"));
    // The restore is refused while NMK24 is in use; if the file is not found, the check is
    // skipped.
    if (!table.isEmpty() && !TableFree(table)) {
        Dialogs::current().message(
            QStringLiteral("Labdata-tabellen er i bruk. Sørg for at ingen bruker denne modulen nå!"));
        return;
    }
    // Two confirmations are needed, each defaulting to No: this one and the one in UndoLabImport.
    if (Dialogs::current().yesNo(QStringLiteral("Er du helt sikker?"), QStringLiteral("Tilbakelegging av data"),
                                 zv::sys::DialogButton::No, zv::sys::DialogIcon::Warning))
        UndoLabImport();
}

void TfrmMain1::UndoLabImport()
{
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du virkelig tilbakestille siste import?"),
                                  QStringLiteral("Tilbakelegging av data"), zv::sys::DialogButton::No,
                                  zv::sys::DialogIcon::Warning))
        return;
    try {
        TCheckGauge gauge;
        gauge.gauge().setObjectName(QStringLiteral("frmGaugeLabBackup"));
        // An error ends the restore with an error box; the trace and the success notice come only
        // after a full restore.
        RestoreLabTables(DataPath, &gauge);
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
        return;
    }
    Trace(QStringLiteral("Labdata tilbakelagt fra sikkerhetskopien"));
    Dialogs::current().message(QStringLiteral("Labdata er lagt tilbake slik de var før siste innlesing."));
}

void TfrmMain1::BuildStartOfWorkItems()
{
    tmrLabImport = new QTimer(this);
    tmrLabImport->setObjectName(QStringLiteral("tmrLabImport"));
    // Once a minute, but the handler stops the timer the first time it runs.
    tmrLabImport->setInterval(60000);
    connect(tmrLabImport, &QTimer::timeout, this, &TfrmMain1::tmrLabImportTimer);
    // The callback captures this window, and the destructor clears it.
    SetLabTablesBackup([this] { return BackupLabTables(); });

    // "&Angre innlesing av labdata" after "&Les inn labdata".
    AngreLab1 = new QAction(QStringLiteral("&Angre innlesing av labdata"), this);
    AngreLab1->setObjectName(QStringLiteral("AngreLab1"));
    AngreLab1->setToolTip(QStringLiteral("Legger inn data slik de var før siste innlesing"));
    AngreLab1->setEnabled(false);
    const QList<QAction*> tools = Verkty1->actions();
    // Placed right after acLabImport. If that action isn't in the menu, indexOf gives -1, value(0)
    // takes the first item, and the undo item goes first.
    Verkty1->insertAction(tools.value(tools.indexOf(areas_->Action(QStringLiteral("acLabImport"))) + 1), AngreLab1);
    connect(AngreLab1, &QAction::triggered, this, &TfrmMain1::AngreLabClick);
    // Worked out each time the Verktøy menu opens: always enabled in server mode, otherwise only
    // when a lab backup exists in DataPath.
    connect(Verkty1, &QMenu::aboutToShow, this, [this] { AngreLab1->setEnabled(ServerMode || LabBackupExists(DataPath)); });

    // The Hjelp menu, before "&Om programmet".
    auto item = [this](QAction*& a, const char* name, const QString& text) {
        a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        // Each item goes before Omprogrammet1 and is also added to the window, so its shortcut
        // works while the menu is closed.
        Hjelp1->insertAction(Omprogrammet1, a);
        addAction(a);
    };
    Hvaerdette1->setVisible(false);
    item(Nyheter1, "Nyheter1", QStringLiteral("&Nyheter"));
    item(ControlID1, "ControlID1", QStringLiteral("ControlID"));
    ControlID1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F12));
    ControlID1->setToolTip(QStringLiteral("Vider HelpContext id eller Tag-id"));
    ControlID1->setCheckable(true);
    item(TraceList1, "TraceList1", QStringLiteral("TraceList"));
    TraceList1->setCheckable(true);
    item(TestError1, "TestError1", QStringLiteral("Test feillogg"));
    connect(Hjelp1, &QMenu::aboutToShow, this, &TfrmMain1::Hjelp1Click);
    connect(Nyheter1, &QAction::triggered, this, &TfrmMain1::Nyheter1Click);
    connect(TraceList1, &QAction::triggered, this, &TfrmMain1::TraceList1Click);
    connect(TestError1, &QAction::triggered, this, [] {
        // A deliberate conversion error, for the crash reporter.
        const QChar c(char16_t(u'a' + QRandomGenerator::global()->bounded(26)));
        throw std::runtime_error((QStringLiteral("'") + c + QStringLiteral("' er ikke et gyldig tall")).toStdString());
    });
    // Called once now so the items have the right visibility before the menu first opens.
    Hjelp1Click();

    // The shortcut list shows while no list is docked.
    lwMain = new QListWidget(pnlBrowseMain);
    lwMain->setObjectName(QStringLiteral("lwMain"));
    lwMain->setViewMode(QListView::IconMode);
    lwMain->setIconSize(QSize(32, 32));
    lwMain->setGridSize(QSize(140, 72));
    lwMain->setMovement(QListView::Static);
    lwMain->setResizeMode(QListView::Adjust);
    lwMain->setWordWrap(true);
    // The list is placed only if pnlBrowseMain already has a layout.
    if (QLayout* stack = pnlBrowseMain->layout())
        stack->addWidget(lwMain);
    connect(lwMain, &QListWidget::itemActivated, this, &TfrmMain1::lwMainClick);
    connect(lwMain, &QListWidget::itemClicked, this, &TfrmMain1::lwMainClick);

    // Kept in focusHook_ so the destructor can remove this connection.
    focusHook_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { ActiveFormChange(now); });
}

void TfrmMain1::Hjelp1Click()
{
    // Sec() may still be null before the login; the system items then stay hidden.
    const bool system = Sec() && Sec()->Has(akSystem, rtSystem);
    ControlID1->setVisible(DevMode);
    TestError1->setVisible(system);
    TraceList1->setVisible(system);
    // Enabled only when trace lines exist; the check mark follows whether the window shows.
    TraceList1->setEnabled(!TraceLines().isEmpty());
    TraceList1->setChecked(traceWindow_ && traceWindow_->isVisible());
}

TfrmTraceList* TfrmMain1::TraceWindow() const
{
    return traceWindow_;
}

void TfrmMain1::TraceList1Click()
{
    // A visible window is closed but kept; otherwise it is made once and filled with the current
    // lines.
    if (traceWindow_ && traceWindow_->isVisible()) {
        traceWindow_->close();
        TraceList1->setChecked(false);
        return;
    }
    try {
        if (!traceWindow_) {
            traceWindow_ = new TfrmTraceList(this);
            // Not deleted on close, so the same window is reused and TraceChanged can still find
            // it.
            traceWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        traceWindow_->ShowLines(TraceLines());
        traceWindow_->show();
        TraceList1->setChecked(true);
    } catch (const std::exception&) {
        Dialogs::current().message(QStringLiteral("Feil ved laging av TraceList vindu"));
    }
}

void TfrmMain1::TraceChanged()
{
    if (traceWindow_ && traceWindow_->isVisible())
        traceWindow_->ShowLines(TraceLines() << QString());
}

void TfrmMain1::Nyheter1Click()
{
    const QString address = NewsAddress();
    if (address.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Det er ikke satt noen adresse for nyheter."));
        return;
    }
    // An address ending in "\" or "/" loses that ending first, so the page path never gets a
    // doubled separator.
    const QString page = WithoutTrailingSlash(address) + QStringLiteral("/mhv/nyheter.htm");
    QByteArray html;
    if (page.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const zv::net::HttpsResult r = zv::net::httpsGet(page);
        if (!r.ok) {
            Dialogs::current().warning(QStringLiteral("Kunne ikke hente nyhetene.\r") + r.error, QStringLiteral("eKov Nyheter"));
            return;
        }
        html = r.body;
    } else {
        QFile file(zv::sys::Folders::fromWindowsPath(page));
        if (!file.open(QIODevice::ReadOnly)) {
            Dialogs::current().warning(QStringLiteral("Kunne ikke hente nyhetene.\r") + file.errorString(),
                                       QStringLiteral("eKov Nyheter"));
            return;
        }
        html = file.readAll();
    }
    // The preview reads a file of this user's own.
    const QString copy = QDir(zv::sys::Folders::privateTempFolder()).filePath(QStringLiteral("nyheter.htm"));
    QFile out(copy);
    // A short write counts as a failure, just as a failed open does.
    if (!out.open(QIODevice::WriteOnly) || out.write(html) != html.size()) {
        Dialogs::current().warning(QStringLiteral("Kunne ikke vise nyhetene.\r") + out.errorString(),
                                   QStringLiteral("eKov Nyheter"));
        return;
    }
    out.close();
    ShowHTML(QStringLiteral("eKov Nyheter"), copy, false, false);
}

QString TfrmMain1::NewsAddress() const
{
    // The NYHETS text under kind "*" in the code table; empty without a lookup module.
    return lookup_ ? lookup_->CodeText(QStringLiteral("*"), QLatin1String(kNewsSetting)) : QString();
}

void TfrmMain1::FillShortcutList()
{
    if (!lwMain)
        return;
    lwMain->clear();
    areas_->UpdateVisibility();
    for (int p = 0; p < vsOutlookMain->count(); ++p) {
        QWidget* page = vsOutlookMain->widget(p);
        // Only direct child buttons of each page count, ordered top to bottom by y; stable_sort
        // keeps the child order for equal y.
        QList<QToolButton*> items = page->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        std::stable_sort(items.begin(), items.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QToolButton* b : items) {
            QAction* a = b->defaultAction();
            // Buttons without an action, or hidden on their page, are left out.
            if (!a || !b->isVisibleTo(page))
                continue;
            auto* entry = new QListWidgetItem(a->icon(), QString(a->text()).remove(QLatin1Char('&')), lwMain);
            // The action's object name is stored so lwMainClick can find the action again through
            // areas_.
            entry->setData(Qt::UserRole, a->objectName());
        }
    }
}

void TfrmMain1::lwMainClick(QListWidgetItem* item)
{
    if (!item)
        return;
    // Nothing happens when the stored name no longer maps to an action.
    if (QAction* a = areas_->Action(item->data(Qt::UserRole).toString()))
        a->trigger();
}

void TfrmMain1::ActiveFormChange(QWidget* now)
{
    static const QColor kFocusColour(0xFF, 0xFF, 0x00);
    if (colouredControl_ && colouredControl_ != now) {
        QPalette pal = colouredControl_->palette();
        // A colour the window set meanwhile stays.
        if (pal.color(QPalette::Base) == kFocusColour) {
            pal.setColor(QPalette::Base, colouredPalette_.color(QPalette::Base));
            colouredControl_->setPalette(pal);
        }
        disconnect(colouredControl_, &QObject::destroyed, this, nullptr);
        colouredControl_ = nullptr;
    }
    const bool edit = qobject_cast<QLineEdit*>(now) || qobject_cast<QAbstractSpinBox*>(now)
                      || qobject_cast<QComboBox*>(now) || qobject_cast<QTextEdit*>(now)
                      || qobject_cast<QPlainTextEdit*>(now);
    // Only edit-type controls are coloured, never one inside the trace window, and focusing the
    // same control again does nothing.
    if (!now || !edit || now == colouredControl_ || (traceWindow_ && traceWindow_->isAncestorOf(now)))
        return;
    colouredControl_ = now;
    // The palette is saved so the old Base colour can be put back when the focus leaves.
    colouredPalette_ = now->palette();
    // If the control is deleted while coloured, the pointer is cleared so it is never touched
    // afterwards.
    connect(now, &QObject::destroyed, this, [this] { colouredControl_ = nullptr; });
    QPalette pal = now->palette();
    pal.setColor(QPalette::Base, kFocusColour);
    now->setPalette(pal);
}

void TfrmMain1::CreateDialogs()
{
    // Settings load only when the created form really is a TfrmSetup1: the shared ones first, then
    // this workstation's.
    if (auto* setup = qobject_cast<TfrmSetup1*>(CreateSetupForm([](QWidget* p) { return new TfrmSetup1(p); }))) {
        setup->LoadSharedSettings();
        setup->LoadLocalSettings();
    }
    // Reads tKoder of the lookup module, so it must come after OpenLookupModule and before the
    // login dialog that keeps a reference to it.
    users_ = std::make_unique<TCodeTableUsers>(*lookup_->tKoder);
    // Web publishing reads the office's FTP password from the same settings.
    TfrmWebDeploySetup::SetSharedSettings(users_.get());
    // The factory dereferences users_ and Sec() when the form is made, so both must exist then.
    CreateLoginForm([this](QWidget* p) { return new TfrmLogin1(*users_, *Sec(), p); });
}

TfrmSetup1* TfrmMain1::Setup() const
{
    return qobject_cast<TfrmSetup1*>(SetupForm.data());
}

// Before the login only this workstation's own settings can be changed.
void TfrmMain1::ShowSetupBeforeLogin(QWidget* page)
{
    TfrmSetup1* setup = Setup();
    if (!setup)
        return;
    setup->PageControl1->setCurrentWidget(page);
    // StartupMode is true only while this exec runs.
    setup->StartupMode = true;
    setup->exec();
    setup->StartupMode = false;
}

void TfrmMain1::ShowSetupPage(QWidget* page)
{
    TfrmSetup1* setup = Setup();
    if (!setup)
        return;
    setup->PageControl1->setCurrentWidget(page);
    setup->exec();
}

void TfrmMain1::AskForMissingSettings()
{
    if (!FolderExists(LocalPath) && Setup()) {
        Dialogs::current().message(
            QStringLiteral("Du må minst definere lokalt areal!\rVelg OK for å fortsette til innstillinger!"));
        ShowSetupBeforeLogin(Setup()->TabSheetData);
    }
    // MyAddr still equal to the example address means e-mail was never set up.
    if (MyAddr == kExampleMyAddr && Setup()) {
        Dialogs::current().message(
            QStringLiteral("Du må definere epostinnstillinger!\rVelg OK for å fortsette til innstillinger!"));
        ShowSetupBeforeLogin(Setup()->TabSheetEmail);
    }
    // If the local folder is still missing after setup, the temp folder is used instead.
    if (!FolderExists(LocalPath))
        LocalPath = zv::sys::Folders::tempFolder();
}

// The help pages are read where the program is installed.
void TfrmMain1::CheckHelpInstalled()
{
    // The file of HelpPage(0) is taken as the sign that help is installed.
    if (!QFileInfo::exists(HelpPage(0)))
        Dialogs::current().message(QStringLiteral("Hjelpefilen er ikke installert. Kopier help til ")
                                   + zv::sys::Folders::programFolder());
}

void TfrmMain1::RunDailyBackup()
{
    TCheckGauge gauge;
    gauge.gauge().setObjectName(QStringLiteral("frmGaugeBackup"));
    TStartZ backup(*lookup_->tNmk50, &gauge);
    backup.RunBackup();
}

// A failed backup is reported; the program starts all the same.
void TfrmMain1::DailyBackup()
{
    if (ServerMode) {
        Trace(QStringLiteral("ZIP-backup tas på databaseserveren"));
        return;
    }
    Trace(QStringLiteral("Kjører ZIP-backup"));
    try {
        RunDailyBackup();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("***** Feilet med ZIP-backup"));
        Dialogs::current().message(QStringLiteral("Kunne ikke kjøre ZIP-backup: ") + QString::fromUtf8(e.what()));
        return;
    }
    Trace(QStringLiteral("Ferdig med ZIP-backup"));
}

QString TfrmMain1::GetOfficeName() const
{
    QString name;
    // Without a lookup module the name stays empty.
    if (dmLookup)
        dmLookup->GetKonnav(name);
    return name;
}

void TfrmMain1::ApplyRights()
{
    // The MHV page needs read right on akMhv; the lab page needs lab read right and the extended
    // menu turned on.
    SetPageVisible(vsgTilsyn, Sec()->Has(akMhv, rtRead));
    SetPageVisible(vsLab, Sec()->Has(akLab, rtRead) && ExtendedMenu);
    areas_->UpdateVisibility();
    // Shortcuts are rebuilt to match the pages and actions that now show.
    FillShortcutList();
}

// The outlook bar has no hidden pages: a page is taken out and put back at
// its place among the pages that show.
void TfrmMain1::SetPageVisible(QWidget* page, bool visible)
{
    const int at = vsOutlookMain->indexOf(page);
    // Nothing to do when the page is already as wanted, since being in the bar means visible.
    if (visible == (at >= 0)) return;
    if (!visible) {
        vsOutlookMain->removeItem(at);
        page->hide();
        return;
    }
    // Counts the earlier pages in pages_ that are still in the bar. For example, showing vsLab
    // while only vsgMain and vsgArkiv show gives index 2.
    int index = 0;
    for (const auto& [w, title] : pages_) {
        if (w == page) {
            vsOutlookMain->insertItem(index, page, title);
            return;
        }
        if (vsOutlookMain->indexOf(w) >= 0) ++index;
    }
}

void TfrmMain1::BuildExtendedMenuItem()
{
    Vis1->setTitle(QStringLiteral("V&is"));
    UtvidetMeny1 = Vis1->addAction(QStringLiteral("&Utvidet meny"));
    UtvidetMeny1->setObjectName(QStringLiteral("UtvidetMeny1"));
    UtvidetMeny1->setCheckable(true);
    // The mark shows the state, whatever a click did to it.
    connect(Vis1, &QMenu::aboutToShow, this, [this] { UtvidetMeny1->setChecked(ExtendedMenu); });
    connect(UtvidetMeny1, &QAction::triggered, this, [this] { UtvidetMenyClick(); });
}

void TfrmMain1::UtvidetMenyClick()
{
    // Turning the menu off needs no password.
    if (ExtendedMenu) {
        ExtendedMenu = false;
    } else {
        // The UTVMEN setting, trimmed and upper-cased, with kExtendedMenuDefault passed as its
        // fallback; the default alone is used when no users object exists yet.
        const QString password =
            users_ ? users_->Setting(QLatin1String(kExtendedMenuSetting), QLatin1String(kExtendedMenuDefault)).trimmed().toUpper()
                   : QString::fromLatin1(kExtendedMenuDefault);
        // A password typed earlier in this run that still matches is reused without asking; a
        // blank setting always asks.
        if (password.isEmpty() || ExtendedMenuEntry != password) {
            QString entry;
            if (!Dialogs::current().inputPassword(QStringLiteral("Utvidet meny"), QStringLiteral("Tast inn passord:"), entry)) {
                // Cancel puts the check mark back to the unchanged state.
                UtvidetMeny1->setChecked(ExtendedMenu);
                return;
            }
            ExtendedMenuEntry = entry.trimmed().toUpper();
        }
        // A blank password never turns the menu on, whatever was typed.
        ExtendedMenu = !password.isEmpty() && ExtendedMenuEntry == password;
        if (!ExtendedMenu)
            Dialogs::current().warning(QStringLiteral("Feil passord!"), QStringLiteral("Utvidet meny"));
    }
    UtvidetMeny1->setChecked(ExtendedMenu);
    // Shows or hides the lab page, which depends on the extended menu.
    ApplyRights();
}

void TfrmMain1::OpenAdrBrowse(int Tag)
{
    areas_->OpenAdrBrowse(Tag);
}

void TfrmMain1::Innstillinger1Click()
{
    TfrmMain::Innstillinger1Click();
    // Rights are applied again after the base handler returns, which refreshes the pages and
    // shortcuts.
    ApplyRights();
}
