/*
 * Builds the edit windows for the small code tables and registers each one under its class name.
 * The tables are the kinds kept in NMK50 (geographic places, chains, miscellaneous texts, first
 * REKV digits, projects, sample takers, examinations, archive class codes, macros and analyses),
 * plus countries, postcodes and municipalities. TfrmEdtCodeTable::Build creates the window's data
 * module, runs its DoCreate, takes the module's table as the edit data set and lays out a form;
 * AddEdit and AddMemo then append controls bound to dsoEdit, so Build has to come first. Controls
 * that are not plain bound edits are refreshed from dsoEdit's dataChange and stateChange signals.
 * The postcode and municipality windows enable "Lagre" only for a complete record, and refuse to
 * close while a record is being edited.
 */
#include "zvEdtCodeTables.h"

#include "CodeTableRules.h"
#include "zvBrwMakro.h"
#include "zvdmCodeTables.h"

#include "framework/FormClassRegistry.h"
#include "framework/LookUpSettings.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// Creates a line edit whose binder ties it to `field` of `source`, passing `upperCase` as the
// binder's option. The object name lets other code find the control with findChild.
QLineEdit* NewEdit(zv::db::DataSource* source, const char* name, const QString& field, bool upperCase = false)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    new zv::db::LineEditBinder(e, source, field, {upperCase});
    return e;
}

// The history and label actions mean nothing for these records.
void HideAddresseeActions(QWidget* window)
{
    // An action whose name is not found on the window is skipped, so a window that lacks any of
    // the three still builds.
    for (const char* name : {"acHistorikk", "acLabelprint", "acLabelDlg"})
        if (auto* a = window->findChild<QAction*>(QString::fromLatin1(name))) {
            a->setEnabled(false);
            a->setVisible(false);
        }
}

// False for a null table, for an inactive one and for one that is not being edited, so callers can
// pass EditTable() without checking it first.
bool Editing(const TableDataSet* t)
{
    return t && t->active() && t->editing();
}

} // namespace

// ---------------------------------------------------------------- one kind of NMK50

TfrmEdtCodeTable::TfrmEdtCodeTable(QWidget* owner) : TfrmEdit(owner) {}

// The factory creates the module under `moduleName`, and DoCreate runs before the table is read
// from it. A window that already has an edit table keeps it, and `table` is used only when it has
// none. form_ stays null until this runs, so AddEdit, AddMemo and Form() rely on Build having been
// called.
void TfrmEdtCodeTable::Build(const std::function<QObject*(QObject*)>& moduleClass, const QString& moduleName,
                             TableDataSet* (*table)(QObject* module))
{
    // The cast assumes that every factory passed in makes a TdmStandard.
    auto* module = static_cast<TdmStandard*>(CreateDataModule(moduleClass, moduleName));
    module->DoCreate();
    if (!EditTable()) SetEditDataSet(table(module));
    auto* layout = new QVBoxLayout(pnlClient);
    form_ = new QFormLayout;
    layout->addLayout(form_);
    resize(480, 220);
}

// Null when the window's data module is not a TdmEdtCodeKind. SetupKind and
// TfrmEdtKoder::showEvent call through the result without checking it.
TdmEdtCodeKind* TfrmEdtCodeTable::CodeModule() const
{
    return qobject_cast<TdmEdtCodeKind*>(DataModule);
}

// A width of zero or less leaves the edit as wide as the form makes it. The row goes at the end of
// the form, below the ones added before it.
QLineEdit* TfrmEdtCodeTable::AddEdit(const char* name, const QString& caption, const QString& field, bool upperCase,
                                     int width)
{
    QLineEdit* e = NewEdit(dsoEdit, name, field, upperCase);
    if (width > 0) e->setMaximumWidth(width);
    form_->addRow(caption, e);
    return e;
}

// The group box is added to the vertical layout that Build put on pnlClient, with stretch 1, so
// the memo takes the spare height. Each call resizes the window to 520×380. A later resize in the
// constructor wins, as in the analyses window (560×720).
QPlainTextEdit* TfrmEdtCodeTable::AddMemo(const char* name, const QString& title, const QString& field)
{
    auto* box = new QGroupBox(title);
    auto* memo = new QPlainTextEdit(box);
    memo->setObjectName(QString::fromLatin1(name));
    new zv::db::PlainTextBinder(memo, dsoEdit, field);
    (new QVBoxLayout(box))->addWidget(memo);
    static_cast<QVBoxLayout*>(pnlClient->layout())->addWidget(box, 1);
    resize(520, 380);
    return memo;
}

namespace {

// The factory that Build takes; it creates a `Module` owned by the object it is given.
template <class Module>
std::function<QObject*(QObject*)> ModuleClass()
{
    return [](QObject* o) { return new Module(o); };
}

// The cast is sound only for modules derived from TdmEdtCodeKind, which is what every factory used
// together with this function produces.
TableDataSet* Nmk50Of(QObject* module)
{
    return static_cast<TdmEdtCodeKind*>(module)->tNmk50;
}

} // namespace

TfrmEdtGeo::TfrmEdtGeo(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtGeo"));
    setWindowTitle(QStringLiteral("Geografiske steder"));
    HelpContext = 2050;
    Build(ModuleClass<TdmEdtGeo>(), QStringLiteral("dmEdtGeo"), Nmk50Of);
    AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), false, 90);
    AddEdit("dbeTekst", QStringLiteral("Geografisk sted:"), QStringLiteral("TEKST"));
    // SetItems supplies the texts shown and SetValues the codes written to PLSU; an item and its
    // value correspond by position.
    cboSone = new TDBVlxComboBox;
    cboSone->setObjectName(QStringLiteral("cboSone"));
    cboSone->SetItems(GeoZoneItems());
    cboSone->SetValues(GeoZoneValues());
    cboSone->Bind(dsoEdit, QStringLiteral("PLSU"));
    Form()->addRow(QStringLiteral("Tilhører sone:"), cboSone);
}

TfrmEdtKjede::TfrmEdtKjede(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtKjede"));
    setWindowTitle(QStringLiteral("Kjede"));
    Build(ModuleClass<TdmEdtKjede>(), QStringLiteral("dmEdtKjede"), Nmk50Of);
    AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), false, 90);
    AddEdit("dbeTekst", QStringLiteral("Kjede:"), QStringLiteral("TEKST"));
}

TfrmEdtDivTekster::TfrmEdtDivTekster(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtDivTekster"));
    setWindowTitle(QStringLiteral("Diverse tekster"));
    Build(ModuleClass<TdmEdtDivTekster>(), QStringLiteral("dmEdtDivTekster"), Nmk50Of);
    AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), false, 90);
    AddEdit("dbeTekst", QStringLiteral("Tekst:"), QStringLiteral("TEKST"));
}

TfrmEdtOneTwo::TfrmEdtOneTwo(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtOneTwo"));
    setWindowTitle(QStringLiteral("Første 2 siffer i REKV-kode"));
    HelpContext = 2050;
    Build(ModuleClass<TdmEdtOneTwo>(), QStringLiteral("dmEdtOneTwo"), Nmk50Of);
    AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), false, 90);
    AddEdit("dbeTekst", QStringLiteral("Tekst:"), QStringLiteral("TEKST"));
}

// ---------------------------------------------------------------- projects and sample takers

TfrmEdtProsjekt::TfrmEdtProsjekt(QWidget* owner) : TfrmEdtProsjekt(owner, QStringLiteral("L"))
{
    // Build has already opened the module on "L" through the delegated constructor. SetupKind then
    // sets KindLetter and the title, and repeats SetKind on the module.
    SetupKind();
}

// Both the project window and the sample-taker window build through here. `kind` is captured by
// the factory so that the module gets its kind before DoCreate opens its table.
TfrmEdtProsjekt::TfrmEdtProsjekt(QWidget* owner, const QString& kind) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtProsjekt"));
    HelpContext = 2086;
    Kind = akTabell;
    PrimaryKey = QStringLiteral("NMK50");
    // The module opens its table on this window's kind, not first on the
    // projects' and then again on the sample takers'.
    Build(
        [kind](QObject* o) {
            auto* module = new TdmEdtProsjekt(o);
            module->SetKind(kind);
            return module;
        },
        QStringLiteral("dmEdtProsjekt"), Nmk50Of);
    dbeKode = AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), true, 90);
    dbeTekst = AddEdit("dbeTekst", QStringLiteral("Tekst:"), QStringLiteral("TEKST"));
    AddMemo("mmMerknad", QStringLiteral("Merknader"), QStringLiteral("MERKNAD"));
}

void TfrmEdtProsjekt::SetupKind()
{
    KindLetter = QStringLiteral("L");
    setWindowTitle(QStringLiteral("Prosjekter"));
    CodeModule()->SetKind(KindLetter);
}

// ErrorText is set before the check, whether the check passes or fails. The test reads the edits'
// text rather than the fields, so an empty code or an empty text refuses the save.
bool TfrmEdtProsjekt::Validate()
{
    ErrorText = QStringLiteral("Du må fylle ut:\rKode \rog Tekst");
    return !dbeKode->text().isEmpty() && !dbeTekst->text().isEmpty();
}

// Passing "W" makes the module open on the sample takers from the start. Calling SetupKind here
// then gives the window the "W" letter and the "Prøvetagere" title.
TfrmEdtProvetager::TfrmEdtProvetager(QWidget* owner) : TfrmEdtProsjekt(owner, QStringLiteral("W"))
{
    setObjectName(QStringLiteral("frmEdtProvetager"));
    SetupKind();
}

void TfrmEdtProvetager::SetupKind()
{
    KindLetter = QStringLiteral("W");
    setWindowTitle(QStringLiteral("Prøvetagere"));
    CodeModule()->SetKind(KindLetter);
}

// ---------------------------------------------------------------- examinations

TfrmEdtMhvTabMhd::TfrmEdtMhvTabMhd(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtMhvTabMhd"));
    setWindowTitle(QStringLiteral("Undersøkelser"));
    Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMK50");
    Build(ModuleClass<TdmEdtMhvTabMhd>(), QStringLiteral("dmEdtMhvTabMhd"), Nmk50Of);
    // The findings name an examination by four characters.
    zv::db::LimitTypedWidth(AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), true, 90), 4);
    AddEdit("dbeTekst", QStringLiteral("Undersøkelse:"), QStringLiteral("TEKST"));
    AddEdit("dbeBenevning", QStringLiteral("Benevning:"), QStringLiteral("KORTTEKST"), false, 120);
}

// ---------------------------------------------------------------- archive class codes

TfrmEdtKoder::TfrmEdtKoder(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtKoder"));
    setWindowTitle(QStringLiteral("Koder...."));
    Build(ModuleClass<TdmEdtKoder>(), QStringLiteral("dmEdtKoder"), Nmk50Of);
    dbeKode = AddEdit("dbeKode", QStringLiteral("Kode:"), QStringLiteral("KODE"), false, 90);
    AddEdit("dbeTekst", QStringLiteral("Tekst:"), QStringLiteral("TEKST"));
    AddMemo("mmMerknad", QStringLiteral("Merknader"), QStringLiteral("MERKNAD"));
}

// This runs on every show, not once. The kind comes from the T field of the record shown. When
// that is blank, the module's own kind is used instead. SetKind runs only for a non-blank kind.
// The caption, OrigCaption and the code's typed width all follow the kind that was chosen.
void TfrmEdtKoder::showEvent(QShowEvent* event)
{
    TfrmEdtCodeTable::showEvent(event);
    const TableDataSet* t = EditTable();
    QString kind = t ? ShownText(*t, "T") : QString();
    // A kind without any record yet: the one the window was opened on.
    if (kind.trimmed().isEmpty()) kind = CodeModule()->Kind();
    if (!kind.trimmed().isEmpty()) CodeModule()->SetKind(kind);
    setWindowTitle(ClassCodeCaption(kind));
    OrigCaption = windowTitle();
    zv::db::LimitTypedWidth(dbeKode, ClassCodeWidth(kind));
}

// ---------------------------------------------------------------- text macros

TfrmEdtMakro::TfrmEdtMakro(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtMakro"));
    setWindowTitle(QStringLiteral("Makro"));
    HelpContext = 2870;
    // Kind and PrimaryKey are set only when the window is opened from a browse; otherwise the base
    // class keeps its own values.
    if (Browse) {
        Kind = akTabell;
        PrimaryKey = QStringLiteral("NMK50");
    }
    Build(ModuleClass<TdmEdtMakro>(), QStringLiteral("dmEdtMakro"), Nmk50Of);
    AddEdit("dbeTekst", QStringLiteral("Makronavn:"), QStringLiteral("TEKST"));
    AddMemo("mmMerknad", QStringLiteral("Makrotekst"), QStringLiteral("MERKNAD"));
    HideAddresseeActions(this);
}

// Gives the trimmed macro name only in browse mode with an edit table present; in every other case
// it returns an empty string.
QString TfrmEdtMakro::CaptionText()
{
    const TableDataSet* t = EditTable();
    return Browse && t ? ShownText(*t, "TEKST").trimmed() : QString();
}

// ---------------------------------------------------------------- analyses

TfrmEdtAnalyser::TfrmEdtAnalyser(QWidget* owner) : TfrmEdtCodeTable(owner)
{
    setObjectName(QStringLiteral("frmEdtAnalyser"));
    setWindowTitle(QStringLiteral("Analyser"));
    Kind = akLab;
    PrimaryKey = QStringLiteral("NMK50");
    Build(ModuleClass<TdmEdtAnalyse>(), QStringLiteral("dmEdtAnalyse"), Nmk50Of);
    AddEdit("dbeKode", QStringLiteral("Analysekode:"), QStringLiteral("KODE"), true, 90);
    AddEdit("dbeTekst", QStringLiteral("Tekst:"), QStringLiteral("TEKST"));
    // The look-up is set up only when dmLookup exists. Its extra button opens the editor of the
    // same case-officer table and checks dmLookup again when it is clicked.
    auto* saksbeh = new TVxDbLookUp(pnlClient);
    saksbeh->setObjectName(QStringLiteral("edSaksbeh"));
    saksbeh->ExtraBtnShow = true;
    if (dmLookup) SetLookUp(*saksbeh, {dmLookup->tSaksbeh, "KODE", "TEKST", "I", "T", "NMK502"});
    saksbeh->OnExtraBtnClick = [] {
        if (dmLookup) EditLookupTable(dmLookup->tSaksbeh, QStringLiteral("Saksbeh"));
    };
    saksbeh->Bind(dsoEdit, QStringLiteral("SAKSBEH"));
    Form()->addRow(QStringLiteral("Analyseansvarlig:"), saksbeh);
    AddMemo("mmKorttekst", QStringLiteral(" Korttekst "), QStringLiteral("KORTTEKST"))->setMaximumHeight(60);
    auto* box = new QGroupBox(QStringLiteral("Analyseoppsett"));
    auto* form = new QFormLayout(box);
    // Called with empty PLSU and DIVERSE values only to get the list of captions. One read-only
    // label is made per entry, in order, and ShowPackedValues later fills packed_ by the same
    // index.
    for (const TPackedValue& v : AnalysisPackedValues(QString(), QString())) {
        auto* label = new QLabel;
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        packed_ << label;
        form->addRow(v.Caption, label);
    }
    static_cast<QVBoxLayout*>(pnlClient->layout())->addWidget(box);
    AddMemo("mmMerknad", QStringLiteral("Merknader"), QStringLiteral("MERKNAD"));
    // New analysis codes are made in the laboratory's code window.
    DataSetInsert1->setVisible(false);
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { ShowPackedValues(); });
    ShowPackedValues();
    resize(560, 720);
}

// Reads PLSU and DIVERSE from the record shown; with no edit table, both are empty. Only the first
// min(labels, values) labels are written. For example, with 3 labels and 2 values, the third label
// keeps its earlier text.
void TfrmEdtAnalyser::ShowPackedValues()
{
    const TableDataSet* t = EditTable();
    const QList<TPackedValue> values =
        AnalysisPackedValues(t ? ShownText(*t, "PLSU") : QString(), t ? ShownText(*t, "DIVERSE") : QString());
    for (int i = 0; i < packed_.size() && i < values.size(); ++i) packed_[i]->setText(values[i].Value.trimmed());
}

// ---------------------------------------------------------------- countries

TfrmEdtLand::TfrmEdtLand(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtLand"));
    setWindowTitle(QStringLiteral("Land"));
    auto* module = static_cast<TdmEdtLand*>(
        CreateDataModule([](QObject* o) { return new TdmEdtLand(o); }, QStringLiteral("dmEdtLand")));
    module->DoCreate();
    if (!EditTable()) SetEditDataSet(module->tNmkLand);
    auto* form = new QFormLayout(pnlClient);
    QLineEdit* kode = NewEdit(dsoEdit, "dbeKode", QStringLiteral("KODE"), true);
    kode->setMaximumWidth(50);
    form->addRow(QStringLiteral("Kode"), kode);
    form->addRow(QStringLiteral("Land"), NewEdit(dsoEdit, "dbeLand", QStringLiteral("LAND")));
    auto* eos = new QWidget;
    auto* row = new QHBoxLayout(eos);
    row->setContentsMargins(0, 0, 0, 0);
    rbJa = new QRadioButton(QStringLiteral("Ja"));
    rbJa->setObjectName(QStringLiteral("rbJa"));
    rbNei = new QRadioButton(QStringLiteral("Nei"));
    rbNei->setObjectName(QStringLiteral("rbNei"));
    imgEos = new QLabel(QStringLiteral("EØS"));
    imgEos->setObjectName(QStringLiteral("imgEos"));
    imgEos->setAlignment(Qt::AlignCenter);
    imgEos->setFixedSize(54, 36);
    imgEos->setStyleSheet(QStringLiteral("background:#003399;color:#ffcc00;font-weight:bold;"));
    row->addWidget(rbJa);
    row->addWidget(rbNei);
    row->addWidget(imgEos);
    row->addStretch();
    form->addRow(QStringLiteral("EØS-land"), eos);
    // The buttons write "J" or "N" as the user picks one; the record decides
    // which is shown.
    for (auto [button, value] : {std::pair{rbJa, "J"}, std::pair{rbNei, "N"}})
        connect(button, &QRadioButton::clicked, this, [this, value = QString::fromLatin1(value)] {
            TableDataSet* t = EditTable();
            if (t && t->active() && FormHasRight(Kind, rtChange)) dsoEdit->write(t->field(QStringLiteral("EOS")), value);
            ShowEos();
        });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { ShowEos(); });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { ShowEos(); });
    HideAddresseeActions(this);
    ShowEos();
    resize(420, 200);
}

// The buttons follow the trimmed EOS text, and the EØS flag is visible only while "Ja" is checked.
void TfrmEdtLand::ShowEos()
{
    const TableDataSet* t = EditTable();
    const QString eos = t ? ShownText(*t, "EOS").trimmed() : QString();
    rbJa->setChecked(eos == QLatin1String("J"));
    rbNei->setChecked(eos == QLatin1String("N"));
    imgEos->setVisible(rbJa->isChecked());
}

// ---------------------------------------------------------------- postcodes

TfrmEdtPostnr::TfrmEdtPostnr(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtPostnr"));
    setWindowTitle(QStringLiteral("Postnr. og sted"));
    HelpContext = 2070;
    Kind = akTabell;
    PrimaryKey = QStringLiteral("NMK52");
    auto* module = static_cast<TdmEdtPostnr*>(
        CreateDataModule([](QObject* o) { return new TdmEdtPostnr(o); }, QStringLiteral("dmEdtPostnr")));
    module->DoCreate();
    if (!EditTable()) SetEditDataSet(module->tNmk52);
    auto* form = new QFormLayout(pnlClient);
    dbePostnr = NewEdit(dsoEdit, "dbePostnr", QStringLiteral("POSTNR"));
    dbePostnr->setMaximumWidth(60);
    form->addRow(QStringLiteral("Postnummer"), dbePostnr);
    dbePoststed = NewEdit(dsoEdit, "dbePoststed", QStringLiteral("POSTSTED"), true);
    form->addRow(QStringLiteral("Poststed"), dbePoststed);
    edKommune = new TVxDbLookUp(pnlClient);
    edKommune->setObjectName(QStringLiteral("edKommune"));
    edKommune->ExtraBtnShow = false;
    if (dmLookup) SetLookUp(*edKommune, {dmLookup->tKommune, "KOMMUNENR", "KOMMUNE", "", "", "NMK532"});
    edKommune->Bind(dsoEdit, QStringLiteral("KOMMUNENR"));
    edKommune->setMaxLength(4);
    form->addRow(QStringLiteral("Kommunenr"), edKommune);
    // The municipality look-up is connected as a QLineEdit, so typing in any of the three fields
    // re-evaluates "Lagre" at once.
    for (QLineEdit* e : {dbePostnr, dbePoststed, static_cast<QLineEdit*>(edKommune)})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateSave(); });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { UpdateSave(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { UpdateSave(); });
    HideAddresseeActions(this);
    UpdateSave();
    resize(460, 200);
}

// "Lagre" only for a complete postcode, as it is typed.
void TfrmEdtPostnr::UpdateSave()
{
    // When no record is being edited, the enabled state of "Lagre" is left as it is. While
    // editing, it requires both the change right and a complete postcode, municipality number and
    // place name.
    if (Editing(EditTable()))
        DataSetPost1->setEnabled(FormHasRight(Kind, rtChange) &&
                                 PostcodeComplete(dbePostnr->text(), edKommune->text(), dbePoststed->text()));
}

void TfrmEdtPostnr::closeEvent(QCloseEvent* event)
{
    // The close is refused while a record is being edited. Ignoring the event keeps the window
    // open, and the base close handling runs only when no edit is in progress.
    if (Editing(EditTable())) {
        Dialogs::current().warning(QStringLiteral("Kan ikke avslutte, du må lagre først."), QStringLiteral("Postnr..."));
        event->ignore();
        return;
    }
    TfrmEdit::closeEvent(event);
}

// ---------------------------------------------------------------- municipalities

TfrmEdtKommune::TfrmEdtKommune(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtKommune"));
    setWindowTitle(QStringLiteral("Kommune"));
    HelpContext = 2060;
    Kind = akTabell;
    PrimaryKey = QStringLiteral("NMK53");
    auto* module = static_cast<TdmEdtKommune*>(
        CreateDataModule([](QObject* o) { return new TdmEdtKommune(o); }, QStringLiteral("dmEdtKommune")));
    module->DoCreate();
    if (!EditTable()) SetEditDataSet(module->tNmk52);
    auto* form = new QFormLayout(pnlClient);
    dbeKommunenr = NewEdit(dsoEdit, "dbeKommunenr", QStringLiteral("KOMMUNENR"));
    dbeKommunenr->setMaxLength(4);
    dbeKommunenr->setMaximumWidth(60);
    form->addRow(QStringLiteral("Kommunenr"), dbeKommunenr);
    dbeKommune = NewEdit(dsoEdit, "dbeKommune", QStringLiteral("KOMMUNE"), true);
    form->addRow(QStringLiteral("Kommune"), dbeKommune);
    for (QLineEdit* e : {dbeKommunenr, dbeKommune})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateSave(); });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { UpdateSave(); });
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this] { UpdateSave(); });
    HideAddresseeActions(this);
    UpdateSave();
    resize(420, 160);
}

void TfrmEdtKommune::UpdateSave()
{
    // The same rule as for postcodes: with no edit in progress nothing changes, and during an edit
    // "Lagre" needs both the change right and a complete municipality.
    if (Editing(EditTable()))
        DataSetPost1->setEnabled(FormHasRight(Kind, rtChange) && MunicipalityComplete(dbeKommunenr->text(), dbeKommune->text()));
}

bool TfrmEdtKommune::Validate()
{
    // Uses the same MunicipalityComplete test that enables "Lagre", so a save is refused exactly
    // when the button would be disabled.
    ErrorText = QStringLiteral("Kommunenr må ha fire siffer, og kommunen må ha et navn.");
    return MunicipalityComplete(dbeKommunenr->text(), dbeKommune->text());
}

void TfrmEdtKommune::closeEvent(QCloseEvent* event)
{
    // As for postcodes, closing is blocked while a record is being edited, with a warning that the
    // user must save first.
    if (Editing(EditTable())) {
        Dialogs::current().warning(QStringLiteral("Kan ikke avslutte, du må lagre først."), QStringLiteral("Kommune..."));
        event->ignore();
        return;
    }
    TfrmEdit::closeEvent(event);
}

void InstallCodeTableWindows()
{
    // Each window is registered under its class name as a string. TfrmBrwMakro, registered last,
    // goes in as a plain form class and not as an edit form.
    RegisterEditForm<TfrmEdtGeo>(QStringLiteral("TfrmEdtGeo"));
    RegisterEditForm<TfrmEdtKjede>(QStringLiteral("TfrmEdtKjede"));
    RegisterEditForm<TfrmEdtDivTekster>(QStringLiteral("TfrmEdtDivTekster"));
    RegisterEditForm<TfrmEdtOneTwo>(QStringLiteral("TfrmEdtOneTwo"));
    RegisterEditForm<TfrmEdtProsjekt>(QStringLiteral("TfrmEdtProsjekt"));
    RegisterEditForm<TfrmEdtProvetager>(QStringLiteral("TfrmEdtProvetager"));
    RegisterEditForm<TfrmEdtMhvTabMhd>(QStringLiteral("TfrmEdtMhvTabMhd"));
    RegisterEditForm<TfrmEdtKoder>(QStringLiteral("TfrmEdtKoder"));
    RegisterEditForm<TfrmEdtMakro>(QStringLiteral("TfrmEdtMakro"));
    RegisterEditForm<TfrmEdtAnalyser>(QStringLiteral("TfrmEdtAnalyser"));
    RegisterEditForm<TfrmEdtLand>(QStringLiteral("TfrmEdtLand"));
    RegisterEditForm<TfrmEdtPostnr>(QStringLiteral("TfrmEdtPostnr"));
    RegisterEditForm<TfrmEdtKommune>(QStringLiteral("TfrmEdtKommune"));
    RegisterFormClass(QStringLiteral("TfrmBrwMakro"), FormClass<TfrmBrwMakro>());
}
