/*
 * Builds and drives the laboratory sample list: the module, the pages under the grid and the extra
 * menu commands are made once in the constructor, and each later row change goes through
 * FollowRow, which resets the grid hint, the action states, the columns and the caption. Commands
 * take their rows from ChosenSamples, hand them to the module, and pass the returned change to
 * Report, which names the samples left untouched. The two filters and the assessment commands
 * rebuild the table's query or move its cursor, and FollowRow runs again after each one. The
 * constructor throws if no customer setting exists and the user lacks the system right.
 */
#include "zvBrwTsnLab.h"

#include "LabCodeLookups.h"
#include "LabDataImport.h"
#include "LabGridMarks.h"
#include "Laboratory.h"
#include "LabListFields.h"
#include "SampleKind.h"
#include "frmEdtVurd.h"
#include "zvEdtTsnLab.h"
#include "zvTsnLabEUKODE.h"
#include "zvTsnLabConst.h"
#include "zvdmBrwTsnLab.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListReadRight.h"
#include "framework/ListTabs.h"
#include "framework/VxLookUp.h"
#include "framework/uGauge.h"
#include "framework/zvPrintWin.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// The clause ShowUnread appends to the base query. WithoutUnread strips it again, so "T=3.and.
// empty(lest)" turns back into "T=3".
const QString kUnread = QStringLiteral(".and. empty(lest)");

// "&Definer oppdragsgiver": the items and the kinds they give.
struct TKindItem {
    const char* name;
    const char* caption;
    int kind;
};
// Each entry becomes one action in both kind menus. Its kind is stored as the action's data and
// passed to DefineKind when the action fires.
constexpr TKindItem kKindItems[] = {
    {"Tilsynsprver1", "&Tilsynsprøver", skTilsyn}, {"MHV1", "&MHV", skMhv},
    {"Import1", "&Import", skImport},               {"Kjttkontroll1", "&Kjøttkontroll", skKjott},
    {"Oppdragsprve1", "&Oppdragsprøve", skOppdrag},
};

// Any number of ".and. empty(lest)" taken out of a query, in either case.
QString WithoutUnread(QString query)
{
    // The search restarts from the front after each removal, so repeated clauses all go: "x.and.
    // empty(lest).and. empty(lest)" becomes "x".
    for (qsizetype at; (at = query.indexOf(kUnread, 0, Qt::CaseInsensitive)) >= 0;)
        query.remove(at, kUnread.size());
    return query;
}

} // namespace

// The order of steps matters. The module must exist before the pages and menus bind to dsoBrowse,
// and FollowRow needs every action in place.
TfrmBrwTsnLab::TfrmBrwTsnLab(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwTsnLab"));
    // The record kind is the owner's, copied before the module is made.
    SetComponentTag(this, ComponentTag(parent));
    Kind = akMhv;
    RequireReadRight(*this);
    CreateModule();
    CreatePages();
    CreateDataMenu();
    // The assessment window calls back with a mode (1 or 8, see UpdateAssessment). It stays hidden
    // until "&Vurdering" is toggled on.
    vurd_ = new TfrmEdtVurd(this, [this](int mode) { UpdateAssessment(mode); });
    vurd_->hide();
    // Closed by its own button: "&Vurdering" is off, so the next press shows it.
    connect(vurd_, &TfrmEdtVurd::Closed, this, [this] {
        // Blocking the signal keeps toggled() from reaching ToggleAssessment and hiding a window
        // that is already closed.
        const QSignalBlocker block(acVurd);
        acVurd->setChecked(false);
    });
    UpdateCaption();
    // May throw TZvError, which ends construction, so nothing after this line runs in that case.
    CheckCustomerSettings();
    // Stored once; both filters rebuild from this query, so switching them on and off never piles
    // clauses onto each other.
    baseQuery_ = KindQuery(SampleKind());
    if (TableDataSet* t = ListTable(); t && t->active())
        t->last();
    FollowRow();
}

TfrmBrwTsnLab::~TfrmBrwTsnLab() = default;

TdmBrwTsnLab* TfrmBrwTsnLab::Module() const
{
    return static_cast<TdmBrwTsnLab*>(DataModule);
}

int TfrmBrwTsnLab::SampleKind() const
{
    return SampleKindOf(this);
}

// ---------------------------------------------------------------- building

void TfrmBrwTsnLab::CreateModule()
{
    // OwnerSpeedEditing lets the module ask whether the list is in speed edit without holding a
    // pointer to the form.
    auto* dm = static_cast<TdmBrwTsnLab*>(
        CreateDataModule([](QObject* owner) { return new TdmBrwTsnLab(owner); }, QStringLiteral("dmBrwTsnLab")));
    dm->OwnerSpeedEditing = [this] { return SpeedEditing(); };
    dm->DoCreate();
    // The base may already have been given a list table; tNmk24 is used only when it has not.
    if (!ListTable())
        SetListDataSet(dm->tNmk24);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtTsnLab(owner); };
    PrimaryKey = QStringLiteral("NMK24");
    // The mark delegate is set only when the grid actually shows a STATUS column.
    const int status = gridModel->columns().indexOf(QStringLiteral("STATUS"));
    if (status >= 0)
        dbgBrowse->setItemDelegateForColumn(status, new TLabMarkDelegate(LockedPicture, this));
    // Only a change not tied to one field (f is null) re-runs FollowRow. Plain field edits leave
    // the hint and action states alone.
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            FollowRow();
    });
    // A dataset state change (browse, edit and so on) refreshes the assessment window's buttons.
    connect(dsoBrowse, &zv::db::DataSource::stateChange, this, [this] {
        if (vurd_)
            vurd_->UpdateButtons();
    });
}

void TfrmBrwTsnLab::CreatePages()
{
    PageControl1 = new QTabWidget(panelUnder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    // TListTabs docks child lists and ties each one to this list through LinkChild, using the key
    // field given in ListTab.
    tabs_ = new TListTabs(PageControl1, this, [this](TfrmBrowse* child, const QString& key) { LinkChild(child, key); });
    // The analyses' list belongs to its tab, so making it leaves this
    // list's own Tag (its record kind) alone.
    tabs_->AddList(ListTab("Analyser", "TfrmBrwTsnLabAnalyser", "frmBrwLabAnalyser", "PRVID").OwnedByTheTab());
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    (new zv::db::PlainTextBinder(mmMerknad, dsoBrowse, QStringLiteral("MERKNAD")))->setReadOnly(true);
    tabs_->AddPage(QStringLiteral("Merknader"), mmMerknad);
    tabs_->ShowTab(QStringLiteral("Analyser"));
}

void TfrmBrwTsnLab::CreateDataMenu()
{
    Data1->addSeparator();
    // The action pointer is taken by reference, so each call fills the named member.
    auto add = [this](QAction*& a, const char* name, const QString& text) {
        a = Data1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
    };
    add(acRead, "acRead", QStringLiteral("&Merk som lest"));
    add(acShowUnread, "acShowUnread", QStringLiteral("&Vis uleste prøver"));
    acShowUnread->setCheckable(true);
    add(acMySamples, "acMySamples", QStringLiteral("&Mine prøver"));
    acMySamples->setCheckable(true);
    acMySamples->setToolTip(QStringLiteral("Viser kun prøver for den saksbehandler som er pålogget"));
    mnuOppdragsgiver = Data1->addMenu(QStringLiteral("&Definer oppdragsgiver"));
    mnuOppdragsgiver->setObjectName(QStringLiteral("mnuOppdragsgiver"));
    popOppdragsgiver = new QMenu(QStringLiteral("&Definer oppdragsgiver"), this);
    popOppdragsgiver->setObjectName(QStringLiteral("popOppdragsgiver"));
    const QString kindHint = QStringLiteral("Setter velgte prøve(r) som tilsyn, MHV, Kjøttkontroll o.s.v.");
    // Both menus are built from the same table. The popup's actions get a "p" suffix, so the two
    // sets keep distinct object names.
    for (QMenu* menu : {mnuOppdragsgiver, popOppdragsgiver}) {
        menu->menuAction()->setToolTip(kindHint);
        for (const TKindItem& item : kKindItems) {
            QAction* a = menu->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QString::fromLatin1(item.name) + (menu == popOppdragsgiver ? QStringLiteral("p") : QString()));
            a->setData(item.kind);
            a->setToolTip(kindHint);
            const int kind = item.kind;
            connect(a, &QAction::triggered, this, [this, kind] { DefineKind(kind); });
        }
    }
    // The popup copy puts the kind commands on the grid's context menu too.
    popGrid->addMenu(popOppdragsgiver);
    add(acOverwrite, "acOverwrite", QStringLiteral("Lås opp"));
    acOverwrite->setToolTip(QStringLiteral("Merk at denne posten kan overskrives ved import av samme data"));
    add(acVurd, "acVurd", QStringLiteral("&Vurdering"));
    acVurd->setCheckable(true);
    acVurd->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+V")));
    // Adding acVurd to the form itself with this shortcut context lets Ctrl+Alt+V work while focus
    // is anywhere inside the list.
    acVurd->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acVurd);
    add(acOpenImport, "acOpenImport", QStringLiteral("Å&pne labdatafil"));

    QAction* analyses = Tabeller1->addAction(QStringLiteral("&Analyser"));
    analyses->setObjectName(QStringLiteral("Analyser1"));
    QAction* materials = Tabeller1->addAction(QStringLiteral("&Materialer"));
    materials->setObjectName(QStringLiteral("Materialer1"));
    // The search's "Rediger" opens the laboratory's own code windows.
    for (const auto& [action, name] : {std::pair{analyses, "TsnAnalyse"}, std::pair{materials, "TsnMateriale"}})
        connect(action, &QAction::triggered, this, [name] {
            QString code;
            if (dmLookup)
                dmLookup->LookupCode(QString::fromLatin1(name), code);
        });
    // The laboratory import's mappings and the EU codes belong to the import.
    for (const auto& [name, text, cls] :
         {std::tuple{"acTilordnede", "&Tilordnede adressater", "TfrmBrwTsnLabTilordne"},
          std::tuple{"acTilordnedeTab", "Tilordnede materialer/&analyser", "TfrmBrwTsnLabTilordneTab"}}) {
        QAction* a = Data1->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        const QString className = QString::fromLatin1(cls);
        // The class is opened by its registered name, with this list as owner.
        connect(a, &QAction::triggered, this, [this, className] { ShowWindowClass(className, this); });
    }

    acKonverterEU = Data1->addAction(QStringLiteral("&Konverter EUKODER"));
    acKonverterEU->setObjectName(QStringLiteral("acKonverterEU"));
    connect(acKonverterEU, &QAction::triggered, this, [this] { ConvertEuCodes(); });

    connect(acRead, &QAction::triggered, this, [this] { MarkRead(); });
    connect(acShowUnread, &QAction::toggled, this, [this](bool on) { ShowUnread(on); });
    connect(acMySamples, &QAction::toggled, this, [this](bool on) { ShowMySamples(on); });
    connect(acOverwrite, &QAction::triggered, this, [this] { UnlockForImport(); });
    connect(acVurd, &QAction::toggled, this, [this](bool on) { ToggleAssessment(on); });
    connect(acOpenImport, &QAction::triggered, this, [this] { OpenImportFile(); });
}

// A laboratory's exchange file chosen by the user, imported; the list shows
// what came.
void TfrmBrwTsnLab::OpenImportFile()
{
    // After the import the table is refreshed and the grid model rebuilt, so the new rows show up;
    // FollowRow then updates the hint and the actions.
    OpenLabDataFile(this);
    if (TableDataSet* t = ListTable(); t && t->active()) {
        t->refresh();
        gridModel->rebuild();
    }
    FollowRow();
}

// The EU codes of the material codes, set in their window; the list shows
// them afterwards.
void TfrmBrwTsnLab::ConvertEuCodes()
{
    int written = 0;
    {
        // The window lives in its own scope, so its count is read and the window destroyed before
        // the message box appears.
        TfrmTsnLabEUKODE window(this);
        window.exec();
        written = window.WrittenCount();
    }
    Dialogs::current().message(QString::number(written) + QStringLiteral(" poster er oppdatert!"));
    if (TableDataSet* t = ListTable(); t && t->active())
        t->refresh();
    FormActivate();
}

// Samples are received on the customers of the kinds; without any the
// office has to name them in the settings first.
void TfrmBrwTsnLab::CheckCustomerSettings()
{
    // Without the lookup module the check is skipped and the list opens.
    if (!dmLookup)
        return;
    // Walks the kinds skTilsyn to skKjott as consecutive values. The first kind with a non-empty
    // customer setting ends the check.
    for (int kind = skTilsyn; kind <= skKjott; ++kind)
        if (!dmLookup->CodeText(QStringLiteral("*"), CustomerSettingOfKind(kind)).isEmpty())
            return;
    Dialogs::current().message(
        QStringLiteral("Du må registrere mottaksadressater i oppsettet!\rVelg OK for å fortsette!"));
    // A user with the system right is sent to the settings, and the list opens anyway.
    if (FormHasRight(akSystem, rtSystem)) {
        OpenLabSettings(this);
        return;
    }
    // The settings are the system manager's: the list is not made.
    Dialogs::current().message(QStringLiteral("Du har ikke tilgang til å sette innstillinger. Kontakt systemansvarlig!"));
    throw TZvError(QStringLiteral("Mottaksadressatene for prøver er ikke registrert."));
}

// ---------------------------------------------------------------- following the row

void TfrmBrwTsnLab::FollowRow()
{
    TdmBrwTsnLab* dm = Module();
    const TableDataSet* t = ListTable();
    if (!dm || !t || !t->active())
        return;
    // With an empty table, has is false, so the hint is empty and every row-bound action is
    // disabled or hidden.
    const bool has = !t->isEmpty();
    QString hint;
    if (has)
        dm->LabOriginText(hint);
    dbgBrowse->setToolTip(zv::sys::displayText(hint));
    const QString type = has ? FieldText(*t, "TYPE") : QString();
    // "&Vurdering" appears only for sample types that carry an assessment. It is enabled or not
    // just as the delete action is.
    acVurd->setVisible(has && TypeHasAssessment(type));
    acVurd->setEnabled(DataSetDelete1->isEnabled());
    // Only a sample with no LEST date can be marked as read.
    acRead->setEnabled(has && t->field(QStringLiteral("LEST")).isNull());
    // Unlocking for the import applies only to rows whose STATUS is "3".
    acOverwrite->setEnabled(has && FieldText(*t, "STATUS") == QLatin1String("3"));
    // Which columns show depends on whether the list is docked under an addressee by VIRID.
    dm->UpdateColumnVisibility(TiedByVirid());
    UpdateKindMenus();
    UpdateCaption();
}

void TfrmBrwTsnLab::UpdateCaption()
{
    // Kinds below skTilsyn get the plain title. Any other kind adds the module's text for that
    // kind.
    if (SampleKind() < skTilsyn) {
        setWindowTitle(QStringLiteral("Labprøver"));
        return;
    }
    QString kind;
    if (TdmBrwTsnLab* dm = Module())
        dm->KindText(kind);
    setWindowTitle(QStringLiteral("Prøver - ") + kind);
}

bool TfrmBrwTsnLab::TiedByVirid() const
{
    // The match is case-insensitive, so "virid" and "VIRID" both count.
    return IsChildGrid() && RelationField.compare(QLatin1String("VIRID"), Qt::CaseInsensitive) == 0;
}

// The kind of a sample is defined in a list of every sample, or of an
// addressee's samples, never in a list of one inspection's.
void TfrmBrwTsnLab::UpdateKindMenus()
{
    // A standalone list, or one docked by VIRID, may define kinds. A list docked by any other
    // field gets both menus disabled.
    const bool enabled = !IsChildGrid() || TiedByVirid();
    mnuOppdragsgiver->setEnabled(enabled);
    popOppdragsgiver->setEnabled(enabled);
}

// ---------------------------------------------------------------- commands

QList<uint32_t> TfrmBrwTsnLab::ChosenSamples() const
{
    // Marked bookmarks become record numbers. With no marks, the current row is used; an inactive
    // or empty table gives an empty list.
    QList<uint32_t> recnos;
    for (const zv::db::Bookmark b : gridModel->markedBookmarks())
        recnos << b;
    const TableDataSet* t = ListTable();
    if (recnos.isEmpty() && t && t->active() && !t->isEmpty())
        recnos << t->recNo();
    return recnos;
}

void TfrmBrwTsnLab::Report(const TSampleChange& change)
{
    // A message appears only when the module left some samples unchanged.
    const QString skipped = SkippedSamplesText(change);
    if (!skipped.isEmpty())
        Dialogs::current().message(skipped);
}

void TfrmBrwTsnLab::MarkRead()
{
    if (TdmBrwTsnLab* dm = Module())
        Report(dm->MarkRead(ChosenSamples()));
    FollowRow();
}

void TfrmBrwTsnLab::DefineKind(int kind)
{
    TdmBrwTsnLab* dm = Module();
    // The menu state is checked here as well, so a direct call from a list docked by another field
    // does nothing.
    if (!dm || !mnuOppdragsgiver->isEnabled())
        return;
    // The wait cursor is restored on both the normal and the throwing path before the exception
    // goes on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TSampleChange change;
    try {
        change = dm->DefineKind(ChosenSamples(), kind);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Report(change);
    FollowRow();
}

void TfrmBrwTsnLab::UnlockForImport()
{
    if (TdmBrwTsnLab* dm = Module())
        Report(dm->UnlockForImport(ChosenSamples()));
    FollowRow();
}

void TfrmBrwTsnLab::ShowUnread(bool on)
{
    // The base is stripped first, so switching on twice never doubles the clause. With an empty
    // base the filter is just "empty(lest)"; with "T=3" it is "T=3.and. empty(lest)".
    const QString base = WithoutUnread(baseQuery_);
    if (!on)
        ApplyFilter(base);
    else
        ApplyFilter(base.isEmpty() ? QStringLiteral("empty(lest)") : base + kUnread);
}

void TfrmBrwTsnLab::ShowMySamples(bool on)
{
    TableDataSet* t = ListTable();
    if (!t)
        return;
    // Built from baseQuery_ alone and set on the table directly, then the grid model is rebuilt.
    QString query = baseQuery_;
    if (on) {
        QString user;
        CurrentUserCode(user);
        // The logged-in user's code is looked up in tKoder for its TABID, and the filter matches
        // SAKSBEH against that TABID.
        const QString tabid = Module() ? UserTabId(*Module()->tKoder, user) : QString();
        const QString mine = VxLookUp::EqualsFilter(QStringLiteral("SAKSBEH"), tabid);
        query = query.isEmpty() ? mine : query + QStringLiteral(" .and. ") + mine;
    }
    t->setQuery(query);
    gridModel->rebuild();
}

void TfrmBrwTsnLab::ToggleAssessment(bool on)
{
    if (!vurd_)
        return;
    if (on) {
        // The window is bound to the list table each time it opens, so it edits whichever row is
        // current.
        vurd_->BindTo(ListTable());
        vurd_->show();
        vurd_->raise();
    } else {
        vurd_->hide();
    }
}

void TfrmBrwTsnLab::RestoreRow(uint32_t recno)
{
    TableDataSet* t = ListTable();
    // A zero recno is ignored, and so is a row the current query or filter does not show; the
    // cursor then stays where it is.
    if (t && recno && t->shows(recno))
        t->gotoRecNo(recno);
}

void TfrmBrwTsnLab::UpdateAssessment(int mode)
{
    TdmBrwTsnLab* dm = Module();
    TableDataSet* t = ListTable();
    if (!dm || !t || !t->active() || t->isEmpty())
        return;
    // Mode 8 copies to the whole series, so it is refused while more than one row is marked.
    if (mode == 8 && gridModel->markedCount() > 1) {
        Dialogs::current().message(
            QStringLiteral("Du kan ikke merke flere prøver, og velge å oppdatere hele prøveserien!"));
        return;
    }
    // With exactly one mark, the current row's grid row is marked as well.
    if (gridModel->markedCount() == 1)
        gridModel->setMarked(gridModel->rowOf(t->recNo()), true);
    const QDate today = zv::sys::Clock::current().today();
    // A pending edit is posted with STATUS "3" and today's LEST before the assessment is read, so
    // the copies get the saved values.
    if (t->editing()) {
        t->field(QStringLiteral("STATUS")).setValue(QStringLiteral("3"));
        t->field(QStringLiteral("LEST")).setValue(today);
        t->post();
    }
    const TSampleAssessment assessment = TSampleAssessment::Of(*t);
    // The series key is AAR padded to width 2 followed by JRNLNR padded to width 4. Every sample
    // of one series gives the same key.
    const QString series = PadRight(FieldText(*t, "AAR"), 2) + PadRight(FieldText(*t, "JRNLNR"), 4);
    const uint32_t here = t->recNo();
    // Mode 1 copies only when more than one row is marked, and it never reaches the series step
    // below.
    if (mode == 1) {
        if (gridModel->markedCount() > 1)
            Report(dm->CopyAssessment(ChosenSamples(), assessment));
        FollowRow();
        return;
    }
    // Any mode other than 1 copies the assessment to the whole series, clears the marks and
    // returns to the row it started from.
    dm->CopyAssessmentToSeries(series, assessment, true);
    gridModel->clearMarks();
    RestoreRow(here);
    zv::sys::DialogMessage question;
    question.text = QStringLiteral("Vil du hoppe til neste ikke vurderte prøveserie?");
    question.caption = QStringLiteral("Prøvevurdering");
    question.icon = zv::sys::DialogIcon::Question;
    question.buttons = zv::sys::DialogButtons::YesNo;
    question.systemModal = true;
    if (Dialogs::current().ask(question) != zv::sys::DialogButton::Yes) {
        FollowRow();
        return;
    }
    // The next sample after the series that nobody has assessed yet.
    bool found = false;
    // Scans forward from the row after the current one and skips rows of the same series. It stops
    // on the first row whose assessment fields all read kNotAssessed, leaving the cursor there.
    for (t->next(); !t->eof(); t->next()) {
        if (PadRight(FieldText(*t, "AAR"), 2) + PadRight(FieldText(*t, "JRNLNR"), 4) == series)
            continue;
        bool open = true;
        for (const TAssessmentField& v : kAssessmentFields)
            open = open && FieldText(*t, v.Field) == QLatin1String(kNotAssessed);
        if (open) {
            found = true;
            break;
        }
    }
    // Reaching eof means no such row exists, so the cursor goes back to the starting row.
    if (!found) {
        Dialogs::current().message(
            QStringLiteral("Det var ingen flere serier etter gjeldende serie som ikke var vurdert!"));
        RestoreRow(here);
    }
    FollowRow();
}

// ---------------------------------------------------------------- overrides

void TfrmBrwTsnLab::PrepareSearchLookUp(TVxLookUp& edit)
{
    // The lookup is chosen by the search label's text; any other label leaves the edit as the base
    // set it.
    const QString label = lblSok ? lblSok->text() : QString();
    if (label == QLatin1String("Adressat:") && dmLookup) {
        edit.FindTable = dmLookup->tNMKAdrVirid;
        edit.FindResultKey = QStringLiteral("VIRID");
        edit.FindEvalString = QStringLiteral("NAVN+NAVN2");
        edit.FindStartIndex = QStringLiteral("NMKADR2");
        edit.FindPrefix.clear();
        edit.FindPrefixField.clear();
    } else if (label == QStringLiteral("Prøvemateriale:") && Module()) {
        edit.FindTable = Module()->tKoder;
        edit.FindResultKey = QStringLiteral("TABID");
        edit.FindEvalString = QStringLiteral("TEKST");
        edit.FindStartIndex = QStringLiteral("NMK502");
        edit.FindPrefix = QStringLiteral("D");
        edit.FindPrefixField = QStringLiteral("T");
        edit.LookupQuery = QStringLiteral("T=\"D\"");
    } else if (label == QLatin1String("Journalnummer:")) {
        edit.FindTable = nullptr;
        if (const TableDataSet* t = ListTable(); t && t->active() && !t->isEmpty())
            edit.setText(PadRight(FieldText(*t, "AAR"), 2) + PadRight(FieldText(*t, "JRNLNR"), 4));
    }
}

void TfrmBrwTsnLab::PrintList()
{
    TdmBrwTsnLab* dm = Module();
    TableDataSet* t = ListTable();
    if (!dm || !t || !t->active() || t->isEmpty())
        return;
    // The chosen samples and the current row are taken before printing, and the row is restored
    // after the loop.
    const QList<uint32_t> samples = ChosenSamples();
    const uint32_t here = t->recNo();
    TfrmGauge gauge(this);
    gauge.setWindowTitle(QStringLiteral("Lager rapport..."));
    gauge.show();
    PrintWinBegin(QStringLiteral("Utlisting av prøver"));
    int done = 0;
    for (const TSampleListing& sample : dm->Listing(samples)) {
        // Each sample prints a "__" line with its addressee, then its label/value lines, then a
        // blank line.
        PrintWinLine(QStringLiteral("__"), sample.Addressee);
        for (const auto& [label, value] : sample.Lines)
            PrintWinLine(label, value);
        PrintWinLine(QString(), QString());
        // The percentage uses integer arithmetic with the multiplication first: the 3rd of 4
        // samples gives 300/4 = 75.
        gauge.SetPercent(int(100 * ++done / samples.size()));
        // Handling events lets the gauge repaint during a long listing.
        QApplication::processEvents();
    }
    gauge.hide();
    RestoreRow(here);
    PrintWinEnd(QStringLiteral("open"));
}
