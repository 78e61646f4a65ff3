/*
 * Reads, edits and writes the program's settings in two stores: the office-wide settings kept as
 * code texts through the lookup module, and this workstation's settings kept in the registry, with
 * the server password in the key store. The free functions move each store to and from the plain
 * TSharedSettings and TLocalSettings records and load the program-wide variables. TfrmSetup1
 * builds its tab pages, fills the fields from both stores in LoadFields, gathers them back in
 * SharedFromFields and LocalFromFields, and writes them in SaveSettings once CanSave passes. Each
 * exec first applies the user's rights, so before the login only the workstation's own fields can
 * change, and every close reloads the program-wide variables from what is stored.
 */
#include "zvsetup.h"

#include "ServerLogin.h"
#include "StandardStartupPlatform.h"
#include "frmTestData.h"
#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "framework/uHelp.h"
#include "net/SmtpProbe.h"
#include "sys/CrashReport.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Registry.h"
#include "sys/SecretStore.h"
#include "sys/SystemText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::sys::Dialogs;
using zv::sys::Registry;

// Choices for the lab default "Gjelder": the code is what is stored under GJELDE and the text is
// what the combo shows (see FillPairs).
const TCodePair kGjelderPairs[2] = {{"R", "Rutine/tilsynsprøve"}, {"E", "Eksternt/Ekstraprøve"}};
// Choices for the lab default "prosedyre", stored under PROSED in the same way, with the code
// stored and the text shown.
const TCodePair kProsedyrePairs[5] = {{"E", "Enkel stikkprøve"},
                                      {"S", "Samleprøve"},
                                      {"B", "Blandeprøve"},
                                      {"O", "Omfattende stikkprøve"},
                                      {"H", "Hele prøven"}};

namespace {

// First key of the office-wide setting records; only the project flag TILSYN is read and written
// under "h" instead.
const QString kStar = QStringLiteral("*");
// Registry section and value names of this workstation's settings; the server password is not kept
// here but in the key store under kSecretScope.
const QString kData = QStringLiteral("Settings\\Data");
const QString kServer = QStringLiteral("Settings\\Server");
const QString kIntranet = QStringLiteral("Intranet");
const QString kSecretScope = QStringLiteral("Server");
// Each of the five inspection-class frequencies takes three characters of the TKFREQ text, class 1
// first.
constexpr int kFrequencyWidth = 3;
// Full length of the TKFREQ text: the five fields fill 15 characters and the remaining 15 stay
// blank.
constexpr int kFrequencyText = 30;

// A per-user key apart from the application's own settings; it holds only the Word/Lang flag, and
// LoadFields warns when it cannot be read.
Registry WordKey()
{
    return Registry(QStringLiteral("Software\\VB and VBA Program Settings\\Vorlix"));
}

// Office-wide flags are stored as "J" or "N".
QString Flag(bool on)
{
    return on ? QStringLiteral("J") : QStringLiteral("N");
}

// The project choice of the inspection register ("h"/"TILSYN") holds more
// than a flag; its first letter says whether it is on. The shared flag
// settings are read by SettingFlagOn.
bool BeginsWithJ(const QString& value)
{
    // Only the first character counts, after trimming and upper-casing: " ja" gives true, "N" or
    // an empty text gives false.
    return value.trimmed().left(1).toUpper() == QLatin1String("J");
}

// A folder text with exactly one trailing separator of its own kind (a
// Windows path keeps its backslash, a local path gets "/").
QString WithTrailingSeparator(const QString& folder)
{
    // Example: "/srv/lab" has no backslash and no colon in second place, so it gets "/"; "D:"
    // counts as a Windows path and gets a backslash. An empty or blank text stays empty, with no
    // separator added.
    const QString s = WithoutTrailingSlash(folder.trimmed());
    if (s.isEmpty())
        return s;
    const bool windows = s.contains(QLatin1Char('\\')) || (s.size() >= 2 && s.at(1) == QLatin1Char(':'));
    return s + (windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

// True for ASCII letters, the Nordic letters and comma or period; the frequency fields turn such a
// key into a typed "0" (see eventFilter).
bool IsFrequencyLetter(QChar c)
{
    static const QString kNordic = QStringLiteral("ÆØÅæøå,.");
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || kNordic.contains(c);
}

// The item is the text, its data the code.
void FillPairs(QComboBox* combo, std::span<const TCodePair> pairs)
{
    // Cleared first, so that LoadFields can run again without doubling the items.
    combo->clear();
    for (const TCodePair& p : pairs)
        combo->addItem(QString::fromUtf8(p.text), QString::fromUtf8(p.code));
}

} // namespace

// ---------------------------------------------------------------------------
// Stored settings
// ---------------------------------------------------------------------------

QString FrequencyText(const std::array<QString, 5>& months)
{
    // Starts as 30 blanks and overwrites three characters per class. Example:
    // {"12","24","48","72",""} becomes "12 24 48 72 0  " followed by 15 blanks. An empty month is
    // stored as "0", and a value longer than three characters is cut to its first three.
    QString text(kFrequencyText, QLatin1Char(' '));
    for (int i = 0; i < 5; ++i) {
        QString m = months[size_t(i)].trimmed();
        if (m.isEmpty())
            m = QStringLiteral("0");
        text.replace(i * kFrequencyWidth, kFrequencyWidth, m.left(kFrequencyWidth).leftJustified(kFrequencyWidth));
    }
    return text;
}

// The reverse of FrequencyText: each three-character slice is trimmed. A text that is shorter than
// 15 characters yields empty months for the slices it lacks.
std::array<QString, 5> FrequenciesOf(const QString& text)
{
    std::array<QString, 5> months;
    for (int i = 0; i < 5; ++i)
        months[size_t(i)] = text.mid(i * kFrequencyWidth, kFrequencyWidth).trimmed();
    return months;
}

TSharedSettings ReadSharedSettings(TdmLookup& l)
{
    // The office's flags and texts read one by one; a record that is missing gives whatever
    // default SettingFlag or CodeText returns.
    TSharedSettings s;
    s.KKoder = l.SettingFlag(QStringLiteral("KKODER"));
    s.UseLab = l.SettingFlag(QStringLiteral("USELAB"));
    s.UseMhv = l.SettingFlag(QStringLiteral("USEMHV"));
    s.BarCode = l.SettingFlag(QStringLiteral("BARCOD"));
    s.Limits = l.SettingFlag(QStringLiteral("GRENSE"));
    // Unlike the other flags, this one lives under "h"/"TILSYN" and is read by its first letter.
    s.Prosjekt = BeginsWithJ(l.CodeText(QStringLiteral("h"), QStringLiteral("TILSYN")));
    s.Smtp = l.CodeText(kStar, QStringLiteral("SMTPAD"));
    s.News = l.CodeText(kStar, QStringLiteral("NYHETS"));
    s.Kontor = l.CodeText(kStar, QStringLiteral("KONTOR"));
    s.Konnav = l.CodeText(kStar, QStringLiteral("KONNAV"));
    s.MhvKunde = l.CodeText(kStar, QStringLiteral("MHVKUN"));
    s.DocFolder = l.CodeText(kStar, QStringLiteral("TEKSTR"));
    s.County = l.CodeText(kStar, QStringLiteral("FYLKEN"));
    s.LabDataFolder = l.CodeText(kStar, QStringLiteral("LABDAT"));
    s.Ident = l.CodeText(kStar, QStringLiteral("IDENT"));
    s.Gjelder = l.CodeText(kStar, QStringLiteral("GJELDE"));
    s.Prosedyre = l.CodeText(kStar, QStringLiteral("PROSED"));
    s.Provetager = l.CodeText(kStar, QStringLiteral("PROVET"));
    QString diverse;
    // Only the first character of INIT's diverse text is the backup machine.
    l.GetCodeDiverse(kStar, QStringLiteral("INIT"), diverse);
    s.BackupMachine = diverse.left(1).trimmed();
    // When TKFREQ is missing, the default text gives the months 12, 24, 48, 72 and 0 for classes 1
    // to 5.
    s.Frequencies = FrequenciesOf(
        l.CodeText(kStar, QStringLiteral("TKFREQ"), FrequencyText({QStringLiteral("12"), QStringLiteral("24"),
                                                                   QStringLiteral("48"), QStringLiteral("72"),
                                                                   QStringLiteral("0")})));
    return s;
}

// Writes the settings in a fixed order and stops at the first refusal. Settings before it stay
// written and later ones are not tried. It returns false with `failed` holding the refused code.
bool WriteSharedSettings(TdmLookup& l, const TSharedSettings& s, QString* failed, QString* reason)
{
    // One setting written; a refusal names the setting, and the reason when
    // it is something else than another station holding the record.
    const auto write = [&](const QString& t, const QString& code, const QString& value) {
        // `reason` is set only when the write throws; a plain false return leaves it empty, which
        // SaveSettings reads as another station holding the record.
        try {
            if (l.WriteCodeText(t, code, value))
                return true;
        } catch (const std::exception& e) {
            if (reason)
                *reason = zv::sys::norwegianReason(QString::fromUtf8(e.what()));
        }
        if (failed)
            *failed = code;
        return false;
    };
    // The fourteen settings that are always written, in the order they are tried.
    std::vector<std::pair<QString, QString>> texts = {
        {"BARCOD", Flag(s.BarCode)}, {"USELAB", Flag(s.UseLab)}, {"USEMHV", Flag(s.UseMhv)},
        {"GRENSE", Flag(s.Limits)},  {"KKODER", Flag(s.KKoder)}, {"SMTPAD", s.Smtp},
        {"KONTOR", s.Kontor},        {"MHVKUN", s.MhvKunde},     {"KONNAV", s.Konnav},
        {"TEKSTR", s.DocFolder},     {"FYLKEN", s.County},       {"LABDAT", s.LabDataFolder},
        {"IDENT", s.Ident},          {"NYHETS", s.News},
    };
    // The laboratory defaults in order, up to the first one left unchosen.
    for (const auto& [code, value] : {std::pair<const char*, QString>{"GJELDE", s.Gjelder},
                                      std::pair<const char*, QString>{"PROSED", s.Prosedyre},
                                      std::pair<const char*, QString>{"PROVET", s.Provetager}}) {
        // Example: with Gjelder chosen and Prosedyre left empty, only GJELDE is added and PROVET
        // is skipped even when it was chosen.
        if (value.isEmpty())
            break;
        texts.emplace_back(QString::fromLatin1(code), value);
    }
    // The "*" settings come first; a refusal here also leaves TILSYN and TKFREQ unwritten.
    for (const auto& [code, value] : texts)
        if (!write(kStar, code, value))
            return false;
    if (!write(QStringLiteral("h"), QStringLiteral("TILSYN"), Flag(s.Prosjekt)))
        return false;
    if (!write(kStar, QStringLiteral("TKFREQ"), FrequencyText(s.Frequencies)))
        return false;
    // The backup record is skipped quietly while another station holds it.
    l.WriteCodeDiverse(kStar, QStringLiteral("INIT"), s.BackupMachine);
    // Reaching this line means every code text was written; WriteCodeDiverse's result does not
    // change the outcome.
    return true;
}

// This workstation's settings straight from the registry; missing values take the defaults given
// here (port "5000", flags off).
TLocalSettings ReadLocalSettings()
{
    const Registry reg = Registry::application();
    TLocalSettings s;
    // Kept without a trailing slash in the dialog's field as well as in the stored value.
    s.LocalData = WithoutTrailingSlash(reg.readString(kData, QStringLiteral("Local")));
    s.MyAddr = reg.readString(kIntranet, QStringLiteral("MyAddr"), kExampleMyAddr);
    s.ServerAddress = reg.readString(kServer, QStringLiteral("Address"));
    s.ServerPort = reg.readString(kServer, QStringLiteral("Port"), QStringLiteral("5000"));
    s.ServerUser = reg.readString(kServer, QStringLiteral("User"));
    s.ServerDatapath = reg.readString(kServer, QStringLiteral("Datapath"));
    s.ServerActive = reg.readBool(kServer, QStringLiteral("Active"), false);
    // The Word/Lang flag comes from WordKey, not from the application's own key.
    s.WordLang = WordKey().readBool(QStringLiteral("Word"), QStringLiteral("Lang"), false);
    return s;
}

// Writes every field of `s`; among these writes, only a failure of the Word/Lang write is
// reported.
void WriteLocalSettings(const TLocalSettings& s)
{
    Registry reg = Registry::application();
    reg.writeString(kIntranet, QStringLiteral("MyAddr"), s.MyAddr);
    reg.writeString(kData, QStringLiteral("Local"), WithoutTrailingSlash(s.LocalData));
    reg.writeString(kServer, QStringLiteral("Address"), s.ServerAddress);
    reg.writeString(kServer, QStringLiteral("Port"), s.ServerPort);
    reg.writeString(kServer, QStringLiteral("User"), s.ServerUser);
    reg.writeString(kServer, QStringLiteral("Datapath"), s.ServerDatapath);
    reg.writeBool(kServer, QStringLiteral("Active"), s.ServerActive);
    // The password lives in the key store; an older plain copy is removed.
    reg.deleteValue(kServer, QStringLiteral("Password"));
    if (!WordKey().writeBool(QStringLiteral("Word"), QStringLiteral("Lang"), s.WordLang))
        Dialogs::current().message(QStringLiteral("Registry-feil 1"));
}

QString ReadServerPassword()
{
    // The stored server password, kept apart from the registry.
    return zv::sys::SecretStore().read(kSecretScope, QStringLiteral("Password"));
}

bool WriteServerPassword(const QString& password)
{
    zv::sys::SecretStore store;
    // An empty password removes the stored one rather than storing an empty text; the result
    // reports whether the key store accepted the change.
    return password.isEmpty() ? store.remove(kSecretScope, QStringLiteral("Password"))
                              : store.write(kSecretScope, QStringLiteral("Password"), password);
}

// Fills the program-wide LocalPath, MyAddr and DevMode from the registry; it is called again after
// each close of the dialog.
void LoadLocalSettings()
{
    const Registry reg = Registry::application();
    // An unreadable registry is reported, but the reads still run and fall back to their defaults.
    if (!reg.readable())
        Dialogs::current().message(QStringLiteral("Registry-feil 3"));
    LocalPath = WithoutTrailingSlash(reg.readString(kData, QStringLiteral("Local")));
    MyAddr = reg.readString(kIntranet, QStringLiteral("MyAddr"), kExampleMyAddr);
    // Developer mode is on only when the stored value is exactly "1".
    DevMode = reg.readString(QStringLiteral("Dev"), QStringLiteral("DevMode"), QStringLiteral("0")) == QLatin1String("1");
}

// Fills the program-wide DocPath, SmtpServer, CountyNo, HostMunicipality and UseLimits from the
// office-wide settings, and copies the e-mail settings to a separate registry key.
void LoadSharedSettings(TdmLookup& l, const QString& officeName, bool mayAskHost)
{
    DocPath = WithoutTrailingSlash(l.CodeText(kStar, QStringLiteral("TEKSTR")));
    SmtpServer = l.CodeText(kStar, QStringLiteral("SMTPAD"));
    CountyNo = l.CodeText(kStar, QStringLiteral("FYLKEN"));
    HostMunicipality = l.CodeText(kStar, QStringLiteral("IDENT"));
    UseLimits = l.SettingFlag(QStringLiteral("GRENSE"));
    // The host municipality is asked for only when it is empty and `mayAskHost` is set; a
    // cancelled or blank answer leaves it empty and writes nothing.
    if (HostMunicipality.isEmpty() && mayAskHost) {
        QString answer;
        if (Dialogs::current().inputQuery(QStringLiteral("Angi vertskommune"),
                                          QStringLiteral("Skriv inn kommunenummeret (f.eks. 1804):"), answer)
            && !answer.trimmed().isEmpty()) {
            HostMunicipality = answer.trimmed();
            // A given answer is stored office-wide at once, so the question does not come back on
            // the next start.
            l.WriteCodeText(kStar, QStringLiteral("IDENT"), HostMunicipality);
        }
    }
    // SMTP server, own address and office name are mirrored into this key for use outside the
    // dialog.
    Registry email(QStringLiteral("Software\\Vorlix\\email"));
    // The && chain stops at the first failed write, so a failure leaves the later values
    // unwritten; one message covers all three.
    const bool ok = email.writeString({}, QStringLiteral("SMTP"), SmtpServer)
                    && email.writeString({}, QStringLiteral("MyAddr"), MyAddr)
                    && email.writeString({}, QStringLiteral("Office"), officeName);
    if (!ok)
        Dialogs::current().message(QStringLiteral("Registry-feil 3"));
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

TfrmSetup1::TfrmSetup1(QWidget* parent) : TfrmSetup(parent)
{
    setWindowTitle(QStringLiteral("Innstillinger"));
    caption_ = windowTitle();
    // Help starts on the context of page 0; PageShown moves it along as tabs change.
    SetHelpContext(this, PageHelpContext(0));
    // The pages must exist before the tab signal is connected and before LoadFields fills their
    // widgets.
    BuildPages();
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageShown(index); });
    // The help button and F1 of the dialog base open the page shown (its context follows the page).
    TfrmSetup::FormCreate(QString());
    // Filled from the stores once here; exec does not refill, so values typed and then cancelled
    // stay in the fields until the next LoadFields.
    LoadFields();
}

TfrmSetup1::~TfrmSetup1() = default;

void TfrmSetup1::BuildPages()
{
    TabSheetData = BuildDataPage();
    TabSheetPrinters = BuildPrinterPage();
    TabSheetGenerelt = BuildGeneralPage();
    TabSheetLabData = BuildLabDataPage();
    TabSheetEmail = BuildEmailPage();
    TabSheetServer = BuildServerPage();
    TabSheetLabsystem = BuildLabsystemPage();
    TabSheetTilsyn = BuildTilsynPage();
    PageControl1->addTab(TabSheetData, QStringLiteral("Database-opplysninger"));
    PageControl1->addTab(TabSheetPrinters, QStringLiteral("Skriverinnstillinger"));
    PageControl1->addTab(TabSheetGenerelt, QStringLiteral("&Generelt"));
    PageControl1->addTab(TabSheetLabData, QStringLiteral("Labdata"));
    PageControl1->addTab(TabSheetEmail, QStringLiteral("Epost/Intranett"));
    PageControl1->addTab(TabSheetServer, QStringLiteral("Klient/Server"));
    PageControl1->addTab(TabSheetLabsystem, QStringLiteral("Labsystem"));
    PageControl1->addTab(TabSheetTilsyn, QStringLiteral("Tilsyn"));
    // The client/server page is always hidden here, so its fields are kept and saved but not
    // shown.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetServer), false);
    // The widgets of office-wide settings, which ApplyRights disables before the login; the
    // frequency fields are appended below because BuildTilsynPage created them.
    sharedFields_ = {eOwnOffice, eCounty, eBackupMachine, eIdent, cbBarCode, edLabdataPath,
                     cbLimits,    eMhvCustomer, eSmtp, eNews, cbGjelder, cbProsedyre, cbProvetager};
    for (QLineEdit* m : mnd)
        sharedFields_ << m;
    resize(780, 440);
}

QWidget* TfrmSetup1::BuildDataPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto group = [&](const QString& title, QWidget* field) {
        auto* box = new QGroupBox(title, page);
        auto* row = new QVBoxLayout(box);
        row->addWidget(field);
        layout->addWidget(box);
        return box;
    };
    // The three folder edits come from FolderField; the common data group is built but hidden.
    group(QStringLiteral(" Lokale data "), FolderField(eLocalData, QStringLiteral("eLocalData"), &TfrmSetup::eLocalDataCustomDlg));
    group(QStringLiteral(" Felles data "), FolderField(eCommonData, QStringLiteral("eCommonData"), &TfrmSetup::eCommonDataCustomDlg))
        ->setVisible(false);
    group(QStringLiteral(" Dokumentområde "), FolderField(eDocData, QStringLiteral("eDocData"), &TfrmSetup::eDocDataCustomDlg));
    auto* common = new QGroupBox(QStringLiteral("Felles database"), page);
    auto* row = new QHBoxLayout(common);
    lDataPath = new QLabel(common);
    bTestData = new QPushButton(QStringLiteral("Endre/Test"), common);
    row->addWidget(lDataPath, 1);
    row->addWidget(bTestData);
    layout->addWidget(common);
    layout->addStretch();
    // Opens the database test dialog modally; the platform object lives on the stack only for the
    // length of exec.
    connect(bTestData, &QPushButton::clicked, this, [this] {
        TStandardStartupPlatform platform;
        TfrmTestData dialog(platform, this);
        dialog.exec();
    });
    // The two folder fields are checked, and created when missing, as soon as editing ends.
    for (QLineEdit* e : {eLocalData, eDocData})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { CheckFolderField(e); });
    return page;
}

QWidget* TfrmSetup1::BuildPrinterPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Lokal skriver:"), cbLocalPrinter);
    form->addRow(QStringLiteral("Etiketter:"), cbLabelPrinter);
    form->addRow(QStringLiteral("Felles skriver:"), cbCommonPrinter);
    return page;
}

QWidget* TfrmSetup1::BuildGeneralPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    clbGenerelt = new QListWidget(page);
    clbGenerelt->setObjectName(QStringLiteral("clbGenerelt"));
    // The order of these five items is fixed: the other methods read them by index as 0 K-codes, 1
    // project, 2 Word language (this workstation), 3 lab and 4 MHV.
    for (const char* item : {"Bruker K-Koder", "Bruker Prosjekt", "Bruker bokmål/nynorsk maler ved fletting",
                             "Aktiver Labdelen", "Aktvier MHV-delen"}) {
        auto* it = new QListWidgetItem(QString::fromUtf8(item), clbGenerelt);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    clbGenerelt->setMaximumHeight(110);
    layout->addWidget(clbGenerelt);
    auto* form = new QFormLayout;
    eOwnOffice = new QLineEdit(page);
    eOwnOffice->setObjectName(QStringLiteral("eOwnOffice"));
    // Six characters, the same width PadRight gives the office code when it is loaded.
    eOwnOffice->setMaxLength(6);
    lOwnOfficeName = new QLabel(page);
    auto* office = new QHBoxLayout;
    office->addWidget(eOwnOffice);
    office->addWidget(lOwnOfficeName, 1);
    form->addRow(QStringLiteral("Navn til eget kontor:"), office);
    eCounty = new QLineEdit(page);
    eCounty->setMaxLength(2);
    form->addRow(QStringLiteral("Nummer på eget fylke:"), eCounty);
    eBackupMachine = new QLineEdit(page);
    eBackupMachine->setMaxLength(1);
    form->addRow(QStringLiteral("Maskin for sjekk av backup:"), eBackupMachine);
    eIdent = new QLineEdit(page);
    eIdent->setMaxLength(4);
    form->addRow(QStringLiteral("Ident:"), eIdent);
    // The one-letter station name; SaveSettings hands it to GetStation.
    edLocal = new QLineEdit(page);
    edLocal->setObjectName(QStringLiteral("edLocal"));
    edLocal->setMaxLength(1);
    form->addRow(QStringLiteral("Stasjonsnavn (lokalt):"), edLocal);
    for (QLineEdit* e : {eCounty, eBackupMachine, eIdent, edLocal})
        e->setMaximumWidth(80);
    eOwnOffice->setMaximumWidth(80);
    layout->addLayout(form);
    cbBarCode = new QCheckBox(QStringLiteral("Aktiver strekkoder på labetiketter"), page);
    layout->addWidget(cbBarCode);
    layout->addStretch();
    // Any change of a check mark, including those set by LoadFields, updates the barcode box and
    // the Labdata tab at once.
    connect(clbGenerelt, &QListWidget::itemChanged, this, [this] { clbGenereltClick(); });
    // Leaving the office code looks up its name, and possibly the user's e-mail address.
    connect(eOwnOffice, &QLineEdit::editingFinished, this, [this] { eOwnOfficeExit(); });
    return page;
}

QWidget* TfrmSetup1::BuildLabDataPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Prøvemottagere:"), page);
    auto* form = new QFormLayout(box);
    edLabdataPath = new QLineEdit(box);
    auto* pick = new QPushButton(QStringLiteral("..."), box);
    pick->setMaximumWidth(30);
    auto* row = new QHBoxLayout;
    row->addWidget(edLabdataPath);
    row->addWidget(pick);
    form->addRow(QStringLiteral("Katalog der labdata legges for import:"), row);
    cbLimits = new QCheckBox(QStringLiteral("Vis grenseverdier"), box);
    form->addRow(QString(), cbLimits);
    eMhvCustomer = new QLineEdit(box);
    eMhvCustomer->setMaxLength(6);
    eMhvCustomer->setMaximumWidth(80);
    lMhvCustomerName = new QLabel(box);
    auto* mhv = new QHBoxLayout;
    mhv->addWidget(eMhvCustomer);
    mhv->addWidget(lMhvCustomerName, 1);
    form->addRow(QStringLiteral("MHV:"), mhv);
    layout->addWidget(box);
    layout->addStretch();
    // With no folder chooser set, or a chooser that is cancelled, the field keeps its text.
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseFolder ? ChooseFolder(QStringLiteral("Velg katalog der det sjekkes etter labdata"),
                                                           edLabdataPath->text())
                                            : QString();
        if (!chosen.isEmpty())
            edLabdataPath->setText(chosen);
    });
    connect(edLabdataPath, &QLineEdit::editingFinished, this, [this] { CheckFolderField(edLabdataPath); });
    // The name of the MHV customer is looked up each time the code field is left, as LoadFields
    // does on loading.
    connect(eMhvCustomer, &QLineEdit::editingFinished, this, [this] {
        QString name;
        AdrName(eMhvCustomer->text(), false, name);
        lMhvCustomerName->setText(name);
    });
    return page;
}

QWidget* TfrmSetup1::BuildEmailPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    eSmtp = new QLineEdit(page);
    bTestEmail = new QPushButton(QStringLiteral("Test..."), page);
    bTestEmail->setToolTip(QStringLiteral("Sjekker at du har kontakt med serveren"));
    auto* row = new QHBoxLayout;
    row->addWidget(eSmtp);
    row->addWidget(bTestEmail);
    form->addRow(QStringLiteral("Adresse til SMTP-server (epost):"), row);
    lTesting = new QLabel(QStringLiteral("Vent litt, tester...."), page);
    lTesting->setObjectName(QStringLiteral("lTesting"));
    lTesting->hide();
    form->addRow(QString(), lTesting);
    eMyAddr = new QLineEdit(page);
    eMyAddr->setObjectName(QStringLiteral("eMyAddr"));
    form->addRow(QStringLiteral("Min e-postadresse:"), eMyAddr);
    // Shared by the office: "Hjelp" > "Nyheter" shows the page under it.
    eNews = new QLineEdit(page);
    eNews->setObjectName(QStringLiteral("eNews"));
    eNews->setPlaceholderText(QStringLiteral("https://... eller en mappe"));
    eNews->setToolTip(QStringLiteral("Nyhetssiden hentes fra mhv/nyheter.htm under denne adressen"));
    form->addRow(QStringLiteral("Adresse til nyheter:"), eNews);
    // The test runs without blocking the dialog (see bTestEmailClick).
    connect(bTestEmail, &QPushButton::clicked, this, [this] { bTestEmailClick(); });
    return page;
}

QWidget* TfrmSetup1::BuildServerPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    eServerAddress = new QLineEdit(page);
    ePort = new QLineEdit(page);
    eUser = new QLineEdit(page);
    ePassword = new QLineEdit(page);
    ePassword->setEchoMode(QLineEdit::Password);
    // The field always opens empty; the stored password is never put into it, and the placeholder
    // marks it as unchanged.
    ePassword->setPlaceholderText(QStringLiteral("(uendret)"));
    eServerDataPath = new QLineEdit(page);
    cbCS = new QCheckBox(QStringLiteral("Bruker Klient/Server"), page);
    form->addRow(QStringLiteral("Adresse:"), eServerAddress);
    form->addRow(QStringLiteral("Port:"), ePort);
    form->addRow(QStringLiteral("Bruker:"), eUser);
    form->addRow(QStringLiteral("Passord:"), ePassword);
    form->addRow(QStringLiteral("Database:"), eServerDataPath);
    form->addRow(QString(), cbCS);
    cbDatabases = new QComboBox(page);
    form->addRow(QStringLiteral("Databaser:"), cbDatabases);
    bTestConnect = new QPushButton(QStringLiteral("&Test forbindelsen"), page);
    form->addRow(QString(), bTestConnect);
    connect(bTestConnect, &QPushButton::clicked, this, [this] { bTestConnectClick(); });
    // Picking one of the databases that the connection test listed fills the database field.
    connect(cbDatabases, &QComboBox::activated, this,
            [this](int index) { eServerDataPath->setText(cbDatabases->itemText(index)); });
    // Only typing sets this flag; SaveSettings and the connection test use the field's text only
    // after it is set.
    connect(ePassword, &QLineEdit::textEdited, this, [this] { passwordTyped_ = true; });
    connect(ePassword, &QLineEdit::editingFinished, this, [this] { ePasswordExit(); });
    connect(cbCS, &QCheckBox::clicked, this, [this] { cbCSExit(); });
    // Keeps the database name upper-case while typing, putting the cursor back where it was.
    connect(eServerDataPath, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = eServerDataPath->cursorPosition();
        eServerDataPath->setText(text.toUpper());
        eServerDataPath->setCursorPosition(pos);
    });
    return page;
}

void TfrmSetup1::bTestConnectClick()
{
    const QString address = eServerAddress->text().trimmed();
    // An untouched password field means "use the stored password", so a test can run without
    // typing it again.
    const QString password = passwordTyped_ ? ePassword->text() : ReadServerPassword();
    bool portOk = false;
    // A port that is not a number falls back to 5000, the same default that ReadLocalSettings
    // uses.
    const int port = ePort->text().trimmed().toInt(&portOk);
    try {
        const QStringList databases = zv::db::serverDatabases(
            StationServerLogin(address, portOk ? port : 5000, eUser->text().trimmed(), password));
        // The list is replaced only on success; a failed attempt leaves the previous list as it
        // was.
        cbDatabases->clear();
        cbDatabases->addItems(databases);
        Dialogs::current().message(QStringLiteral("Vellykket tilkobling til ") + address + QStringLiteral("!"));
    } catch (const std::exception& e) {
        // Why it failed is said too: a changed certificate must not read as a server that is off.
        Dialogs::current().message(
            QStringLiteral("Kunne ikke koble til serveren. Sjekk innstillingene, og at den er slått på!\r\r")
            + QString::fromUtf8(e.what()));
    }
}

QWidget* TfrmSetup1::BuildLabsystemPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Faste lab-instillinger"), page);
    auto* form = new QFormLayout(box);
    cbGjelder = new QComboBox(box);
    cbProsedyre = new QComboBox(box);
    cbProvetager = new QComboBox(box);
    form->addRow(QStringLiteral("Fast \"Gjelder\":"), cbGjelder);
    form->addRow(QStringLiteral("Fast \"prosedyre\":"), cbProsedyre);
    form->addRow(QStringLiteral("Fast \"Tatt ut av\":"), cbProvetager);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget* TfrmSetup1::BuildTilsynPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Tilsynsklasser"), page);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("<b>Tilsynsklasse</b>")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<b>Beskrivelse</b>")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>Frekvens (mnd)</b>")), 0, 2);
    // The five inspection classes, each row having one frequency field mnd[i] for months.
    const char* rows[5] = {"Lovbestemt", "Betydelig helserisiko", "Middels helserisiko", "Lav helserisiko",
                           "Ubetydelig helserisiko"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Klasse %1").arg(i + 1)), i + 1, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i])), i + 1, 1);
        QLineEdit*& m = mnd[size_t(i)];
        m = new QLineEdit(box);
        m->setObjectName(QStringLiteral("mnd%1").arg(i + 1));
        m->setMaxLength(kFrequencyWidth);
        m->setMaximumWidth(60);
        // The dialog filters the keys of each frequency field; see eventFilter.
        m->installEventFilter(this);
        grid->addWidget(m, i + 1, 2);
    }
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

// In the frequency fields, a typed letter, comma or period inserts "0" in its place and the key is
// swallowed; digits and other keys pass to the base filter. Example: typing "x" into an empty
// field leaves "0".
bool TfrmSetup1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (QLineEdit* m : mnd) {
            if (watched != m)
                continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->text().size() == 1 && IsFrequencyLetter(key->text().at(0))) {
                m->insert(QStringLiteral("0"));
                return true;
            }
        }
    }
    return TfrmSetup::eventFilter(watched, event);
}

// Local settings are filled first, so that even without the lookup module the workstation's own
// fields are right.
void TfrmSetup1::LoadFields()
{
    const TLocalSettings local = ReadLocalSettings();
    eLocalData->setText(local.LocalData);
    eMyAddr->setText(local.MyAddr);
    eServerAddress->setText(local.ServerAddress);
    ePort->setText(local.ServerPort);
    eUser->setText(local.ServerUser);
    eServerDataPath->setText(local.ServerDatapath);
    cbCS->setChecked(local.ServerActive);
    // The password field opens empty and untouched, so a save keeps the stored password unless one
    // is typed.
    ePassword->clear();
    passwordTyped_ = false;
    // The empty argument asks GetStation for the current station letter.
    edLocal->setText(GetStation(QString()));
    lDataPath->setText(DataPath);
    FillPairs(cbGjelder, kGjelderPairs);
    FillPairs(cbProsedyre, kProsedyrePairs);
    // Item 2 is the only check mark that comes from the registry.
    clbGenerelt->item(2)->setCheckState(local.WordLang ? Qt::Checked : Qt::Unchecked);
    if (!WordKey().readable())
        Dialogs::current().message(QStringLiteral("Registry-feil 2"));
    zv::sys::CrashReport::setAddress(local.MyAddr);
    // Without the lookup module, the office-wide fields keep whatever they already held.
    if (!dmLookup)
        return;
    const TSharedSettings s = ReadSharedSettings(*dmLookup);
    clbGenerelt->item(0)->setCheckState(s.KKoder ? Qt::Checked : Qt::Unchecked);
    clbGenerelt->item(1)->setCheckState(s.Prosjekt ? Qt::Checked : Qt::Unchecked);
    clbGenerelt->item(3)->setCheckState(s.UseLab ? Qt::Checked : Qt::Unchecked);
    clbGenerelt->item(4)->setCheckState(s.UseMhv ? Qt::Checked : Qt::Unchecked);
    cbLimits->setChecked(s.Limits);
    cbBarCode->setChecked(s.BarCode);
    eSmtp->setText(s.Smtp);
    eNews->setText(s.News);
    zv::sys::CrashReport::setSmtpServer(s.Smtp);
    // Codes are shown padded to six characters, the width of their fields.
    eOwnOffice->setText(PadRight(s.Kontor, 6));
    lOwnOfficeName->setText(s.Konnav);
    eMhvCustomer->setText(PadRight(s.MhvKunde, 6));
    QString mhvName;
    AdrName(s.MhvKunde, false, mhvName);
    lMhvCustomerName->setText(mhvName);
    eDocData->setText(s.DocFolder);
    eCounty->setText(s.County);
    edLabdataPath->setText(s.LabDataFolder);
    eBackupMachine->setText(s.BackupMachine);
    eIdent->setText(s.Ident);
    // Sample takers: every code of kind "W" in code order.
    cbProvetager->clear();
    // The sample-taker choices are rebuilt from every code of kind "W", shown by TEKST with KODE
    // as data; the scope is cleared afterwards so other users of tKoder see the whole table.
    zv::db::TableDataSet& codes = *dmLookup->tKoder;
    codes.setScope(QStringLiteral("W"), QStringLiteral("W"));
    for (codes.first(); !codes.eof(); codes.next())
        cbProvetager->addItem(codes.field(QStringLiteral("TEKST")).asString().trimmed(),
                              codes.field(QStringLiteral("KODE")).asString().trimmed());
    codes.clearScope();
    // An empty stored value leaves the combo without a choice; a value that is not among the items
    // gives -1 from findData as well.
    auto preselect = [](QComboBox* combo, const QString& value) {
        combo->setCurrentIndex(value.isEmpty() ? -1 : combo->findData(value));
    };
    preselect(cbProvetager, s.Provetager);
    preselect(cbGjelder, s.Gjelder);
    preselect(cbProsedyre, s.Prosedyre);
    for (int i = 0; i < 5; ++i)
        mnd[size_t(i)]->setText(s.Frequencies[size_t(i)]);
    // Brings the barcode box and the Labdata tab into line with the check marks just loaded.
    clbGenereltClick();
}

// The office-wide settings as the fields now show them; WriteSharedSettings stores this record.
TSharedSettings TfrmSetup1::SharedFromFields() const
{
    TSharedSettings s;
    auto checked = [this](int i) { return clbGenerelt->item(i)->checkState() == Qt::Checked; };
    s.KKoder = checked(0);
    s.Prosjekt = checked(1);
    s.UseLab = checked(3);
    s.UseMhv = checked(4);
    s.BarCode = cbBarCode->isChecked();
    s.Limits = cbLimits->isChecked();
    s.Smtp = eSmtp->text().trimmed();
    s.News = eNews->text().trimmed();
    s.Kontor = eOwnOffice->text().trimmed();
    // The office name is the looked-up label, not anything typed, so it follows the last
    // eOwnOfficeExit.
    s.Konnav = OfficeName();
    s.MhvKunde = eMhvCustomer->text().trimmed();
    // Folder settings are stored with exactly one trailing separator.
    s.DocFolder = WithTrailingSeparator(eDocData->text());
    s.County = eCounty->text().trimmed();
    s.LabDataFolder = WithTrailingSeparator(edLabdataPath->text());
    s.Ident = eIdent->text().trimmed();
    // A combo without a choice gives an empty code; WriteSharedSettings then skips that lab
    // default and those after it.
    s.Gjelder = cbGjelder->currentData().toString();
    s.Prosedyre = cbProsedyre->currentData().toString();
    s.Provetager = cbProvetager->currentData().toString();
    s.BackupMachine = eBackupMachine->text().trimmed();
    for (int i = 0; i < 5; ++i)
        s.Frequencies[size_t(i)] = mnd[size_t(i)]->text().trimmed();
    s.Frequencies = FrequenciesOf(FrequencyText(s.Frequencies));   // an empty one is stored as "0"
    return s;
}

// This workstation's settings from the fields; the password is left out and is handled in
// SaveSettings.
TLocalSettings TfrmSetup1::LocalFromFields() const
{
    TLocalSettings s;
    s.LocalData = WithoutTrailingSlash(eLocalData->text().trimmed());
    s.MyAddr = eMyAddr->text().trimmed();
    s.ServerAddress = eServerAddress->text().trimmed();
    s.ServerPort = ePort->text().trimmed();
    s.ServerUser = eUser->text().trimmed();
    s.ServerDatapath = eServerDataPath->text().trimmed();
    s.ServerActive = cbCS->isChecked();
    s.WordLang = clbGenerelt->item(2)->checkState() == Qt::Checked;
    return s;
}

QString TfrmSetup1::OfficeName() const
{
    return lOwnOfficeName->text().trimmed();
}

void TfrmSetup1::clbGenereltClick()
{
    // Item 3 (lab) shows the barcode box, and item 4 (MHV) shows or hides the Labdata tab.
    cbBarCode->setVisible(clbGenerelt->item(3)->checkState() == Qt::Checked);
    SetPageShown(TabSheetLabData, QStringLiteral("Labdata"), clbGenerelt->item(4)->checkState() == Qt::Checked);
}

void TfrmSetup1::SetPageShown(QWidget* page, const QString&, bool shown)
{
    PageControl1->setTabVisible(PageControl1->indexOf(page), shown);
}

bool TfrmSetup1::CheckFolderField(QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    // An empty folder field is accepted here; CanSave makes its own check that the local folder is
    // not empty.
    if (text.isEmpty())
        return true;
    const QString folder = WithTrailingSeparator(text);
    edit->setText(folder);
    // The normalized text is turned into a path of this system before it is checked or created.
    const QString path = zv::sys::Folders::fromWindowsPath(WithoutTrailingSlash(folder));
    if (QDir(path).exists())
        return true;
    // A missing folder is created with all its parents, and the user is told it was made.
    if (QDir().mkpath(path)) {
        Dialogs::current().message(QStringLiteral("Opprettet katalogen ") + folder);
        return true;
    }
    // A folder that cannot be created keeps the focus in its field, and the false return stops
    // CanSave.
    Dialogs::current().message(folder + QStringLiteral(" er ikke en gyldig katalog. Prøv igjen!"));
    edit->setFocus();
    return false;
}

void TfrmSetup1::eOwnOfficeExit()
{
    // Without the lookup module no name can be looked up, so both the label and the e-mail field
    // stay unchanged.
    if (!dmLookup)
        return;
    QString name;
    AdrName(eOwnOffice->text(), false, name);
    lOwnOfficeName->setText(name);
    const QString user = SecClass ? SecClass->UserCode : QString();
    if (eOwnOffice->text().trimmed().isEmpty() || user.isEmpty())
        return;
    zv::db::TableDataSet& persons = *dmLookup->tPersoner;
    persons.setIndexName(QStringLiteral("NMK54"));
    // The person key is the office padded to 6 and the user code padded to 3: office "ABC" and
    // user "JO" give "ABC   JO ". A found person with an e-mail address replaces the field; an
    // empty address does not.
    if (persons.findKey(PadRight(eOwnOffice->text().trimmed(), 6) + PadRight(user, 3), true)) {
        const QString epost = persons.field(QStringLiteral("EPOST")).asString().trimmed();
        if (!epost.isEmpty())
            eMyAddr->setText(epost);
    }
}

void TfrmSetup1::ePasswordExit()
{
    // After typing, a non-empty password turns client/server on and an emptied one turns it off;
    // an untouched field changes nothing.
    if (passwordTyped_)
        cbCS->setChecked(!ePassword->text().isEmpty());
}

void TfrmSetup1::cbCSExit()
{
    // Only a notice; the change takes effect at the next start of the program.
    Dialogs::current().message(QStringLiteral("Du må starte programmet på nytt for å aktivere endringene!"));
}

// The pages that carry their own help, in the numbering of their contexts.
void TfrmSetup1::PageShown(int index)
{
    const QWidget* page = PageControl1->widget(index);
    const QWidget* const numbered[] = {TabSheetData, TabSheetPrinters, TabSheetGenerelt, TabSheetEmail, TabSheetLabData};
    // Pages not listed here (server, lab system, inspection) fall back to context 0. The list is
    // not in tab order: the Epost page gets 3 and Labdata gets 4.
    int tag = 0;
    for (int i = 0; i < 5; ++i)
        if (numbered[i] == page)
            tag = i;
    SetHelpContext(this, PageHelpContext(tag));
}

bool TfrmSetup1::EmailTestRunning() const
{
    // True while the single probe has a test in progress.
    return emailTest_ && emailTest_->running();
}

// The server must answer as a mail server (its greeting and EHLO), not only
// take the connection, before the test says it works.
void TfrmSetup1::bTestEmailClick()
{
    // A second click during a test is ignored; the button is disabled meanwhile anyway.
    if (EmailTestRunning())
        return;
    const QString server = eSmtp->text().trimmed();
    lTesting->show();
    bTestEmail->setEnabled(false);
    if (!emailTest_) {
        // One probe is made on the first test and kept; its signal is connected only once, so
        // results are never reported twice.
        emailTest_ = new zv::net::SmtpProbe(this);
        connect(emailTest_, &zv::net::SmtpProbe::finished, this,
                [this](bool ok, const QString& reason) { EmailTestDone(ok, emailServer_, reason); });
    }
    // The tested server is remembered apart from the field, so the result names it even if the
    // field is edited during the test.
    emailServer_ = server;
    emailTest_->start(server, EmailTestTimeoutMs);
}

void TfrmSetup1::EmailTestDone(bool connected, const QString& server, const QString& reason)
{
    lTesting->hide();
    bTestEmail->setEnabled(true);
    // Both outcomes open the same help topic; a failure also shows the probe's reason and a
    // warning icon.
    if (!connected) {
        Dialogs::current().okHelp(QStringLiteral("Kunne ikke koble opp til SMTP-server. \r\nÅrsak: ") + reason
                                      + QStringLiteral("\r\n") + QStringLiteral("Klikk hjelp for mere informasjon!"),
                                  10203, {}, zv::sys::DialogIcon::Warning);
        return;
    }
    Dialogs::current().okHelp(QStringLiteral("Vellykket oppkobling til ") + server, 10203);
}

bool TfrmSetup1::MaySaveShared() const
{
    // Office-wide settings are written only after the login, with the lookup module open, by a
    // user with the system right.
    return !StartupMode && dmLookup && SecClass && SecClass->LoggedIn() && SecClass->Has(akSystem, rtSystem);
}

void TfrmSetup1::ApplyRights()
{
    // Caption, fields, pages and the OK button are first reset to enabled, so each call starts
    // from the same state whatever the previous user had.
    setWindowTitle(caption_);
    for (QWidget* w : sharedFields_)
        w->setEnabled(true);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setEnabled(true);
    BitBtn1->setEnabled(true);
    // Item 2 of the check list is this workstation's; the others are the office's.
    for (int i : {0, 1, 3, 4}) {
        QListWidgetItem* item = clbGenerelt->item(i);
        // Before the login, the office's check marks lose ItemIsEnabled and show greyed; item 2
        // stays editable.
        item->setFlags(StartupMode ? Qt::ItemIsUserCheckable : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    if (StartupMode) {
        // Before the login only this workstation's own settings can change.
        for (QWidget* w : sharedFields_)
            w->setEnabled(false);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetLabsystem), false);
        PageControl1->setTabVisible(PageControl1->indexOf(TabSheetTilsyn), false);
        return;
    }
    // After the login, a user without the system right sees every page disabled and cannot
    // confirm, and the caption says why.
    const bool system = SecClass && SecClass->Has(akSystem, rtSystem);
    BitBtn1->setEnabled(system);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setEnabled(system);
    if (!system)
        setWindowTitle(caption_ + QStringLiteral("-[") + (SecClass ? SecClass->UserName : QString())
                       + QStringLiteral(" må ha systemtilgang for å endre]"));
    // The lab-system and inspection tabs are shown only to users with the system right in that
    // area.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetLabsystem), SecClass && SecClass->Has(akLab, rtSystem));
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetTilsyn), SecClass && SecClass->Has(akMhv, rtSystem));
}

int TfrmSetup1::exec()
{
    // Rights are applied at every showing, so the same dialog follows a login or a change of user.
    ApplyRights();
    return TfrmSetup::exec();
}

void TfrmSetup1::done(int result)
{
    // Whether the dialog was confirmed or cancelled, the program-wide variables are reloaded from
    // what is now stored.
    TfrmSetup::done(result);
    LoadLocalSettings();
    LoadSharedSettings();
}

void TfrmSetup1::LoadLocalSettings()
{
    ::LoadLocalSettings();
}

void TfrmSetup1::LoadSharedSettings()
{
    // Closing the dialog before the login stores nothing office-wide.
    if (dmLookup)
        ::LoadSharedSettings(*dmLookup, OfficeName(), !StartupMode);
}

// Puts the stored TKFREQ months back into the five fields; nothing happens without the lookup
// module.
void TfrmSetup1::LoadInspectionFrequencies()
{
    if (!dmLookup)
        return;
    const TSharedSettings s = ReadSharedSettings(*dmLookup);
    for (int i = 0; i < 5; ++i)
        mnd[size_t(i)]->setText(s.Frequencies[size_t(i)]);
}

void TfrmSetup1::SaveInspectionFrequencies()
{
    // Writes only TKFREQ from the fields; FrequencyText trims each month and turns an empty one
    // into "0".
    std::array<QString, 5> months;
    for (int i = 0; i < 5; ++i)
        months[size_t(i)] = mnd[size_t(i)]->text();
    if (dmLookup)
        dmLookup->WriteCodeText(kStar, QStringLiteral("TKFREQ"), FrequencyText(months));
}

bool TfrmSetup1::CanSave()
{
    // The office code is required only when this user may save office-wide settings; the Generelt
    // page is brought forward to show it.
    if (MaySaveShared() && eOwnOffice->text().trimmed().isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Fyll ut:\rNavn til eget kontor på side \"Generelt\"."),
                                   QStringLiteral("Opplysninger mangler..."));
        PageControl1->setCurrentWidget(TabSheetGenerelt);
        return false;
    }
    const QString local = eLocalData->text().trimmed();
    // A lone backslash counts as no folder at all.
    if (local.isEmpty() || local == QLatin1String("\\")) {
        Dialogs::current().message(QStringLiteral("Du må sette inn en katalog i \"Lokale data\""));
        return false;
    }
    // Shared folders of any length are kept: a setting longer than its
    // field is stored whole.
    return CheckFolderField(eLocalData);
}

bool TfrmSetup1::SaveSettings()
{
    // The station letter is handed on first, whether or not the rest succeeds.
    GetStation(edLocal->text().trimmed());
    QString failed;
    QString reason;
    // Office-wide settings go first. On a refusal nothing local is written and the dialog stays
    // open; the message names the refused setting and, when known, the reason.
    if (MaySaveShared() && !WriteSharedSettings(*dmLookup, SharedFromFields(), &failed, &reason)) {
        // Another station holding the record is only one reason: a table
        // this user may not write is another, and it is named as it is.
        const QString why = reason.isEmpty() ? QStringLiteral(" ble ikke lagret fordi en annen bruker holder den.\r")
                                             : QStringLiteral(" ble ikke lagret: ") + reason + QStringLiteral(".\r");
        Dialogs::current().warning(QStringLiteral("Innstillingen ") + failed + why
                                       + QStringLiteral("Innstillingene etter den er heller ikke lagret. "
                                                        "Trykk OK for å prøve igjen, eller Avbryt."),
                                   QStringLiteral("Innstillinger"));
        return false;
    }
    const TLocalSettings local = LocalFromFields();
    WriteLocalSettings(local);
    zv::sys::CrashReport::setAddress(local.MyAddr);
    zv::sys::CrashReport::setSmtpServer(eSmtp->text().trimmed());
    // The password is stored only when typed, then the field goes back to its untouched state.
    if (passwordTyped_) {
        WriteServerPassword(ePassword->text());
        ePassword->clear();
        passwordTyped_ = false;
    }
    // The base class saves the rest of the dialog's settings last.
    return TfrmSetup::SaveSettings();
}
