// TfrmMain1 ("VORLIX Zorvo"): the program's main window, built on TfrmMain.
// Its creation readies the run before the login: the lookup module that
// every window reads codes and settings through, the settings dialog with the
// settings it loads into the program-wide variables, the login dialog, the
// settings this workstation cannot work without (a local work folder and an
// e-mail address, asked for before anything else), the station letter, the
// help and the daily backup.
//
// The lookup module lives as long as the window; a lookup module that cannot
// be opened ends the program after its message.
#pragma once

#include "UFRMMAIN.h"

#include <QPalette>

#include <memory>

class QAction;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QWidget;
class TfrmTraceList;
class TAreaActions;
class TCodeTableUsers;
class TdmLookup;
class TfrmSetup1;
class TfrmSplash;

class TfrmMain1 : public TfrmMain {
    Q_OBJECT
public:
    explicit TfrmMain1(QWidget* parent = nullptr);
    ~TfrmMain1() override;

    // The office's name (setting KONNAV).
    QString GetOfficeName() const override;
    void Innstillinger1Click() override;

    TfrmSetup1* Setup() const;
    // The settings dialog shown on `page` (the laboratory asks for its
    // receiving addressees on the lab-data page).
    void ShowSetupPage(QWidget* page);

    // The pages "MHV" and "Laboratorium" and the area actions by the rights
    // of the user who logged in (and the extended menu for the laboratory).
    void ApplyRights() override;
    // The actions of the outlook pages and their menu entries.
    TAreaActions* AreaActions() const { return areas_; }
    // The addressee list gets the filter of an addressee action's Tag.
    void OpenAdrBrowse(int Tag);

    // "&Utvidet meny" under "V&is": on, after the password of the extended
    // menu (the shared setting UTVMEN, "TORGH" until the office sets
    // another), it shows the page "Laboratorium" to a user who may read the
    // laboratory; off again without a question. The password typed is kept
    // for the run, never shown or written anywhere.
    void UtvidetMenyClick();
    QAction* UtvidetMeny1 = nullptr;
    static const char* const kExtendedMenuSetting;
    static const char* const kExtendedMenuDefault;

    // The version records: TEKST of "*" + name ("1" when missing), and the
    // running program's version written to "*ZORVO ".
    QString ReadVersion(const QString& name);
    void WriteVersion(const QString& name = {}, const QString& version = {});
    // This workstation's log-in record at the first showing, its log-out
    // mark when the window goes.
    void RegisterLogin();
    void RegisterLogout();
    // True once a day among all workstations: the news page is then shown.
    bool CheckNews();
    // The address of the news pages: the shared setting NYHETS (the page is
    // "/mhv/nyheter.htm" under it); no news without it.
    static const char* const kNewsSetting;
    QString NewsAddress() const;

    // The notice of waiting laboratory data at the start of work.
    void tmrLabImportTimer();
    // "&Angre innlesing av labdata": the laboratory tables as they were
    // before the last import, for the system manager.
    void AngreLabClick();
    void UndoLabImport();
    // The backup of the laboratory tables before an import; the missing
    // tables (" NMK24" ...).
    QString BackupLabTables();

    // The Hjelp menu's items by the user's rights; "TraceList" toggles the
    // trace window.
    void Hjelp1Click();
    void TraceList1Click();
    void Nyheter1Click();
    TfrmTraceList* TraceWindow() const;
    void TraceChanged() override;

    // The shortcut list: one item for every visible item of every visible
    // outlook page; a click runs its action.
    void FillShortcutList();
    QListWidget* lwMain = nullptr;

    // The control that has the keyboard is yellow while it has it.
    void ActiveFormChange(QWidget* now);

    QAction* AngreLab1 = nullptr;
    QAction* Nyheter1 = nullptr;
    QAction* ControlID1 = nullptr;
    QAction* TraceList1 = nullptr;
    QAction* TestError1 = nullptr;
    QTimer* tmrLabImport = nullptr;

    // The outlook pages; their items are the area actions.
    QWidget* vsgMain = nullptr;     // "Adressater"
    QWidget* vsgTilsyn = nullptr;   // "MHV"
    QWidget* vsgArkiv = nullptr;    // "Arkiv"
    QWidget* vsLab = nullptr;       // "Laboratorium"

protected:
    // The version records and the renewal of tables after an update; the
    // creation runs them right after the lookup module opens.
    virtual void CheckVersions();
    void showEvent(QShowEvent* event) override;
    void BeforeIdleClose() override;
    // The daily backup; a failure is reported and the start goes on.
    virtual void RunDailyBackup();

private:
    void BuildOutlookPages();
    void BuildExtendedMenuItem();
    void FormCreate();
    void ShowSplash();
    void OpenLookupModule();
    void CreateDialogs();
    void AskForMissingSettings();
    void CheckHelpInstalled();
    void DailyBackup();
    void ShowSetupBeforeLogin(QWidget* page);
    void SetPageVisible(QWidget* page, bool visible);
    void BuildStartOfWorkItems();
    void RenewTable(const QString& fileName);
    void lwMainClick(QListWidgetItem* item);

    bool shownBefore_ = false;
    bool loggedOut_ = false;
    TfrmTraceList* traceWindow_ = nullptr;
    QWidget* colouredControl_ = nullptr;
    QPalette colouredPalette_;
    QMetaObject::Connection focusHook_;
    bool colouredAutoFill_ = false;

    TfrmSplash* splash_ = nullptr;
    TAreaActions* areas_ = nullptr;
    // The outlook pages in order, with their titles (a hidden page is out of the bar).
    QList<QPair<QWidget*, QString>> pages_;
    std::unique_ptr<TdmLookup> lookup_;
    std::unique_ptr<TCodeTableUsers> users_;
};
