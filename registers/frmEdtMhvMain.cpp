/*
 * Edits one inspection: a form of fields bound through dsoEdit above a tab control whose first
 * page holds the remarks and whose other pages hold lists tied to the inspection. The
 * constructor's order matters: the data module and edit table first, then the fields, the tabs and
 * menu actions, the signal connections, and last the sub-unit list and tab captions for the first
 * record, which need all the earlier parts. Changes of the addressee refill the sub-unit choices
 * and the tab captions, and while the record is being edited an event filter keeps the user on the
 * current tab. Two actions, sample assignment and document merge, are enabled only for a stored
 * record not in edit, and PrintRecord and Validate extend the base class's record handling.
 */
#include "frmEdtMhvMain.h"

#include "MhvRules.h"
#include "MhvSampleAssignment.h"
#include "MhvWindowParts.h"
#include "frmBrwMhvMhr.h"
#include "zvdmEdtMhv.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"
#include "framework/zvPrintWin.h"

#include "core/FieldText.h"
#include "core/MhvPairs.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::DataSetState;
using zv::db::TableDataSet;

namespace {

// These captions are also the keys by which ShowTab, List and IsTabVisible find a tab, so each
// must match its caption in AddPage or kTabs exactly.
const QString kMerknader = QStringLiteral("Merknader");
const QString kProver = QStringLiteral("Prøver");
const QString kDokumenter = QStringLiteral("Dokumenter");

// The lists on the tabs after "Merknader": each made by this window (its
// Tag 3 for the laboratory's samples and orders, kind "MHV").
const TListTab kTabs[] = {
    ListTab("Pålegg/vedtak", "TfrmBrwMhvPlg", "frmBrwMhvPlg202", "TSNID"),
    ListTab("Undersøkelser", "TfrmBrwMhvMhd", "frmBrwMhvMhd2", "TSNID"),
    ListTab("Dokumenter", "TfrmBrwMhvMhr", "frmBrwMhvMhr2", "TSNID"),
    WithOwnerTag(ListTab("Prøver", "TfrmBrwTsnLab", "frmBrwTsnLabMhvEdt", "LINKID ON TSNID"), 3)
        .Hiding({QStringLiteral("Adressat")}),
    WithOwnerTag(ListTab("Ordre", "TfrmBrwOrdre", "frmBrwOrdreMhvEdt", "LINKID ON TSNID"), 3),
};

// An invalid or empty date prints as an empty text.
QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

TfrmEdtMhvMain::TfrmEdtMhvMain(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtMhvMain"));
    setWindowTitle(QStringLiteral("MHV-Tilsyn"));
    HelpContext = kHelpContext;
    Kind = akMhv;
    PrimaryKey = QStringLiteral("NMKMHT");
    CreateModule();
    // The fields take their natural height and the tabs, added with stretch 1, take all the rest
    // of the window.
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(CreateFields());
    CreatePages();
    layout->addWidget(PageControl1, 1);
    ConnectBehaviour();
    resize(760, 620);
    // FillSubUnits needs dbcUnderenh and the module, and ShowPanelCaptions needs the tabs, so both
    // run only after everything is built.
    FillSubUnits();
    ShowPanelCaptions();
}

TfrmEdtMhvMain::~TfrmEdtMhvMain() = default;

// ---------------------------------------------------------------- building

void TfrmEdtMhvMain::CreateModule()
{
    module_ = static_cast<TdmEdtMhv*>(
        CreateDataModule([](QObject* o) { return new TdmEdtMhv(o); }, QStringLiteral("dmEdtMhv01")));
    // The module's table becomes the edit table only when none is set yet.
    module_->DoCreate();
    if (!EditTable()) SetEditDataSet(module_->tNMkMht);
    dsoUeh = new zv::db::DataSource(module_->tNMkueh, this);
    dsoUeh->setObjectName(QStringLiteral("dsoUeh"));
}

QWidget* TfrmEdtMhvMain::CreateFields()
{
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("pnlFelter"));
    auto* form = new QFormLayout(fields);

    edAdressat = new TVxDbLookUp;
    edAdressat->setObjectName(QStringLiteral("edAdressat"));
    // The find settings come before the binding, so the first record shown
    // is looked up as every later one is.
    if (dmLookup) edAdressat->FindTable = dmLookup->tNMKAdrVirid;
    edAdressat->FindResultKey = QStringLiteral("VIRID");
    edAdressat->FindEvalString = QStringLiteral("NAVN+NAVN2");
    edAdressat->FindStartIndex = QStringLiteral("nmkadr2");
    edAdressat->InplaceField = QStringLiteral("REKV");
    edAdressat->SetInplaceShow(true);
    edAdressat->Bind(dsoEdit, QStringLiteral("VIRID"));
    edAdressat->ExtraBtnShow = true;
    // The extra button opens the editor of the addressee lookup table, and does nothing while the
    // lookup module is missing.
    edAdressat->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tNMKAdrVirid, QStringLiteral("Adressat"));
    };
    form->addRow(QStringLiteral("Bedrift:"), NarrowRow(edAdressat, 90));

    dbkalTilsynsDato = new TDBVlxKalDLG;
    dbkalTilsynsDato->setObjectName(QStringLiteral("dbkalTilsynsDato"));
    dbkalTilsynsDato->Bind(dsoEdit, QStringLiteral("TSNDATO"));
    form->addRow(QStringLiteral("Tilsynsdato:"), NarrowRow(dbkalTilsynsDato, 110));

    dbcGjelder = new TDBVlxComboBox;
    dbcGjelder->setObjectName(QStringLiteral("dbcGjelder"));
    QStringList items, values;
    // Texts and codes are collected in the pairs' order, so the i-th text shown stands for the
    // i-th code stored in GJELDER.
    for (const TCodePair& p : MhvKindPairs()) {
        values << QString::fromUtf8(p.code);
        items << QString::fromUtf8(p.text);
    }
    dbcGjelder->SetItems(items);
    dbcGjelder->SetValues(values);
    dbcGjelder->Bind(dsoEdit, QStringLiteral("GJELDER"));
    form->addRow(QStringLiteral("Gjelder:"), NarrowRow(dbcGjelder, 160));

    dbeOmrade = new QLineEdit;
    dbeOmrade->setObjectName(QStringLiteral("dbeOmrade"));
    new zv::db::LineEditBinder(dbeOmrade, dsoEdit, QStringLiteral("OMRADE"));
    form->addRow(QStringLiteral("Område:"), dbeOmrade);
    dbeRep = new QLineEdit;
    dbeRep->setObjectName(QStringLiteral("dbeRep"));
    new zv::db::LineEditBinder(dbeRep, dsoEdit, QStringLiteral("REPRESENT"));
    form->addRow(QStringLiteral("Representant for virksomheten:"), dbeRep);

    edSaksbeh = CodeLookUp(dsoEdit, "edSaksbeh", QStringLiteral("SAKSBEH"), QStringLiteral("I"));
    form->addRow(QStringLiteral("Saksbehandler:"), NarrowRow(edSaksbeh, 90));
    edProsjekt = CodeLookUp(dsoEdit, "edProsjekt", QStringLiteral("PROSJEKT"), QStringLiteral("L"));
    edProsjekt->ExtraBtnShow = true;
    edProsjekt->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tKoder, QStringLiteral("Prosjekt"));
    };
    form->addRow(QStringLiteral("Prosjekt:"), NarrowRow(edProsjekt, 90));

    dbcUnderenh = new TDBVlxComboBox;
    dbcUnderenh->setObjectName(QStringLiteral("dbcUnderenh"));
    // The sub-unit box is bound here but filled only by FillSubUnits, once the addressee is known.
    dbcUnderenh->Bind(dsoEdit, QStringLiteral("UEHID"));
    form->addRow(QStringLiteral("Underenhet:"), dbcUnderenh);
    return fields;
}

void TfrmEdtMhvMain::CreatePages()
{
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each list the tabs create goes through OnLink, which ties it to this window.
    tabs_ = new TListTabs(PageControl1, this, [this](TfrmBrowse* child, const QString& key) { OnLink(child, key); });
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    // The remarks page comes first, then the lists in the order of kTabs.
    tabs_->AddPage(kMerknader, mmMerknad);
    for (const TListTab& tab : kTabs) tabs_->AddList(tab);
    tabs_->ArmOnHover();
    // Watched after the tabs' own arming, so a refused change never reaches them.
    PageControl1->tabBar()->installEventFilter(this);
    PageControl1->installEventFilter(this);

    acProver = new QAction(QStringLiteral("Tilordne prøver"), this);
    acProver->setObjectName(QStringLiteral("acProver"));
    connect(acProver, &QAction::triggered, this, [this] { AssignSamples(); });
    // "Data" stands before the help menu.
    auto* data = new QMenu(QStringLiteral("Data"), menuBar());
    data->setObjectName(QStringLiteral("mnuData"));
    const QList<QAction*> menus = menuBar()->actions();
    // Inserting before the last menu puts "Data" before it; with an empty menu bar the null
    // position appends it.
    menuBar()->insertMenu(menus.isEmpty() ? nullptr : menus.last(), data);
    data->addAction(acProver);
    acFlett = new QAction(QStringLiteral("Flett dokument"), this);
    acFlett->setObjectName(QStringLiteral("acFlett"));
    acFlett->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    // Added to the window too, so Ctrl+M works while the window has focus, not only from the open
    // menu.
    addAction(acFlett);
    data->addAction(acFlett);
    connect(acFlett, &QAction::triggered, this, [this] { MergeDocument(); });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] {
        const DataSet* ds = EditTable();
        // Sample assignment needs a stored record that is not being edited or inserted.
        acProver->setEnabled(ds && ds->active() && !ds->isEmpty() && !ds->editing());
        UpdateMergeAction();
    });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { UpdateMergeAction(); });
    UpdateMergeAction();
}

void TfrmEdtMhvMain::ConnectBehaviour()
{
    connect(edAdressat, &QLineEdit::editingFinished, this, [this] { AdressatExit(); });
    // The lookup's inline editor also ends an edit of the addressee, so leaving either one shows
    // the reminders.
    if (QLineEdit* inplace = edAdressat->Inplace())
        connect(inplace, &QLineEdit::editingFinished, this, [this] { AdressatExit(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        // A null field means the whole record changed, as on moving to another record; that and a
        // change of VIRID both refill the sub-units and the tab captions.
        if (!f || f->name().compare(QLatin1String("VIRID"), Qt::CaseInsensitive) == 0) {
            FillSubUnits();
            ShowPanelCaptions();
        } else if (f->name().compare(QLatin1String("UEHID"), Qt::CaseInsensitive) == 0) {
            // The box offers the ids as stored, right-aligned: the picked one
            // is shown by its stored form.
            if (const TableDataSet* t = EditTable()) dbcUnderenh->ShowValue(ShownText(*t, "UEHID"));
        }
    });
}

// ---------------------------------------------------------------- behaviour

// Leaving the addressee: its reminders for inspections.
void TfrmEdtMhvMain::AdressatExit()
{
    if (!dmLookup) return;
    QString rekv;
    // The VIRID key is turned into the addressee's REKV code, whose reminders are then shown; 'B'
    // is the letter the contact log's "Bedrift" box keeps in POPUP.
    dmLookup->ConvertAdrKey(ShownText(*EditTable(), "VIRID"), true, rekv, false);
    dmLookup->ShowReminders(rekv, QLatin1Char('B'));
}

// The sub-units offered: those of the inspection's addressee.
void TfrmEdtMhvMain::FillSubUnits()
{
    TableDataSet* t = EditTable();
    // No addressee is used when there is no active table or it holds no record and is not
    // inserting one.
    const QString virid = t && t->active() && (t->editing() || !t->isEmpty()) ? t->field(QStringLiteral("VIRID")).asString()
                                                                              : QString();
    // The sub-units are read again only when the addressee differs from the last one filled or the
    // box is still empty, which spares a new query on each field change of the same inspection.
    if (virid == subUnitsOf_ && dbcUnderenh->count() > 0) return;
    subUnitsOf_ = virid;
    module_->ScopeSubUnits(virid);
    // The first choice is empty in both lists, so a record can keep no sub-unit.
    QStringList items{QString()}, values{QString()};
    TableDataSet& ueh = *module_->tNMkueh;
    if (ueh.active())
        for (ueh.first(); !ueh.eof(); ueh.next()) {
            // The value is the stored UEHID, and the text joins name, trade and trade text with
            // two spaces, so a unit lacking a trade still shows its name followed by the spaces.
            values << ShownText(ueh, "UEHID");
            items << QStringList{ShownText(ueh, "NAVN").trimmed(), ShownText(ueh, "BRANSJE").trimmed(),
                                 ShownText(ueh, "BranText").trimmed()}
                         .join(QStringLiteral("  "));
        }
    dbcUnderenh->SetItems(items);
    dbcUnderenh->SetValues(values);
    // After the choices are replaced the record's own sub-unit is shown again; an empty table not
    // being inserted shows the empty choice.
    if (t && t->active()) dbcUnderenh->ShowValue(t->isEmpty() && !t->editing() ? QString() : ShownText(*t, "UEHID"));
}

void TfrmEdtMhvMain::ShowPanelCaptions()
{
    TableDataSet* t = EditTable();
    ShowMhvPanelCaptions(*tabs_, t ? ShownText(*t, "VIRID") : QString());
}

void TfrmEdtMhvMain::OnLink(TfrmBrowse* child, const QString& key)
{
    // LinkChild ties the list to the inspection first; the extras below depend on which list it
    // is.
    LinkChild(child, key);
    // The documents' new button merges a new document.
    if (auto* documents = qobject_cast<TfrmBrwMhvMhr*>(child)) documents->SetNewDocumentAction(acFlett);
    if (child != tabs_->List(kProver) || !child->ListToolBar()) return;
    // The sample list gets "Tilordne prøver" in its tool bar.
    if (!child->ListToolBar()->actions().contains(acProver)) child->ListToolBar()->addAction(acProver);
}

bool TfrmEdtMhvMain::RefusesTabChange(int index)
{
    const DataSet* ds = EditTable();
    // A tab change is refused only while the record is being edited and the target is a real tab
    // other than the current one.
    if (index < 0 || index == PageControl1->currentIndex() || !ds || !ds->editing()) return false;
    zv::sys::Dialogs::current().ask({QStringLiteral("Du må lagre posten først!"), QStringLiteral("Obs !"),
                                     zv::sys::DialogIcon::Information});
    // Focus goes back to the form so the user can finish and save the record.
    edSaksbeh->setFocus();
    return true;
}

bool TfrmEdtMhvMain::eventFilter(QObject* watched, QEvent* event)
{
    if (!PageControl1) return TfrmEdit::eventFilter(watched, event);
    if (watched == PageControl1->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // A press on a tab is stopped before the tab bar can switch to it.
        if (RefusesTabChange(PageControl1->tabBar()->tabAt(me->position().toPoint()))) return true;
    }
    if ((watched == PageControl1 || watched == PageControl1->tabBar()) && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        const bool ctrlTab = (ke->modifiers() & Qt::ControlModifier)
                             && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab
                                 || ke->key() == Qt::Key_PageUp || ke->key() == Qt::Key_PageDown);
        const bool arrow = watched == PageControl1->tabBar() && (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right);
        // All keyboard changes are checked against the next tab, since any index other than the
        // current one is refused the same way; with 5 tabs and the current at 4 that is (4 + 1) %
        // 5 = 0, and a single tab gives -1, which is never refused.
        if ((ctrlTab || arrow) && RefusesTabChange(PageControl1->count() > 1 ? (PageControl1->currentIndex() + 1) % PageControl1->count() : -1))
            return true;
    }
    return TfrmEdit::eventFilter(watched, event);
}

void TfrmEdtMhvMain::AssignSamples()
{
    TableDataSet* t = EditTable();
    // Samples are assigned only to a stored inspection that is not in edit.
    if (!t || !t->active() || t->isEmpty() || t->editing()) return;
    const TMhvInspectionRef inspection{ShownText(*t, "TSNID"), ShownText(*t, "VIRID"), t->field(QStringLiteral("TSNDATO")).asDate()};
    // A cancelled or failed assignment leaves the tabs as they are.
    if (!AssignInspectionSamples(this, inspection)) return;
    // The samples' tab shows the change (its relation is applied again).
    tabs_->ShowTab(kProver);
}

// A document is archived as a new archive card: the user needs the right
// to make one.
void TfrmEdtMhvMain::UpdateMergeAction()
{
    const DataSet* ds = EditTable();
    acFlett->setEnabled(ds && ds->active() && !ds->isEmpty() && !ds->editing() && FormHasRight(akArkiv, rtCreate));
}

void TfrmEdtMhvMain::MergeDocument()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || t->editing()) return;
    // The documents list is made and shown first, if its tab is visible, so it exists to be
    // refreshed after the merge.
    if (tabs_->IsTabVisible(kDokumenter)) {
        tabs_->Arm();
        tabs_->ShowTab(kDokumenter);
    }
    // The archive's document merge does it, registered under this name.
    const TAreaActionHandler merge = AreaActionOf(QStringLiteral("TfrmEdtMhvMain.acFlett"));
    // Without a handler registered under this name the user is told the function is not yet
    // available.
    if (!merge) {
        ShowNotYetAvailable();
        return;
    }
    merge(this);
    // After the merge the record, the documents list and the related lists are read again, and the
    // window comes back to the front.
    t->refresh();
    if (TfrmBrowse* documents = tabs_->List(kDokumenter); documents && documents->ListTable())
        documents->ListTable()->refresh();
    UpdateRelations();
    activateWindow();
}

// ---------------------------------------------------------------- record base

bool TfrmEdtMhvMain::Validate()
{
    const TableDataSet* t = EditTable();
    // The error text is cleared first, so no earlier message remains after a check that passes.
    ErrorText.clear();
    // With no edit table there is nothing to check, and saving is allowed.
    if (!t) return true;
    const TInspectionEntry entry{t->field(QStringLiteral("VIRID")).asString(),
                                 t->field(QStringLiteral("GJELDER")).asString(),
                                 t->field(QStringLiteral("TSNDATO")).asDate(),
                                 t->field(QStringLiteral("SAKSBEH")).asString()};
    if (InspectionComplete(entry)) return true;
    ErrorText = InspectionIncompleteText();
    return false;
}

void TfrmEdtMhvMain::PrintRecord()
{
    TfrmEdit::PrintRecord();
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty()) return;
    const QString virid = ShownText(*t, "VIRID");
    QString rekv, name, officer;
    if (dmLookup) {
        dmLookup->ConvertAdrKey(virid, true, rekv, false);
        dmLookup->GetSaksbehNavn(ShownText(*t, "SAKSBEH"), officer);
    }
    AdrName(virid, true, name);
    PrintWinLine(QStringLiteral("%"), windowTitle());
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Tilsyn:"));
    // The company line holds the addressee's REKV code and its name, both found from VIRID;
    // without the lookup module the code is empty.
    PrintWinLine(QStringLiteral("Bedrift"), rekv.trimmed() + QLatin1Char(' ') + name);
    PrintWinLine(QStringLiteral("Tilsynsdato.:"), DateText(t->field(QStringLiteral("TSNDATO")).asDate()));
    PrintWinLine(QStringLiteral("Gjelder:"), DecodePair(ShownText(*t, "GJELDER").trimmed(), MhvKindPairs()));
    PrintWinLine(QStringLiteral("Område:"), ShownText(*t, "OMRADE").trimmed());
    PrintWinLine(QStringLiteral("Representant for virksomheten:"), ShownText(*t, "REPRESENT").trimmed());
    // The case officer is printed as the code followed by the name the lookup module finds.
    PrintWinLine(QStringLiteral("Saksbehandler:"), ShownText(*t, "SAKSBEH").trimmed() + QLatin1Char(' ') + officer);
    // A blank line sets the remarks apart from the fields above.
    PrintWinLine(QStringLiteral(" "), QStringLiteral(" "));
    PrintRemarks(QStringLiteral("Merknader:"), ShownText(*t, "MERKNAD"));
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}
