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

class QWidget;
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
    void FormCreate();
    void ShowSplash();
    void OpenLookupModule();
    void CreateDialogs();
    void AskForMissingSettings();
    void CheckHelpInstalled();
    void DailyBackup();
    void ShowSetupBeforeLogin(QWidget* page);

    TfrmSplash* splash_ = nullptr;
    std::unique_ptr<TdmLookup> lookup_;
    std::unique_ptr<TCodeTableUsers> users_;
};
