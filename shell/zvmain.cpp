#include "zvmain.h"

#include "AreaActions.h"
#include "uSplash.h"
#include "zvlogin.h"
#include "zvsetup.h"

#include "core/UserDirectory.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"
#include "framework/uHelp.h"
#include "framework/zvWebDeploySetup.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Halt.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QFileInfo>
#include <QTabWidget>
#include <QToolBox>

#include <exception>

using zv::sys::Dialogs;

namespace {

bool FolderExists(const QString& folder)
{
    return !folder.trimmed().isEmpty() && QFileInfo(zv::sys::Folders::fromWindowsPath(folder)).isDir();
}

} // namespace

const char* const TfrmMain1::kExtendedMenuSetting = "UTVMEN";
const char* const TfrmMain1::kExtendedMenuDefault = "TORGH";

TfrmMain1::TfrmMain1(QWidget* parent) : TfrmMain(parent)
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(QStringLiteral("VORLIX Zorvo"));
    BuildOutlookPages();
    BuildExtendedMenuItem();
    areas_ = new TAreaActions(*this);
    FormCreate();
}

TfrmMain1::~TfrmMain1()
{
    // The dialogs read the lookup module; they go before it.
    delete SetupForm.data();
    delete LoginForm.data();
    TfrmWebDeploySetup::SetSharedSettings(nullptr);
    users_.reset();
    lookup_.reset();
}

void TfrmMain1::BuildOutlookPages()
{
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
    splash_->close();
    splash_ = nullptr;
}

void TfrmMain1::ShowSplash()
{
    splash_ = new TfrmSplash;
    splash_->SetStatus(ServerMode ? QStringLiteral("Kobler til databaseserveren...")
                                  : QStringLiteral("Leser innstillinger..."));
    splash_->show();
    QApplication::processEvents();
}

void TfrmMain1::OpenLookupModule()
{
    Trace(QStringLiteral("Åpner oppslagstabeller"));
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

void TfrmMain1::CheckVersions() {}

void TfrmMain1::CreateDialogs()
{
    if (auto* setup = qobject_cast<TfrmSetup1*>(CreateSetupForm([](QWidget* p) { return new TfrmSetup1(p); }))) {
        setup->LoadSharedSettings();
        setup->LoadLocalSettings();
    }
    users_ = std::make_unique<TCodeTableUsers>(*lookup_->tKoder);
    // Web publishing reads the office's FTP password from the same settings.
    TfrmWebDeploySetup::SetSharedSettings(users_.get());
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
    if (MyAddr == kExampleMyAddr && Setup()) {
        Dialogs::current().message(
            QStringLiteral("Du må definere epostinnstillinger!\rVelg OK for å fortsette til innstillinger!"));
        ShowSetupBeforeLogin(Setup()->TabSheetEmail);
    }
    if (!FolderExists(LocalPath))
        LocalPath = zv::sys::Folders::tempFolder();
}

// The help pages are read where the program is installed.
void TfrmMain1::CheckHelpInstalled()
{
    if (!QFileInfo::exists(HelpPage(0)))
        Dialogs::current().message(QStringLiteral("Hjelpefilen er ikke installert. Kopier help til ")
                                   + zv::sys::Folders::programFolder());
}

void TfrmMain1::RunDailyBackup() {}

// A failed backup is reported; the program starts all the same.
void TfrmMain1::DailyBackup()
{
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
    if (dmLookup)
        dmLookup->GetKonnav(name);
    return name;
}

void TfrmMain1::ApplyRights()
{
    SetPageVisible(vsgTilsyn, Sec()->Has(akMhv, rtRead));
    SetPageVisible(vsLab, Sec()->Has(akLab, rtRead) && ExtendedMenu);
    areas_->UpdateVisibility();
}

// The outlook bar has no hidden pages: a page is taken out and put back at
// its place among the pages that show.
void TfrmMain1::SetPageVisible(QWidget* page, bool visible)
{
    const int at = vsOutlookMain->indexOf(page);
    if (visible == (at >= 0)) return;
    if (!visible) {
        vsOutlookMain->removeItem(at);
        page->hide();
        return;
    }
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
    if (ExtendedMenu) {
        ExtendedMenu = false;
    } else {
        const QString password =
            users_ ? users_->Setting(QLatin1String(kExtendedMenuSetting), QLatin1String(kExtendedMenuDefault)).trimmed().toUpper()
                   : QString::fromLatin1(kExtendedMenuDefault);
        if (password.isEmpty() || ExtendedMenuEntry != password) {
            QString entry;
            if (!Dialogs::current().inputPassword(QStringLiteral("Utvidet meny"), QStringLiteral("Tast inn passord:"), entry)) {
                UtvidetMeny1->setChecked(ExtendedMenu);
                return;
            }
            ExtendedMenuEntry = entry.trimmed().toUpper();
        }
        ExtendedMenu = !password.isEmpty() && ExtendedMenuEntry == password;
        if (!ExtendedMenu)
            Dialogs::current().warning(QStringLiteral("Feil passord!"), QStringLiteral("Utvidet meny"));
    }
    UtvidetMeny1->setChecked(ExtendedMenu);
    ApplyRights();
}

void TfrmMain1::OpenAdrBrowse(int Tag)
{
    areas_->OpenAdrBrowse(Tag);
}

void TfrmMain1::Innstillinger1Click()
{
    TfrmMain::Innstillinger1Click();
    ApplyRights();
}
