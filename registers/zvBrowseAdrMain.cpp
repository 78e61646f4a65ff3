/*
 * Lists the addressee register by name, with a tab control under the grid holding the current
 * row's details, its remarks and lists from other areas tied to it by key fields. The
 * constructor's steps run in a fixed order: the data module and list come first, then the pages,
 * which need the list's data source and the info window, then the menus, the hidden trade look-up
 * and the rights. UpdateInfoWin runs from the constructor and as an override of the list base. It
 * asks for the row's seeks together, fills the info window from CurrentInfo, and then shows or
 * hides tabs by the row's fields and the user's rights. The multi-row commands walk the list by
 * bookmarks and go back to the saved position afterwards.
 */
#include "zvBrowseAdrMain.h"

#include "AdrActiveRule.h"
#include "AdrDisplay.h"
#include "AdrExtensions.h"
#include "AdrListFilters.h"
#include "AdrTree.h"
#include "frmInfoAdrMain.h"
#include "zvEditAdrMain.h"
#include "zvdmBrowseAdr.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/LookUpSettings.h"
#include "framework/VxLookUp.h"
#include "framework/uBrowseTools.h"
#include "framework/uGauge.h"

#include "core/FieldText.h"
#include "core/ServerWork.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"
#include "core/zvTableConst.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/KeysTogether.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"
#include "sys/Clock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// The tabs under the grid, in order: the lists of other areas by class name,
// the window's own pages ("Merknader", "Detaljer") by caption only.
const TListTab kTabs[] = {
    ListTab("Arkiv", "TfrmBrwArkiv", "frmBrwArkivPanel", "REKV"),
    ListTab("Bedriftsarkiv", "TfrmBrwArkiv", "frmBrwBedrArkiv", "ARKSTED ON REKV"),
    ListTab("Tilsyn", "TfrmBrwMhvMain", "frmBrwMhvMain", "VIRID"),
    ListTab("Kopitil adressater", "TbrwKopitil", "BrwKopitil", "REKV"),
    ListTab("Kontaktpersoner", "TfrmBrwKontaktpers", "frmBrwKontaktpers", "REKV"),
    ListTab("Avtaler", "TfrmBrwAvtaler", "frmBrwAvtalerA", "VIRID"),
    ListTab("Underenheter", "TfrmBrwUnderenheter", "frmAdrUnderenhet", "VIRID").OwnedByTheTab(),
    ListTab("Merknader", "", "", ""),
    ListTab("Tilknyttet til", "TbrwAdrLookup", "frmBrwTilknyttet", "REKV ON TILKNYTTET"),
    ListTab("Tilknyttede adressater", "TbrwAdrLookup", "frmBrwTilknyttede", "TILKNYTTET ON REKV"),
    ListTab("Saker", "TfrmBrwSak", "frmBrwSakPanel", "VIRID"),
    ListTab("Tilsynsprøver", "TfrmBrwTsnLab", "frmBrwTsnLab", "VIRID").Hiding({QStringLiteral("Adressat")}),
    ListTab("Kontakter", "TfrmBrwKontakter", "frmBrwKontakterBrwMain", "REKV").OwnedByTheTab(),
    ListTab("Ordre", "TfrmBrwOrdre", "frmBrwOrdre", "LINKID ON VIRID").OwnedByTheTab(1),
    ListTab("Detaljer", "", "", ""),
    ListTab("Status", "TfrmBrowseStatus", "frmBrowseStatus", "REKV"),
    ListTab("Faktura", "TfrmBrwFakt", "frmBrwFakt", "VIRID"),
    ListTab("Labserier", "TfrmBrwLab", "frmBrwLab", "REKV").Hiding({QStringLiteral("rekv"), QStringLiteral("rekvirent")}),
    ListTab("Oppdragsgivere Online", "TfrmBrwOnline", "frmBrwOnline", "REKV").Hiding({QStringLiteral("rekv"), QStringLiteral("navn")}),
    ListTab("Uttakssteder", "TfrmBrwUttakssted", "frmBrwUttaksstederB", "REKV"),
};

// Tabs the user sees only with the read right of an area.
struct TTabRight {
    // Must equal a caption in kTabs, because SetTabVisible finds the tab by its text.
    const char* caption;
    // The area whose read right ApplyRights checks for this tab.
    TKind area;
};
// "Merknader", "Detaljer", "Status", "Faktura" and both "Tilknyttet" tabs are not here, so the
// rights loop leaves them alone. "Status" and the "Tilknyttet" tabs are set per row by
// ApplyRowTabRules instead.
constexpr TTabRight kTabRights[] = {
    {"Arkiv", akArkiv},          {"Bedriftsarkiv", akArkiv},   {"Tilsyn", akMhv},
    {"Kopitil adressater", akTabell}, {"Kontaktpersoner", akTabell}, {"Avtaler", akBedrift},
    {"Underenheter", akAdressat}, {"Saker", akArkiv},          {"Tilsynsprøver", akMhv},
    {"Kontakter", akBedrift},    {"Ordre", akMhv},             {"Labserier", akLab},
    {"Oppdragsgivere Online", akLab}, {"Uttakssteder", akLab},
};

// Captions hold letters such as "ø" and "æ", so they are read as UTF-8.
QString Caption(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A missing or invalid date gives an empty text, so the info window shows a blank rather than a
// null date.
QString DateText(const DataSet& ds, const char* field)
{
    const QDate d = ds.field(QString::fromLatin1(field)).asDate();
    // Day and month get leading zeros, and the year has four digits.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The code tables of the menu "Tabeller", by the items' Tags.
const char* const kCodeTables[] = {"", "Post", "Kommune", "Bransje", "Geo", "OneTwo"};

} // namespace

// Each Create step relies on what the earlier ones made: CreatePages binds to dsoBrowse, and
// ApplyRights needs tabs_ and acEndreKode.
TfrmBrowseAdrMain::TfrmBrowseAdrMain(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrowseAdrMain"));
    setWindowTitle(QStringLiteral("Registrerte adressater"));
    HelpContext = kHelpContext;
    // Runs first, because it sets the list data set and the grid model's row hook that later steps
    // use.
    CreateModule();
    CreatePages();
    CreateDataMenu();
    CreateTradeLookUp();
    // Runs after the pages and menu exist, since it hides tabs and the code-change action.
    ApplyRights();
    // Shows the first row's details; CreateModule already moved to that row.
    UpdateInfoWin();
}

// The child widgets and actions all have this window as a Qt parent, so the defaulted destructor
// has nothing of its own to release.
TfrmBrowseAdrMain::~TfrmBrowseAdrMain() = default;

// The cast relies on CreateModule having made a TzvdmAdrMain. A null DataModule gives null, which
// callers such as ApplyRowTabRules and RecordMatches test for.
TzvdmAdrMain* TfrmBrowseAdrMain::Module() const
{
    return static_cast<TzvdmAdrMain*>(DataModule);
}

TfrmInfoAdrMain* TfrmBrowseAdrMain::Info() const
{
    // Null when there is no info window or it is of another class; UpdateInfoWin then does
    // nothing.
    return qobject_cast<TfrmInfoAdrMain*>(InfoWin.data());
}

// ---------------------------------------------------------------- building

// The module's tables are opened here, so a table the user gives up on
// stops the window from being made (the window manager says so).
void TfrmBrowseAdrMain::CreateModule()
{
    // The factory only builds the module; the tables are opened by DoCreate below, after the index
    // is chosen.
    auto* dm = static_cast<TzvdmAdrMain*>(
        CreateDataModule([](QObject* owner) { return new TzvdmAdrMain(owner); }, QStringLiteral("zvdmAdrMain")));
    // Throwing out of the constructor stops the window from being made when no module came back.
    if (!dm) throw TZvError(QStringLiteral("uten datamodul"));
    // The list opens in its order, its rows with it (one round trip with the
    // server).
    dm->tNmkadr->setIndexName(QStringLiteral("NMKADR2"));
    dm->tNmkadr->setListedOnOpen(true);
    dm->DoCreate();
    // Bound after DoCreate, so the list gets an open table.
    SetListDataSet(dm->tNmkadr);
    // Puts the cursor on the first row, so the constructor's UpdateInfoWin has a row to show.
    dm->tNmkadr->first();
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmAdrEditMain(owner); };
    PrimaryKey = QStringLiteral("NMKADR");
    Kind = akAdressat;
    SetTreeFields(QStringLiteral("REKV"), QString(), QStringLiteral("NMKADR"));
    // The hook captures this; the grid model is a member of the window, so it does not outlive it.
    gridModel->setRowStyleHook([this](const DataSet& row, zv::db::RowStyle& style) { StyleRow(row, style); });
}

void TfrmBrowseAdrMain::CreatePages()
{
    // The tab control fills panelUnder with no margins.
    PageControl1 = new QTabWidget(panelUnder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    // The callback hands each child list and the key text of its kTabs entry to LinkChild.
    tabs_ = new TListTabs(PageControl1, this, [this](TfrmBrowse* child, const QString& key) { LinkChild(child, key); });

    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    // Reads MERKNAD of the current row through dsoBrowse, so the page follows the grid. It is
    // read-only, so remarks cannot be changed from this list.
    auto* memo = new zv::db::PlainTextBinder(mmMerknad, dsoBrowse, QStringLiteral("MERKNAD"));
    memo->setReadOnly(true);
    auto* info = static_cast<TfrmInfoAdrMain*>(
        CreateInfoWin([](QWidget* owner) { return new TfrmInfoAdrMain(owner); }));

    // Pages follow kTabs order. The two own pages are matched by caption, so renaming either one
    // in kTabs would turn it into an empty list tab through AddList.
    for (const TListTab& tab : kTabs) {
        if (tab.Caption == QLatin1String("Merknader")) tabs_->AddPage(tab.Caption, mmMerknad);
        else if (tab.Caption == QLatin1String("Detaljer")) tabs_->AddPage(tab.Caption, info);
        else tabs_->AddList(tab);
    }
    // "Detaljer" is the tab shown when the window opens.
    tabs_->ShowTab(QStringLiteral("Detaljer"));
    tabs_->ArmOnHover();
}

void TfrmBrowseAdrMain::CreateDataMenu()
{
    // The code tables go under "&Tabeller", the register's commands at the
    // end of "&Handling".
    const std::pair<const char*, const char*> tables[] = {{"Postnr1", "&Postnr./Sted"},
                                                          {"Kommune1", "&Kommune"},
                                                          {"Bransjer1", "&Bransjer"},
                                                          {"Geografiskesteder1", "&Geografiske steder"},
                                                          {"N2frstesiffer1", "2 første siffer i REKV"}};
    // Tags start at 1 to match the indexes of kCodeTables; for example "&Bransjer" gets tag 3,
    // which opens "Bransje".
    int tag = 1;
    for (const auto& [name, text] : tables) {
        QAction* a = Tabeller1->addAction(Caption(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setData(tag);
        // The tag is captured by value, so each action keeps its own number after the loop moves
        // on.
        connect(a, &QAction::triggered, this, [this, tag] { OpenCodeTable(tag); });
        ++tag;
    }
    // Indexes 0 and 2 are the postcode and trade items only if Tabeller1 had no actions before
    // this loop. Reordering the tables array shifts which items these are.
    Postnr1 = Tabeller1->actions().at(0);
    Bransjer1 = Tabeller1->actions().at(2);
    // Rights are read each time the menu opens, so these two items follow the current rights
    // without being rebuilt.
    connect(Tabeller1, &QMenu::aboutToShow, this, [this] { UpdateTablesMenu(); });

    Data1->addSeparator();
    // The reference lets one helper store each new action in its member pointer.
    auto add = [this](QAction*& a, const char* name, const QString& text) {
        a = Data1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
    };
    add(acOppdaterAktiv, "OppdaterAktiv1", QStringLiteral("Oppdater Aktiv / Ikke Aktiv"));
    add(acOppdaterKategorier, "OppdaterTypeVirksomhetogKategorier1",
        QStringLiteral("Oppdater Type Virksomhet og Kategorier"));
    acOppdaterKategorier->setVisible(false);
    add(acSekundDok, "acSekundDok", QStringLiteral("&Lag sekundærdokument"));
    acSekundDok->setShortcut(QKeySequence(QStringLiteral("Ctrl+F10")));
    acSekundDok->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the window makes Ctrl+F10 work while focus is in any child widget.
    addAction(acSekundDok);
    add(acEndreKode, "acEndreKode", QStringLiteral("Endre Rekv. kode"));

    connect(acOppdaterAktiv, &QAction::triggered, this, [this] { UpdateActiveFlags(); });
    connect(acOppdaterKategorier, &QAction::triggered, this, [this] {
        TableDataSet* t = ListTable();
        // The extension hook may be unset, and then the user is told the command is not available.
        // With the hook set but no list table, nothing happens.
        if (!AdrExtensions().UpdateCategories) ShowNotYetAvailable();
        else if (t) AdrExtensions().UpdateCategories(this, *t);
    });
    connect(acSekundDok, &QAction::triggered, this, [this] { MakeSecondaryDocument(); });
    connect(acEndreKode, &QAction::triggered, this, [this] { ChangeCode(); });
    // Needs at least two marked rows; with one mark the menu item is off, although
    // MakeSecondaryDocument itself would accept one.
    auto updateSekundDok = [this] { acSekundDok->setEnabled(gridModel->markedCount() > 1); };
    connect(gridModel, &zv::db::GridModel::marksChanged, this, updateSekundDok);
    // Called once so the state is right before the first marks change.
    updateSekundDok();
}

// The trade look-up of the main window's trade filter; never shown itself.
void TfrmBrowseAdrMain::CreateTradeLookUp()
{
    // Kept hidden and used only for its find dialog and its label text.
    vxBransje = new TVxLookUp(this);
    vxBransje->setObjectName(QStringLiteral("vxBransje"));
    vxBransje->hide();
    // A null module gives the look-up no table.
    SetLookUp(*vxBransje, {Module() ? Module()->tNMk50 : nullptr, "KODE", "TEKST", "B", "T", "NMK502"});
    vxBransje->ExtraBtnShow = false;
}

void TfrmBrowseAdrMain::ApplyRights()
{
    // The code change needs the change right of akEndring, not of the addressee area.
    acEndreKode->setVisible(FormHasRight(akEndring, rtChange));
    for (const TTabRight& r : kTabRights) tabs_->SetTabVisible(Caption(r.caption), FormHasRight(r.area, rtRead));
    // Set again after the loop, because "Labserier" also needs ExtendedMenu and must override the
    // loop's result.
    tabs_->SetTabVisible(QStringLiteral("Labserier"), FormHasRight(akLab, rtRead) && ExtendedMenu);
}

void TfrmBrowseAdrMain::UpdateTablesMenu()
{
    // With read but not change right, the items are visible but greyed out.
    const bool read = FormHasRight(akTabell, rtRead);
    const bool change = FormHasRight(akTabell, rtChange);
    // Only the postcode and trade items are governed by rights; the other three items keep their
    // default state.
    for (QAction* a : {Postnr1, Bransjer1}) {
        a->setVisible(read);
        a->setEnabled(change);
    }
}

void TfrmBrowseAdrMain::StyleRow(const DataSet& row, zv::db::RowStyle& style) const
{
    // The colour depends only on the NAVN and TILKNYTTET texts.
    style.foreground = AdrRowColor(ShownText(row, "NAVN"), ShownText(row, "TILKNYTTET"));
}

// ---------------------------------------------------------------- the current row

TAdrInfo TfrmBrowseAdrMain::CurrentInfo() const
{
    // No table, a closed one or no rows gives an empty default info.
    TAdrInfo info;
    const TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) return info;
    info.Rekv = ShownText(*t, "REKV");
    const QString saksbeh = ShownText(*t, "SAKSBEH");
    // The officer's name is read from the code table in one seek (the users'
    // table of the look-ups clears its search first).
    const QString name =
        dmLookup && !saksbeh.trimmed().isEmpty() ? dmLookup->CodeText(QStringLiteral("I"), saksbeh) : QString();
    // For example, code "AB" with name text "T" gives "AB: T", and a code that is not found gives
    // "AB: ". A code of only spaces is not empty, so it still gets the ": " suffix.
    info.Saksbeh = saksbeh.isEmpty() ? QString() : saksbeh + QStringLiteral(": ") + name;
    // A single space joins the two names, so an empty NAVN2 leaves a trailing space.
    info.Navn = ShownText(*t, "NAVN") + QLatin1Char(' ') + ShownText(*t, "NAVN2");
    info.Telefon = ShownText(*t, "TELEFON");
    info.Epost = ShownText(*t, "EPOST").trimmed();
    // An attached addressee is known by its parent's id.
    QString virid = ShownText(*t, "VIRID");
    const QString parent = ShownText(*t, "TILKNYTTET");
    // When the parent is found, its VIRID replaces the row's own; otherwise the row's VIRID is
    // kept.
    if (!parent.trimmed().isEmpty() && dmLookup && dmLookup->FindAdr(parent, false))
        virid = dmLookup->tNMkadr->field(QStringLiteral("VIRID")).asString();
    info.IdText = AdrIdText(HostMunicipality, virid);
    info.Status = AdrStatusName(ShownText(*t, "STATUS"));
    info.Per = DateText(*t, "STATUSDATO");
    info.GodkjTil = DateText(*t, "GODKJTIL");
    // The colour uses the raw date and today's date from Clock, not the formatted text.
    info.GodkjTilColor = GodkjTilColor(t->field(QStringLiteral("GODKJTIL")).asDate(),
                                       zv::sys::Clock::current().today());
    return info;
}

// With the server, the case officer's name and the check for attached
// addressees are sought in one round trip; the seeks then find the answers.
void TfrmBrowseAdrMain::AskRowSeeksAhead() const
{
    // Asks nothing when there is no current row, as CurrentInfo does.
    const TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) return;
    zv::db::KeysSoughtTogether together;
    const QString saksbeh = ShownText(*t, "SAKSBEH");
    // The officer is sought as the look-ups seek a code: kind and code, in
    // the codes' order.
    if (dmLookup && dmLookup->tNmk50 && dmLookup->tNmk50->active() && !saksbeh.trimmed().isEmpty()
        && dmLookup->tNmk50->indexName().compare(QStringLiteral("NMK50"), Qt::CaseInsensitive) == 0)
        dmLookup->tNmk50->prefetchKeys({TdmLookup::SaksbehKey(saksbeh)}, true);
    // Lets HasAttachedAddressees in ApplyRowTabRules find the answer already fetched.
    if (Module()) Module()->AskAttachedAhead(ShownText(*t, "REKV"));
}

void TfrmBrowseAdrMain::UpdateInfoWin()
{
    TfrmInfoAdrMain* info = Info();
    if (!info || !tabs_) return;
    // The seeks are asked for before CurrentInfo and ApplyRowTabRules read them.
    AskRowSeeksAhead();
    info->ShowInfo(CurrentInfo());
    info->show();
    // A failure in the tab rules is traced and shown, but the info window has already been filled
    // and stays shown.
    try {
        ApplyRowTabRules();
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Faner i ") + objectName(), e);
        Dialogs::current().message(QStringLiteral("**"));
    }
    // Brings back "Detaljer" when the tabs are not armed, which also covers a current tab just
    // hidden by the row rules.
    if (!tabs_->Armed()) tabs_->ShowTab(QStringLiteral("Detaljer"));
}

void TfrmBrowseAdrMain::ApplyRowTabRules()
{
    const TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) return;
    // A row is a site only when INSPSTED, trimmed, is "H".
    const bool site = ShownText(*t, "INSPSTED").trimmed() == QLatin1String("H");
    // These rules run after ApplyRights and override it: with the akMhv right, a row that is not a
    // site still hides "Tilsyn".
    const bool inspections = site && FormHasRight(akMhv, rtRead);
    tabs_->SetTabVisible(QStringLiteral("Tilsynsprøver"), inspections);
    tabs_->SetTabVisible(QStringLiteral("Tilsyn"), inspections);
    tabs_->SetTabVisible(QStringLiteral("Status"), inspections);
    // Changed only for sites; for other rows the tab keeps the visibility left by ApplyRights or
    // by the previous row.
    if (site) tabs_->SetTabVisible(QStringLiteral("Underenheter"), FormHasRight(akAdressat, rtRead));
    // Shown only when the row has a parent in TILKNYTTET.
    tabs_->SetTabVisible(QStringLiteral("Tilknyttet til"), !ShownText(*t, "TILKNYTTET").trimmed().isEmpty());
    // Hidden when there is no module.
    tabs_->SetTabVisible(QStringLiteral("Tilknyttede adressater"), Module() && Module()->HasAttachedAddressees(ShownText(*t, "REKV")));
}

// ---------------------------------------------------------------- overrides

bool TfrmBrowseAdrMain::TestsItself(const QString& expression)
{
    // Claims only the trade filter's expression, so that expression is tested here and not by the
    // base class.
    return expression == TradeFilterExpression();
}

bool TfrmBrowseAdrMain::RecordMatches(DataSet& dataSet, const QString& expression)
{
    // Any other expression, or a blank TradeFilter, is left to the base class.
    if (!TestsItself(expression) || TradeFilter.trimmed().isEmpty())
        return TfrmBrowsePanel::RecordMatches(dataSet, expression);
    TzvdmAdrMain* dm = Module();
    // The callback lets the trade be matched on the addressee's sub-units by key; with no module
    // it finds none.
    return TradeFilterMatches(TradeFilter, ShownText(dataSet, "BRANSJE"), ShownText(dataSet, "VIRID"),
                              [dm](const QString& key) { return dm && dm->HasSubunit(key); });
}

void TfrmBrowseAdrMain::PrepareSearchLookUp(TVxLookUp& edit)
{
    if (!dmLookup) return;
    // Compared in upper case, so a label such as "Sted:" also matches. Any other label leaves the
    // edit as it is.
    const QString label = lblSok->text().toUpper();
    if (label == QLatin1String("STED:")) SetLookUp(edit, {dmLookup->tbPost, "POSTSTED", "POSTNR"});
    else if (label == QLatin1String("BRANSJER:")) SetLookUp(edit, {dmLookup->tKoder, "KODE", "KODE", "B", "T"});
}

void TfrmBrowseAdrMain::BuildTree()
{
    if (!dmLookup) return;
    // The wait cursor is restored on both paths before any dialog or tree is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QVector<TCodeText> groups, municipalities;
    try {
        TableDataSet& codes = *dmLookup->tNmk50;
        // Limits the code table to rows keyed "A" and clears the scope afterwards, so later users
        // of the shared look-up table see all rows.
        codes.setScope(QStringLiteral("A"), QStringLiteral("A"));
        for (codes.first(); !codes.eof(); codes.next()) groups.append({ShownText(codes, "KODE"), ShownText(codes, "TEKST")});
        codes.clearScope();
        TableDataSet& kommuner = *dmLookup->tNmk53;
        // With a blank county no municipalities are read, and the tree gets the groups alone.
        const QString county = CountyNo.trimmed();
        if (!county.isEmpty()) {
            kommuner.setScope(county, county);
            for (kommuner.first(); !kommuner.eof(); kommuner.next())
                municipalities.append({ShownText(kommuner, "KOMMUNENR"), ShownText(kommuner, "KOMMUNE")});
            kommuner.clearScope();
        }
        QApplication::restoreOverrideCursor();
        ShowTreeNodes(AdrTreeNodes(groups, municipalities, county));
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        TraceFailure(QStringLiteral("Treliste i ") + objectName(), e);
        // On failure the tree is switched off in the browse tools, if the window has them.
        if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->ShowTree(false);
        Dialogs::current().message(QStringLiteral("Adressatene er ikke ordnet slik at de kan utforskes!"));
    }
}

// ---------------------------------------------------------------- the main window's trade filter

std::optional<QString> TfrmBrowseAdrMain::PickTrade()
{
    // Cleared so a code from an earlier pick does not count as this one.
    vxBransje->clear();
    vxBransje->OpenDialog();
    // The edit is never shown, and neither is the name it found: the header
    // of the main window names the trade.
    if (QLabel* label = vxBransje->FindLabel()) label->hide();
    // A cancelled dialog, or an accepted one with a blank code, gives nothing.
    if (vxBransje->DialogResult != QDialog::Accepted) return std::nullopt;
    const QString trade = vxBransje->text().trimmed();
    if (trade.isEmpty()) return std::nullopt;
    return trade;
}

QString TfrmBrowseAdrMain::PickedTradeText() const
{
    // Valid right after PickTrade, while the look-up still holds the found trade.
    return vxBransje->LabelText().trimmed();
}

// ---------------------------------------------------------------- commands

void TfrmBrowseAdrMain::OpenCodeTable(int tag)
{
    // Tags outside 1 to 5 are ignored, so the empty first entry of kCodeTables is never used.
    if (!dmLookup || tag < 1 || tag > 5) return;
    QString code;
    // The code returned is not used; only the dialog itself matters.
    dmLookup->LookupCode(QString::fromLatin1(kCodeTables[tag]), code);
}

void TfrmBrowseAdrMain::UpdateActiveFlags()
{
    // Nothing is read or changed before the user agrees.
    if (!Dialogs::current().yesNo(
            QStringLiteral("Vil du oppdatere alle adressatene\rhvor feltet \"AKTIV\" ikke stemmer med\rfeltet \"NAVN\" ? "
                           "\r\rHvor NAVN begynner med ÷\rblir AKTIV: Nei.\rFortsette ?"),
            QStringLiteral("Oppdatere...")))
        return;
    TableDataSet* t = ListTable();
    // A closed table ends the command silently after the question.
    if (!t || !t->active()) return;
    // The row number is kept so the cursor can go back after the walk. Zero, or a position no
    // longer valid, skips the return.
    const uint32_t position = t->recNo();
    // The bookmarks are taken up front, so moving the cursor cannot change which rows are visited.
    // Rows gone in the meantime are skipped at the validity check.
    const std::vector<zv::db::Bookmark> rows = t->bookmarks();
    TfrmGauge gauge(this);
    gauge.setWindowTitle(QStringLiteral("Oppdaterer..."));
    gauge.Label1->hide();
    gauge.Label2->hide();
    gauge.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stops the controls from following each move; enableControls restores them after the loop.
    t->disableControls();
    int changed = 0;
    QString failure;
    for (size_t i = 0; i < rows.size() && failure.isEmpty(); ++i) {
        const zv::db::Bookmark b = rows[i];
        if (!t->bookmarkValid(b)) continue;
        t->gotoBookmark(b);
        const TActiveState state{ShownText(*t, "NAVN"), ShownText(*t, "AKTIV")};
        // Empty when AKTIV already agrees with the name; such rows are neither locked nor written.
        const std::optional<QString> aktiv = RepairedAktiv(state);
        if (aktiv) {
            // A row held elsewhere is named and skipped, and the command goes on. The normal
            // cursor is shown only while the notice is open.
            if (!t->lockRecord(b)) {
                QApplication::restoreOverrideCursor();
                Dialogs::current().information(QStringLiteral("En annen bruker jobber med: ") + state.Navn +
                                                   QLatin1Char(' ') + ShownText(*t, "NAVN2"),
                                               QStringLiteral("Kan ikke endre..."));
                QApplication::setOverrideCursor(Qt::WaitCursor);
            } else {
                try {
                    t->edit();
                    t->field(QStringLiteral("AKTIV")).setValue(*aktiv);
                    t->post();
                    ++changed;
                } catch (const std::exception& e) {
                    // Cancels a pending edit so the record is not left half-changed. The set
                    // failure text ends the loop through its condition.
                    if (t->editing()) t->cancel();
                    TraceFailure(QStringLiteral("AKTIV på ") + ShownText(*t, "REKV"), e);
                    failure = QStringLiteral("Feil ved oppdatering AKTIV-felt til ") +
                              (*aktiv == QLatin1String("N") ? QStringLiteral("\"Ikke aktiv\"")
                                                            : QStringLiteral("\"Aktiv\" ")) +
                              state.Navn;
                }
                // Unlocks after both success and failure.
                t->unlockRecord(b);
            }
        }
        // For example, with 200 rows, i = 49 gives 50 * 100 / 200 = 25 percent. rows.size() is
        // never zero inside the loop.
        gauge.SetPercent(int((i + 1) * 100 / rows.size()));
        // Events are processed on rows 0, 50, 100 and so on, keeping the window responsive without
        // the cost on every row.
        if (i % 50 == 0) QApplication::processEvents();
    }
    if (position && t->bookmarkValid(position)) t->gotoBookmark(position);
    t->enableControls();
    QApplication::restoreOverrideCursor();
    gauge.hide();
    // Success is reported only when every record was written.
    if (!failure.isEmpty()) {
        // The count tells how many rows were written before the failing one.
        Dialogs::current().error(failure + QStringLiteral("\r") + QString::number(changed) +
                                 QStringLiteral(" poster ble endret før feilen."));
        return;
    }
    // Skipped locked rows are not failures, so this message can appear with fewer changes than
    // there were mismatches.
    Dialogs::current().information(QStringLiteral("Oppdateringen er vellykket,\r") + QString::number(changed) +
                                       QStringLiteral(" poster er endret."),
                                   QStringLiteral("Ferdig"));
}

void TfrmBrowseAdrMain::MakeSecondaryDocument()
{
    TableDataSet* t = ListTable();
    // No table or no marked rows ends the command before any file is touched.
    const std::vector<zv::db::Bookmark> marked = gridModel->markedBookmarks();
    if (!t || marked.empty()) return;
    // The recipient file is this station's own, in its local work folder,
    // in server mode too: it is made here, not on the server.
    const QString path = QDir(LocalPath).filePath(QStringLiteral("rundskrv.dbf"));
    // Removes old files with all three extensions before the new table is made.
    for (const char* ext : {".dbf", ".fpt", ".cdx"})
        QFile::remove(QDir(LocalPath).filePath(QStringLiteral("rundskrv") + QLatin1String(ext)));
    const QByteArray file = QFile::encodeName(path);
    // A missing TabForny function or a negative result stops the command with an error.
    if (!CheckDll().TabForny || CheckDll().TabForny(file.constData(), TableStruct("rundskrv.dbf"), "") < 0) {
        Dialogs::current().error(QStringLiteral("Kunne ikke lage sekundærdokument:\r") + path);
        return;
    }
    TableDataSet out;
    out.setName(QStringLiteral("tRundskrv"));
    out.setDatabaseName(LocalPath);
    out.setTableName(QStringLiteral("rundskrv.dbf"));
    // The table's text is translated to the OEM character set when written.
    out.setOemTranslate(true);
    try {
        out.open();
    } catch (const std::exception& e) {
        Dialogs::current().error(QStringLiteral("Kunne ikke lage sekundærdokument:\r") + QString::fromUtf8(e.what()));
        return;
    }
    const uint32_t position = t->recNo();
    for (zv::db::Bookmark b : marked) {
        // Each row has its own try, so a failing row is reported and skipped and the rest are
        // still written.
        try {
            t->gotoBookmark(b);
            const QString rekv = ShownText(*t, "REKV");
            const QString postnr = ShownText(*t, "POSTNR");
            QString name, place;
            if (dmLookup) {
                // Without dmLookup the name and place stay empty.
                dmLookup->AdrLabelName(rekv, name);
                dmLookup->GetPoststed(postnr, place);
            }
            out.append();
            out.field(QStringLiteral("f01")).setValue(name);
            out.field(QStringLiteral("f02")).setValue(ShownText(*t, "ADRESSE"));
            // For example, postcode "0150" with place "X" gives "0150 X"; a missing place leaves a
            // trailing space.
            out.field(QStringLiteral("f03")).setValue(postnr + QLatin1Char(' ') + place);
            out.field(QStringLiteral("f04")).setValue(rekv);
            out.field(QStringLiteral("fep")).setValue(ShownText(*t, "EPOST"));
            out.post();
        } catch (const std::exception& e) {
            if (out.editing()) out.cancel();
            Dialogs::current().message(QStringLiteral("Kunne ikke lage sekundærdokument:\r") +
                                       QString::fromUtf8(e.what()));
        }
    }
    if (position && t->bookmarkValid(position)) t->gotoBookmark(position);
    // Counted before close. With no rows written, no message is shown.
    const int count = out.recordCount();
    out.close();
    if (count > 0)
        Dialogs::current().message(QStringLiteral("Laget sekundærfil med ") + QString::number(count) +
                                   QStringLiteral(" poster!"));
}

void TfrmBrowseAdrMain::ChangeCode()
{
    // Without the extension hook, the user is told the command is not available.
    if (!AdrExtensions().ChangeCode) {
        ShowNotYetAvailable();
        return;
    }
    // The change goes through every table file of the data folder, the
    // year tables among them: where the files lie.
    if (DoneOnServer(QStringLiteral("Adressatkoden endres i alle tabellene i datamappen på servermaskinen (Endre Rekv. kode).")))
        return;
    TableDataSet* t = ListTable();
    // No current row gives an empty old code to the hook.
    const QString oldCode = t && t->active() && !t->isEmpty() ? ShownText(*t, "REKV") : QString();
    const std::optional<QString> newCode = AdrExtensions().ChangeCode(this, oldCode);
    // A cancelled change or a missing table leaves the list as it is.
    if (!t || !newCode) return;
    try {
        // Refresh reads the renamed row, and locate puts the cursor on it. A failure here is only
        // traced, since the change itself has already been made.
        t->refresh();
        t->locate({QStringLiteral("REKV")}, {*newCode});
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Ny kode i ") + objectName(), e);
    }
}
