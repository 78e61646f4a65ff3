// TfrmMain: the generic main window the program's own main window derives
// from. It keeps the program to one running instance, creates the current
// user and the window manager, keeps its position in the registry, hosts the
// docked list windows with the common menu and tool bar, keeps the trace list
// of the run (at most 100 lines, written to "TraceLst.log" in the user's
// private temporary folder when the window goes) and closes the program after a long idle time
// in the evening.
//
// Every part of the program writes its trace lines through MainTrace()
// (uTraceList), which reaches the main window while it exists.
#pragma once

#include "core/uTraceList.h"
#include "framework/uGridManager.h"

#include <QDialog>
#include <QFrame>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolBox;
class QToolButton;
class TfrmGauge;
class TGridManager;
class TSecClass;

namespace zv::sys {
class SingleInstance;
}

// The header above the docked list: the button with the list's caption,
// then the header's own text (a filter the list shows, "Bransje SE01 ..."),
// each in its own place.
class TListHeaderPanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit TListHeaderPanel(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    QLabel* TextLabel() const { return text_; }

private:
    QLabel* text_ = nullptr;
};

class TfrmMain : public QMainWindow, public TTraceSink, public TListPanelHost {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate: when another instance of the
    // program is running, the user is told and the process ends.
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The main window of this run; nullptr before it is created and after it
    // is gone.
    static TfrmMain* Instance();

    static constexpr int kHelpContext = 100023;
    // Idle time before the evening close: one hour without a key press, as
    // the notice to the user says.
    static constexpr int kIdleInterval = 60 * 60 * 1000;
    static constexpr int kCountdownSeconds = 600;

    // One trace line: date, time and the message.
    void Trace(const QString& msg) override;

    // What the window manager docks the area lists into.
    QWidget* ListPanel() const override;
    QMenuBar* MainMenu() const override;
    QWidget* ListHeader() const override;
    QAbstractButton* ListHeaderButton() const override;
    QWidget* ListToolPanel() const override;
    QWidget* OutlookPanel() const override { return panleOutlook; }
    QAction* ListPrintItem() const override { return Skrivut1; }
    // The lines of this run; empty before the first one.
    QStringList TraceLines() const;
    // The file the trace list is written to when the window goes.
    static QString TraceLogPath();

    // The office name shown by the program's main window; empty here.
    virtual QString GetOfficeName() const;
    // Called after each trace line; the program's main window shows the trace.
    virtual void TraceChanged();
    // Called when the login dialog closes after OK: the program's main window
    // shows the pages the user's rights allow.
    virtual void ApplyRights();

    // Creates a dialog owned by the main window, hidden, named "frmSetup" or
    // "frmLogin"; a failure is shown and gives nothing.
    using TDialogClass = std::function<QDialog*(QWidget* parent)>;
    QDialog* CreateSetupForm(const TDialogClass& formClass);
    QDialog* CreateLoginForm(const TDialogClass& formClass);

    void LoadWindowPos();
    void SaveWindowPos();
    void ArrangeOutlookButtons();

    // The user of this run and the window manager (created by FormCreate).
    TSecClass* Sec() const { return secClass_.get(); }
    TGridManager* Grids() const { return gridManager_; }

    // Handlers that tests and menus call.
    void acCloseExecute();
    void acPrintExecute();
    // Print is enabled only while there is an active list window.
    void acPrintUpdate();
    void acExcelExecute();
    void Fil1Click();
    void Verkty1Click();
    void Filfornyer1Click();
    void VisOutlookfeltet1Click();
    void Login1Click();
    // The settings dialog, modally; the program's main window applies the
    // rights afterwards.
    virtual void Innstillinger1Click();
    void Omprogrammet1Click();
    // "Innhold" and "Hva er dette": the help of the focused control's window
    // (the main window's when it names none).
    void HelpContents();
    void tmProgCloseTimer();
    // One second of the closing countdown.
    void CountdownTick();
    bool CountdownRunning() const { return countdownRunning_; }
    int CountdownRemaining() const { return countdownRemaining_; }
    // The countdown caption for the remaining seconds.
    static QString CountdownCaption(int remainingSeconds);

    // Components that the window manager and the derived main window use.
    QWidget* panleOutlook = nullptr;
    QToolBox* vsOutlookMain = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* panelBrowse = nullptr;
    QWidget* pnlBrowseMain = nullptr;
    TListHeaderPanel* pnlHeaderMain = nullptr;
    QToolButton* sbHeader = nullptr;
    QStatusBar* sbMain = nullptr;
    QToolBar* CoolBar1 = nullptr;
    QWidget* pnlTools = nullptr;
    QToolBar* tbMain = nullptr;
    QToolButton *bNew = nullptr, *bFirst = nullptr, *bPrev = nullptr, *bNext = nullptr, *bLast = nullptr,
                *bDelete = nullptr, *bFind = nullptr, *bPrint = nullptr, *bClose = nullptr, *bHelp = nullptr;

    QAction *acAvslutt = nullptr, *acPrint = nullptr, *acFind = nullptr, *acHelp = nullptr, *acClose = nullptr,
            *acWhatsThis = nullptr, *acExcel = nullptr, *acHelpContens = nullptr, *EditCopy1 = nullptr,
            *EditCut1 = nullptr, *EditPaste1 = nullptr;

    QMenu *Fil1 = nullptr, *Vis1 = nullptr, *Rediger1 = nullptr, *Oppgaver1 = nullptr, *Handling1 = nullptr,
          *Verkty1 = nullptr, *Vindu1 = nullptr, *Hjelp1 = nullptr;
    QAction *Skrivut1 = nullptr, *Skriveroppsett1 = nullptr, *Login1 = nullptr, *Lukk1 = nullptr,
            *Avslutt1 = nullptr, *VisOutlookfeltet1 = nullptr, *Brukerbehandling1 = nullptr,
            *Innstillinger1 = nullptr, *Feilmeldinger1 = nullptr, *Filfornyer1 = nullptr, *Innhold1 = nullptr,
            *Hvaerdette1 = nullptr, *Omprogrammet1 = nullptr;

    QTimer* tmProgClose = nullptr;

    QPointer<QDialog> SetupForm;
    QPointer<QDialog> LoginForm;

signals:
    // The idle close is about to end the program: open edits are cancelled.
    void IdleClosing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Before the idle close ends the process: cancels open edits (IdleClosing)
    // and writes what the window writes when it goes. The program's main
    // window adds its log-out record.
    virtual void BeforeIdleClose();
    // Cancels every dataset of the program's windows that is being edited,
    // so nothing half-typed is written when the program ends.
    void CancelOpenEdits();

private:
    void BuildWindow();
    void BuildActions();
    void BuildMenu();
    void BuildToolBar();
    void FormCreate();
    void FormDestroy();
    void CheckSingleInstance();
    void FormActivate();
    // The tool buttons "Ny" to "Skriv ut" carry out the active list's
    // actions; without an active list they are disabled.
    void BindListTools();
    void UpdateEditItems();
    void StopCountdown();
    void StartIdleTimer();
    QDialog* CreateDialog(const TDialogClass& formClass, const QString& name, const QString& failure);

    std::unique_ptr<zv::sys::SingleInstance> instance_;
    std::unique_ptr<TSecClass> secClass_;
    TGridManager* gridManager_ = nullptr;
    std::unique_ptr<TTraceList> TraceList;
    bool countdownRunning_ = false;
    int countdownRemaining_ = 0;
    TfrmGauge* countdown_ = nullptr;
    QTimer* countdownTimer_ = nullptr;
    bool destroyed_ = false;
};
