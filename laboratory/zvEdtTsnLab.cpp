/*
 * Edits one laboratory sample, a record of tNmk24 in a TdmEdtTsnLab module, with the addressee and
 * identity labels on the left, material, dates, reference, marking, place and reader on the right,
 * and pages below for remarks, the sample's analyses with its assessment, and the lab's original
 * data. The constructor builds the module first, then the controls and actions, and then ties the
 * data source to the window: a whole-record change runs OnRecordChange and a state change runs
 * OnStateChange. OnRecordChange keeps a snapshot of the assessment while browsing, and Save
 * compares against it to decide whether to offer the assessment to the rest of the series. The
 * "Oppsett" button adds a chosen set-up's analyses through a separate analysis module and then
 * refreshes the analysis list.
 */
#include "zvEdtTsnLab.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "SampleKind.h"
#include "frmInfoVurd.h"
#include "zvBrwOppsett.h"
#include "zvDmLabOppslag.h"
#include "zvTsnLabConst.h"
#include "zvdmEdtTsnLab.h"
#include "zvdmEdtTsnLabAnalyser.h"

#include "framework/FormClassRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/MemDataSet.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

const QString kUndersokelser = QStringLiteral("&Undersøkelser");

// A framed, fixed-minimum label for a read-only value; ShowKindAndJournal fills the four made
// here.
QLabel* ValueLabel(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(70);
    return l;
}

} // namespace

TfrmEdtTsnLab::TfrmEdtTsnLab(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtTsnLab"));
    setWindowTitle(QStringLiteral("Prøver"));
    // The record kind is the owner's, copied before the module reads it.
    SetComponentTag(this, ComponentTag(owner));
    // With no list behind the window, the record kind falls back to akBedrift.
    if (!Browse)
        Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMK24");
    CreateModule();
    CreateControls();
    CreateActions();
    // Only a change with no field, meaning a move to another record or a refresh of it, updates
    // the labels; edits of single fields do not.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            OnRecordChange();
    });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { OnStateChange(); });
    // Called once directly so the labels and tabs match the first record before any signal
    // arrives.
    OnRecordChange();
    resize(760, 600);
}

TfrmEdtTsnLab::~TfrmEdtTsnLab() = default;

void TfrmEdtTsnLab::CreateModule()
{
    // The static_cast holds because the factory lambda always makes a TdmEdtTsnLab; DoCreate must
    // run before tNmk24 is handed to the window as its edit data set.
    module_ = static_cast<TdmEdtTsnLab*>(
        CreateDataModule([](QObject* o) { return new TdmEdtTsnLab(o); }, QStringLiteral("dmEdtTsnLab")));
    module_->DoCreate();
    SetEditDataSet(module_->tNmk24);
}

// ---------------------------------------------------------------- building

void TfrmEdtTsnLab::CreateControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    auto* top = new QHBoxLayout;
    // The place group takes three parts of the width to the info group's two; the pages below take
    // all spare height.
    top->addWidget(CreatePlaceGroup(), 3);
    top->addWidget(CreateInfoGroup(), 2);
    layout->addLayout(top);
    CreatePages();
    layout->addWidget(pcProve, 1);
}

QWidget* TfrmEdtTsnLab::CreatePlaceGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Virksomhet/prøvested"));
    group->setObjectName(QStringLiteral("gbVirksomhet"));
    auto* form = new QFormLayout(group);
    // The edit stands in a row of its own, whose room to the right holds
    // the addressee's name and address. The find settings and the parent
    // come before the binding, so the first record shown is looked up too.
    auto* row = new QWidget(group);
    row->setObjectName(QStringLiteral("pnlAdressat"));
    row->setMinimumHeight(64);
    edTilFra = new TVxDbLookUp(row);
    edTilFra->setObjectName(QStringLiteral("edTilFra"));
    edTilFra->setGeometry(0, 2, 90, edTilFra->sizeHint().height());
    if (dmLookup)
        edTilFra->FindTable = dmLookup->tNMKAdrVirid;
    edTilFra->FindResultKey = QStringLiteral("VIRID");
    edTilFra->FindEvalString = QStringLiteral("NAVN#NAVN2#ADRESSE#POSTNR+STED");
    edTilFra->FindStartIndex = QStringLiteral("NMKADR2");
    edTilFra->InplaceField = QStringLiteral("rekv");
    edTilFra->SetInplaceShow(true);
    edTilFra->Bind(dsoEdit, QStringLiteral("VIRID"));
    edTilFra->ExtraBtnShow = true;
    edTilFra->ExtraBtnCaption = QStringLiteral("Rediger");
    // "Rediger" looks the VIRID up in the address table and, only when found, opens the addressee
    // by that row's REKV on the NMKADR index; if no record, no lookup module or no match, nothing
    // happens.
    edTilFra->OnExtraBtnClick = [this] {
        const TableDataSet* t = EditTable();
        if (!t || !dmLookup || !dmLookup->FindAdr(t->field(QStringLiteral("VIRID")).asString(), true))
            return;
        ShowRecord(QStringLiteral("Adressat"), dmLookup->tNMKAdrVirid->field(QStringLiteral("REKV")).asString(),
                   QStringLiteral("NMKADR"));
    };
    edTilFra->LabelLink = true;
    // Clicking the label opens the addressee straight by VIRID, with no lookup first.
    edTilFra->OnLabelClick = [this] {
        if (const TableDataSet* t = EditTable())
            ShowRecord(QStringLiteral("Adressat"), t->field(QStringLiteral("VIRID")).asString(), QStringLiteral("VIRID"));
    };
    form->addRow(QStringLiteral("Adressat:"), row);
    lblLab = ValueLabel("lblLab");
    lblJrnlnr = ValueLabel("lblJrnlnr");
    lblProvenr = ValueLabel("lblProvenr");
    lblProvetype = ValueLabel("lblProvetype");
    auto* ids = new QHBoxLayout;
    // Each caption is followed by its value label on one line, in the order Lab, Jrnlnr, Prøvenr,
    // Prøvetype.
    for (const auto& [caption, label] : {std::pair{"Lab:", lblLab}, std::pair{"Jrnlnr:", lblJrnlnr},
                                         std::pair{"Prøvenr:", lblProvenr}, std::pair{"Prøvetype:", lblProvetype}}) {
        ids->addWidget(new QLabel(QString::fromUtf8(caption)));
        ids->addWidget(label);
    }
    ids->addStretch();
    form->addRow(ids);
    return group;
}

QWidget* TfrmEdtTsnLab::CreateInfoGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Prøveinfo"));
    group->setObjectName(QStringLiteral("gbProveinfo"));
    auto* form = new QFormLayout(group);
    // Items come from the lab lookup's materials, shown by their trimmed tekst; with no lookup
    // module the combo gets no source.
    cbMateriale = LookupCombo(dsoEdit, "cbMateriale", QStringLiteral("MATERIALE"),
                              dmLabOppslag ? dmLabOppslag->cdsMaterialer : nullptr,
                              [](const zv::db::MemDataSet& m) { return m.field(QStringLiteral("tekst")).asString().trimmed(); });
    form->addRow(QStringLiteral("Materiale:"), cbMateriale);
    dbkTattUt = new TDBVlxKalDLG;
    dbkTattUt->setObjectName(QStringLiteral("dbkTattUt"));
    dbkTattUt->Bind(dsoEdit, QStringLiteral("TATTUT"));
    form->addRow(QStringLiteral("Tatt ut:"), FixedWidthRow(dbkTattUt, 110));
    dbkBesvart = new TDBVlxKalDLG;
    dbkBesvart->setObjectName(QStringLiteral("dbkBesvart"));
    dbkBesvart->Bind(dsoEdit, QStringLiteral("BESVART"));
    form->addRow(QStringLiteral("Besvart:"), FixedWidthRow(dbkBesvart, 110));
    dbeReferanse = BoundEdit(dsoEdit, "dbeReferanse", QStringLiteral("REFERANSE"));
    form->addRow(QStringLiteral("Referanse:"), dbeReferanse);
    dbeMerket = BoundEdit(dsoEdit, "dbeMerket", QStringLiteral("MERKET"));
    form->addRow(QStringLiteral("Merket:"), dbeMerket);
    dbeSted = BoundEdit(dsoEdit, "dbeSted", QStringLiteral("STED"));
    form->addRow(QStringLiteral("Uttakssted:"), dbeSted);
    auto* readerRow = new QWidget(group);
    readerRow->setMinimumSize(150, 26);
    vxVurdAv = UserCodeLookUp(readerRow, dsoEdit, "vxVurdAv", QStringLiteral("VURDAV"));
    vxVurdAv->setGeometry(0, 0, 70, vxVurdAv->sizeHint().height());
    // The filter lets eventFilter run ReaderExit when this lookup loses focus.
    vxVurdAv->installEventFilter(this);
    sbOppsett = new QPushButton(QStringLiteral("Oppsett"));
    sbOppsett->setObjectName(QStringLiteral("sbOppsett"));
    sbOppsett->setToolTip(QStringLiteral("Legg til analysene i et analyseoppsett"));
    // The bool result of sbOppsettClick is not used here.
    connect(sbOppsett, &QPushButton::clicked, this, [this] { sbOppsettClick(); });
    auto* reader = new QHBoxLayout;
    reader->addWidget(readerRow, 1);
    reader->addWidget(sbOppsett);
    form->addRow(QStringLiteral("Lest/vurdert av:"), reader);
    return group;
}

void TfrmEdtTsnLab::CreatePages()
{
    pcProve = new QTabWidget;
    pcProve->setObjectName(QStringLiteral("pcProve"));

    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    pcProve->addTab(mmMerknad, QStringLiteral("&Merknader"));

    auto* analyses = new QWidget;
    analyses->setObjectName(QStringLiteral("tsUndersokelser"));
    auto* layout = new QVBoxLayout(analyses);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* listPanel = new QWidget;
    listPanel->setObjectName(QStringLiteral("pnlAnalyser"));
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listPanel, 1);
    layout->addWidget(CreateAssessmentPanel());
    pcProve->addTab(analyses, kUndersokelser);
    // The analysis list is made by class name inside the page and linked on PRVID so it follows
    // the sample; when no list is made, the page holds only the assessment panel.
    if (TfrmBrowse* list = ShowListClass(this, QStringLiteral("TfrmBrwTsnLabAnalyser"), listPanel,
                                         QStringLiteral("frmBrwLabAnalyser")))
        LinkChild(list, QStringLiteral("PRVID"));

    tsOriginal = OriginalDataPage(lblOriginal);
    pcProve->addTab(tsOriginal, QStringLiteral("Originale laboratoriedata"));
    // Index 1 is the analyses page: remarks are 0 and original data 2, and ShowAssessment relies
    // on the same index.
    pcProve->setCurrentIndex(1);
}

QWidget* TfrmEdtTsnLab::CreateAssessmentPanel()
{
    gbVurdering = new QGroupBox(QStringLiteral("&Prøvevurdering (Ctrl-Alt-P)"));
    gbVurdering->setObjectName(QStringLiteral("gbVurdering"));
    auto* form = new QFormLayout(gbVurdering);
    const TAssessmentControls controls = AddAssessmentRows(form, dsoEdit);
    cbV = controls.Combos;
    cbVedtak = controls.Decision;
    // Leaving the first assessment combo runs FirstAssessmentExit through eventFilter.
    cbV[0]->installEventFilter(this);
    // What the sample concerns has a combo that is not shown.
    cbGjelder = new TDBVlxComboBox(gbVurdering);
    cbGjelder->setObjectName(QStringLiteral("cbGjelder"));
    QStringList concernItems, concernValues;
    // Codes and texts are appended in the same order, so item i stands for value i.
    for (const TCodePair& p : SampleConcernValues()) {
        concernValues << QString::fromUtf8(p.code);
        concernItems << QString::fromUtf8(p.text);
    }
    cbGjelder->SetItems(concernItems);
    cbGjelder->SetValues(concernValues);
    cbGjelder->Bind(dsoEdit, QStringLiteral("GJELDER"));
    cbGjelder->hide();
    return gbVurdering;
}

void TfrmEdtTsnLab::CreateActions()
{
    acVisVurdering = new QAction(QStringLiteral("Vis/skjul vurderinger"), this);
    acVisVurdering->setObjectName(QStringLiteral("acVisVurdering"));
    acVisVurdering->setCheckable(true);
    acVisVurdering->setChecked(true);
    acVisVurdering->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    acVisVurdering->setToolTip(QStringLiteral("Vis/skjul vurderingsdialogen"));
    acProvevurdering = new QAction(QStringLiteral("Prøvevurdering"), this);
    acProvevurdering->setObjectName(QStringLiteral("acProvevurdering"));
    acProvevurdering->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    for (QAction* a : {acVisVurdering, acProvevurdering}) {
        // Window-wide context makes the shortcuts work from any control in the window, not just
        // the toolbar.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        tbEdit->addAction(a);
    }
    connect(acVisVurdering, &QAction::toggled, this, [this] { ApplyAssessmentVisibility(); });
    connect(acProvevurdering, &QAction::triggered, this, [this] { ShowAssessment(); });
    // A copy of a sample takes its analyses with it.
    disconnect(acGenerate, &QAction::triggered, nullptr, nullptr);
    connect(acGenerate, &QAction::triggered, this, [this] { GenerateSample(); });
}

// ---------------------------------------------------------------- following the record

void TfrmEdtTsnLab::OnRecordChange()
{
    const TableDataSet* t = EditTable();
    // The snapshot is taken only while browsing a non-empty record, so during an edit it still
    // holds the values from before the edit, which Save compares with.
    if (t && t->active() && !t->isEmpty() && t->state() == DataSetState::Browse)
        shownAssessment_ = std::make_unique<TSampleAssessment>(TSampleAssessment::Of(*t));
    ShowKindAndJournal();
    QString text;
    // Original lab text is asked for only when not editing; an empty text hides the "Originale
    // laboratoriedata" tab.
    if (t && t->active() && !t->isEmpty() && !t->editing())
        module_->LabOriginText(text);
    lblOriginal->setText(zv::sys::displayText(text));
    pcProve->setTabVisible(pcProve->indexOf(tsOriginal), !text.isEmpty());
    ApplyAssessmentVisibility();
}

void TfrmEdtTsnLab::OnStateChange()
{
    const TableDataSet* t = EditTable();
    // A sample gets analyses once it is stored.
    sbOppsett->setEnabled(t && t->active() && t->state() != DataSetState::Insert && !t->isEmpty());
    if (t && !t->editing())
        ShowKindAndJournal();
    // A new sample starts at its place (or its material when the place
    // comes from the window that made it), not where the last one ended.
    const bool inserting = t && t->state() == DataSetState::Insert;
    // Focus moves only on the step into Insert; wasInserting_ holds the previous state so later
    // state changes during the same insert leave focus alone.
    if (inserting && !wasInserting_) {
        QWidget* first = edTilFra->isEnabled() ? static_cast<QWidget*>(edTilFra) : cbMateriale;
        first->setFocus();
    }
    wasInserting_ = inserting;
}

void TfrmEdtTsnLab::ShowKindAndJournal()
{
    const TableDataSet* t = EditTable();
    const bool has = t && t->active() && !t->isEmpty();
    const QString jrnlnr = has ? FieldText(*t, "JRNLNR") : QString();
    // Decides whether JRNLNR is a number: AAR "26" with JRNLNR " 113" shows "26/113", while JRNLNR
    // "A1" shows the trimmed PRVID instead.
    bool number = false;
    jrnlnr.trimmed().toInt(&number);
    lblLab->setText(has ? FieldText(*t, "LABID") : QString());
    lblJrnlnr->setText(!has ? QString()
                            : number ? FieldText(*t, "AAR") + QLatin1Char('/') + jrnlnr.trimmed()
                                     : FieldText(*t, "PRVID").trimmed());
    lblProvenr->setText(has ? FieldText(*t, "PRONR").trimmed() : QString());
    // The kind text is left as it was while the record is being edited.
    if (!t || !t->editing()) {
        QString kind;
        module_->KindText(kind);
        lblProvetype->setText(kind);
    }
}

void TfrmEdtTsnLab::ApplyAssessmentVisibility()
{
    const TableDataSet* t = EditTable();
    // Both actions and the panel depend on the sample's TYPE; the panel also needs the show toggle
    // checked.
    const bool assessed = t && t->active() && TypeHasAssessment(FieldText(*t, "TYPE"));
    acVisVurdering->setVisible(assessed);
    acProvevurdering->setVisible(assessed);
    gbVurdering->setVisible(assessed && acVisVurdering->isChecked());
}

void TfrmEdtTsnLab::ShowAssessment()
{
    // Does nothing when the sample type has no assessment.
    if (!acProvevurdering->isVisible())
        return;
    acVisVurdering->setChecked(true);
    pcProve->setCurrentIndex(1);
    cbV[0]->setFocus();
}

bool TfrmEdtTsnLab::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus loss is acted on, and every event still goes on to the base filter.
    if (event->type() == QEvent::FocusOut) {
        if (watched == vxVurdAv)
            ReaderExit();
        else if (watched == cbV[0])
            FirstAssessmentExit();
    }
    return TfrmEdit::eventFilter(watched, event);
}

// The read date belongs to a reader: leaving the field empty reads nothing.
void TfrmEdtTsnLab::ReaderExit()
{
    TableDataSet* t = EditTable();
    // Stamps today's date only when LEST is still empty and a reader is named, so an existing read
    // date is never replaced.
    if (t && t->editing() && t->field(QStringLiteral("LEST")).isNull()
        && !FieldText(*t, "VURDAV").trimmed().isEmpty())
        t->field(QStringLiteral("LEST")).setValue(zv::sys::Clock::current().today());
}

void TfrmEdtTsnLab::FirstAssessmentExit()
{
    TfrmInfoVurd info(this);
    info.ShowIfWanted();
}

// ---------------------------------------------------------------- saving

bool TfrmEdtTsnLab::Validate()
{
    TableDataSet* t = EditTable();
    if (!t)
        return TfrmEdit::Validate();
    // Only for a stored record being edited, not a new one: an empty reader becomes the current
    // user before the required fields are checked.
    if (t->state() == DataSetState::Edit && FieldText(*t, "VURDAV").trimmed().isEmpty()) {
        QString user;
        CurrentUserCode(user);
        t->field(QStringLiteral("VURDAV")).setValue(user);
    }
    // Place (VIRID) and material are required; a blank or spaces-only value fails with the message
    // in ErrorText.
    if (FieldText(*t, "VIRID").trimmed().isEmpty() || FieldText(*t, "MATERIALE").trimmed().isEmpty()) {
        ErrorText =
            QStringLiteral("Du har ikke fylt ut alle nødvendige felter!\rDu må registrere prøvested og materiale.");
        return false;
    }
    return TfrmEdit::Validate();
}

bool TfrmEdtTsnLab::Save()
{
    TableDataSet* t = EditTable();
    // Whether the assessment changed must be worked out before the base Save, since after it the
    // record is no longer in Edit.
    const bool existing = t && t->state() == DataSetState::Edit;
    const bool changed =
        existing && shownAssessment_ && !TSampleAssessment::Of(*t).SameAssessment(*shownAssessment_);
    if (!TfrmEdit::Save())
        return false;
    // Nothing more when the assessment is unchanged, the record was new, or the record is still in
    // edit after saving.
    if (!changed || !t || t->editing())
        return true;
    // A copy: giving the series the assessment shows the sample again.
    const TSampleAssessment saved = TSampleAssessment::Of(*t);
    // Refreshing the snapshot keeps a later save without changes from asking again.
    shownAssessment_ = std::make_unique<TSampleAssessment>(saved);
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du sette lik prøvevurdering\rfor alle prøvene i prøveserien?"),
                                  QStringLiteral("Prøveinfo")))
        return true;
    // The series key joins AAR and JRNLNR, brought to widths 2 and 4 by PadRight.
    const QString series = PadRight(FieldText(*t, "AAR"), 2) + PadRight(FieldText(*t, "JRNLNR"), 4);
    module_->CopyAssessmentToSeries(series, saved, false);
    return true;
}

uint32_t TfrmEdtTsnLab::GenerateSample()
{
    // Returns the record number of the new copy, or 0 when there is no current sample or any step
    // fails.
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty())
        return 0;
    // The source's PRVID and date taken are read before Generate moves the table to the new
    // record.
    const QString prvid = FieldText(*t, "PRVID");
    const QDate taken = t->field(QStringLiteral("TATTUT")).asDate();
    Generate();
    // If Generate left no new record in Insert, nothing was made.
    if (t->state() != DataSetState::Insert)
        return 0;
    t->field(QStringLiteral("TATTUT")).setValue(taken);
    if (!Save())
        return 0;
    // The copy's PRVID is read after Save, then the source's analyses are copied to it; the copy
    // is left in edit state.
    module_->CopyAnalyses(prvid, FieldText(*t, "PRVID"));
    UpdateRelations();
    t->edit();
    return t->recNo();
}

// ---------------------------------------------------------------- set-ups

bool TfrmEdtTsnLab::sbOppsettClick()
{
    TableDataSet* t = EditTable();
    // Same condition that enables the button: a stored, non-empty sample.
    if (!t || !t->active() || t->isEmpty() || t->state() == DataSetState::Insert)
        return false;
    TfrmBrwOppsett picker(this);
    // The picker lists the set-ups for the sample's BRANKODE.
    picker.LoadSetupNames(FieldText(*t, "BRANKODE").trimmed());
    if (picker.exec() != QDialog::Accepted)
        return false;
    TdmEdtTsnLabAnalyser adder(this);
    adder.setObjectName(QStringLiteral("dmOppsett"));
    // A TZvError from creating the module or adding analyses is shown as an error; the page switch
    // and refresh below run either way.
    try {
        adder.DoCreate();
        adder.AddSetupAnalyses(FieldText(*t, "PRVID"), picker.ChosenAnalyses());
    } catch (const TZvError& e) {
        Dialogs::current().error(e.text());
    }
    // The analyses page is found by its object name, since its index is not kept in a member.
    pcProve->setCurrentIndex(pcProve->indexOf(pcProve->findChild<QWidget*>(QStringLiteral("tsUndersokelser"))));
    // The first browse child found is asked to re-read its rows so the added analyses show.
    if (auto* analyses = findChild<TfrmBrowse*>(); analyses && analyses->ListTable())
        analyses->ListTable()->refresh();
    UpdateRelations();
    return true;
}
