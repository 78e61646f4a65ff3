#include "zvEdtLabSerie.h"

#include "LabListFields.h"
#include "LabRowNames.h"
#include "LabWindowParts.h"
#include "SeriesNumbering.h"
#include "SeriesStatus.h"
#include "zvBrwProver.h"
#include "zvDlgBesvart.h"
#include "zvLabSerieConst.h"
#include "zvdmEdtLab.h"

#include "framework/FormClassRegistry.h"
#include "framework/PrintLibraries.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFrmBrowse.h"

#include "core/ClockTime.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

const QString kNewSeriesCaption = QStringLiteral("Nyregistrering");

// A lookup edit in a row of its own, with room for its result label.
QWidget* LookUpHolder(int width = 330, int height = 28)
{
    auto* row = new QWidget;
    row->setMinimumSize(width, height);
    return row;
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A question of the series window: Yes/No, No when nothing is chosen.
bool SystemModalYesNo(const QString& text, const QString& caption)
{
    zv::sys::DialogMessage m;
    m.text = text;
    m.caption = caption;
    m.icon = zv::sys::DialogIcon::Question;
    m.buttons = zv::sys::DialogButtons::YesNo;
    m.systemModal = true;
    return Dialogs::current().ask(m) == DialogButton::Yes;
}

} // namespace

TfrmEdtLabSerie::TfrmEdtLabSerie(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtLabSerie"));
    setWindowTitle(QStringLiteral("Labserie"));
    OrigCaption = windowTitle();
    PrimaryKey = QStringLiteral("NMKJR1");
    Kind = akLab;
    CreateModule();
    CreateControls();
    CreatePages();
    CreateActions();
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        dsoEditDataChange();
        if (!f)
            UpdateOwnActions();
    });
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] {
        dsoEditDataChange();
        UpdateOwnActions();
    });
    dsoEditDataChange();
    UpdateOwnActions();
    edRekv->setFocus();
    resize(980, 720);
}

TfrmEdtLabSerie::~TfrmEdtLabSerie() = default;

void TfrmEdtLabSerie::CreateModule()
{
    module_ = static_cast<TdmEdtLab*>(
        CreateDataModule([](QObject* o) { return new TdmEdtLab(o); }, QStringLiteral("dmEdtLab")));
    module_->DoCreate();
    SetEditDataSet(module_->tNmkJr);
}

// ---------------------------------------------------------------- building

void TfrmEdtLabSerie::CreateControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    auto* top = new QGridLayout;
    top->addWidget(CreatePlaceGroup(), 0, 0);
    top->addWidget(CreateCustomerGroup(), 1, 0);
    top->addWidget(CreateStatusPanel(), 0, 1);
    top->addWidget(CreateLetterGroup(), 1, 1);
    top->addWidget(CreateAnalysisGroup(), 2, 0);
    top->addWidget(CreateInvoiceGroup(), 2, 1);
    top->setColumnStretch(0, 3);
    top->setColumnStretch(1, 2);
    layout->addLayout(top);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    sbPanel0 = new QLabel;
    sbPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    sbPanel2 = new QLabel;
    sbPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    statusBar()->addWidget(sbPanel0, 1);
    statusBar()->addWidget(sbPanel2, 1);
}

QWidget* TfrmEdtLabSerie::CreatePlaceGroup()
{
    auto* group = new QGroupBox(QStringLiteral(" Prøvested "));
    group->setObjectName(QStringLiteral("gbRekv"));
    auto* layout = new QVBoxLayout(group);
    QWidget* row = LookUpHolder(330, 52);
    edRekv = AddresseeCodeLookUp(row, dsoEdit, "edRekv", QStringLiteral("REKV"));
    edRekv->FindLabelPos = TFindLabelPos::fpRight;
    edRekv->installEventFilter(this);
    connect(edRekv, &QLineEdit::textChanged, this, [this] { RestrictContacts(); });
    layout->addWidget(row);
    return group;
}

QWidget* TfrmEdtLabSerie::CreateCustomerGroup()
{
    auto* group = new QGroupBox(QStringLiteral(" Kunde "));
    group->setObjectName(QStringLiteral("gbKunde"));
    auto* form = new QFormLayout(group);
    QWidget* row = LookUpHolder(330, 52);
    edKunde = AddresseeCodeLookUp(row, dsoEdit, "edKunde", QStringLiteral("KUNDE"));
    connect(edKunde, &QLineEdit::textChanged, this, [this] { RestrictContacts(); });
    form->addRow(QStringLiteral("Kunde:"), row);

    row = LookUpHolder(330, 28);
    edAttn = new TVxDbLookUp(row);
    edAttn->setObjectName(QStringLiteral("edAttn"));
    if (dmLookup) {
        edAttn->FindTable = dmLookup->tPersoner;
        edAttn->FindResultKey = QStringLiteral("INITIAL");
        edAttn->FindStartIndex = QStringLiteral("NMK542");
        edAttn->FindEvalString = QStringLiteral("NAVN");
        edAttn->FindPrefixField = QStringLiteral("REKV");
    }
    edAttn->ExtraBtnCaption = QStringLiteral("Rediger");
    edAttn->OnExtraBtnClick = [this] {
        if (!dmLookup)
            return;
        EditLookupTable(dmLookup->tPersoner, QStringLiteral("Kontakt"));
        dmLookup->tPersoner->refresh();
        edAttn->LookupTyped();
    };
    edAttn->LabelLink = true;
    edAttn->OnLabelClick = [this] { MailContact(); };
    edAttn->setGeometry(0, 2, 70, edAttn->sizeHint().height());
    edAttn->Bind(dsoEdit, QStringLiteral("ATTENTION"));
    // The contact shown first is sought among the record's owner's too.
    RestrictContacts();
    lblAttn = new QLabel(QStringLiteral("Attn:"));
    lblAttn->setObjectName(QStringLiteral("lblAttn"));
    lblAttn->setCursor(Qt::PointingHandCursor);
    lblAttn->setToolTip(QStringLiteral("Send e-post til kontaktpersonen"));
    lblAttn->installEventFilter(this);
    form->addRow(lblAttn, row);

    auto* copies = new QWidget;
    auto* copyLayout = new QHBoxLayout(copies);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* copy1 = LookUpHolder(200, 52);
    edKopi1 = AddresseeCodeLookUp(copy1, dsoEdit, "edKopi1", QStringLiteral("KOPITIL1"));
    edKopi1->FindLabelPos = TFindLabelPos::fpUnder;
    QWidget* copy2 = LookUpHolder(200, 52);
    edKopi2 = AddresseeCodeLookUp(copy2, dsoEdit, "edKopi2", QStringLiteral("KOPITIL2"));
    edKopi2->FindLabelPos = TFindLabelPos::fpUnder;
    connect(edKopi2, &QLineEdit::textChanged, this, [this] { RestrictContacts(); });
    copyLayout->addWidget(copy1);
    copyLayout->addWidget(copy2);
    form->addRow(QStringLiteral(" Kopi til "), copies);
    return group;
}

QWidget* TfrmEdtLabSerie::CreateAnalysisGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Analyse"));
    group->setObjectName(QStringLiteral("gbAnalyse"));
    auto* form = new QFormLayout(group);
    dbkPdato = new TDBVlxKalDLG;
    dbkPdato->setObjectName(QStringLiteral("dbkPdato"));
    dbkPdato->Bind(dsoEdit, QStringLiteral("PDATO"));
    form->addRow(QStringLiteral("Mottatt:"), FixedWidthRow(dbkPdato, 110));
    dbkStartdato = new TDBVlxKalDLG;
    dbkStartdato->setObjectName(QStringLiteral("dbkStartdato"));
    dbkStartdato->Bind(dsoEdit, QStringLiteral("STARTDATO"));
    dbeStartkl = BoundEdit(dsoEdit, "dbeStartkl", QStringLiteral("STARTKL"));
    dbeStartkl->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]{0,5}")), dbeStartkl));
    dbeStartkl->setPlaceholderText(QStringLiteral("tt:mm"));
    auto* start = new QHBoxLayout;
    start->addWidget(FixedWidthRow(dbkStartdato, 110));
    start->addWidget(FixedWidthRow(dbeStartkl, 60));
    start->addStretch();
    form->addRow(QStringLiteral("Analysestart:"), start);
    QWidget* row = LookUpHolder();
    edTattAv = CodeTableLookUp(row, dsoEdit, "edTattAv", QStringLiteral("TATTAV"), QStringLiteral("W"),
                               QStringLiteral("Provetager"));
    form->addRow(QStringLiteral("Prøvetaker:"), row);
    row = LookUpHolder();
    edProsjekt = CodeTableLookUp(row, dsoEdit, "edProsjekt", QStringLiteral("OPPFOLGING"), QStringLiteral("L"),
                                 QStringLiteral("Prosjekt"));
    edProsjekt->installEventFilter(this);
    form->addRow(QStringLiteral("Prosjekt:"), row);
    cbGjelder = PairCombo(dsoEdit, "cbGjelder", QStringLiteral("GJELDER"), SeriesKinds());
    form->addRow(QStringLiteral("Gjelder:"), cbGjelder);
    cbProsedyre = PairCombo(dsoEdit, "cbProsedyre", QStringLiteral("PROSEDYRE"), SamplingProcedures());
    form->addRow(QStringLiteral("Prosedyre:"), cbProsedyre);
    dbeOrdre = BoundEdit(dsoEdit, "dbeOrdre", QStringLiteral("ORDRE"));
    form->addRow(QStringLiteral("Ordrenr:"), FixedWidthRow(dbeOrdre, 140));
    return group;
}

QWidget* TfrmEdtLabSerie::CreateLetterGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Svarbrev"));
    group->setObjectName(QStringLiteral("gbSvar"));
    auto* form = new QFormLayout(group);
    cbSprache = PairCombo(dsoEdit, "cbSprache", QStringLiteral("SPRACHE"), LetterLanguages());
    form->addRow(QStringLiteral("Språk:"), cbSprache);
    cbSvarbrev = PairCombo(dsoEdit, "cbSvarbrev", QStringLiteral("SVARBREV"), ReplyLetterTypes());
    form->addRow(QStringLiteral("Type svarbrev:"), cbSvarbrev);
    dbeAntsvar = BoundEdit(dsoEdit, "dbeAntsvar", QStringLiteral("ANTSVAR"));
    dbeAntsvar->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), dbeAntsvar));
    form->addRow(QStringLiteral("Antall svarbrev:"), FixedWidthRow(dbeAntsvar, 40));
    return group;
}

QWidget* TfrmEdtLabSerie::CreateInvoiceGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Fakturering"));
    group->setObjectName(QStringLiteral("gbFaktura"));
    auto* layout = new QVBoxLayout(group);
    auto* form = new QFormLayout;
    cbFaktura = PairCombo(dsoEdit, "cbFaktura", QStringLiteral("FAKTURA"), InvoicingTypes());
    form->addRow(QStringLiteral("Type:"), cbFaktura);
    layout->addLayout(form);
    pnlFakt = new QWidget;
    pnlFakt->setObjectName(QStringLiteral("pnlFakt"));
    auto* fakt = new QFormLayout(pnlFakt);
    fakt->setContentsMargins(0, 0, 0, 0);
    QWidget* row = LookUpHolder(260, 52);
    edFaktAddr = AddresseeCodeLookUp(row, dsoEdit, "edFaktAddr", QStringLiteral("FAKTADDR"));
    edFaktAddr->FindLabelPos = TFindLabelPos::fpUnder;
    fakt->addRow(QStringLiteral("Mottager:"), row);
    dbeRabatt = BoundEdit(dsoEdit, "dbeRabatt", QStringLiteral("RABATT"));
    fakt->addRow(QStringLiteral("Rabatt %:"), FixedWidthRow(dbeRabatt, 40));
    layout->addWidget(pnlFakt);
    return group;
}

QWidget* TfrmEdtLabSerie::CreateStatusPanel()
{
    auto* panel = new QGroupBox;
    panel->setObjectName(QStringLiteral("pnlStatus"));
    auto* layout = new QVBoxLayout(panel);
    lblSerie = new QLabel;
    lblSerie->setTextFormat(Qt::PlainText);
    lblSerie->setObjectName(QStringLiteral("lblSerie"));
    QFont big = lblSerie->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    lblSerie->setFont(big);
    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    layout->addWidget(new QLabel(QStringLiteral("Labserie:")));
    layout->addWidget(lblSerie);
    layout->addWidget(lblStatus);
    layout->addStretch();
    return panel;
}

void TfrmEdtLabSerie::CreatePages()
{
    auto* samples = new QWidget;
    samples->setObjectName(QStringLiteral("tsProver"));
    auto* layout = new QVBoxLayout(samples);
    layout->setContentsMargins(2, 2, 2, 2);
    lblSerieInfo = new QLabel;
    lblSerieInfo->setObjectName(QStringLiteral("lblSerieInfo"));
    layout->addWidget(lblSerieInfo);
    pnlProver = new QWidget;
    pnlProver->setObjectName(QStringLiteral("pnlProver"));
    auto* listLayout = new QVBoxLayout(pnlProver);
    listLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlProver, 1);
    PageControl1->addTab(samples, QStringLiteral("&Prøver"));
    mmTekst = new QPlainTextEdit;
    mmTekst->setObjectName(QStringLiteral("mmTekst"));
    new zv::db::PlainTextBinder(mmTekst, dsoEdit, QStringLiteral("TEKST"));
    PageControl1->addTab(mmTekst, QStringLiteral("&Merknader"));
    samples_ = qobject_cast<TfrmBrwProver*>(
        ShowListClass(this, QStringLiteral("TfrmBrwProver"), pnlProver, QStringLiteral("frmBrwProverEdit")));
    if (samples_)
        LinkChild(samples_, QStringLiteral("PAAR+JRNLNR"));
}

void TfrmEdtLabSerie::CreateActions()
{
    acStatus = new QAction(QStringLiteral("Stat&us"), this);
    acStatus->setObjectName(QStringLiteral("acStatus"));
    acStatus->setToolTip(QStringLiteral("Endre status til/fra Besvart/godkjent"));
    addAction(acStatus);
    tbEdit->addAction(acStatus);
    connect(acStatus, &QAction::triggered, this, [this] { ToggleStatus(); });

    acSvabrev = new QAction(QStringLiteral("Svarbrev"), this);
    acSvabrev->setObjectName(QStringLiteral("acSvabrev"));
    addAction(acSvabrev);
    if (QAction* file = menuBar()->actions().value(0); file && file->menu())
        file->menu()->insertAction(acLabelprint, acSvabrev);
    connect(acSvabrev, &QAction::triggered, this, [this] { PrintReplyLetter(); });

    for (QAction* a : {acGenerate, acPrint, acLabelprint})
        disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(acGenerate, &QAction::triggered, this, [this] { GenerateSeries(); });
    connect(acPrint, &QAction::triggered, this, [this] { PrintWorkSheet(); });
    connect(acLabelprint, &QAction::triggered, this, [this] { PrintLabels(); });
}

// Runs after the base has set its actions for the state.
void TfrmEdtLabSerie::UpdateOwnActions()
{
    const TableDataSet* t = EditTable();
    const bool browsing = t && t->active() && !t->isEmpty() && t->state() == DataSetState::Browse;
    acGenerate->setEnabled(browsing && FormHasRight(akLab, rtCreate));
    acSvabrev->setEnabled(browsing);
    acLabelprint->setVisible(true);
    acLabelprint->setEnabled(browsing);
    acLabelDlg->setVisible(false);
    bool status = false;
    try {
        status = browsing && FormHasRight(akLab, rtStatus)
                 && StatusChangeFor(Text("BESVART"), true).Enabled;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtLabSerie.acStatusUpdate"), e);
        status = false;
    }
    acStatus->setEnabled(status);
}

// ---------------------------------------------------------------- the record

QString TfrmEdtLabSerie::Text(const char* field) const
{
    return RecordText(EditTable(), field);
}

void TfrmEdtLabSerie::SetField(const char* field, const QVariant& value)
{
    SetRecordField(EditTable(), field, value);
}

bool TfrmEdtLabSerie::Inserting() const
{
    const TableDataSet* t = EditTable();
    return t && t->state() == DataSetState::Insert;
}

QString TfrmEdtLabSerie::ChildTableName()
{
    return SeriesSampleTable(Text("BESVART"), Text("PAAR"));
}

QString TfrmEdtLabSerie::CaptionText()
{
    return Text("PAAR").isEmpty() ? QString() : SeriesLabel(Text("PAAR"), Text("JRNLNR"));
}

QString TfrmEdtLabSerie::RecordName()
{
    const TableDataSet* t = EditTable();
    return t && t->active() && !t->isEmpty() ? SeriesRowName(*t) : TfrmEdit::RecordName();
}

QString TfrmEdtLabSerie::StatusText() const
{
    return lblStatus->text();
}

QString TfrmEdtLabSerie::SeriesText() const
{
    return lblSerie->text();
}

QString TfrmEdtLabSerie::StatusBarText(int panel) const
{
    return panel == 0 ? sbPanel0->text() : sbPanel2->text();
}

bool TfrmEdtLabSerie::InvoicePanelShown() const
{
    return !pnlFakt->isHidden();
}

void TfrmEdtLabSerie::dsoEditDataChange()
{
    const TableDataSet* t = EditTable();
    const QString status = Text("BESVART");
    const QString statusText = SeriesStatusText(status);
    const QDate answered = t && t->active() && !t->isEmpty() ? t->field(QStringLiteral("SVARDATO")).asDate() : QDate();
    lblStatus->setText((statusText + QLatin1Char(' ') + DateText(answered)).trimmed());
    lblSerie->setText(CaptionText());
    lblSerieInfo->setText(QStringLiteral("Prøver fra ") + edRekv->LabelText());
    pnlFakt->setVisible(Text("FAKTURA") != QLatin1String(kNoInvoicing));
    sbPanel0->setText(QStringLiteral("Serie: ") + Text("PK_SERIE"));
    sbPanel2->setText(
        (statusText + QLatin1Char(' ') + (status == QLatin1String(SeriesStatus::Working) ? QString() : DateText(answered)))
            .trimmed());
}

// The contact person is one of the customer's, or of the sampling place's
// when the series has no customer.
void TfrmEdtLabSerie::RestrictContacts()
{
    if (!edAttn)
        return;
    const QString owner = Text("KUNDE").trimmed().isEmpty() ? Text("REKV") : Text("KUNDE");
    edAttn->LookupQuery = owner.trimmed().isEmpty() ? QString() : VxLookUp::EqualsFilter(QStringLiteral("REKV"), PadRight(owner, 6));
    edAttn->FindPrefix = owner.trimmed().isEmpty() ? QString() : PadRight(owner, 6);
    edAttn->LookupTyped();
}

void TfrmEdtLabSerie::MailContact()
{
    const QString owner = Text("KUNDE").trimmed().isEmpty() ? Text("REKV") : Text("KUNDE");
    if (owner.trimmed().isEmpty()) {
        Dialogs::current().warning(QStringLiteral("Til/Fra mangler."), QStringLiteral("Kan ikke sende e-post."));
        return;
    }
    MailToKontakt(PadRight(owner, 6) + Text("ATTENTION"));
}

// ---------------------------------------------------------------- a new series

void TfrmEdtLabSerie::FillSeriesDefaults()
{
    const TSeriesDefaults d = module_->DefaultsFor(Text("REKV"));
    const std::pair<const char*, QString> values[] = {
        {"ANTSVAR", d.AntSvar}, {"SVARBREV", d.SvarBrev}, {"SPRACHE", d.Sprache},     {"FAKTURA", d.Faktura},
        {"RABATT", d.Rabatt},   {"GJELDER", d.Gjelder},   {"PROSEDYRE", d.Prosedyre}, {"TATTAV", d.TattAv},
    };
    for (const auto& [field, value] : values)
        if (!value.trimmed().isEmpty())
            SetField(field, value);
}

void TfrmEdtLabSerie::RekvExit()
{
    const QString rekv = Text("REKV");
    if (rekv.trimmed().isEmpty())
        return;
    if (Inserting() && !generating_)
        FillSeriesDefaults();
    if (dmLookup)
        dmLookup->ShowReminders(rekv, QLatin1Char('L'));
}

bool TfrmEdtLabSerie::Validate()
{
    const TableDataSet* t = EditTable();
    const bool complete = t && !Text("REKV").trimmed().isEmpty() && !Text("FAKTURA").trimmed().isEmpty()
                          && !Text("SVARBREV").trimmed().isEmpty() && !t->field(QStringLiteral("PDATO")).isNull()
                          && !t->field(QStringLiteral("STARTDATO")).isNull();
    if (!complete) {
        ErrorText = QStringLiteral(
            "Du må minst fylle ut:\r- Leverandør \r- Type fakturering\r- Type svarbrev\r- Mottaksdato\r- Analysedato");
        return false;
    }
    const std::optional<QString> start = StoredClockTime(Text("STARTKL"));
    if (!start) {
        ErrorText = QStringLiteral("Ugyldig klokkeslett for analysestart: ") + Text("STARTKL").trimmed()
                    + QStringLiteral("\rSkriv klokkeslettet som tt:mm, for eksempel 08:30.");
        return false;
    }
    if (*start != Text("STARTKL").trimmed())
        SetField("STARTKL", *start);
    return TfrmEdit::Validate();
}

// Registering like the project's last series: its settings, then its
// samples without their answers, under the new series' number.
void TfrmEdtLabSerie::ProsjektExit()
{
    const QString project = Text("OPPFOLGING");
    if (!Inserting() || generating_ || project.trimmed().isEmpty() || Text("REKV").trimmed().isEmpty()
        || !module_->LastSeriesOfProject(project))
        return;
    if (!SystemModalYesNo(QStringLiteral("Vil du registrere som tidligere prosjekter?"), kNewSeriesCaption))
        return;
    RegisterLikeProject();
}

void TfrmEdtLabSerie::RegisterLikeProject()
{
    const TableDataSet& source = *module_->jrProsjekt;
    const QString sourcePaar = FieldText(source, "PAAR");
    const QString sourceJrnlNr = PadRight(FieldText(source, "JRNLNR"), 4);
    const QString sourceTable = SeriesSampleTable(FieldText(source, "BESVART"), sourcePaar);
    for (const char* field : {"FAKTURA", "PROSEDYRE", "GJELDER", "TATTAV", "ORDRE", "SPRACHE", "SVARBREV"})
        SetField(field, FieldText(source, field));
    SetField("ANTSVAR", source.field(QStringLiteral("ANTSVAR")).value());
    const QDateTime now = zv::sys::Clock::current().now();
    SetField("PDATO", now.date());
    SetField("STARTDATO", now.date());
    SetField("STARTKL", now.time().toString(QStringLiteral("hh:mm")));
    // The series gets its number when it is stored: the user is told that one.
    if (!Save())
        return;
    Dialogs::current().information(QStringLiteral("Registreres som serie ") + SeriesLabel(Text("PAAR"), Text("JRNLNR")),
                                   kNewSeriesCaption);
    TSampleCopy copy;
    copy.SourceTable = sourceTable;
    copy.SourcePaar = sourcePaar;
    copy.SourceJrnlNr = sourceJrnlNr;
    copy.Paar = Text("PAAR");
    copy.JrnlNr = Text("JRNLNR");
    copy.Today = now.date();
    copy.AsProject = true;
    copy.TakenTime = now.time().addSecs(-3600).toString(QStringLiteral("hh:mm"));
    try {
        module_->CopySamples(copy);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtLabSerie.RegisterLikeProject"), e);
        Dialogs::current().error(QStringLiteral("Prøvene fra serie ") + SeriesLabel(sourcePaar, sourceJrnlNr)
                                 + QStringLiteral(" ble ikke alle kopiert:\r") + QString::fromUtf8(e.what()));
    }
    UpdateRelations();
}

// "&Generere": a new series like this one, numbered when stored, with
// copies of this series' samples.
void TfrmEdtLabSerie::GenerateSeries()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || t->editing())
        return;
    if (!SystemModalYesNo(QStringLiteral("Vil du generere denne posten"), kNewSeriesCaption))
        return;
    const QString paar = Text("PAAR");
    const QString jrnlnr = PadRight(Text("JRNLNR"), 4);
    if (!module_->FindSeries(paar, jrnlnr))
        return;
    const TableDataSet& source = *module_->tFind;
    const QString sourceTable = SeriesSampleTable(FieldText(source, "BESVART"), paar);
    const QDate today = zv::sys::Clock::current().today();
    static const QStringList kept{QStringLiteral("PAAR"), QStringLiteral("JRNLNR"), QStringLiteral("TEKST"),
                                  QStringLiteral("PK_SERIE"), QStringLiteral("SVARDATO")};
    generating_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{generating_};
    t->append();
    for (zv::db::Field* f : t->dataFields()) {
        const QString name = f->name().toUpper();
        if (kept.contains(name))
            continue;
        f->setValue(f->type() == FieldType::Date ? QVariant(today) : source.field(f->name()).value());
    }
    if (!Save()) {
        if (t->editing())
            t->cancel();
        return;
    }
    TSampleCopy copy;
    copy.SourceTable = sourceTable;
    copy.SourcePaar = paar;
    copy.SourceJrnlNr = jrnlnr;
    copy.Paar = Text("PAAR");
    copy.JrnlNr = Text("JRNLNR");
    copy.Today = today;
    int copied = 0;
    try {
        copied = module_->CopySamples(copy);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmEdtLabSerie.GenerateSeries"), e);
    }
    UpdateRelations();
    if (copied == 0)
        Dialogs::current().error(QStringLiteral("Kunne ikke generere prøvene til serien ") + paar + jrnlnr);
}

// ---------------------------------------------------------------- status

bool TfrmEdtLabSerie::AllAnalysesAnswered()
{
    return module_->AllAnalysesAnswered(Text("PAAR"), Text("JRNLNR"));
}

void TfrmEdtLabSerie::ToggleStatus()
{
    const TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || t->editing() || !FormHasRight(akLab, rtStatus))
        return;
    const QString status = Text("BESVART");
    const bool answered = status == QLatin1String(SeriesStatus::Working) ? AllAnalysesAnswered() : true;
    const TStatusChange change = StatusChangeFor(status, answered);
    if (!change.Enabled)
        return;
    if (!change.Question.isEmpty()) {
        zv::sys::DialogMessage m;
        m.text = change.Question;
        m.caption = QString::fromLatin1(kStatusQuestionCaption);
        m.icon = zv::sys::DialogIcon::Information;
        m.buttons = zv::sys::DialogButtons::YesNo;
        m.preselected = DialogButton::No;
        if (Dialogs::current().ask(m) != DialogButton::Yes)
            return;
    }
    SetStatus(change.Target);
}

bool TfrmEdtLabSerie::SetStatus(const QString& status)
{
    TfrmDlgBesvart dlg(this);
    const int result = RunApproval ? RunApproval(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return false;
    const TSeriesApproval approval = ApproveStatus(status, dlg.Officers(), zv::sys::Clock::current().today());
    TableDataSet* t = EditTable();
    t->edit();
    SetField("BESVART", approval.Besvart);
    SetField("SAKSBEH", approval.Saksbeh[0]);
    SetField("SAKSBEH1", approval.Saksbeh[1]);
    SetField("SAKSBEH2", approval.Saksbeh[2]);
    SetField("SVARDATO", approval.SvarDato.isValid() ? QVariant(approval.SvarDato) : QVariant());
    if (Save())
        return true;
    // A change that could not be stored is not left half made.
    if (t->editing())
        t->cancel();
    return false;
}

// ---------------------------------------------------------------- printing

// The series as the work sheet and the labels take it: PAAR + JRNLNR, so
// that they read the table its samples are in (in work or transferred).
QString TfrmEdtLabSerie::SeriesNumberKey() const
{
    return PadRight(Text("PAAR"), 2) + PadRight(Text("JRNLNR"), 4);
}

void TfrmEdtLabSerie::PrintWorkSheet()
{
    PrintReport(DataPath, QStringLiteral("Arbeidsskjema"), SeriesNumberKey(), false, 2, QStringLiteral("Arbeidsskjema"));
}

// "F&il" saves the letter where the user says, the series' number offered as
// its name.
void TfrmEdtLabSerie::PrintReplyLetter()
{
    PrintSvarbrev(DataPath, QStringLiteral("SvarbrevI"), Text("PK_SERIE"), false, 2,
                  (QStringLiteral("Svarbrev ") + CaptionText()).trimmed());
}

void TfrmEdtLabSerie::PrintLabels()
{
    const bool barcode = dmLookup && dmLookup->SettingFlag(QStringLiteral("BARCOD"));
    PrintReport(DataPath, barcode ? QStringLiteral("LabBarcode") : QStringLiteral("LabEtiketter"),
                SeriesNumberKey(), false, 4, QStringLiteral("Lab-etiketter"));
}

bool TfrmEdtLabSerie::eventFilter(QObject* watched, QEvent* event)
{
    const bool left = event->type() == QEvent::FocusOut
                      && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
                      && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (left) {
        if (watched == edRekv)
            RekvExit();
        else if (watched == edProsjekt)
            ProsjektExit();
    } else if (event->type() == QEvent::MouseButtonRelease && watched == lblAttn) {
        MailContact();
    }
    return TfrmEdit::eventFilter(watched, event);
}
