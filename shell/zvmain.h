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

#include <memory>

class QAction;
class QWidget;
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

    // The outlook pages; their items are the area actions.
    QWidget* vsgMain = nullptr;     // "Adressater"
    QWidget* vsgTilsyn = nullptr;   // "MHV"
    QWidget* vsgArkiv = nullptr;    // "Arkiv"
    QWidget* vsLab = nullptr;       // "Laboratorium"

protected:
    // The version records and the renewal of tables after an update; the
    // creation runs them right after the lookup module opens.
    virtual void CheckVersions();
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

    TfrmSplash* splash_ = nullptr;
    TAreaActions* areas_ = nullptr;
    // The outlook pages in order, with their titles (a hidden page is out of the bar).
    QList<QPair<QWidget*, QString>> pages_;
    std::unique_ptr<TdmLookup> lookup_;
    std::unique_ptr<TCodeTableUsers> users_;
};
