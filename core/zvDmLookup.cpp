/*
 * Gives the rest of the program its lookups: which record window edits a lookup name or a record
 * kind, opening those windows behind the current user's read right, the UNION query of an
 * addressee's history, mail links, search dialog settings, and TdmLookup, the module of datasets
 * on the code, address, post and contact tables. A record window opens only through the opener
 * installed with SetRecordWindowOpener, and a search dialog only through SetLookupDialog. The free
 * routines reach the module through the global dmLookup; while it is null, AdrHistorySql falls
 * back to DataPath without an internal id, and the others do nothing or give empty results.
 * TdmLookup reads and writes code records of NMK50 by kind and code, and keeps the "*" settings in
 * a copy that is read again when the server answer goes stale or the table has been written.
 * Several of its datasets share one file in different orders, so methods that need an order set
 * it, some restoring it through TOrderGuard.
 */
#include "zvDmLookup.h"

#include "labtext/LabCodeFields.h"

#include "uGlobals.h"
#include "uTraceList.h"

#include "db/ServerConnection.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Shell.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDir>
#include <QHash>
#include <QUrl>

#include <algorithm>

// The module the free routines work through. The destructor resets it only when the module being
// destroyed is the one it points at.
TdmLookup* dmLookup = nullptr;

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// ---------------------------------------------------------------------------
// Record window classes
// ---------------------------------------------------------------------------

TRecordWindowOpener* g_opener = nullptr;

// A lookup name and the class name of the record window that edits it; LookupWindowClass walks
// these.
struct TLookupName {
    const char* name;
    const char* className;
};

// Lookup names and their windows, compared exactly in this order.
constexpr TLookupName kLookupNames[] = {
    {"Kommune", "TfrmEdtKommune"},        {"Post", "TfrmEdtPostnr"},
    {"Adressat", "TfrmAdrEditMain"},      {"Land", "TfrmEdtLand"},
    {"Sak", "TfrmEdtSak"},                {"SakNew", "TfrmEdtSak"},
    {"Arkiv", "TfrmEdtArkiv"},            {"Saksbeh", "TfrmEdtSaksbeh"},
    {"Bransje", "TfrmEdtBransjer"},       {"Geo", "TfrmEdtGeo"},
    {"Prosjekt", "TfrmEdtProsjekt"},      {"OneTwo", "TfrmEdtOneTwo"},
    {"Kontakt", "TfrmEdtKontaktpers"},    {"Kontakter", "TfrmEdtKontakter"},
    {"TsnAnalyse", "TfrmEdtAnalyseTab"},  {"TsnMateriale", "TfrmEdtMaterialeTab"},
    {"Kjede", "TfrmEdtKjede"},            {"MHV", "TfrmEdtMhvMain"},
    {"Divtekster", "TfrmEdtDivTekster"},  {"Provetager", "TfrmEdtProvetager"},
    {"Lab", "TfrmEdtTsnLab"},             {"Analyser", "TfrmEdtAnalyser"},
    {"Online", "TfrmEdtOnline"},          {"Us", "TfrmEdtMhvTabMhd"},
};

// A record kind for ShowRecord: its window class and the prefix put before the key when the record
// is sought; an empty prefix searches the key as given.
struct TRecordKind {
    const char* kind;
    const char* className;
    const char* prefix;
};

constexpr TRecordKind kRecordKinds[] = {
    {"Adressat", "TfrmAdrEditMain", ""},   {"Tilsyn", "TfrmEdtMhvMain", ""},
    {"Saksbeh", "TfrmEdtSaksbeh", "I"},    {"Bransje", "TfrmEdtBransjer", "B"},
    {"Analyser", "TfrmEdtAnalyser", "E"},  {"Kontakt", "TfrmEdtKontaktpers", ""},
    {"Online", "TfrmEdtOnline", ""},       {"Kontakter", "TfrmEdtKontakter", ""},
    {"Sak", "TfrmEdtSak", ""},             {"OneTwo", "TfrmEdtOneTwo", "A"},
    {"Lab", "TfrmEdtTsnLab", ""},          {"Labserie", "TfrmEdtLabSerie", ""},
    {"Arkiv", "TfrmEdtArkiv", ""},
};

// The rights of the logged-in user, taken from SecClass. While SecClass is null, a
// default-constructed TSecClass answers instead, so callers never dereference null.
const TSecClass& CurrentUser()
{
    static const TSecClass nobody;
    return SecClass ? *SecClass : nobody;
}

// The refusal of a window the user may not read: a message and a trace line.
void RefuseAccess(const TLookupRecordWindow& window)
{
    Dialogs::current().warning(QStringLiteral("Du har ikke adgang til denne rutinen!"),
                               QStringLiteral("Adgangskontroll"));
    // The line is cut to 61 characters before the caption is added, and the fixed text is 31
    // characters long. A user name of up to 30 characters keeps the whole text (30 + 31 = 61). A
    // longer name loses the end of the fixed text, and the caption then follows without a space.
    const QString line = CurrentUser().UserName + QStringLiteral(" er nektet adgang til EditForm ");
    MainTrace(line.left(61) + window.Caption());
}

// The read right is checked against the window's own kind, so this one rule covers every window
// class.
bool MayRead(const TLookupRecordWindow& window)
{
    return CurrentUser().Has(window.Kind(), rtRead);
}

// Restores a table's order when it goes out of scope.
class TOrderGuard {
public:
    // The order is switched only when it differs by more than case, so a table already on the tag
    // in any case is not reordered.
    TOrderGuard(TableDataSet& table, const QString& tag) : table_(table), saved_(table.indexName())
    {
        if (saved_.compare(tag, Qt::CaseInsensitive) != 0)
            table_.setIndexName(tag);
    }
    ~TOrderGuard()
    {
        // Compares exactly, so a table that the constructor left on "nmk50" under the tag "NMK50"
        // is not touched here either.
        if (table_.indexName() != saved_)
            table_.setIndexName(saved_);
    }

private:
    TableDataSet& table_;
    QString saved_;
};

// The kind of the shared settings records of the code table; KeptSetting, CodeText and
// GetCodeDiverse handle it apart from other kinds.
const QString kStar = QStringLiteral("*");

// Drops trailing white space only and keeps leading blanks, which AdrLabelName reads as a marker
// in the first character of NAVN2.
QString Trimmed(const zv::db::Field& field)
{
    QString s = field.asString();
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// The hour-glass cursor while a window is being found and filled.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Restore(); }
    // Restore can be called early, before a message or a modal window. The destructor then does
    // nothing more, so each object pops the override cursor once.
    void Restore()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

} // namespace

// Returns the opener it replaces, so a caller can put it back. With none installed,
// OpenRecordWindow yields null and no record window opens.
TRecordWindowOpener* SetRecordWindowOpener(TRecordWindowOpener* opener)
{
    return std::exchange(g_opener, opener);
}

std::unique_ptr<TLookupRecordWindow> OpenRecordWindow(const QString& className)
{
    return g_opener ? g_opener->Open(className) : nullptr;
}

// Exact matches of the table come first. After them, any other name containing "Koder" goes to the
// general code window. An unknown name gives an empty string.
QString LookupWindowClass(const QString& name)
{
    for (const TLookupName& entry : kLookupNames) {
        if (name == QLatin1String(entry.name))
            return QString::fromLatin1(entry.className);
    }
    if (name.contains(QLatin1String("Koder")))
        return QStringLiteral("TfrmEdtKoder");
    return {};
}

// On a miss, className and prefix are left as they were.
bool RecordKindWindow(const QString& kind, QString& className, QString& prefix)
{
    for (const TRecordKind& entry : kRecordKinds) {
        if (kind == QLatin1String(entry.kind)) {
            className = QString::fromLatin1(entry.className);
            prefix = QString::fromLatin1(entry.prefix);
            return true;
        }
    }
    return false;
}

// Opens the record window of a lookup name on the caller's row, then moves the caller's table to a
// record the window added, or back to its bookmark. With a null table the window is only shown,
// after the read check.
void EditLookupTable(TableDataSet* table, const QString& name)
{
    const QString className = LookupWindowClass(name);
    std::unique_ptr<TLookupRecordWindow> window = className.isEmpty() ? nullptr : OpenRecordWindow(className);
    if (!window) {
        // A register whose window is not in the program yet.
        Dialogs::current().message(QStringLiteral("Ikke tilgjengelig ennå"));
        return;
    }
    if (!table) {
        if (MayRead(*window))
            window->ShowModal();
        else
            RefuseAccess(*window);
        return;
    }
    // The caller's table must be open, because its row and bookmark are what the window starts
    // from and returns to.
    if (!table->active())
        throw TZvError(table->name() + QStringLiteral(" er ikke åpen for oppslag!"));
    // Taken before the window opens: a higher last record number afterwards means the window added
    // a record.
    const uint32_t lastBefore = table->lastRecNo();
    const zv::db::Bookmark mark = table->bookmark();
    TableDataSet* own = window->Table();
    // The message names the window's table, its owner object and the dataset, with an empty part
    // for each one that is null.
    if (!own || !own->active())
        throw TZvError(QStringLiteral("Kan ikke åpne ") + (own ? own->tableName() : QString())
                       + QStringLiteral(" for oppslag! (") + (own && own->parent() ? own->parent()->objectName() : QString())
                       + QLatin1Char('.') + (own ? own->name() : QString()) + QLatin1Char(')'));
    // A "<k>Koder" name limits the window's table to codes of kind k, its first character; for
    // example, "AKoder" is scoped from "A" to "A".
    if (name.contains(QLatin1String("Koder")))
        own->setScope(QString(name.at(0)), QString(name.at(0)));
    // The caller's filter is carried over only when the window's table has none of its own. The
    // scope is cleared first, so the filter replaces a code scope set just above.
    if (!table->filterExpression().isEmpty() && own->filterExpression().isEmpty()) {
        own->clearScope();
        own->setFilterExpression(table->filterExpression());
    }
    // The first move to the caller's row tells whether the window's table is empty; if bof and eof
    // are both set, the window starts a new record.
    window->GotoRecord(table->recNo());
    if (own->bof() && own->eof())
        window->BeginNew();
    if (!MayRead(*window)) {
        RefuseAccess(*window);
        return;
    }
    // "SakNew" always opens on a new case record, whatever row the caller is on.
    if (name == QLatin1String("SakNew"))
        window->BeginNew();
    else
        window->GotoRecord(table->recNo());
    window->ShowModal();
    // Refreshed, so that records the window wrote are seen before the position is chosen.
    table->refresh();
    // A record the window added is the file's newest; the table goes to it
    // when its order, scope and filters show it, else back to where it was.
    const uint32_t added = table->lastRecNo();
    if (added > lastBefore && table->shows(added)) {
        table->gotoBookmark(zv::db::Bookmark(added));
        return;
    }
    // A bookmark that no longer names a row (deleted or filtered out) is skipped, and the table
    // stays where refresh put it.
    if (mark && table->bookmarkValid(mark))
        table->gotoBookmark(mark);
}

// Opens the window of a record kind on one record, in the given index or in the table's own order
// when indexName is empty. An unknown kind, a missing opener or a null table returns without a
// word.
void ShowRecord(const QString& kind, const QString& key, const QString& indexName)
{
    QString className, prefix;
    if (!RecordKindWindow(kind, className, prefix))
        return;
    // Every early return and message path restores the cursor before any dialog, so messages and
    // the window show the normal cursor.
    TWaitCursor wait;
    std::unique_ptr<TLookupRecordWindow> window = OpenRecordWindow(className);
    if (!window)
        return;
    // The read right is checked before the record is looked at, so a user
    // without it learns nothing about the record.
    if (!MayRead(*window)) {
        wait.Restore();
        RefuseAccess(*window);
        return;
    }
    TableDataSet* table = window->Table();
    if (!table)
        return;
    if (!indexName.isEmpty())
        table->setIndexName(indexName);
    // The key is prefix plus key, so kind "Bransje" with key "12" is sought as "B12".
    if (!table->findKey(prefix + key, false)) {
        wait.Restore();
        Dialogs::current().message(QStringLiteral("Fant ikke posten!"));
        return;
    }
    wait.Restore();
    if (g_opener)
        g_opener->Beep();
    window->ShowModal();
}

// ---------------------------------------------------------------------------
// History
// ---------------------------------------------------------------------------

void TSqlStatement::ApplyTo(zv::db::SqlDataSet& query) const
{
    query.setSql(Text());
    // Old parameters are cleared first, so no parameter of an earlier statement stays bound to
    // this one.
    query.clearParameters();
    for (const auto& [name, value] : Parameters)
        query.setParameter(name, value);
}

// Each flag tells whether that table file is found in the folder; the history selects over those
// tables are added only when their flags are set.
THistorySources THistorySources::InFolder(const QString& folder)
{
    const QDir dir(folder);
    auto has = [&](const char* file) {
        return !zv::sys::Folders::findFile(dir.path(), QString::fromLatin1(file)).isEmpty();
    };
    THistorySources s;
    s.HasNmkmhp = has("nmkmhp.dbf");
    s.HasNmkmht = has("nmkmht.dbf");
    s.HasNmk24 = has("nmk24.dbf");
    s.HasNmkjr = has("nmkjr.dbf");
    return s;
}

namespace {

// One select of the history union.
struct THistorySelect {
    // The select without its WHERE. Each one gives the columns DATO, SAKSBEH, ID and GJELDER, so
    // the selects can be joined by UNION, and the text before "-" in ID tells the source of a row.
    const char* select;
    // The column the WHERE compares; byVirid picks the :virid parameter, else :rekv.
    const char* whereColumn;
    bool byVirid;      // compared with the internal id, else with the code
};

constexpr THistorySelect kHistMhp = {
    "SELECT NMKMHP.FHVDATO AS DATO, NMKMHT.SAKSBEH AS SAKSBEH, \"V/Pålegg       -\"+NMKMHT.TSNID AS ID, "
    "NMKMHP.GJELDER AS GJELDER FROM NMKMHP LEFT JOIN NMKMHT ON NMKMHP.TSNID=NMKMHT.TSNID",
    "NMKMHT.VIRID", true};
constexpr THistorySelect kHistMht = {
    "SELECT NMKMHT.TSNDATO AS DATO, NMKMHT.SAKSBEH AS SAKSBEH, \"Tilsyn             -\"+NMKMHT.TSNID AS ID, "
    "NMKMHT.GJELDER+\" \"+NMKMHT.OMRADE AS GJELDER FROM NMKMHT",
    "NMKMHT.VIRID", true};
constexpr THistorySelect kHistSak = {
    "SELECT NMKSAK.REGDATO AS DATO, NMKSAK.SAKSBEH AS SAKSBEH, \"Sak           -\"+SAKAAR+SAKNR AS ID, "
    "NMKSAK.TITTEL AS GJELDER FROM NMKSAK",
    "NMKSAK.VIRID", true};
constexpr THistorySelect kHistArkiv = {
    "SELECT NMK01.REGDATO AS DATO, NMK01.SAKSBEH AS SAKSBEH, \"Arkiv          -\"+AAR+JRNLNR AS ID, "
    "NMK01.OVERSKRIFT AS GJELDER FROM NMK01",
    "NMK01.REKV", false};
constexpr THistorySelect kHistBedrArkiv = {
    "SELECT NMK01.REGDATO AS DATO, NMK01.SAKSBEH AS SAKSBEH, \"BedrArkiv          -\"+AAR+JRNLNR AS ID, "
    "NMK01.OVERSKRIFT AS GJELDER FROM NMK01",
    "NMK01.ARKSTED", false};
constexpr THistorySelect kHistKontakt = {
    "SELECT NMK10.DATO AS DATO, NMK10.SAKSBEH AS SAKSBEH, \"Kontakt     -\"+REKV+NR+STATUS+SAKSBEH AS ID, "
    "NMK10.KONTAKT AS GJELDER FROM NMK10",
    "NMK10.REKV", false};
constexpr THistorySelect kHistLab = {
    "SELECT NMK24.TATTUT AS DATO, NMK24.SAKSBEH AS SAKSBEH, \"Lab           -\"+NMK24.PRVID AS ID, "
    "NMK24.REFERANSE AS GJELDER FROM NMK24",
    "NMK24.VIRID", true};
// Two-digit years greater than "70" as strings get "19", the rest "20": PAAR "85" gives "1985",
// "05" gives "2005" and "70" gives "2070". GJELDER is the text of the kind-L code matched on the
// trimmed follow-up code.
constexpr THistorySelect kHistLabserie = {
    "SELECT NMKJR.PDATO AS DATO, NMKJR.SAKSBEH AS SAKSBEH, "
    "\"Labserie      -\"+IIF(NMKJR.PAAR>\"70\",\"19\",\"20\")+NMKJR.PAAR+NMKJR.JRNLNR AS ID, "
    "NMK50.TEKST AS GJELDER FROM NMKJR LEFT JOIN NMK50 ON ALLTRIM(NMKJR.OPPFOLGING)=ALLTRIM(NMK50.KODE) "
    "AND NMK50.T='L'",
    "NMKJR.REKV", false};

} // namespace

// Builds the UNION of the history selects that the user may read and whose tables exist, for the
// addressee code rekv and its internal id virid. A blank rekv gives an empty statement.
TSqlStatement AdrHistoryStatement(const QString& rekv, const QString& virid, const THistorySources& sources,
                                  const TSecClass& user)
{
    TSqlStatement st;
    if (rekv.trimmed().isEmpty())
        return st;
    // Without an internal id, the selects keyed on VIRID are left out, since :virid would have
    // nothing to match.
    const bool hasVirid = !virid.trimmed().isEmpty();
    // Each select takes two lines: the select itself and its WHERE, the latter ending in a blank
    // when asked for.
    auto add = [&](const THistorySelect& s, bool trailingBlank) {
        st.Lines << QString::fromUtf8(s.select);
        st.Lines << QStringLiteral(" WHERE ") + QLatin1String(s.whereColumn)
                        + (s.byVirid ? QStringLiteral("=:virid") : QStringLiteral("=:rekv"))
                        + (trailingBlank ? QStringLiteral(" ") : QString());
    };
    const bool mhv = user.Has(akMhv, rtRead);
    const bool arkiv = user.Has(akArkiv, rtRead);
    // Selects 1 to 5 each end with UNION: the contact log always follows.
    auto addUnion = [&](const THistorySelect& s, bool when) {
        if (!when)
            return;
        add(s, true);
        st.Lines << QStringLiteral(" UNION ");
    };
    // For example, with a virid, both rights and all tables present: MHP, MHT, Sak, Arkiv and
    // BedrArkiv, each followed by UNION, then Kontakt, then UNION Lab, and UNION Labserie with the
    // lab right. With no rights, only the contact log remains.
    addUnion(kHistMhp, hasVirid && mhv && sources.HasNmkmhp);
    addUnion(kHistMht, hasVirid && mhv && sources.HasNmkmht);
    addUnion(kHistSak, hasVirid && arkiv);
    addUnion(kHistArkiv, arkiv);
    addUnion(kHistBedrArkiv, arkiv);
    add(kHistKontakt, true);
    // The lab selects come after the contact log, so each puts its UNION before itself rather than
    // after.
    if (hasVirid && mhv && sources.HasNmk24) {
        st.Lines << QStringLiteral(" UNION ");
        add(kHistLab, false);
    }
    if (user.Has(akLab, rtRead) && sources.HasNmkjr) {
        st.Lines << QStringLiteral(" UNION ");
        add(kHistLabserie, false);
    }
    // A parameter is bound only when the text names it. A statement with just the contact log
    // binds rekv alone.
    const QString text = st.Text();
    if (text.contains(QLatin1String(":rekv")))
        st.Parameters.emplace_back(QStringLiteral("rekv"), rekv);
    if (text.contains(QLatin1String(":virid")))
        st.Parameters.emplace_back(QStringLiteral("virid"), virid);
    return st;
}

// Looks up rekv's internal id, refreshing the address table first. The history tables are looked
// for in the folder of NMK50's file, or in DataPath without the module.
TSqlStatement AdrHistorySql(const QString& rekv)
{
    QString virid;
    if (dmLookup && !rekv.trimmed().isEmpty())
        dmLookup->ConvertAdrKey(rekv, false, virid, true);
    QString folder = DataPath;
    if (dmLookup)
        folder = QFileInfo(dmLookup->tNmk50->filePath()).absolutePath();
    return AdrHistoryStatement(rekv, virid, THistorySources::InFolder(folder), CurrentUser());
}

// ---------------------------------------------------------------------------
// Unit routines
// ---------------------------------------------------------------------------

void CurrentUserCode(QString& code)
{
    code = CurrentUser().UserCode;
}

namespace {

// Finds the address by code or by internal id and evaluates the expression on that row. The result
// is empty without the module, with a blank key, or when no address matches.
void AdrExpression(const QString& key, bool byVirid, const QString& expr, QString& out)
{
    out.clear();
    if (!dmLookup || key.trimmed().isEmpty() || !dmLookup->FindAdr(key, byVirid))
        return;
    out = dmLookup->AdrTable(byVirid).evaluate(expr).toString();
}

} // namespace

void AdrName(const QString& key, bool byVirid, QString& name)
{
    // Name and second name are joined by a blank; with NAVN2 empty, the result ends in a blank.
    AdrExpression(key, byVirid, QStringLiteral("TRIM(NAVN)+\" \"+TRIM(NAVN2)"), name);
}

void AdrTradeName(const QString& key, bool byVirid, QString& text)
{
    AdrExpression(key, byVirid, QStringLiteral("BRANSJE+\"/\"+KOMMUNENR+\" \"+TRIM(NAVN)+\" \"+TRIM(NAVN2)"), text);
}

namespace {

// Only Yes opens the record; No and Cancel do nothing.
void OfferMissingAddress(const QString& text, const QString& kind, const QString& key, const QString& tag)
{
    if (Dialogs::current().yesNoCancel(text, QStringLiteral("Kan ikke sende..."))
        == zv::sys::DialogButton::Yes)
        ShowRecord(kind, key, tag);
}

void OpenMailTo(const QString& address)
{
    zv::sys::Shell::current().open(QUrl(QStringLiteral("mailto:") + address));
}

} // namespace

void MailToSaksbeh(const QString& code)
{
    if (!dmLookup)
        return;
    TableDataSet& t = *dmLookup->tPersoner;
    // The person table's query is dropped and the table refreshed, so no earlier selection hides
    // the user. The key is the office code made 6 wide by PadRight, followed by the user code.
    t.setQuery({});
    t.refresh();
    t.setIndexName(QStringLiteral("NMK54"));
    QString office;
    dmLookup->GetKontor(office);
    if (!code.trimmed().isEmpty() && t.findKey(PadRight(office, 6) + code, false)
        && !Trimmed(t.field(QStringLiteral("EPOST"))).trimmed().isEmpty()) {
        OpenMailTo(Trimmed(t.field(QStringLiteral("EPOST"))).trimmed());
        return;
    }
    // Reached on a blank code, an unknown user or a blank address. Yes opens the user's record as
    // kind "Saksbeh", which ShowRecord seeks as "I" plus the code in the NMK50 order.
    OfferMissingAddress(QStringLiteral("Finner ikke e-mailadressen,\rvil du tilføye det nå ?"),
                        QStringLiteral("Saksbeh"), code, QStringLiteral("NMK50"));
}

// Unlike MailToSaksbeh, this keeps the person table's query and returns silently when the key is
// not found. Only a person found without an address gets the offer.
void MailToKontakt(const QString& key)
{
    if (!dmLookup || key.trimmed().isEmpty())
        return;
    TableDataSet& t = *dmLookup->tPersoner;
    t.setIndexName(QStringLiteral("NMK54"));
    if (!t.findKey(key, false))
        return;
    const QString epost = Trimmed(t.field(QStringLiteral("EPOST"))).trimmed();
    if (epost.isEmpty()) {
        OfferMissingAddress(QStringLiteral("Finner ikke e-mailadressen,\rvil du tilføye den nå?"),
                            QStringLiteral("Kontakt"), key, QStringLiteral("NMK54"));
        return;
    }
    OpenMailTo(epost);
}

namespace {

// A lookup name and the code kind its search dialog is limited to. "Materialer" and "TsnMateriale"
// share kind "D", and "Kjede" uses lower-case "w", apart from "Provetager" with "W".
struct TCodeKind {
    const char* name;
    const char* prefix;
};

// The lookup names whose search dialog lists one kind of code of NMK50.
constexpr TCodeKind kCodeKinds[] = {
    {"Us", "H"},       {"Materialer", "D"}, {"Arkiv", "M"},    {"Bransje", "B"},    {"Geo", "F"},
    {"Prosjekt", "L"}, {"Provetager", "W"}, {"Kjede", "w"},    {"Divtekster", "N"}, {"OneTwo", "A"},
    {"TsnAnalyse", "E"}, {"TsnMateriale", "D"},
};

// The lookup names with a search dialog of a table of their own.
constexpr const char* kTableLookups[] = {"Post", "Kommune", "Analyser", "Land"};

} // namespace

// Table lookups come first, then the code kinds, in table order. "<k>Koder" names are accepted by
// LookupFindSettings but are not listed.
QStringList LookupFindNames()
{
    QStringList names;
    for (const char* name : kTableLookups) names << QString::fromLatin1(name);
    for (const TCodeKind& k : kCodeKinds) names << QString::fromLatin1(k.name);
    return names;
}

// Fills the dataset name, code prefix, result field and column labels of a name's search dialog;
// the labels carry font markup, with the key column bold. For an unknown name it returns false and
// leaves find untouched.
bool LookupFindSettings(const QString& name, TLookupFind& find)
{
    const QString bold = QStringLiteral("{FONT Arial}{SIZE 12}{STYLE BOLD}");
    const QString plain = QStringLiteral("{FONT Arial}{SIZE 12}");
    const QStringList codeLabels = {bold + QStringLiteral("KODE"), plain + QStringLiteral("TEKST")};
    if (name == QLatin1String("Post")) {
        find = {QStringLiteral("tbPost"), {}, QStringLiteral("Postnr"),
                {bold + QStringLiteral("POSTNR"), plain + QStringLiteral("POSTSTED")}};
        return true;
    }
    if (name == QLatin1String("Kommune")) {
        find = {QStringLiteral("tKommune"), {}, QStringLiteral("Kommunenr"),
                {bold + QStringLiteral("kommunenr"), plain + QStringLiteral("kommune")}};
        return true;
    }
    // BENEVNING is the calculated field of tAnalyser that CalcAnalyser fills.
    if (name == QLatin1String("Analyser")) {
        find = {QStringLiteral("tAnalyser"), QStringLiteral("E"), QStringLiteral("Kode"),
                codeLabels + QStringList{plain + QStringLiteral("BENEVNING")}};
        return true;
    }
    if (name == QLatin1String("Land")) {
        // Land gets no column labels.
        find = {QStringLiteral("tNMKLAND"), {}, QStringLiteral("Kode"), {}};
        return true;
    }
    for (const TCodeKind& k : kCodeKinds) {
        if (name == QLatin1String(k.name)) {
            find = {QStringLiteral("tKoder"), QString::fromLatin1(k.prefix), QStringLiteral("Kode"), codeLabels};
            // Kind "A" is also the supplier groups; here it is the list of
            // the addressee codes' first two digits.
            if (name == QLatin1String("OneTwo"))
                find.Caption = QStringLiteral("2 første siffer i REKV");
            return true;
        }
    }
    // Any other name containing "Koder" lists the codes of the kind given by its first character.
    if (name.contains(QLatin1String("Koder"))) {
        find = {QStringLiteral("tKoder"), QString(name.at(0)), QStringLiteral("Kode"), codeLabels};
        return true;
    }
    return false;
}

namespace {

// A function-local static built on first use. It stays empty until SetLookupDialog installs a
// dialog, and LookupCode returns an empty code while it is empty.
TLookupDialog& LookupDialogSlot()
{
    static TLookupDialog dialog;
    return dialog;
}

} // namespace

TLookupDialog SetLookupDialog(TLookupDialog dialog)
{
    // Returns the dialog it replaces.
    return std::exchange(LookupDialogSlot(), std::move(dialog));
}

QString AdrStatusText(const QString& status)
{
    static const TCodePair kStatuses[] = {
        {"A", "Autorisert"}, {"F", "Forløpig reg."}, {"G", "Godkjent"}, {"N", "Nektet godkjent"},
        {"O", "Opphørt"},    {"P", "Plangodkjent"},  {"S", "Stengt"},
    };
    // The code is trimmed first, so "A " gives "Autorisert".
    return DecodePair(status.trimmed(), kStatuses);
}

// ---------------------------------------------------------------------------
// The module
// ---------------------------------------------------------------------------

TdmLookup::TdmLookup(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmLookup"));
    // Several datasets open NMK50.DBF (and NMK52, NMKADR), each with its own index and row, so a
    // seek on one leaves the others where they are. tNmkini is given no index name.
    tNmk50 = AddLookupTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMK50TabId = AddLookupTable(QStringLiteral("tNMK50TabId"), QStringLiteral("NMK50.DBF"), QStringLiteral("TABID"));
    tNMk52 = AddLookupTable(QStringLiteral("tNMk52"), QStringLiteral("nmk52.dbf"), QStringLiteral("nmk52"));
    tNmk53 = AddLookupTable(QStringLiteral("tNmk53"), QStringLiteral("nmk52.dbf"), QStringLiteral("NMK53"));
    tNMksak = AddLookupTable(QStringLiteral("tNMksak"), QStringLiteral("nmksak.dbf"), QStringLiteral("NMKSAK"));
    tNMkadr = AddLookupTable(QStringLiteral("tNMkadr"), QStringLiteral("nmkadr.dbf"), QStringLiteral("nmkadr"));
    tAdr = AddLookupTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tNMKLAND = AddLookupTable(QStringLiteral("tNMKLAND"), QStringLiteral("NMKLAND"), QStringLiteral("NMKLAND"));
    tKoder = AddLookupTable(QStringLiteral("tKoder"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tPersoner = AddLookupTable(QStringLiteral("tPersoner"), QStringLiteral("nmk54.dbf"), QStringLiteral("NMK54"));
    tKommune = AddLookupTable(QStringLiteral("tKommune"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK53"));
    tbPost = AddLookupTable(QStringLiteral("tbPost"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
    tSaksbeh = AddLookupTable(QStringLiteral("tSaksbeh"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNyRekv = AddLookupTable(QStringLiteral("tNyRekv"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMKAdrVirid = AddLookupTable(QStringLiteral("tNMKAdrVirid"), QStringLiteral("nmkadr.dbf"), QStringLiteral("Virid"));
    tNMK01Check = AddLookupTable(QStringLiteral("tNMK01Check"), QStringLiteral("NMK01.DBF"), QStringLiteral("NMK011"));
    tNMKRap = AddLookupTable(QStringLiteral("tNMKRap"), QStringLiteral("NMKRAP.DBF"), QStringLiteral("NMKRAP3"));
    tNMK55 = AddLookupTable(QStringLiteral("tNMK55"), QStringLiteral("NMK55.DBF"), QStringLiteral("NMK55"));
    tNMKMHV = AddLookupTable(QStringLiteral("tNMKMHV"), QStringLiteral("NMKMHV.DBF"), QStringLiteral("NMKMHV"));
    tNMk10 = AddLookupTable(QStringLiteral("tNMk10"), QStringLiteral("nmk10.dbf"), QStringLiteral("NMK10"));
    tNmkini = AddLookupTable(QStringLiteral("tNmkini"), QStringLiteral("nmkini.dbf"), {});
    tNMk12 = AddLookupTable(QStringLiteral("tNMk12"), QStringLiteral("NMK12.DBF"), QStringLiteral("NMK12"));
    tNace = AddLookupTable(QStringLiteral("tNace"), QStringLiteral("NMKNACE.DBF"), QStringLiteral("NMKNACE"));
    tNmk50KodeTekst = AddLookupTable(QStringLiteral("tNmk50KodeTekst"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tAnalyser = AddLookupTable(QStringLiteral("tAnalyser"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tSteder = AddLookupTable(QStringLiteral("tSteder"), QStringLiteral("NMK60.DBF"), QStringLiteral("NMK60"));
    tSettings = AddLookupTable(QStringLiteral("tSettings"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    // Calculated fields are declared here. The display text of NMK12's STATUS is attached later,
    // in DataModuleCreate, after the base class has run.
    DeclareCalculatedFields();
}

void TdmLookup::DeclareCalculatedFields()
{
    using zv::db::DataSet;
    using zv::db::DataSetEvent;
    using zv::db::FieldType;
    tAdr->addCalculatedField(QStringLiteral("Sted"), FieldType::String, 28);
    // Sted is filled from the post table by POSTNR only while tbPost is open and a match exists;
    // otherwise it is not set.
    tAdr->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) {
        if (!tbPost->active())
            return;
        const QVariant sted = tbPost->lookup({QStringLiteral("POSTNR")}, {ds.field(QStringLiteral("POSTNR")).asString()},
                                             QStringLiteral("POSTSTED"));
        if (!sted.isNull())
            ds.field(QStringLiteral("Sted")).setValue(sted.toString().trimmed());
    });
    // A lookup field rather than a handler: POSTSTED comes from tNMk52, matched on POSTNR.
    tNMkadr->addLookupField(QStringLiteral("POSTSTED"), FieldType::String, 28,
                            {tNMk52, {QStringLiteral("POSTNR")}, {QStringLiteral("POSTNR")}, QStringLiteral("POSTSTED")});
    tNyRekv->addCalculatedField(QStringLiteral("KODE2"), FieldType::String, 2);
    // KODE2 takes the third and fourth characters of KODE, and only when KODE has more than 3
    // characters; "AB12" gives "12", and "AB1" sets nothing.
    tNyRekv->setHandler(DataSetEvent::OnCalcFields, [](DataSet& ds) {
        const QString kode = ds.field(QStringLiteral("KODE")).asString();
        if (kode.size() > 3)
            ds.field(QStringLiteral("KODE2")).setValue(kode.mid(2, 2));
    });
    zv::db::Field& sted = tNMKAdrVirid->addCalculatedField(QStringLiteral("STED"), FieldType::String, 28);
    sted.setDisplayLabel(QStringLiteral("Poststed"));
    // Unlike Sted of tAdr, STED is always set here: a closed post table or an unknown number gives
    // "Finnes ikke".
    tNMKAdrVirid->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) {
        const QVariant found = tNMk52->active()
                                   ? tNMk52->lookup({QStringLiteral("POSTNR")},
                                                    {ds.field(QStringLiteral("POSTNR")).asString()},
                                                    QStringLiteral("POSTSTED"))
                                   : QVariant();
        ds.field(QStringLiteral("STED"))
            .setValue(found.isNull() ? QStringLiteral("Finnes ikke") : found.toString().trimmed());
    });
    tAnalyser->addCalculatedField(QStringLiteral("BENEVNING"), FieldType::String, 8);
    tAnalyser->addCalculatedField(QStringLiteral("DETEKSJON"), FieldType::String, 5);
    tAnalyser->addCalculatedField(QStringLiteral("FORMAT"), FieldType::String, 5);
    tAnalyser->addCalculatedField(QStringLiteral("PRIS"), FieldType::Float, 0, 2);
    tAnalyser->addCalculatedField(QStringLiteral("ETIKETT"), FieldType::String, 2);
    tAnalyser->addCalculatedField(QStringLiteral("METODE"), FieldType::String, 30);
    tAnalyser->addCalculatedField(QStringLiteral("AKKREDITERT"), FieldType::Boolean);
    tAnalyser->addCalculatedField(QStringLiteral("FOTNOTE"), FieldType::String, 30);
    tAnalyser->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ds) { CalcAnalyser(ds); });
}

// The analysis record keeps its settings at fixed positions of PLSU and
// DIVERSE (TAnalysisCode).
void TdmLookup::CalcAnalyser(zv::db::DataSet& ds)
{
    const TAnalysisCode analysis(ds.field(QStringLiteral("PLSU")).asString(),
                                 ds.field(QStringLiteral("DIVERSE")).asString());
    ds.field(QStringLiteral("BENEVNING")).setValue(analysis.Unit());
    ds.field(QStringLiteral("DETEKSJON")).setValue(analysis.DetectionLimit());
    ds.field(QStringLiteral("FORMAT")).setValue(analysis.NumberFormat());
    const std::optional<int> price = analysis.Price();
    // No price leaves PRIS null rather than 0.
    ds.field(QStringLiteral("PRIS")).setValue(price ? QVariant(double(*price)) : QVariant());
    ds.field(QStringLiteral("ETIKETT")).setValue(analysis.LabelCode());
    ds.field(QStringLiteral("AKKREDITERT")).setValue(analysis.Accredited());
    // The method is the text of the kind-"Z" code the analysis names. When that is not found, or
    // NMK50 is closed, the method text held in the analysis itself is used.
    const QVariant method = tNmk50->active() ? tNmk50->lookup({QStringLiteral("T"), QStringLiteral("KODE")},
                                                              {QStringLiteral("Z"), analysis.MethodCode()},
                                                              QStringLiteral("TEKST"))
                                             : QVariant();
    ds.field(QStringLiteral("METODE")).setValue(method.isNull() ? analysis.Method() : method.toString().trimmed());
    const QString note = analysis.Footnote();
    // The footnote is the trimmed text of code "A" plus the note, of kind "N", followed by that
    // code's PLSU untrimmed. Without a text, FOTNOTE is not set.
    if (!note.isEmpty() && tNmk50->active()) {
        const QVariant tekst = tNmk50->lookup({QStringLiteral("T"), QStringLiteral("KODE")},
                                              {QStringLiteral("N"), QStringLiteral("A") + note}, QStringLiteral("TEKST"));
        const QVariant rest = tNmk50->lookup({QStringLiteral("T"), QStringLiteral("KODE")},
                                             {QStringLiteral("N"), QStringLiteral("A") + note}, QStringLiteral("PLSU"));
        if (!tekst.isNull())
            ds.field(QStringLiteral("FOTNOTE")).setValue(tekst.toString().trimmed() + rest.toString());
    }
}

TdmLookup::~TdmLookup()
{
    // Clears the global only when it points here, so destroying some other module does not drop
    // the one in use.
    if (dmLookup == this)
        dmLookup = nullptr;
}

TableDataSet* TdmLookup::AddLookupTable(const QString& name, const QString& tableName, const QString& indexName)
{
    return AddTable(name, tableName, indexName);
}

void TdmLookup::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    SetCalculatedFields();
}

void TdmLookup::SetCalculatedFields()
{
    // NMK12's STATUS is shown as its text, for example "G" as "Godkjent", while the stored value
    // stays the code.
    tNMk12->field(QStringLiteral("STATUS")).setOnGetText(
        [](const zv::db::Field& f) { return AdrStatusText(f.asString()); });
}

void TdmLookup::ClearRefCard()
{
    for (QString* s : {&RefRekv, &RefArksted, &RefOverskrift, &RefArksak, &RefKFelles, &RefKFag, &RefKTillegg,
                       &RefKopiAdr1, &RefKopiAdr2, &RefSakAar, &RefSakNr, &RefDeresRef, &RefAar, &RefJrnlNr,
                       &RefSaksbeh})
        s->clear();
    RefRecNo = -9;
}

bool TdmLookup::SeekCode(const QString& t, const QString& kode)
{
    // The key is the kind followed by the code made 6 wide by PadRight, sought in tNmk50's current
    // order; the callers in this module set the NMK50 order first.
    return tNmk50->findKey(t + PadRight(kode, 6), true);
}

void TdmLookup::GetCodeText(const QString& t, const QString& kode, QString& tekst, const QString& defaultText)
{
    tekst = CodeText(t, kode, defaultText);
}

// Answers a "*" setting from a copy of all "*" records kept in settings_. It returns false, so the
// caller reads the table itself, when tSettings is missing, closed or not on the server, or when
// the code is wider than KODE.
bool TdmLookup::KeptSetting(const QString& kode, TSharedSetting& setting)
{
    const int width = tSettings ? tSettings->field(QStringLiteral("KODE")).size() : 0;
    if (!tSettings || !tSettings->active() || !tSettings->onServer() || kode.size() > width)
        return false;
    const auto now = std::chrono::steady_clock::now();
    const quint64 writes = TableDataSet::writesTo(tSettings->tableName());
    // The copy is read again when there is none, when the server answer time is no longer fresh,
    // or when the table's write count differs from the one at the last read.
    if (!settingsKept_ || !zv::db::serverAnswerFresh(settingsRead_) || writes != settingsWrites_) {
        settingsKept_ = false;
        settings_.clear();
        // The records of kind "*" in one read: their numbers and rows come
        // together; a long setting's memo is read only when that setting is
        // asked for.
        if (!tSettings->hasScope())
            tSettings->setScope(kStar, kStar);
        else
            tSettings->refreshBeforeSeek();
        const bool longTexts = KeepsLongText(kStar);
        for (const zv::db::Bookmark b : tSettings->bookmarks()) {
            tSettings->visitRow(b, [&] {
                const QString key = Trimmed(tSettings->field(QStringLiteral("KODE")));
                // The first record of a code wins; later records with the same code are skipped.
                if (settings_.contains(key))
                    return;
                TSharedSetting kept;
                kept.Found = true;
                kept.Text = Trimmed(tSettings->field(QStringLiteral("TEKST")));
                if (longTexts)
                    kept.LongAt = b;
                kept.Diverse = tSettings->field(QStringLiteral("DIVERSE")).asString();
                settings_.insert(key, kept);
            });
        }
        // now was taken before the rows were read, so the copy's age counts from before the read.
        settingsRead_ = now;
        settingsWrites_ = writes;
        settingsKept_ = true;
    }
    // Trailing blanks are dropped to match the keys, which Trimmed stripped of trailing white
    // space.
    QString key = kode;
    while (!key.isEmpty() && key.back() == QLatin1Char(' '))
        key.chop(1);
    const auto it = settings_.find(key);
    // LongAt is cleared before the memo is read, so the memo is read at most once per kept copy;
    // after that, Text holds the whole setting.
    if (it != settings_.end() && it->LongAt != 0) {
        const zv::db::Bookmark at = std::exchange(it->LongAt, 0);
        tSettings->visitRow(at, [&] { it->Text = LongSetting(*tSettings, kStar, it->Text); });
    }
    // A code with no record gives a default TSharedSetting and still returns true, so absent codes
    // are answered without a table read.
    setting = it != settings_.end() ? *it : TSharedSetting{};
    return true;
}

QString TdmLookup::CodeText(const QString& t, const QString& kode, const QString& defaultText)
{
    // A blank text, found or not, gives defaultText; a "*" code that the kept copy lacks gives
    // defaultText without a table read.
    if (TSharedSetting kept; t == kStar && KeptSetting(kode, kept))
        return kept.Text.trimmed().isEmpty() ? defaultText : kept.Text;
    TOrderGuard order(*tNmk50, QStringLiteral("NMK50"));
    if (!SeekCode(t, kode))
        return defaultText;
    const QString text = LongSetting(*tNmk50, t, Trimmed(tNmk50->field(QStringLiteral("TEKST"))));
    return text.trimmed().isEmpty() ? defaultText : text;
}

// A setting longer than TEKST keeps its first characters there, for the
// programs that read only TEKST, and the whole text in MERKNAD.
bool TdmLookup::KeepsLongText(const QString& t) const
{
    return t == QLatin1String("*") && tNmk50->findField(QStringLiteral("MERKNAD"));
}

QString TdmLookup::LongSetting(const zv::db::DataSet& table, const QString& t, const QString& tekst) const
{
    if (!KeepsLongText(t))
        return tekst;
    const int width = table.field(QStringLiteral("TEKST")).size();
    QString whole = table.field(QStringLiteral("MERKNAD")).asString();
    while (!whole.isEmpty() && whole.back().isSpace())
        whole.chop(1);
    // MERKNAD counts only when it is longer than TEKST's width and begins with the same text. A
    // MERKNAD that no longer begins with TEKST is ignored, so TEKST wins after being changed on
    // its own.
    return whole.size() > width && whole.left(width).trimmed() == tekst.trimmed() ? whole : tekst;
}

bool TdmLookup::SettingFlag(const QString& kode)
{
    return SettingFlagOn(kode, CodeText(QStringLiteral("*"), kode));
}

void TdmLookup::GetCodeDiverse(const QString& t, const QString& kode, QString& diverse)
{
    if (TSharedSetting kept; t == kStar && KeptSetting(kode, kept)) {
        diverse = kept.Diverse;
        return;
    }
    TOrderGuard order(*tNmk50, QStringLiteral("NMK50"));
    // A code found in neither the copy nor the table gives an empty DIVERSE.
    diverse = SeekCode(t, kode) ? tNmk50->field(QStringLiteral("DIVERSE")).asString() : QString();
}

bool TdmLookup::WriteCodeField(const QString& t, const QString& kode, const QString& field, const QString& value,
                               bool askAgain)
{
    return WriteCodeField(t, kode, {{field, value}}, askAgain);
}

// Writes the fields of the record of kind t and code kode, adding the record when there is none.
// Returns false when the add is aborted or a lock is not retried; other errors cancel the edit and
// are thrown on.
bool TdmLookup::WriteCodeField(const QString& t, const QString& kode,
                               const std::vector<std::pair<QString, QString>>& values, bool askAgain)
{
    const auto setValues = [&] {
        for (const auto& [field, value] : values)
            tNmk50->field(field).setValue(value);
    };
    // A table this user may not write is no other user's doing, and asking
    // again would not help: the refusal says so. (A table on the server is
    // no file of this station: the server refuses what may not be written.)
    if (tNmk50->readOnly() || (!tNmk50->onServer() && !QFileInfo(tNmk50->filePath()).isWritable()))
        throw zv::db::DataError(zv::db::DataError::Kind::Io,
                                QStringLiteral("du har ikke skrivetilgang til ") + tNmk50->filePath(), tNmk50->filePath());
    TOrderGuard order(*tNmk50, QStringLiteral("NMK50"));
    for (;;) {
        // The table is refreshed before each seek, so a record another user added meanwhile is
        // found and edited rather than added a second time.
        tNmk50->refreshBeforeSeek();
        if (!SeekCode(t, kode)) {
            tNmk50->append();
            try {
                tNmk50->field(QStringLiteral("T")).setValue(t);
                tNmk50->field(QStringLiteral("KODE")).setValue(kode);
                // The id is taken under the semaphore, held until the post.
                AssignTabId(*tNmk50);
                setValues();
                tNmk50->post();
            } catch (const zv::db::Abort&) {
                if (tNmk50->editing())
                    tNmk50->cancel();
                // An Abort drops the new record without an error: false.
                return false;
            } catch (...) {
                if (tNmk50->editing())
                    tNmk50->cancel();
                throw;
            }
            return true;
        }
        try {
            // edit() throws LockError when the record is held elsewhere. With askAgain, Yes loops
            // back to a fresh refresh and seek, since the record may have changed or gone
            // meanwhile.
            tNmk50->edit();
        } catch (const zv::db::LockError&) {
            if (askAgain
                && Dialogs::current().yesNo(QStringLiteral("Systemet er låst av en annen bruker. Prøve igjen?"),
                                            {}, zv::sys::DialogButton::Yes, zv::sys::DialogIcon::Question))
                continue;
            return false;
        }
        try {
            tNmk50->field(QStringLiteral("T")).setValue(t);
            tNmk50->field(QStringLiteral("KODE")).setValue(kode);
            setValues();
            tNmk50->post();
        } catch (...) {
            if (tNmk50->editing())
                tNmk50->cancel();
            throw;
        }
        return true;
    }
}

// With long texts, TEKST gets the first width characters, and MERKNAD gets the whole text when it
// is longer or is emptied otherwise. For example, with a width of 40, a 55-character text puts its
// first 40 in TEKST and all 55 in MERKNAD.
bool TdmLookup::WriteCodeText(const QString& t, const QString& kode, const QString& tekst)
{
    if (!KeepsLongText(t))
        return WriteCodeField(t, kode, QStringLiteral("TEKST"), tekst, true);
    const int width = tNmk50->field(QStringLiteral("TEKST")).size();
    const QString whole = tekst.size() > width ? tekst : QString();
    return WriteCodeField(t, kode, {{QStringLiteral("TEKST"), tekst.left(width)}, {QStringLiteral("MERKNAD"), whole}},
                          true);
}

bool TdmLookup::WriteCodeDiverse(const QString& t, const QString& kode, const QString& diverse)
{
    // No retry on a lock: a DIVERSE write gives up at once.
    return WriteCodeField(t, kode, QStringLiteral("DIVERSE"), diverse, false);
}

void TdmLookup::GetKontor(QString& rekv)
{
    GetCodeText(QStringLiteral("*"), QStringLiteral("KONTOR"), rekv);
}

void TdmLookup::GetKonnav(QString& name)
{
    GetCodeText(QStringLiteral("*"), QStringLiteral("KONNAV"), name);
}

void TdmLookup::GetPoststed(const QString& postnr, QString& poststed)
{
    // The postal number is made 4 wide; an unknown number gives an empty name.
    poststed = tNMk52->findKey(PadRight(postnr, 4), true) ? Trimmed(tNMk52->field(QStringLiteral("POSTSTED")))
                                                          : QString();
}

void TdmLookup::GetKommune(const QString& kommunenr, QString& kommune)
{
    kommune = tNmk53->findKey(PadRight(kommunenr, 4), true) ? Trimmed(tNmk53->field(QStringLiteral("KOMMUNE")))
                                                              : QString();
}

QString TdmLookup::SaksbehKey(const QString& code)
{
    // The key of a user record in the NMK50 order: "I" followed by the code made 6 wide.
    return QStringLiteral("I") + PadRight(code, 6);
}

void TdmLookup::GetSaksbehNavn(const QString& code, QString& name)
{
    name.clear();
    if (code.trimmed().isEmpty())
        return;
    // A query left on the table would hide users; clearing one that is not
    // there would only move the table.
    if (!tSaksbeh->query().isEmpty())
        tSaksbeh->setQuery({});
    if (tSaksbeh->findKey(SaksbehKey(code), true))
        name = Trimmed(tSaksbeh->field(QStringLiteral("TEKST")));
}

bool TdmLookup::FindAdr(const QString& key, bool byVirid)
{
    if (key.trimmed().isEmpty())
        return false;
    TableDataSet& t = AdrTable(byVirid);
    // The internal id is shaped by RightPos to 7 characters and the addressee code by PadRight to
    // 6, each sought in the table AdrTable picks for that key.
    return t.findKey(byVirid ? RightPos(key, 7) : PadRight(key, 6), true);
}

// Converts between the two keys: an internal id gives its REKV, an addressee code gives its VIRID,
// and no match gives an empty result.
void TdmLookup::ConvertAdrKey(const QString& key, bool byVirid, QString& result, bool refresh)
{
    result.clear();
    if (refresh)
        AdrTable(byVirid).refreshBeforeSeek();
    if (FindAdr(key, byVirid))
        result = AdrTable(byVirid).field(byVirid ? QStringLiteral("REKV") : QStringLiteral("VIRID")).asString();
}

void TdmLookup::GetAdrEmail(const QString& key, bool byVirid, QString& epost)
{
    epost.clear();
    AdrTable(byVirid).refreshBeforeSeek();
    if (FindAdr(key, byVirid))
        epost = Trimmed(AdrTable(byVirid).field(QStringLiteral("EPOST")));
}

// True only for the kinds H, Z and S. The code is sought unpadded, and tAdr is left in the NMKADR
// order.
bool TdmLookup::IsInspectionSite(const QString& rekv)
{
    if (rekv.isEmpty())
        return false;
    tAdr->refresh();
    tAdr->setIndexName(QStringLiteral("NMKADR"));
    if (!tAdr->findKey(rekv, false))
        return false;
    const QString kind = tAdr->field(QStringLiteral("INSPSTED")).asString().trimmed();
    return kind == QLatin1String("H") || kind == QLatin1String("Z") || kind == QLatin1String("S");
}

void TdmLookup::AdrLabelName(const QString& rekv, QString& name)
{
    name.clear();
    tNMkadr->setIndexName(QStringLiteral("NMKADR"));
    if (rekv.trimmed().isEmpty() || !tNMkadr->findKey(PadRight(rekv.trimmed(), 6), true))
        return;
    const QString navn2 = Trimmed(tNMkadr->field(QStringLiteral("NAVN2")));
    // A NAVN2 beginning with a blank continues NAVN on the same line before SwapCommaName: NAVN
    // "Hansen-" with " Berg" gives "HansenBerg", and "Ola" with " Berg" gives "Ola Berg". Any
    // other NAVN2 goes on a second line after the swap.
    const QChar first = navn2.isEmpty() ? QLatin1Char(' ') : navn2.at(0);
    QString s = Trimmed(tNMkadr->field(QStringLiteral("NAVN"))).trimmed();
    if (s.endsWith(QLatin1Char('-')))
        s.chop(1);
    else
        s += QLatin1Char(' ');
    if (first == QLatin1Char(' '))
        s += navn2.mid(1);
    s = SwapCommaName(s);
    if (first != QLatin1Char(' '))
        s += QStringLiteral("\r\n") + navn2;
    name = s;
}

void TdmLookup::GetAdrStatus(const QString& rekv, bool full, QString& status, bool withDate)
{
    status.clear();
    TableDataSet& t = *tNMk12;
    t.refresh();
    const uint32_t before = t.recNo();
    // Within rekv's scope, the last record in index order gives the current status.
    t.setScope(PadRight(rekv, 6), PadRight(rekv, 6));
    t.last();
    const bool found = !rekv.trimmed().isEmpty() && !t.isEmpty();
    if (found) {
        const QString text = AdrStatusText(t.field(QStringLiteral("STATUS")).asString());
        const QDate date = t.field(QStringLiteral("GODKJTIL")).asDate();
        const QString until = date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        // full false gives the text alone, full with withDate gives the text, " til " and the
        // date, and full without withDate gives the date alone.
        status = !full ? text : withDate ? text + QStringLiteral(" til ") + until : until;
    }
    t.clearScope();
    // The table returns to its earlier record only when a status was found and a record number was
    // known; otherwise it stays where clearing the scope left it.
    if (found && before)
        t.gotoRecNo(before);
}

// Takes the same last record as GetAdrStatus, but without the refresh, and the position is not
// restored.
void TdmLookup::GetGodkjTil(const QString& rekv, QString& godkjTil)
{
    godkjTil.clear();
    TableDataSet& t = *tNMk12;
    t.setScope(PadRight(rekv, 6), PadRight(rekv, 6));
    t.last();
    if (!rekv.trimmed().isEmpty() && !t.isEmpty()) {
        const QDate date = t.field(QStringLiteral("GODKJTIL")).asDate();
        godkjTil = date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    t.clearScope();
}

void TdmLookup::ShowReminders(const QString& rekv, QChar area)
{
    if (rekv.trimmed().isEmpty())
        return;
    TableDataSet& t = *tNMk10;
    const QString key = PadRight(rekv, 6);
    if (!t.findKey(key, false))
        return;
    // Users with the status or system right on tables may close a reminder, setting STATUS to "F"
    // so it does not show again; everyone else only sees it.
    const bool mayClose = CurrentUser().Has(akTabell, rtStatus) || CurrentUser().Has(akTabell, rtSystem);
    // Walks the contact records from the first key match while REKV, made 6 wide, stays equal.
    // Only open ones (STATUS "U") whose POPUP holds the area letter are shown.
    while (!t.eof() && PadRight(t.field(QStringLiteral("REKV")).asString(), 6) == key) {
        if (t.field(QStringLiteral("STATUS")).asString() == QLatin1String("U")
            && t.field(QStringLiteral("POPUP")).asString().contains(area)) {
            const QString merknad = t.field(QStringLiteral("MERKNAD")).asString();
            if (mayClose) {
                if (Dialogs::current().yesNo(merknad + QStringLiteral("\r\n\r\nVil du sette status til ferdig behandlet "
                                                                      "(da vises ikke denne meldingen neste gang)?"),
                                             QStringLiteral("Påminnelse"))) {
                    t.edit();
                    t.field(QStringLiteral("STATUS")).setValue(QStringLiteral("F"));
                    t.post();
                }
            } else {
                Dialogs::current().information(merknad, QStringLiteral("Kontakt - melding"));
            }
        }
        t.next();
    }
}

// Mode 1 opens the inspection tsnId. Other modes start a new inspection for RefArksted, filling in
// its internal id and RefSaksbeh. Only mode 0 returns on an empty RefArksted; other modes go on
// with an empty id.
void TdmLookup::OpenInspection(int mode, const QString& tsnId)
{
    if (RefArksted.isEmpty() && mode == 0)
        return;
    QString virid;
    if (mode != 1)
        ConvertAdrKey(RefArksted, false, virid, true);
    std::unique_ptr<TLookupRecordWindow> window = OpenRecordWindow(QStringLiteral("TfrmEdtMhvMain"));
    if (!window)
        return;
    if (!MayRead(*window)) {
        RefuseAccess(*window);
        return;
    }
    TableDataSet* table = window->Table();
    if (!table)
        return;
    table->setIndexName(QStringLiteral("NMKMHT"));
    if (mode == 1) {
        table->findKey(tsnId, false);
    } else {
        table->last();
        window->BeginNew();
        table->field(QStringLiteral("VIRID")).setValue(virid);
        table->field(QStringLiteral("SAKSBEH")).setValue(RefSaksbeh);
    }
    window->ShowModal();
}

void TdmLookup::LookupCode(const QString& name, QString& code, bool editChosen)
{
    code.clear();
    TLookupDialogRequest request;
    request.Name = name;
    if (!LookupFindSettings(name, request.Find) || !LookupDialogSlot())
        return;
    // The dataset is a direct child of this module, found by the name from LookupFindSettings;
    // without one, code stays empty.
    request.Table = findChild<TableDataSet*>(request.Find.Table, Qt::FindDirectChildrenOnly);
    if (!request.Table)
        return;
    TableDataSet* table = request.Table;
    // Lets the dialog open the record window on its current row.
    request.EditCurrent = [table, name] { EditLookupTable(table, name); };
    const bool scoped = !request.Find.Prefix.isEmpty();
    // A code kind limits the table to that kind while the dialog runs. The scope is cleared
    // afterwards, and also when the dialog throws.
    if (scoped)
        table->setScope(request.Find.Prefix, request.Find.Prefix);
    std::optional<QString> chosen;
    try {
        chosen = LookupDialogSlot()(request);
    } catch (...) {
        if (scoped)
            table->clearScope();
        throw;
    }
    if (chosen && !chosen->isEmpty() && editChosen) {
        // The window opens on the chosen code, wherever the dialog left the table.
        QStringList fields{request.Find.ResultKey};
        QVariantList values{*chosen};
        // The kind joins the search only when the table has a T field, so a code that appears
        // under several kinds is found under the right one.
        if (!request.Find.Prefix.isEmpty() && table->findField(QStringLiteral("T"))) {
            fields << QStringLiteral("T");
            values << request.Find.Prefix;
        }
        table->locate(fields, values);
        EditLookupTable(table, name);
    }
    if (scoped)
        table->clearScope();
    if (chosen)
        code = *chosen;
}

bool TdmLookup::IsValidEmail(const QString& address)
{
    // Any double dot, in the local part or the domain, fails at once.
    if (address.contains(QLatin1String("..")))
        return false;
    // Only the first "@" splits the address; any later one is left to IsEmailChar on the domain.
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty() || domain.size() <= 3)
        return false;
    // The domain's first dot needs at least two characters after it. "b.no" passes (dot at 1, 1 <
    // 4 - 2), and "bc.d" fails (dot at 2, 2 >= 2).
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot >= domain.size() - 2)
        return false;
    return IsEmailChar(local) && IsEmailChar(domain);
}
