// TdmLookup: the program's one shared data module for look-ups. It keeps the
// code table NMK50 (settings, users and every code kind), postcodes and
// municipalities, addressees by either key, contact persons, cases, statuses
// and a few other registers open for the whole run, and offers the small
// routines every window uses: code texts and settings, names and keys of
// addressees, status texts, e-mail links, the history of an addressee and the
// opening of a register's record window by kind name.
//
// The main window creates the single instance (the global `dmLookup`) before
// the login. Missing records give empty results throughout.
//
// Record windows are made through the opener the window framework installs
// (its registry of record-window classes, which the registers fill); the
// lookup module opens them by kind name and never builds a window itself.
#pragma once

#include "uDataModuleSemaphor.h"
#include "UserDirectory.h"
#include "uSecClass.h"

#include "db/SqlDataSet.h"
#include "db/TableDataSet.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TdmLookup;

// The global lookup module of the run (null before the main window makes it).
extern TdmLookup* dmLookup;

// ---------------------------------------------------------------------------
// Record windows by kind name
// ---------------------------------------------------------------------------

// What the lookup module needs of a record window it opens.
class TLookupRecordWindow {
public:
    virtual ~TLookupRecordWindow() = default;
    // The rights area whose read right the window needs.
    virtual TKind Kind() const = 0;
    virtual QString Caption() const = 0;
    // The window's main table (open once the window is made).
    virtual zv::db::TableDataSet* Table() = 0;
    // Moves the window's table to a record number.
    virtual void GotoRecord(uint32_t recNo) = 0;
    // Begins a new record in the window.
    virtual void BeginNew() = 0;
    virtual void ShowModal() = 0;
};

// What the lookup module asks of the window layer: record windows by class
// name from the registry of record-window classes, which the window
// framework keeps and installs, and the short sound that tells the user a
// sought record was found.
class TRecordWindowOpener {
public:
    virtual ~TRecordWindowOpener() = default;
    // A new window of the class ("TfrmAdrEditMain"); null when none is registered.
    virtual std::unique_ptr<TLookupRecordWindow> Open(const QString& className) = 0;
    virtual void Beep() = 0;
};

// Installs the opener (not owned; null: no record window opens, as for an
// unregistered class); returns the one it replaces.
TRecordWindowOpener* SetRecordWindowOpener(TRecordWindowOpener* opener);
// A new window of the class through the installed opener; null when there
// is none or the class is not registered.
std::unique_ptr<TLookupRecordWindow> OpenRecordWindow(const QString& className);

// The window class a lookup name opens (exact names in table order; any name
// holding "Koder" opens the code editor); empty for an unknown name.
QString LookupWindowClass(const QString& name);

// The window class and key prefix ShowRecord uses for a kind; false for a
// kind it does not open.
bool RecordKindWindow(const QString& kind, QString& className, QString& prefix);

// Opens the record window of a lookup name modally. Without a table the
// window is only shown. With one, the window starts on the table's record and
// the table returns to it afterwards (or to a record the window added).
// Throws TZvError when a table is not open for look-up; a missing read right
// is shown and traced, never thrown.
void EditLookupTable(zv::db::TableDataSet* table, const QString& name);

// Opens the record window of a kind on one record (prefix + Key sought under
// IndexName when given). "Fant ikke posten!" when the record is missing; a
// missing read right is shown and traced. An unknown kind does nothing.
void ShowRecord(const QString& kind, const QString& key, const QString& indexName);

// ---------------------------------------------------------------------------
// History of an addressee
// ---------------------------------------------------------------------------

// One SQL statement as lines of text with its values kept apart: the lines
// name their values as parameters (":rekv", ":virid"), and the values go to
// the query as bound parameters, never into the text.
struct TSqlStatement {
    QStringList Lines;
    std::vector<std::pair<QString, QVariant>> Parameters;

    bool IsEmpty() const { return Lines.isEmpty(); }
    QString Text() const { return Lines.join(QLatin1Char('\n')); }
    // Gives a query dataset the statement and its values.
    void ApplyTo(zv::db::SqlDataSet& query) const;
};

// Which of the optional history sources exist in the data folder.
struct THistorySources {
    bool HasNmkmhp = false;
    bool HasNmkmht = false;
    bool HasNmk24 = false;
    bool HasNmkjr = false;

    // The files of the data folder (names found without regard to case).
    static THistorySources InFolder(const QString& folder);
};

// The union query over an addressee's history for addressee code Rekv and
// internal id Virid, under the current user's rights. Selects on the internal
// id are left out when the addressee has none. An empty Rekv gives an empty
// statement: a history of nobody lists nothing.
TSqlStatement AdrHistoryStatement(const QString& rekv, const QString& virid, const THistorySources& sources,
                                  const TSecClass& user);
// The same for the addressee code, with its internal id from the lookup module
// and the sources of the data folder.
TSqlStatement AdrHistorySql(const QString& rekv);

// ---------------------------------------------------------------------------
// Unit routines
// ---------------------------------------------------------------------------

void CurrentUserCode(QString& code);
// The addressee's name (NAVN and NAVN2 trimmed, a blank between) by internal
// id or by code; empty when not found.
void AdrName(const QString& key, bool byVirid, QString& name);
// BRANSJE + "/" + KOMMUNENR + " " + the name, the same way.
void AdrTradeName(const QString& key, bool byVirid, QString& text);
void MailToSaksbeh(const QString& code);
void MailToKontakt(const QString& key);

// The display text of an addressee status letter; empty for an unknown one.
QString AdrStatusText(const QString& status);

// How the search dialog of a lookup name finds its codes.
struct TLookupFind {
    QString Table;        // the lookup module's table component
    QString Prefix;       // code kind letter ("" for tables without kinds)
    QString ResultKey;    // the field whose value is the chosen code
    QStringList Labels;   // the label lines after an empty first line
    // What the search dialog says it seeks, where the code kind's own
    // caption would say something else ("" : the kind's caption).
    QString Caption = {};
};
// False for a name without a search dialog.
bool LookupFindSettings(const QString& name, TLookupFind& find);
// The lookup names with a search dialog, but for the open family of code
// kinds looked up as "<kind letter>Koder".
QStringList LookupFindNames();

// What the search dialog of a lookup name is given: where to find, and the
// "Rediger" action that opens the record window of the row it stands on.
struct TLookupDialogRequest {
    QString Name;
    TLookupFind Find;
    zv::db::TableDataSet* Table = nullptr;
    std::function<void()> EditCurrent;
};
// Shows the search dialog; the chosen code, or nothing when cancelled.
using TLookupDialog = std::function<std::optional<QString>(const TLookupDialogRequest&)>;
// Installs the search dialog (the window framework installs the lookup
// edit's find dialog; without one LookupCode finds nothing); returns the one
// it replaces.
TLookupDialog SetLookupDialog(TLookupDialog dialog);

// ---------------------------------------------------------------------------
// The module
// ---------------------------------------------------------------------------

// Created once (DoCreate opens every table through the data-module base);
// its tables stay open for the whole run.
class TdmLookup : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmLookup(QObject* owner = nullptr);
    ~TdmLookup() override;

    // Tables, each open once for the whole run.
    zv::db::TableDataSet* tNmk50 = nullptr;          // NMK50 by T+KODE
    zv::db::TableDataSet* tNMK50TabId = nullptr;     // NMK50 by TABID
    zv::db::TableDataSet* tNMk52 = nullptr;          // postcodes
    zv::db::TableDataSet* tNmk53 = nullptr;          // municipalities by number
    zv::db::TableDataSet* tNMksak = nullptr;         // cases
    zv::db::TableDataSet* tNMkadr = nullptr;         // addressees by REKV
    zv::db::TableDataSet* tAdr = nullptr;            // addressees as lookup source
    zv::db::TableDataSet* tNMKLAND = nullptr;        // countries
    zv::db::TableDataSet* tKoder = nullptr;          // code lookup source
    zv::db::TableDataSet* tPersoner = nullptr;       // contact persons
    zv::db::TableDataSet* tKommune = nullptr;        // municipalities
    zv::db::TableDataSet* tbPost = nullptr;          // postcodes
    zv::db::TableDataSet* tSaksbeh = nullptr;        // users and other code kinds
    zv::db::TableDataSet* tNyRekv = nullptr;
    zv::db::TableDataSet* tNMKAdrVirid = nullptr;    // addressees by VIRID
    zv::db::TableDataSet* tNMK01Check = nullptr;     // archive cards
    zv::db::TableDataSet* tNMKRap = nullptr;
    zv::db::TableDataSet* tNMK55 = nullptr;          // fixed copy-to addressees
    zv::db::TableDataSet* tNMKMHV = nullptr;
    zv::db::TableDataSet* tNMk10 = nullptr;          // contact log
    zv::db::TableDataSet* tNmkini = nullptr;
    zv::db::TableDataSet* tNMk12 = nullptr;          // addressee status history
    zv::db::TableDataSet* tNace = nullptr;           // industry codes
    zv::db::TableDataSet* tNmk50KodeTekst = nullptr;
    zv::db::TableDataSet* tAnalyser = nullptr;       // analyses (kind "E")
    zv::db::TableDataSet* tSteder = nullptr;         // sampling places
    zv::db::TableDataSet* tSettings = nullptr;       // NMK50 by T+KODE: the shared settings (kind "*")

    // The reference card: archive-card values one window leaves for the next.
    QString RefRekv, RefArksted, RefOverskrift, RefArksak, RefKFelles, RefKFag, RefKTillegg, RefKopiAdr1,
        RefKopiAdr2, RefSakAar, RefSakNr, RefDeresRef, RefAar, RefJrnlNr, RefSaksbeh;
    int RefRecNo = -9;   // the card's record number in NMK01, -9 when none
    void ClearRefCard();

    // TEKST (trimmed) of code record T + Kode; Default when it is missing or
    // its text is blank. Every shared setting (T "*") is read this way.
    // When the database server holds the code table, the shared settings
    // are read together and kept for a second, or until this process
    // writes the code table: a window reads many of them in a row.
    void GetCodeText(const QString& t, const QString& kode, QString& tekst, const QString& defaultText = {});
    QString CodeText(const QString& t, const QString& kode, const QString& defaultText = {});
    // The shared flag setting "*" + Kode (SettingFlagOn).
    bool SettingFlag(const QString& kode);
    // DIVERSE of code record T + Kode; empty when missing.
    void GetCodeDiverse(const QString& t, const QString& kode, QString& diverse);
    // Writes TEKST of code record T + Kode, creating it with a record id of
    // its own when missing. A setting (T "*") longer than TEKST keeps its
    // first characters there and the whole text in MERKNAD, where CodeText
    // finds it: nothing is cut. While another station holds the record the user
    // is asked whether to try again; No writes nothing. False when nothing
    // was written.
    bool WriteCodeText(const QString& t, const QString& kode, const QString& tekst);
    // Writes DIVERSE of code record T + Kode the same way, but gives up
    // silently when the record is locked.
    bool WriteCodeDiverse(const QString& t, const QString& kode, const QString& diverse);

    void GetKontor(QString& rekv);
    void GetKonnav(QString& name);
    void GetPoststed(const QString& postnr, QString& poststed);
    void GetKommune(const QString& kommunenr, QString& kommune);
    void GetSaksbehNavn(const QString& code, QString& name);
    // The key of a case officer's record in the code table: kind "I" and
    // the code, as GetSaksbehNavn seeks it.
    static QString SaksbehKey(const QString& code);
    void ConvertAdrKey(const QString& key, bool byVirid, QString& result, bool refresh);
    void GetAdrEmail(const QString& key, bool byVirid, QString& epost);
    bool IsInspectionSite(const QString& rekv);
    void AdrLabelName(const QString& rekv, QString& name);
    void GetAdrStatus(const QString& rekv, bool full, QString& status, bool withDate);
    void GetGodkjTil(const QString& rekv, QString& godkjTil);
    void ShowReminders(const QString& rekv, QChar area);
    static bool IsValidEmail(const QString& address);
    // Opens the inspection window: Mode 1 on inspection TsnId, otherwise on
    // a new inspection of the reference card's site and case officer. Mode 0
    // does nothing without a site on the reference card.
    void OpenInspection(int mode, const QString& tsnId);
    // The search dialog of a lookup name; Code is the chosen key after OK,
    // else empty. With `editChosen` (the code tables' menus) the chosen
    // code's record window opens on it before the call returns; without
    // (a code to add somewhere) no window opens.
    void LookupCode(const QString& name, QString& code, bool editChosen = true);

    // An addressee's field by code or internal id; false when not found.
    // The same addressee sought again within a second, while the table
    // still stands on it and this process wrote no addressee since, is not
    // sought again: a list's columns of one row ask for it one by one.
    bool FindAdr(const QString& key, bool byVirid);
    zv::db::TableDataSet& AdrTable(bool byVirid) const { return byVirid ? *tNMKAdrVirid : *tNMkadr; }

protected:
    void DataModuleCreate() override;
    // Made at log-in: the semaphore record is there from then on.
    bool FindsSemaphoreAtCreate() const override { return true; }

private:
    zv::db::TableDataSet* AddLookupTable(const QString& name, const QString& tableName, const QString& indexName);
    bool SeekCode(const QString& t, const QString& kode);
    bool WriteCodeField(const QString& t, const QString& kode, const QString& field, const QString& value,
                        bool askAgain);
    bool WriteCodeField(const QString& t, const QString& kode,
                        const std::vector<std::pair<QString, QString>>& values, bool askAgain);
    bool KeepsLongText(const QString& t) const;
    // A shared setting as kept (see CodeText): its text (the whole of a
    // long one) and DIVERSE. False when the settings are not kept (a code
    // table of a folder, a code longer than the field) and must be sought.
    struct TSharedSetting {
        bool Found = false;
        QString Text;
        QString Diverse;
        // The row whose MERKNAD may hold the whole text: read when the
        // setting is first asked for (0: read, or none to read).
        uint32_t LongAt = 0;
    };
    bool KeptSetting(const QString& kode, TSharedSetting& setting);
    QHash<QString, TSharedSetting> settings_;   // by KODE without its trailing blanks
    std::chrono::steady_clock::time_point settingsRead_;
    quint64 settingsWrites_ = 0;
    bool settingsKept_ = false;
    // The whole text of a setting whose TEKST is `tekst`, from the row `table` stands on.
    QString LongSetting(const zv::db::DataSet& table, const QString& t, const QString& tekst) const;
    void SetCalculatedFields();
    void DeclareCalculatedFields();
    void CalcAnalyser(zv::db::DataSet& ds);
};
