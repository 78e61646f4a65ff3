#include "zvEdtProver.h"

#include "AnalysisSetups.h"
#include "DBMaskEdit.h"
#include "LabListFields.h"
#include "LabRowNames.h"
#include "LabWindowParts.h"
#include "SeriesSampleRules.h"
#include "frAnalyse.h"
#include "zvBrwProver.h"
#include "zvDlgOppsett.h"
#include "zvdmEdtProver.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

const QString kAddAnalysesCaption = QStringLiteral("Legge til analyser");

TVxDbLookUp* CodeLookUp(QWidget* parent, zv::db::DataSource* source, const char* name, const QString& field,
                        const QString& kind)
{
    auto* e = new TVxDbLookUp(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->ExtraBtnShow = false;
    if (dmLookup) {
        e->FindTable = dmLookup->tKoder;
        e->FindPrefix = kind;
        e->FindPrefixField = QStringLiteral("T");
        e->FindResultKey = QStringLiteral("KODE");
        e->FindEvalString = QStringLiteral("TEKST");
    }
    e->setGeometry(0, 2, 90, e->sizeHint().height());
    e->Bind(source, field);
    return e;
}

// A lookup edit in a row of its own, its result label to its right.
QWidget* LookUpRow(QWidget*& row, int height = 28)
{
    row = new QWidget;
    row->setMinimumSize(320, height);
    return row;
}

} // namespace

TfrmEdtProver::TfrmEdtProver(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtProver"));
    setWindowTitle(QStringLiteral("Labprøver"));
    OrigCaption = windowTitle();
    PrimaryKey = QStringLiteral("PRVNR");
    Kind = akLab;
    CreateModule();
    CreateControls();
    CreateActions();
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            OnRecordChange();
    });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] {
        OnRecordChange();
        UpdateOwnActions();
    });
    OnRecordChange();
    UpdateOwnActions();
    resize(900, 640);
}

TfrmEdtProver::~TfrmEdtProver() = default;

void TfrmEdtProver::CreateModule()
{
    module_ = static_cast<TdmEdtProver*>(
        CreateDataModule([](QObject* o) { return new TdmEdtProver(o); }, QStringLiteral("dmEdtProver")));
    module_->DoCreate();
    SetEditDataSet(module_->tNmkAar);
}

// ---------------------------------------------------------------- building

void TfrmEdtProver::CreateControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    lblProveInfo = new QLabel;
    lblProveInfo->setObjectName(QStringLiteral("lblProveInfo"));
    QFont big = lblProveInfo->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    lblProveInfo->setFont(big);
    layout->addWidget(lblProveInfo);
    layout->addWidget(CreateSampleGroup());
    pcProve = new QTabWidget;
    pcProve->setObjectName(QStringLiteral("pcProve"));
    pcProve->addTab(CreateAnalysisPage(), QStringLiteral("&Analyser"));
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    pcProve->addTab(mmMerknad, QStringLiteral("&Merknader"));
    layout->addWidget(pcProve, 1);
}

QWidget* TfrmEdtProver::CreateSampleGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Prøve"));
    group->setObjectName(QStringLiteral("gbProve"));
    auto* form = new QFormLayout(group);

    QWidget* row = nullptr;
    pnlUttakssted = new QWidget;
    pnlUttakssted->setObjectName(QStringLiteral("pnlUttakssted"));
    auto* place = new QFormLayout(pnlUttakssted);
    place->setContentsMargins(0, 0, 0, 0);
    LookUpRow(row);
    edSted = new TVxDbLookUp(row);
    edSted->setObjectName(QStringLiteral("edSted"));
    edSted->ExtraBtnShow = false;
    edSted->FindTable = module_->tNMk60;
    edSted->FindPrefixField = QStringLiteral("REKV");
    edSted->FindResultKey = QStringLiteral("STED");
    edSted->FindEvalString = QStringLiteral("TEKST");
    edSted->OnSearch = [this](QString&) { edSted->FindPrefix = PadRight(HostRekv(), 6); };
    edSted->setGeometry(0, 2, 90, edSted->sizeHint().height());
    edSted->Bind(dsoEdit, QStringLiteral("STED"));
    edSted->installEventFilter(this);
    place->addRow(QStringLiteral("Uttakssted:"), row);
    form->addRow(pnlUttakssted);

    LookUpRow(row);
    edMateriale = CodeLookUp(row, dsoEdit, "edMateriale", QStringLiteral("MATERIALE"), QStringLiteral("D"));
    form->addRow(QStringLiteral("Materiale:"), row);

    LookUpRow(row);
    VxDbLookUp2 = CodeLookUp(row, dsoEdit, "VxDbLookUp2", QStringLiteral("GJELDER"), QStringLiteral("J"));
    VxDbLookUp2->HasCustomDlg = true;
    VxDbLookUp2->OnCustomDlg = [this] { PickSetup(); };
    VxDbLookUp2->installEventFilter(this);
    form->addRow(QStringLiteral("Oppsett:"), row);

    dbkTattDato = new TDBVlxKalDLG;
    dbkTattDato->setObjectName(QStringLiteral("dbkTattDato"));
    dbkTattDato->Bind(dsoEdit, QStringLiteral("TATTDATO"));
    DBMaskEdit1 = BoundEdit(dsoEdit, "DBMaskEdit1", QStringLiteral("TATTKL"));
    DBMaskEdit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:. ]{0,5}")), DBMaskEdit1));
    DBMaskEdit1->setPlaceholderText(QStringLiteral("tt:mm"));
    DBMaskEdit1->installEventFilter(this);
    auto* taken = new QHBoxLayout;
    taken->addWidget(FixedWidthRow(dbkTattDato, 110));
    taken->addWidget(new QLabel(QStringLiteral("Klokken:")));
    taken->addWidget(FixedWidthRow(DBMaskEdit1, 60));
    taken->addStretch();
    form->addRow(QStringLiteral("Tatt ut:"), taken);

    dbeReferanse = BoundEdit(dsoEdit, "dbeReferanse", QStringLiteral("REFERANSE"));
    form->addRow(QStringLiteral("Referanse:"), dbeReferanse);
    dbeIdent = BoundEdit(dsoEdit, "dbeIdent", QStringLiteral("IDENT"));
    form->addRow(QStringLiteral("Merket:"), FixedWidthRow(dbeIdent, 140));
    return group;
}

QWidget* TfrmEdtProver::CreateAnalysisPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAnalyser"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    const std::pair<const char*, int> titles[] = {{"Kode", 72}, {"Analyse", 260}, {"Resultat", 80}, {"Merknader/utregnet", 0}};
    for (const auto& [title, width] : titles) {
        auto* l = new QLabel(QString::fromUtf8(title));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        if (width)
            l->setFixedWidth(width);
        headerLayout->addWidget(l, width ? 0 : 1);
    }
    // The page's own button for a new analysis, made once the action exists.
    bNew = new QToolButton;
    bNew->setObjectName(QStringLiteral("bNew"));
    bNew->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bNew);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(header);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    rowsHolder_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHolder_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    rowsLayout_->addStretch(1);
    ScrollBox1->setWidget(rowsHolder_);
    layout->addWidget(ScrollBox1, 1);
    return page;
}

void TfrmEdtProver::CreateActions()
{
    auto make = [this](QAction*& a, const char* name, const QString& text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        tbEdit->addAction(a);
    };
    tbEdit->addSeparator();
    make(acNew, "acNew", QStringLiteral("&Ny analyse"));
    bNew->setDefaultAction(acNew);
    make(acOppsett, "acOppsett", QStringLiteral("Nytt &oppsett"));
    make(acSlettAnalyse, "acSlettAnalyse", QStringLiteral("Slett analyse"));
    make(acUp, "acUp", QStringLiteral("Flytt &opp"));
    make(acDown, "acDown", QStringLiteral("Flytt &ned"));
    connect(acNew, &QAction::triggered, this, [this] { NewAnalysis(); });
    connect(acOppsett, &QAction::triggered, this, [this] { NewSetup(); });
    connect(acSlettAnalyse, &QAction::triggered, this, [this] { DeleteAnalysis(); });
    connect(acUp, &QAction::triggered, this, [this] { MoveAnalysis(-1); });
    connect(acDown, &QAction::triggered, this, [this] { MoveAnalysis(+1); });
    disconnect(acGenerate, &QAction::triggered, nullptr, nullptr);
    connect(acGenerate, &QAction::triggered, this, [this] { GenerateSamples(); });
}

void TfrmEdtProver::UpdateOwnActions()
{
    const TableDataSet* t = EditTable();
    const bool has = t && t->active() && (!t->isEmpty() || t->editing());
    const bool browsing = has && t->state() == DataSetState::Browse;
    const int rows = int(AnalysisRows().size());
    acNew->setEnabled(has && !Text("MATERIALE").trimmed().isEmpty() && FormHasRight(Kind, rtChange));
    acOppsett->setEnabled(browsing && !Text("GJELDER").trimmed().isEmpty() && FormHasRight(Kind, rtCreate));
    acSlettAnalyse->setEnabled(currentRow_ > 0 && currentRow_ <= rows && FormHasRight(Kind, rtChange));
    acUp->setEnabled(currentRow_ > 1 && currentRow_ <= rows);
    acDown->setEnabled(rows >= 2 && currentRow_ > 0 && currentRow_ < rows);
    acGenerate->setEnabled(browsing && FormHasRight(Kind, rtCreate));
}

// ---------------------------------------------------------------- the record

QString TfrmEdtProver::RecordName()
{
    const TableDataSet* t = EditTable();
    return t && t->active() && !t->isEmpty() ? SampleRowName(*t) : TfrmEdit::RecordName();
}

QString TfrmEdtProver::Text(const char* field) const
{
    return RecordText(EditTable(), field);
}

void TfrmEdtProver::SetField(const char* field, const QString& value)
{
    SetRecordField(EditTable(), field, value);
}

bool TfrmEdtProver::Editing() const
{
    const TableDataSet* t = EditTable();
    return t && t->editing();
}

QString TfrmEdtProver::HostRekv() const
{
    const auto* list = qobject_cast<const TfrmBrwProver*>(Browse.data());
    return list ? list->HostRekv() : QString();
}

QString TfrmEdtProver::HostSeriesKey() const
{
    const auto* list = qobject_cast<const TfrmBrwProver*>(Browse.data());
    const QString host = list ? list->HostSeriesKey() : QString();
    return host.isEmpty() ? PadRight(Text("PAAR"), 2) + PadRight(Text("JRNLNR"), 4) : host;
}

void TfrmEdtProver::OnRecordChange()
{
    lblProveInfo->setText(Text("PAAR").isEmpty() && Text("PRVNR").isEmpty()
                              ? QString()
                              : SampleInfoText(Text("PAAR"), Text("JRNLNR"), Text("PRVNR"), Text("PARNR")));
    ShowPlaceRow();
    RebuildRows(false);
}

void TfrmEdtProver::UpdateCaption()
{
    TfrmEdit::UpdateCaption();
    RebuildRows(false);
}

void TfrmEdtProver::InitNewRecord()
{
    TfrmEdit::InitNewRecord();
    TableDataSet* t = EditTable();
    if (!t)
        return;
    const QString prvnr = NextSampleNumber(module_->LastSampleNumber(HostSeriesKey()));
    t->field(QStringLiteral("PARNR")).setValue(QStringLiteral("0"));
    t->field(QStringLiteral("PRVNR")).setValue(prvnr);
    t->field(QStringLiteral("PRONR")).setValue(SampleCharacter(prvnr, t->codePage()));
    rememberedSetup_.clear();
    RebuildRows(true);
}

// The sampling place is asked only for an addressee that takes its own samples.
void TfrmEdtProver::ShowPlaceRow()
{
    const QString rekv = HostRekv();
    bool own = false;
    if (dmLookup && !rekv.trimmed().isEmpty() && dmLookup->FindAdr(rekv, false))
        own = FieldText(dmLookup->AdrTable(false), "EGETUTTAK") == QLatin1String("J");
    pnlUttakssted->setVisible(own);
}

bool TfrmEdtProver::Validate()
{
    QString refusal;
    SampleTime(Text("TATTKL"), &refusal);
    if (!refusal.isEmpty()) {
        ErrorText = refusal;
        return false;
    }
    return TfrmEdit::Validate();
}

// ---------------------------------------------------------------- analysis rows

QList<TfrAnalyse*> TfrmEdtProver::AnalysisRows() const
{
    QList<TfrAnalyse*> rows;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* row = qobject_cast<TfrAnalyse*>(rowsLayout_->itemAt(i)->widget()))
            rows << row;
    return rows;
}

TfrAnalyse* TfrmEdtProver::AnalysisRow(int tag) const
{
    for (TfrAnalyse* row : AnalysisRows())
        if (row->Tag() == tag)
            return row;
    return nullptr;
}

// One row per analysis code, AN11 first; the rows are made again when the
// window shows another record, or when the analyses changed.
void TfrmEdtProver::RebuildRows(bool force)
{
    // The base shows its record before the window has built its rows.
    if (!rowsLayout_)
        return;
    const TableDataSet* t = EditTable();
    const bool has = t && t->active() && (!t->isEmpty() || t->editing());
    const uint32_t recno = has && !t->isEmpty() ? t->recNo() : 0;
    const bool inserting = t && t->state() == DataSetState::Insert;
    // The rows stand for the analysis codes the record holds now: codes
    // dropped with a cancelled change take their rows with them.
    QStringList codes;
    for (int slot = 0; slot < kAnalysisSlots && (has || inserting); ++slot)
        codes << Text(AnalysisFieldName(slot).toLatin1().constData()).trimmed();
    if (!force && recno == builtRecNo_ && inserting == builtForInsert_ && codes == builtCodes_)
        return;
    builtRecNo_ = recno;
    builtForInsert_ = inserting;
    builtCodes_ = codes;
    for (TfrAnalyse* row : AnalysisRows()) {
        rowsLayout_->removeWidget(row);
        row->hide();
        row->setObjectName(QString());
        row->deleteLater();
    }
    if (!has && !inserting)
        return;
    for (int slot = 0; slot < kAnalysisSlots; ++slot) {
        if (Text(AnalysisFieldName(slot).toLatin1().constData()).trimmed().isEmpty())
            continue;
        auto* row = new TfrAnalyse(kFirstAnalysisField + slot, dsoEdit, rowsHolder_);
        row->FocusAnswer = [this](int tag) { FocusAnswer(tag); };
        row->Entered = [this](int tag) {
            currentRow_ = tag - kFirstAnalysisField + 1;
            UpdateOwnActions();
        };
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
    }
    if (currentRow_ > int(AnalysisRows().size()))
        currentRow_ = 0;
    UpdateOwnActions();
}

void TfrmEdtProver::FocusAnswer(int tag)
{
    if (TfrAnalyse* row = AnalysisRow(tag)) {
        row->edSvar->setFocus(Qt::TabFocusReason);
        row->edSvar->selectAll();
        ScrollBox1->ensureWidgetVisible(row);
    }
}

void TfrmEdtProver::ChangeAnalyses(const std::function<void(TSampleAnswers&)>& change)
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || (t->isEmpty() && !t->editing()))
        return;
    if (!t->editing())
        t->edit();
    TSampleAnswers row = module_->CurrentAnalyses();
    change(row);
    module_->SetAnalyses(row);
    RebuildRows(true);
}

void TfrmEdtProver::AddAnalyses(const QStringList& codes)
{
    if (codes.isEmpty())
        return;
    QStringList refused;
    ChangeAnalyses([&](TSampleAnswers& row) {
        const TAddedAnalyses added = AddAnalysisCodes(row, codes);
        row = added.Row;
        refused = added.Refused;
    });
    if (!refused.isEmpty())
        Dialogs::current().warning(QStringLiteral("En prøve har plass til 15 analyser. Disse ble ikke lagt til: ")
                                       + refused.join(QStringLiteral(", ")),
                                   kAddAnalysesCaption);
}

QStringList TfrmEdtProver::SetupAnalyses(const QString& material, const QString& setup)
{
    QStringList missing;
    const QStringList codes = module_->SetupAnalyses(material, setup, &missing);
    if (!missing.isEmpty())
        Dialogs::current().warning(MissingSetupAnalysesText(setup, missing), kAddAnalysesCaption);
    return codes;
}

void TfrmEdtProver::NewAnalysis()
{
    if (Text("MATERIALE").trimmed().isEmpty() || !dmLookup)
        return;
    QString code;
    // The code is only added: its own record window stays closed.
    dmLookup->LookupCode(QStringLiteral("Analyser"), code, false);
    if (!code.trimmed().isEmpty())
        AddAnalyses({code.trimmed()});
}

void TfrmEdtProver::DeleteAnalysis()
{
    const int slot = currentRow_ - 1;
    if (slot < 0 || slot >= int(AnalysisRows().size()))
        return;
    const QString code = Text(AnalysisFieldName(slot).toLatin1().constData()).trimmed();
    if (!Dialogs::current().yesNo(QStringLiteral("Slette analysen ") + code + QStringLiteral(" med svaret?"),
                                  QStringLiteral("Slett analyse"), zv::sys::DialogButton::No))
        return;
    ChangeAnalyses([slot](TSampleAnswers& row) { row = RemoveAnalysis(row, slot); });
    currentRow_ = 0;
    UpdateOwnActions();
}

void TfrmEdtProver::MoveAnalysis(int delta)
{
    const int slot = currentRow_ - 1;
    const int count = int(AnalysisRows().size());
    if (slot < 0 || slot + delta < 0 || slot + delta >= count)
        return;
    ChangeAnalyses([slot, delta](TSampleAnswers& row) { row = ::MoveAnalysis(row, slot, delta); });
    currentRow_ = slot + delta + 1;
    FocusAnswer(kFirstAnalysisField + slot + delta);
}

// ---------------------------------------------------------------- set-ups and places

void TfrmEdtProver::SetupEnter()
{
    rememberedSetup_ = Text("GJELDER");
}

// Leaving the set-up: a first set-up fills the sample's analyses; another
// set-up replaces them (and their answers) when the user says so.
void TfrmEdtProver::SetupExit()
{
    if (!Editing())
        return;
    const QString material = Text("MATERIALE");
    const QString setup = Text("GJELDER");
    const QString before = rememberedSetup_;
    rememberedSetup_ = setup;
    if (material.trimmed().isEmpty() || setup.trimmed().isEmpty())
        return;
    if (before.trimmed().isEmpty()) {
        AddAnalyses(SetupAnalyses(material, setup));
        return;
    }
    if (setup == before)
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du skrive over gjeldende oppsett?"), kAddAnalysesCaption))
        return;
    ChangeAnalyses([](TSampleAnswers& row) { row = TSampleAnswers(); });
    AddAnalyses(SetupAnalyses(material, setup));
}

void TfrmEdtProver::PickSetup()
{
    TfrmDlgOppsett dlg(*module_, Text("MATERIALE"), Text("GJELDER"), this);
    const int result = RunSetupDialog ? RunSetupDialog(dlg) : dlg.exec();
    if (result != QDialog::Accepted || dlg.ChosenSetup().trimmed().isEmpty())
        return;
    SetField("GJELDER", dlg.ChosenSetup());
    // A picked set-up fills the analyses as a typed one does.
    SetupExit();
}

// A sampling place brings its material and set-up, and with them the analyses.
void TfrmEdtProver::PlaceExit()
{
    if (!Editing() || Text("STED").trimmed().isEmpty() || !module_->FindPlace(HostRekv(), Text("STED")))
        return;
    const QString material = FieldText(*module_->tNMk60, "MATERIALE");
    const QString setup = FieldText(*module_->tNMk60, "OPPSETT");
    if (!material.trimmed().isEmpty())
        SetField("MATERIALE", material);
    if (!setup.trimmed().isEmpty())
        SetField("GJELDER", setup);
    VxDbLookUp2->setFocus(Qt::OtherFocusReason);
    rememberedSetup_.clear();
    SetupExit();
}

void TfrmEdtProver::TimeExit()
{
    if (checkingTime_ || !Editing())
        return;
    QString refusal;
    const QString time = SampleTime(DBMaskEdit1->text(), &refusal);
    if (!refusal.isEmpty()) {
        checkingTime_ = true;
        Dialogs::current().warning(refusal);
        checkingTime_ = false;
        QTimer::singleShot(0, DBMaskEdit1, [this] { DBMaskEdit1->setFocus(Qt::OtherFocusReason); });
        return;
    }
    if (time != Text("TATTKL"))
        SetField("TATTKL", time);
}

void TfrmEdtProver::NewSetup()
{
    if (Text("GJELDER").trimmed().isEmpty())
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du ha mer enn ett oppsett?"), kAddAnalysesCaption))
        return;
    TfrmDlgOppsett dlg(*module_, Text("MATERIALE"), Text("GJELDER"), this);
    const int result = RunSetupDialog ? RunSetupDialog(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return;
    const QString setup = dlg.ChosenSetup();
    const QStringList codes = SetupAnalyses(Text("MATERIALE"), setup);
    if (codes.isEmpty())
        return;
    if (Editing() && !Save())
        return;
    TableDataSet* t = EditTable();
    t->disableControls();
    try {
        module_->AddSetupRow();
    } catch (const std::exception& e) {
        t->enableControls();
        TraceFailure(QStringLiteral("TfrmEdtProver.NewSetup"), e);
        Dialogs::current().error(QStringLiteral("Kunne ikke lage et nytt oppsett:\r") + QString::fromUtf8(e.what()));
        return;
    }
    t->enableControls();
    RebuildRows(true);
    SetField("GJELDER", setup);
    rememberedSetup_ = setup;
    AddAnalyses(codes);
    SyncBrowse();
}

// "&Generere": copies of the sample with its set-up rows; a number that is
// not a whole number above 0 is refused, a copy that fails says why.
void TfrmEdtProver::GenerateSamples()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty())
        return;
    QString value = QStringLiteral("1");
    if (!Dialogs::current().inputQuery(QStringLiteral("Generere prøver"), QStringLiteral("Angi antall ganger:"), value))
        return;
    bool ok = false;
    const int times = value.trimmed().toInt(&ok);
    if (!ok || times < 1) {
        Dialogs::current().warning(QStringLiteral("Du må angi et riktig antall prøver!"));
        return;
    }
    if (Editing() && !Save())
        return;
    const QString seriesKey = PadRight(Text("PAAR"), 2) + PadRight(Text("JRNLNR"), 4);
    // The whole batch fits in the series, or none of it is made.
    const int highest = module_->LastSampleNumber(seriesKey).trimmed().toInt();
    if (highest + times > kMaxSeriesSamples) {
        Dialogs::current().warning(SeriesFullText(highest, times), QStringLiteral("Generere prøver"));
        return;
    }
    uint32_t last = 0;
    t->disableControls();
    try {
        last = module_->GenerateSamples(seriesKey, Text("PRVNR"), times);
    } catch (const std::exception& e) {
        t->enableControls();
        TraceFailure(QStringLiteral("TfrmEdtProver.GenerateSamples"), e);
        Dialogs::current().error(QStringLiteral("Kunne ikke generere alle prøvene:\r") + QString::fromUtf8(e.what()));
        SyncBrowse();
        return;
    }
    t->enableControls();
    if (last)
        t->gotoRecNo(last);
    SyncBrowse();
}

bool TfrmEdtProver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == VxDbLookUp2) {
        SetupEnter();
    } else if (event->type() == QEvent::FocusOut) {
        // A dialog opened from the field does not leave it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == VxDbLookUp2)
                SetupExit();
            else if (watched == edSted)
                PlaceExit();
            else if (watched == DBMaskEdit1)
                TimeExit();
        }
    }
    return TfrmEdit::eventFilter(watched, event);
}
