// TfrmSetup1 ("Innstillinger"): the settings dialog. An administrator sets
// the office-wide settings here (records of kind "*" in the code table, seen
// by every workstation), and each user the settings of his own workstation
// (the per-user registry key, the station letter in ekovdata.ini, the
// server password in the key store).
//
// Before anyone has logged in (StartupMode) the dialog changes only this
// workstation's settings; office-wide ones need a logged-in user with the
// system right. The server password is never shown: its field stays empty and
// a typed password replaces the stored one.
//
// LoadSharedSettings and LoadLocalSettings copy the stored settings into the
// program-wide variables; they run at start-up and each time the dialog closes.
#pragma once

#include "core/uGlobals.h"
#include "uSetup.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
namespace zv::net {
class SmtpProbe;
}
class TdmLookup;
class TSecClass;

// The office-wide settings as stored in the code table.
struct TSharedSettings {
    bool KKoder = false;     // KKODER
    bool UseLab = false;     // USELAB
    bool UseMhv = false;     // USEMHV
    bool BarCode = false;    // BARCOD
    bool Limits = false;    // GRENSE
    bool Prosjekt = false;   // h/TILSYN
    QString Smtp;            // SMTPAD
    QString News;            // NYHETS, the address the news pages lie under
    QString Kontor;          // KONTOR
    QString Konnav;          // KONNAV
    QString MhvKunde;        // MHVKUN
    QString DocFolder;       // TEKSTR, with its trailing backslash
    QString County;          // FYLKEN
    QString LabDataFolder;   // LABDAT, with its trailing backslash
    QString Ident;           // IDENT
    QString Gjelder;         // GJELDE ("" = not set)
    QString Prosedyre;       // PROSED
    QString Provetager;      // PROVET
    QString BackupMachine;   // DIVERSE of *INIT
    std::array<QString, 5> Frequencies;   // TKFREQ, months for classes 1 to 5

    bool operator==(const TSharedSettings&) const = default;
};

// This workstation's settings.
struct TLocalSettings {
    QString LocalData;       // Settings\Data/Local
    QString MyAddr;          // Intranet/MyAddr
    QString ServerAddress, ServerPort, ServerUser, ServerDatapath;
    bool ServerActive = false;
    bool WordLang = false;   // VB and VBA Program Settings\Vorlix, Word/Lang

    bool operator==(const TLocalSettings&) const = default;
};

// The constant code lists of the "Labsystem" page.
extern const TCodePair kGjelderPairs[2];
extern const TCodePair kProsedyrePairs[5];

TSharedSettings ReadSharedSettings(TdmLookup& lookup);
// Writes the shared settings in order and stops at the first one that could
// not be written (its record held by another workstation and the user gave
// up, or a write the table refused): nothing after it is written. False
// then, with the failed setting's name in `failed` and, for a refusal that
// is not another station's hold, its reason in `reason`.
bool WriteSharedSettings(TdmLookup& lookup, const TSharedSettings& s, QString* failed = nullptr,
                         QString* reason = nullptr);
TLocalSettings ReadLocalSettings();
// Registry failures are ignored here, as the dialog does.
void WriteLocalSettings(const TLocalSettings& s);

// The TKFREQ text: five groups of 3 characters at positions 1, 4, 7, 10 and
// 13 of 30, each left-aligned; an empty frequency is "0".
QString FrequencyText(const std::array<QString, 5>& months);
std::array<QString, 5> FrequenciesOf(const QString& text);

// The server password kept in the key store.
QString ReadServerPassword();
bool WriteServerPassword(const QString& password);

// LocalPath, MyAddr and DevMode from the registry.
void LoadLocalSettings();
// DocPath, SmtpServer, CountyNo, HostMunicipality and UseLimits from the code
// table, asking for the host municipality while it is empty; then the e-mail
// key gets the server, the address and the office name. Without
// `mayAskHost` an empty host municipality stays empty.
void LoadSharedSettings(TdmLookup& lookup, const QString& officeName, bool mayAskHost = true);

class TfrmSetup1 : public TfrmSetup {
    Q_OBJECT
public:
    explicit TfrmSetup1(QWidget* parent = nullptr);
    ~TfrmSetup1() override;

    bool StartupMode = false;

    void LoadSharedSettings();
    void LoadLocalSettings();
    void LoadInspectionFrequencies();
    void SaveInspectionFrequencies();

    // The stored settings into the fields and back.
    void LoadFields();
    TSharedSettings SharedFromFields() const;
    TLocalSettings LocalFromFields() const;

    // Field checks on leaving a field.
    bool CheckFolderField(QLineEdit* edit);
    void eOwnOfficeExit();
    void ePasswordExit();
    void cbCSExit();
    void clbGenereltClick();
    // "Test...": connects to the SMTP server (port 25 unless the field names
    // one) while the dialog stays usable; "Vent litt, tester...." shows
    // meanwhile, and the answer comes as a message.
    void bTestEmailClick();
    // "&Test forbindelsen": connects to the database server with the page's
    // fields, logs in and fills the list of the databases it serves.
    void bTestConnectClick();
    bool EmailTestRunning() const;
    // How long "Test..." waits for the mail server's answers.
    int EmailTestTimeoutMs = 30000;
    // The help context of the page shown: 10200 + the page's number.
    static int PageHelpContext(int tag) { return 10200 + tag; }

    int exec() override;
    void done(int result) override;

    // Widgets, named as the forms of the program name them.
    QLabel* lDataPath = nullptr;
    QPushButton* bTestData = nullptr;
    QListWidget* clbGenerelt = nullptr;
    QLineEdit* eOwnOffice = nullptr;
    QLabel* lOwnOfficeName = nullptr;
    QLineEdit* eCounty = nullptr;
    QLineEdit* eBackupMachine = nullptr;
    QLineEdit* eIdent = nullptr;
    QLineEdit* edLocal = nullptr;
    QCheckBox* cbBarCode = nullptr;
    QLineEdit* edLabdataPath = nullptr;
    QCheckBox* cbLimits = nullptr;
    QLineEdit* eMhvCustomer = nullptr;
    QLabel* lMhvCustomerName = nullptr;
    QLineEdit* eSmtp = nullptr;
    QPushButton* bTestEmail = nullptr;
    QLabel* lTesting = nullptr;       // "Vent litt, tester...."
    QLineEdit* eMyAddr = nullptr;
    QLineEdit* eNews = nullptr;       // "Adresse til nyheter:" (shared)
    QLineEdit* eServerAddress = nullptr;
    QLineEdit* ePort = nullptr;
    QLineEdit* eUser = nullptr;
    QLineEdit* ePassword = nullptr;
    QLineEdit* eServerDataPath = nullptr;
    QComboBox* cbDatabases = nullptr;  // the server's databases, after a test
    QPushButton* bTestConnect = nullptr;
    QCheckBox* cbCS = nullptr;
    QComboBox* cbGjelder = nullptr;
    QComboBox* cbProsedyre = nullptr;
    QComboBox* cbProvetager = nullptr;
    std::array<QLineEdit*, 5> mnd{};

    // Page widgets, in page order.
    QWidget* TabSheetData = nullptr;
    QWidget* TabSheetPrinters = nullptr;
    QWidget* TabSheetGenerelt = nullptr;
    QWidget* TabSheetLabData = nullptr;
    QWidget* TabSheetEmail = nullptr;
    QWidget* TabSheetServer = nullptr;
    QWidget* TabSheetLabsystem = nullptr;
    QWidget* TabSheetTilsyn = nullptr;

protected:
    bool SaveSettings() override;
    bool CanSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    QWidget* BuildDataPage();
    QWidget* BuildPrinterPage();
    QWidget* BuildGeneralPage();
    QWidget* BuildLabDataPage();
    QWidget* BuildEmailPage();
    QWidget* BuildServerPage();
    QWidget* BuildLabsystemPage();
    QWidget* BuildTilsynPage();
    void SetPageShown(QWidget* page, const QString& title, bool shown);
    void ApplyRights();
    bool MaySaveShared() const;
    QString OfficeName() const;

    QList<QWidget*> sharedFields_;   // office-wide settings
    void PageShown(int index);
    void EmailTestDone(bool connected, const QString& server, const QString& reason);

    QString caption_;
    bool passwordTyped_ = false;
    zv::net::SmtpProbe* emailTest_ = nullptr;
    QString emailServer_;
};
