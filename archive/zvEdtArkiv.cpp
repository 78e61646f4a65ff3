/*
 * Builds and runs the archive card editing window: its pages and bound controls, its actions, its
 * document menu, and the rules that apply while a card is browsed, edited or inserted. The
 * constructor creates the data module, builds the layout, and then connects the edit data source.
 * A state change runs OnStateChange. A data change runs OnDataChange, or only UpdateFrames for
 * MERKNAD and SENEST. Those handlers keep labels, enabled controls, caption and document menu in
 * step with the current card. Save hands the card's documents to a move keyed by the date they lay
 * under, stores the card, then offers the fixed copies and any generated copy recipients.
 */
#include "zvEdtArkiv.h"

#include "ArchiveCardRules.h"
#include "ArchiveDocuments.h"
#include "ArchiveLookups.h"
#include "ArchiveModules.h"
#include "ArchiveSettings.h"
#include "CardAttachments.h"
#include "CardDocumentMove.h"
#include "zvKkoderFrame.h"
#include "zvSakDlgAdo.h"
#include "zvdmEdtArkiv.h"

#include "core/ArchiveCodes.h"
#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uFormServices.h"
#include "framework/zvPrintWin.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// kMemoPage is also the plain tab text that UpdateFrames puts back once the memo is emptied.
const QString kCardPage = QStringLiteral("Arkivkort");
const QString kMemoPage = QStringLiteral("Merknad");

// The combo box of a constant code list: items the texts, values the codes.
void FillPairs(TDBVlxComboBox& combo, std::span<const TCodePair> pairs)
{
    // Codes and texts keep the order of the pairs, so item i shows text i and stores code i.
    QStringList codes, texts;
    for (const TCodePair& p : pairs) {
        codes << QString::fromUtf8(p.code);
        texts << QString::fromUtf8(p.text);
    }
    combo.SetValues(codes);
    combo.SetItems(texts);
}

// A pointSize of 0 keeps the inherited size. Plain text format keeps field values from being read
// as markup.
QLabel* ColouredLabel(QWidget* parent, const char* name, const QColor& colour, int pointSize = 0, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    QFont f = label->font();
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QLineEdit* BoundEdit(QWidget* parent, const char* name, zv::db::DataSource* source, const char* field,
                     bool upperCase = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    zv::db::LineEditOptions options;
    options.upperCase = upperCase;
    // The binder is not kept. SetEditable later finds it among the window's FieldBinder children
    // and treats its parent as the control to enable or disable.
    new zv::db::LineEditBinder(edit, source, QString::fromLatin1(field), options);
    return edit;
}

TDBVlxKalDLG* DateEdit(QWidget* parent, const char* name, zv::db::DataSource* source, const char* field)
{
    auto* edit = new TDBVlxKalDLG(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->Bind(source, QString::fromLatin1(field));
    edit->setMaximumWidth(120);
    return edit;
}

TVxDbLookUp* LookupEdit(QWidget* parent, const char* name)
{
    auto* edit = new TVxDbLookUp(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(110);
    return edit;
}

} // namespace

// Order matters. The module must exist before the pages bind to dsoEdit. UseKCodes must be known
// before BuildPages. KKoderFrame exists only after BuildPages, so Setup comes after it. The final
// OnDataChange fills the labels for the first card.
TfrmEdtArkiv::TfrmEdtArkiv(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtArkiv"));
    setWindowTitle(QStringLiteral("Arkivkort"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    PrimaryKey = QStringLiteral("NMK011");
    CreateModule();
    UseKCodes = UsesKCodes();
    BuildPages();
    BuildActions();
    BuildDocumentMenu();
    KKoderFrame->Setup(dsoEdit);
    connect(dsoEdit, &zv::db::DataSource::stateChange, this, [this] { OnStateChange(); });
    // A change that names no field runs the full OnDataChange. A change to one field refreshes
    // only the frames, and only for MERKNAD and SENEST, the two fields that UpdateFrames reads.
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            OnDataChange();
        else if (f->name() == QLatin1String("MERKNAD") || f->name() == QLatin1String("SENEST"))
            UpdateFrames();
    });
    PageControl1->setCurrentWidget(tsArkivkort);
    resize(820, 640);
    OnDataChange();
}

TfrmEdtArkiv::~TfrmEdtArkiv()
{
    // What was unpacked to be shown goes with the window.
    CardAttachments::ClearExtractionFolder();
    DropEmptyArchive();
}

TdmEdtArkiv* TfrmEdtArkiv::Module() const
{
    return dm_;
}

// Returns an empty string when there is no dataset, it is inactive, or it lacks the field. Callers
// can therefore test values with trimmed().isEmpty() without guarding, and during construction
// every test reads as blank.
QString TfrmEdtArkiv::Text(const char* field) const
{
    const DataSet* ds = dsoEdit->dataSet();
    const zv::db::Field* f = ds && ds->active() ? ds->findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

void TfrmEdtArkiv::CreateModule()
{
    // The module comes from the shared factory under the name dmEdtArkiv; its tNmk01 becomes the
    // table the window edits.
    dm_ = static_cast<TdmEdtArkiv*>(CreateDataModule(
        &NewCreatedModule<TdmEdtArkiv>, QStringLiteral("dmEdtArkiv")));
    SetEditDataSet(dm_->tNmk01);
}

// ---------------------------------------------------------------- layout

void TfrmEdtArkiv::BuildPages()
{
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(pnlClient);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    tsArkivkort = BuildCardPage();
    PageControl1->addTab(tsArkivkort, kCardPage);
    tsMerknad = new QWidget(PageControl1);
    tsMerknad->setObjectName(QStringLiteral("tsMerknad"));
    auto* memoLayout = new QVBoxLayout(tsMerknad);
    mmMerknad = new QPlainTextEdit(tsMerknad);
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    // The memo is bound like the card fields, so SetEditable locks it together with them when the
    // status is B.
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    memoLayout->addWidget(mmMerknad);
    PageControl1->addTab(tsMerknad, kMemoPage);
    BuildLinkPages();
    // The tab bar is filtered so eventFilter can refuse other pages while a card is new.
    PageControl1->tabBar()->installEventFilter(this);
}

QWidget* TfrmEdtArkiv::BuildCardPage()
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tsArkivkort"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(BuildCaseGroup(), 0, 0);
    auto* ref = new QGroupBox(QStringLiteral("Deres ref."), page);
    auto* refLayout = new QVBoxLayout(ref);
    edDeresRef = BoundEdit(ref, "edDeresRef", dsoEdit, "DERESREF");
    refLayout->addWidget(edDeresRef);
    grid->addWidget(ref, 0, 1);
    auto* jnr = new QGroupBox(QStringLiteral("Journalnummer"), page);
    auto* jnrLayout = new QVBoxLayout(jnr);
    lblHeltJnr = ColouredLabel(jnr, "lblHeltJnr", Qt::blue, 16, true);
    // The full journal number is bound rather than built here; OnStateChange hides it while
    // inserting, when the number is not yet assigned.
    new zv::db::LabelBinder(lblHeltJnr, dsoEdit, QStringLiteral("HeltJnr"));
    lblGradert = ColouredLabel(jnr, "lblGradert", QColor(0x80, 0, 0));
    // The text is fixed; OnDataChange shows the label only when GRADERT is "J".
    lblGradert->setText(QStringLiteral("Sendt til Arkiv (ekstern arkivtjeneste)"));
    jnrLayout->addWidget(lblHeltJnr);
    jnrLayout->addWidget(lblGradert);
    grid->addWidget(jnr, 0, 2);

    grid->addWidget(BuildAddresseeGroup(), 1, 0, 1, 3);
    grid->addWidget(BuildKindGroup(), 2, 0, 1, 3);

    auto* title = new QGroupBox(QStringLiteral("Tittel / Overskrift"), page);
    auto* titleLayout = new QVBoxLayout(title);
    edOverskrift = BoundEdit(title, "edOverskrift", dsoEdit, "OVERSKRIFT");
    edOverskrift->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    titleLayout->addWidget(edOverskrift);
    grid->addWidget(title, 3, 0, 1, 3);

    // The archive groups take rows 4 and 5, because gbArkiv spans two rows. The status group
    // therefore goes to row 6, and row 7 takes the spare height.
    BuildArchiveGroups(page, grid, 4);
    grid->addWidget(BuildStatusGroup(), 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    return page;
}

QGroupBox* TfrmEdtArkiv::BuildCaseGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Sak"));
    auto* layout = new QGridLayout(box);
    lblSakNr = ColouredLabel(box, "lblSakNr", QColor(0x80, 0, 0), 0, true);
    lblDok = ColouredLabel(box, "lblDok", QColor(0, 0, 0x80), 0, true);
    bSak = new QPushButton(QStringLiteral("Sak ( F5 )"), box);
    bSak->setObjectName(QStringLiteral("bSak"));
    bSak->setToolTip(QStringLiteral("Søk en Sak  F5"));
    lbSak = new QLabel(box);
    lbSak->setObjectName(QStringLiteral("lbSak"));
    lbSak->setCursor(Qt::PointingHandCursor);
    lbSak->setWordWrap(true);
    // A click on the case title opens the case record; eventFilter does that only when the card
    // has a case.
    lbSak->installEventFilter(this);
    layout->addWidget(lblSakNr, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Dok.Nr.:"), box), 0, 1);
    layout->addWidget(lblDok, 0, 2);
    layout->addWidget(bSak, 0, 3);
    layout->addWidget(lbSak, 1, 0, 1, 4);
    return box;
}

QGroupBox* TfrmEdtArkiv::BuildAddresseeGroup()
{
    auto* box = new QGroupBox(QStringLiteral("Til/Fra:"));
    auto* layout = new QHBoxLayout(box);
    edTilFra = LookupEdit(box, "edTilFra");
    ArchiveLookups::Addressee(*edTilFra);
    edTilFra->LabelLink = true;
    edTilFra->FindLabelPos = TFindLabelPos::fpRight;
    // The label and the extra button both open the addressee record for the REKV the card holds
    // when clicked, not the one it held when the window was built.
    edTilFra->OnLabelClick = [this] { ShowRecord(QStringLiteral("Adressat"), Text("REKV"), QStringLiteral("NMKADR")); };
    edTilFra->OnExtraBtnClick = edTilFra->OnLabelClick;
    edTilFra->Bind(dsoEdit, QStringLiteral("REKV"));
    edTilFra->installEventFilter(this);
    layout->addWidget(edTilFra);
    layout->addWidget(edTilFra->FindLabel(), 1);
    auto* attnLabel = new QLabel(QStringLiteral("Attn:"), box);
    attnLabel->setObjectName(QStringLiteral("lblAttn"));
    attnLabel->setCursor(Qt::PointingHandCursor);
    attnLabel->installEventFilter(this);
    edAttn = LookupEdit(box, "edAttn");
    // Without the lookup module the Attn edit gets no table, key or index, and its extra button
    // does nothing.
    if (dmLookup) {
        edAttn->FindTable = dmLookup->tPersoner;
        edAttn->FindResultKey = QStringLiteral("INITIAL");
        edAttn->FindStartIndex = QStringLiteral("NMK542");
        edAttn->FindEvalString = QStringLiteral("NAVN");
        edAttn->FindPrefixField = QStringLiteral("REKV");
        edAttn->OnExtraBtnClick = [] {
            if (dmLookup)
                EditLookupTable(dmLookup->tPersoner, QStringLiteral("Kontakt"));
        };
    }
    // Before each search the prefix is rebuilt from the card's current REKV through PadRight(…,
    // 6), so the contacts offered follow the addressee chosen at that time. The typed key is left
    // unchanged.
    edAttn->OnSearch = [this](QString& key) { edAttn->FindPrefix = PadRight(Text("REKV"), 6); (void)key; };
    edAttn->Bind(dsoEdit, QStringLiteral("ATTN"));
    layout->addWidget(attnLabel);
    layout->addWidget(edAttn);
    return box;
}

QGroupBox* TfrmEdtArkiv::BuildKindGroup()
{
    auto* box = new QGroupBox;
    auto* layout = new QGridLayout(box);
    dbcTypeDok = new TDBVlxComboBox(box);
    dbcTypeDok->setObjectName(QStringLiteral("dbcTypeDok"));
    dbcTypeDok->setMaxVisibleItems(10);
    dbcTypeDok->Bind(dsoEdit, QStringLiteral("INNUT"));
    FillPairs(*dbcTypeDok, ArchiveDocKinds());
    for (int i = 0; i < dbcTypeDok->count(); ++i) {
        const QString code = dbcTypeDok->Values().value(i);
        // Codes found in the string GIPRTXY get the plain file icon, all others the detailed-view
        // icon.
        const bool plain = QStringLiteral("GIPRTXY").contains(code);
        dbcTypeDok->setItemIcon(i, style()->standardIcon(plain ? QStyle::SP_FileIcon : QStyle::SP_FileDialogDetailedView));
    }
    // activated fires only on a choice the user makes, so a kind loaded from the record never runs
    // OnKindChosen.
    connect(dbcTypeDok, &QComboBox::activated, this, [this] { OnKindChosen(); });
    dRegDato = DateEdit(box, "dRegDato", dsoEdit, "REGDATO");
    dSenest = DateEdit(box, "dSenest", dsoEdit, "SENEST");
    dFerdig = DateEdit(box, "dFerdig", dsoEdit, "FERDIG");
    lblFerdig = new QLabel(QStringLiteral("Etterkommet:"), box);
    edSaksbeh = LookupEdit(box, "edSaksbeh");
    ArchiveLookups::User(*edSaksbeh);
    edSaksbeh->LabelLink = true;
    // A click on the officer's label mails the officer by the trimmed SAKSBEH code.
    edSaksbeh->OnLabelClick = [this] { MailToSaksbeh(Text("SAKSBEH").trimmed()); };
    edSaksbeh->Bind(dsoEdit, QStringLiteral("SAKSBEH"));
    layout->addWidget(new QLabel(QStringLiteral("Type dokument:"), box), 0, 0);
    layout->addWidget(dbcTypeDok, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Reg. dato:"), box), 0, 2);
    layout->addWidget(dRegDato, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Frist:"), box), 0, 4);
    layout->addWidget(dSenest, 0, 5);
    layout->addWidget(lblFerdig, 0, 6);
    layout->addWidget(dFerdig, 0, 7);
    layout->addWidget(new QLabel(QStringLiteral("Saksbehandler:"), box), 1, 0);
    layout->addWidget(edSaksbeh, 1, 1);
    layout->addWidget(edSaksbeh->FindLabel(), 1, 2, 1, 6);
    return box;
}

QGroupBox* TfrmEdtArkiv::BuildArchiveGroups(QWidget* page, QGridLayout* grid, int row)
{
    gbArkiv = new QGroupBox(QStringLiteral("Arkivnøkkel:"), page);
    gbArkiv->setObjectName(QStringLiteral("gbArkiv"));
    auto* arkiv = new QVBoxLayout(gbArkiv);
    edArkiv = LookupEdit(gbArkiv, "edArkiv");
    ArchiveLookups::Code(*edArkiv, QStringLiteral("M"), QStringLiteral("MKoder"));
    edArkiv->ExtraBtnCaption = QStringLiteral("Koder");
    edArkiv->FindStartIndex = QStringLiteral("NMK502");
    edArkiv->Bind(dsoEdit, QStringLiteral("ARKSAK"));
    arkiv->addWidget(edArkiv);
    arkiv->addWidget(edArkiv->FindLabel());
    KKoderFrame = new TKKoderFrame(gbArkiv);
    arkiv->addWidget(KKoderFrame);
    // The archive key box spans two grid rows, so the company archive box and the material and
    // place boxes sit beside it, one above the other.
    grid->addWidget(gbArkiv, row, 0, 2, 1);
    gbArkiv->setMinimumWidth(420);

    auto* bedrift = new QGroupBox(QStringLiteral("Bedriftsarkiv:"), page);
    auto* bedriftLayout = new QGridLayout(bedrift);
    edBedrift = LookupEdit(bedrift, "edBedrift");
    ArchiveLookups::Addressee(*edBedrift, true);
    edBedrift->LabelLink = true;
    edBedrift->OnLabelClick = [this] { ShowRecord(QStringLiteral("Adressat"), Text("ARKSTED"), QStringLiteral("NMKADR")); };
    edBedrift->OnExtraBtnClick = edBedrift->OnLabelClick;
    edBedrift->Bind(dsoEdit, QStringLiteral("ARKSTED"));
    cbPrimark = new QCheckBox(QStringLiteral("I bedrifts-\nmappe"), bedrift);
    cbPrimark->setObjectName(QStringLiteral("cbPrimark"));
    // PRIMARK "B" shows as ticked and "A" as unticked.
    new zv::db::CheckBoxBinder(cbPrimark, dsoEdit, QStringLiteral("PRIMARK"), {QStringLiteral("B")}, QStringLiteral("A"));
    // clicked comes only from the user. Ticking while editing, with no company archive set, copies
    // REKV into ARKSTED; unticking leaves ARKSTED as it is.
    connect(cbPrimark, &QCheckBox::clicked, this, [this](bool on) {
        TableDataSet* t = EditTable();
        if (on && t && t->editing() && Text("ARKSTED").trimmed().isEmpty())
            t->field(QStringLiteral("ARKSTED")).setValue(Text("REKV"));
    });
    bedriftLayout->addWidget(edBedrift, 0, 0);
    bedriftLayout->addWidget(cbPrimark, 0, 1);
    bedriftLayout->addWidget(edBedrift->FindLabel(), 1, 0, 1, 2);
    grid->addWidget(bedrift, row, 1, 1, 2);

    auto* materiale = new QGroupBox(QStringLiteral("Prøvemateriale arkiv"), page);
    auto* materialeLayout = new QHBoxLayout(materiale);
    edMateriale = LookupEdit(materiale, "edMateriale");
    ArchiveLookups::Code(*edMateriale, QStringLiteral("D"), QStringLiteral("Materialer"));
    edMateriale->Bind(dsoEdit, QStringLiteral("ARKANG"));
    materialeLayout->addWidget(edMateriale);
    materialeLayout->addWidget(edMateriale->FindLabel(), 1);
    grid->addWidget(materiale, row + 1, 1);

    auto* plass = new QGroupBox(QStringLiteral("Fysisk plassering (plasskode)"), page);
    auto* plassLayout = new QHBoxLayout(plass);
    edPlass = BoundEdit(plass, "edPlass", dsoEdit, "PLASS", true);
    plassLayout->addWidget(edPlass);
    grid->addWidget(plass, row + 1, 2);
    return gbArkiv;
}

QGroupBox* TfrmEdtArkiv::BuildStatusGroup()
{
    auto* box = new QGroupBox;
    auto* layout = new QHBoxLayout(box);
    dbcStatus = new TDBVlxComboBox(box);
    dbcStatus->setObjectName(QStringLiteral("dbcStatus"));
    dbcStatus->Bind(dsoEdit, QStringLiteral("STATUS"));
    FillPairs(*dbcStatus, ArchiveStatuses());
    // Focus leaving the status box runs LeaveStatusBox, which fills or clears the status date.
    dbcStatus->installEventFilter(this);
    connect(dbcStatus, &QComboBox::activated, this, [this] { StatusChanged(); });
    lblDato = new QLabel(QStringLiteral("Dato:"), box);
    lblDato->setObjectName(QStringLiteral("lblDato"));
    lblDato->installEventFilter(this);
    dDato = DateEdit(box, "dDato", dsoEdit, "FRIST");
    dbcGjelderTidl = new TDBVlxComboBox(box);
    dbcGjelderTidl->setObjectName(QStringLiteral("dbcGjelderTidl"));
    dbcGjelderTidl->Bind(dsoEdit, QStringLiteral("ARKTYP"));
    FillPairs(*dbcGjelderTidl, ArchiveJournals());
    dbcGjelderTidl->installEventFilter(this);
    edTidlAar = BoundEdit(box, "edTidlAar", dsoEdit, "TIDLAAR");
    edTidlAar->setToolTip(QStringLiteral("Årstall"));
    edTidlAar->setMaximumWidth(40);
    edTidlNr = BoundEdit(box, "edTidlNr", dsoEdit, "TIDLNR");
    edTidlNr->setToolTip(QStringLiteral("Journalnummer"));
    edTidlNr->setMaximumWidth(70);
    edUnntatt = BoundEdit(box, "edUnntatt", dsoEdit, "UNNTATT", true);
    edUnntref = BoundEdit(box, "edUnntref", dsoEdit, "UNNTREF", true);
    for (QLineEdit* e : {edUnntatt, edUnntref})
        e->setMaximumWidth(60);
    layout->addWidget(new QLabel(QStringLiteral("Status:"), box));
    layout->addWidget(dbcStatus);
    layout->addWidget(lblDato);
    layout->addWidget(dDato);
    layout->addWidget(new QLabel(QStringLiteral("Gjelder tidl.:"), box));
    layout->addWidget(dbcGjelderTidl);
    layout->addWidget(edTidlAar);
    layout->addWidget(edTidlNr);
    layout->addWidget(new QLabel(QStringLiteral("U.off:"), box));
    layout->addWidget(edUnntatt);
    layout->addWidget(edUnntref);
    layout->addStretch(1);
    return box;
}

void TfrmEdtArkiv::BuildActions()
{
    // Each action is also added to the window, so its shortcut works while the menus are closed.
    auto make = [this](const char* name, const QString& text, const QString& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(QKeySequence(key));
        addAction(a);
        return a;
    };
    acOpenDoc = make("acOpenDoc", QStringLiteral("Åpne dokument"), QStringLiteral("Ctrl+O"));
    acMerge = make("acMerge", QStringLiteral("Flett / Opprett dokument"), QStringLiteral("Ctrl+M"));
    acDeleteDoc = make("acDeleteDoc", QStringLiteral("Slett dokument"));
    acSak = make("acSak", QStringLiteral("Sak ( F5 )"), QStringLiteral("F5"));
    acMakuler = make("acMakuler", QStringLiteral("&Makuler arkivkort"));
    acTilMhv = make("acTilMhv", QStringLiteral("Til MHV"));
    connect(acOpenDoc, &QAction::triggered, this, [this] { OpenDocument(); });
    connect(acMerge, &QAction::triggered, this, [this] { MergeDocument(); });
    connect(acDeleteDoc, &QAction::triggered, this, [this] { DeleteDocument(); });
    connect(acSak, &QAction::triggered, this, [this] { ChooseCase(); });
    connect(bSak, &QPushButton::clicked, acSak, &QAction::trigger);
    connect(acMakuler, &QAction::triggered, this, [this] { VoidCard(); });
    acTilMhv->setToolTip(QStringLiteral("Gå til tilsynsregistreringen"));
    connect(acTilMhv, &QAction::triggered, this, [this] {
        // The action does nothing while its text reads anything other than "Til MHV".
        if (acTilMhv->text() == QLatin1String("Til MHV"))
            TilMhv();
    });
    // A new card may answer the one shown; a copy takes its copy list along.
    disconnect(DataSetInsert1, &QAction::triggered, nullptr, nullptr);
    connect(DataSetInsert1, &QAction::triggered, this, [this] { NewCard(); });
    disconnect(acGenerate, &QAction::triggered, nullptr, nullptr);
    // Before Generate, the copy recipients of this card, scoped by AAR and JRNLNR, are read, and
    // the officer and title are kept. If Generate leaves a record in edit, DOK is cleared so a new
    // document number is drawn, the status is set to U, and the officer and title are put back.
    // Otherwise the copy state is reset, so a later Save offers no copies.
    connect(acGenerate, &QAction::triggered, this, [this] {
        CopyVirids.clear();
        if (TableDataSet* kopi = dm_->tNmkKopi; kopi->active()) {
            const QString key = Text("AAR") + Text("JRNLNR");
            kopi->setScope(key, key);
            for (kopi->first(); !kopi->eof(); kopi->next())
                CopyVirids << kopi->field(QStringLiteral("VIRID")).asString();
            // The scope is cleared again, so tNmkKopi is left unscoped for other readers.
            kopi->clearScope();
        }
        GenerateCopies = true;
        const QString saksbeh = Text("SAKSBEH");
        const QString title = Text("OVERSKRIFT");
        Generate();
        if (TableDataSet* t = EditTable(); t && t->editing()) {
            t->field(QStringLiteral("DOK")).setValue(QString());
            t->field(QStringLiteral("STATUS")).setValue(QStringLiteral("U"));
            t->field(QStringLiteral("SAKSBEH")).setValue(saksbeh);
            t->field(QStringLiteral("OVERSKRIFT")).setValue(title);
        } else {
            GenerateCopies = false;
            CopyVirids.clear();
        }
    });
    // The void action joins the edit menu only if a top-level menu titled "&Rediger" exists;
    // otherwise it is reached through its code alone.
    for (QAction* menuAction : menuBar()->actions())
        if (menuAction->menu() && menuAction->text() == QLatin1String("&Rediger"))
            menuAction->menu()->addAction(acMakuler);
    tbEdit->addAction(acTilMhv);
}

void TfrmEdtArkiv::BuildDocumentMenu()
{
    mnuDokument = new QMenu(QStringLiteral("&Dokument"), this);
    mnuDokument->setObjectName(QStringLiteral("mnuDokument"));
    BuildPdfActions();
    BuildMailActions();
    QAction* open = mnuDokument->addAction(QStringLiteral("Å&pne"));
    open->setObjectName(QStringLiteral("miOpen"));
    connect(open, &QAction::triggered, this, [this] {
        // A card filed from the mail folders is its message: it opens that
        // and is never merged.
        if (IsMailCard())
            OpenMail();
        else if (HasMainDocument())
            OpenDocument();
        else if (ArchiveFiles::Exists(PdfPath()))
            OpenPdf();   // a scanned or received main document
        else
            MergeDocument();
    });
    // Being the default action, Open also runs when the toolbar button's main part is clicked.
    mnuDokument->setDefaultAction(open);
    mnuDokument->addAction(acOpenPdf);
    acPrintDoc = mnuDokument->addAction(QStringLiteral("&Skriv ut"));
    acPrintDoc->setObjectName(QStringLiteral("miPrintDoc"));
    connect(acPrintDoc, &QAction::triggered, this, [this] {
        const QString path = DocumentPath();
        // Printing needs the file to exist; an absent document makes the action do nothing.
        if (ArchiveFiles::Exists(path))
            TArchiveDocuments::current().Print(path);
    });
    mnuDokument->addAction(acMakePdf);
    mnuDokument->addAction(acScan);
    mnuDokument->addAction(acOpenMain);
    mnuDokument->addAction(acDeleteDoc);
    mnuDokument->addAction(acDelPdf);
    acRundskriv = mnuDokument->addAction(QStringLiteral("&Rundskriv"));
    acRundskriv->setObjectName(QStringLiteral("acRundskriv"));
    acRundskriv->setShortcut(QKeySequence(QStringLiteral("Ctrl+F10")));
    addAction(acRundskriv);
    connect(acRundskriv, &QAction::triggered, this, [this] { SendCircular(); });
    acRundskrivMail = mnuDokument->addAction(QStringLiteral("Rundskriv E&post"));
    acRundskrivMail->setObjectName(QStringLiteral("acRundskrivMail"));
    connect(acRundskrivMail, &QAction::triggered, this, [this] { SendCircularMail(); });
    menuBar()->addMenu(mnuDokument);
    bDokument = new QToolButton(tbEdit);
    bDokument->setObjectName(QStringLiteral("bDokument"));
    bDokument->setText(QStringLiteral("&Dokument"));
    bDokument->setMenu(mnuDokument);
    bDokument->setPopupMode(QToolButton::MenuButtonPopup);
    connect(bDokument, &QToolButton::clicked, open, &QAction::trigger);
    tbEdit->addWidget(bDokument);
    // The menu is refreshed each time it opens, so its items reflect files changed outside the
    // window.
    connect(mnuDokument, &QMenu::aboutToShow, this, [this] { UpdateDocumentMenu(); });
}

// ---------------------------------------------------------------- states

void TfrmEdtArkiv::OnStateChange()
{
    // Runs on every state change of the edit table. Some steps must run only on the transition
    // into a state, which is why previousState_ is kept.
    TableDataSet* t = EditTable();
    if (!t)
        return;
    const bool inserting = t->state() == DataSetState::Insert;
    // enteredInsert is true only on the change into Insert, so the defaults below are not applied
    // again at later state signals while inserting.
    const bool enteredInsert = inserting && previousState_ != int(DataSetState::Insert);
    // The date the card's documents lie under while it is edited.
    if (t->state() == DataSetState::Edit && previousState_ != int(DataSetState::Edit))
        editStartDate_ = t->field(QStringLiteral("REGDATO")).asDate();
    else if (t->state() != DataSetState::Edit)
        editStartDate_ = QDate();
    previousState_ = int(t->state());
    if (enteredInsert) {
        // Entering insert state: the defaults of a new card.
        if (isVisible())
            SetEditable(true);
        // DefaultKind, the last kind chosen in the box, fills INNUT only when it is blank.
        if (t->field(QStringLiteral("INNUT")).asString().trimmed().isEmpty())
            t->field(QStringLiteral("INNUT")).setValue(DefaultKind);
        t->field(QStringLiteral("STATUS")).setValue(QStringLiteral("U"));
        t->field(QStringLiteral("REGDATO")).setValue(zv::sys::Clock::current().today());
    }
    // The kind flag is dropped once the card is stored or cancelled. storedStatus_ is taken at the
    // start of an edit only if it is still empty, so a status chosen during the edit never
    // replaces it.
    if (t->state() == DataSetState::Browse)
        kindChanged_ = false;
    else if (t->state() == DataSetState::Edit && storedStatus_.isEmpty())
        storedStatus_ = Text("STATUS");
    lblHeltJnr->setVisible(!inserting);
    // A card not yet stored has sent no circular; the tab comes back with a
    // stored card that has.
    if (inserting)
        PageControl1->setTabVisible(PageControl1->indexOf(tsRundskriv), false);
    // The status can always be set on a new card; on a stored card it needs the status right.
    dbcStatus->setEnabled(inserting || HasCardRight(rtStatus));
    UpdateCaption();
    UpdateDocumentMenu();
}

void TfrmEdtArkiv::OnDataChange()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    const bool editing = t->editing();
    // While browsing, the stored case, the stored status, the delete action and the void action
    // are refreshed. Editability is decided again only when the record number changes, so moving
    // to a card with status B locks it, while a refresh of the same card keeps its current lock.
    if (!editing) {
        SavedCase = Text("SAKAAR") + Text("SAKNR");
        storedStatus_ = Text("STATUS");
        // This can only narrow what the base enabled: deleting also needs the current card to be
        // the last one.
        DataSetDelete1->setEnabled(DataSetDelete1->isEnabled() && IsLastCard());
        acMakuler->setEnabled(!t->isEmpty() && HasCardRight(rtDelete));
        const int recNo = int(t->recNo());
        if (recNo != LastRecNo) {
            LastRecNo = recNo;
            SetEditable(Text("STATUS") != QLatin1String("B"));
        }
    }
    lblGradert->setVisible(Text("GRADERT") == QLatin1String("J"));
    ShowCaseNumber();
    lblDok->setText(Text("DOK").trimmed());
    QString caseTitle;
    // The case title is looked up only when the card has a case, and only a found case gives a
    // title; otherwise the label is emptied.
    if (dmLookup && !(Text("SAKAAR") + Text("SAKNR")).trimmed().isEmpty()
        && dmLookup->tNMksak->findKey(Text("SAKAAR") + Text("SAKNR"), true))
        caseTitle = dmLookup->tNMksak->field(QStringLiteral("TITTEL")).asString().trimmed();
    lbSak->setText(caseTitle);
    dbcStatus->setEnabled(t->state() == DataSetState::Insert || HasCardRight(rtStatus));
    UpdateFrames();
    UpdateDocumentMenu();
    UpdateCaption();
}

void TfrmEdtArkiv::UpdateFrames()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    // The code frame and the archive key edit are shown as alternatives. The key's label follows
    // the edit through isVisibleTo(gbArkiv), which gives the right answer even while the window is
    // not yet shown.
    const bool frame = ShowKCodeFrame();
    KKoderFrame->setVisible(frame && KKoderFrame->InUse());
    edArkiv->setVisible(!(frame && KKoderFrame->InUse()));
    edArkiv->FindLabel()->setVisible(edArkiv->isVisibleTo(gbArkiv));
    const bool hasMemo = !Text("MERKNAD").trimmed().isEmpty();
    // The memo tab is marked with asterisks when the memo has text, and gets its plain title back
    // when it is emptied.
    PageControl1->setTabText(PageControl1->indexOf(tsMerknad), hasMemo ? QStringLiteral("* Merknad *") : kMemoPage);
    // The completion date is shown only for a card with a deadline.
    const bool senest = !t->field(QStringLiteral("SENEST")).asDate().isNull();
    lblFerdig->setVisible(senest);
    dFerdig->setVisible(senest);
}

bool TfrmEdtArkiv::ShowKCodeFrame() const
{
    TableDataSet* t = EditTable();
    const bool browsing = t && t->state() == DataSetState::Browse;
    return ArchiveCard::ShowKCodeFrame(UseKCodes, browsing, Text("ARKSAK"),
                                       {Text("KFELLES"), Text("KFAG"), Text("KTILLEGG")});
}

void TfrmEdtArkiv::UpdateCaption()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    QString name;
    if (dmLookup)
        AdrName(Text("REKV").trimmed(), false, name);
    setWindowTitle(ArchiveCard::Caption(t->state() == DataSetState::Insert, name.trimmed(), Text("OVERSKRIFT")));
}

void TfrmEdtArkiv::UpdateDocumentMenu()
{
    TableDataSet* t = EditTable();
    // The menu works only while browsing a non-empty active card; in any other state no document
    // path is built.
    const bool browsing = t && t->active() && t->state() == DataSetState::Browse && !t->isEmpty();
    const bool enabled = browsing && ArchiveCard::HasDocumentMenu(Text("INNUT"), kindChanged_);
    mnuDokument->setEnabled(enabled);
    bDokument->setEnabled(enabled);
    const QString path = browsing ? ArchiveDocumentPath(DocPath, *t) : QString();
    const bool exists = ArchiveFiles::Exists(path);
    // Merging is allowed only when no main document, no PDF and no mail file exists, so a received
    // PDF or a filed mail blocks creating a document.
    const bool companions = exists || ArchiveFiles::Exists(ArchiveDocumentPath(DocPath, *t, ArchiveExt::Pdf))
                            || ArchiveFiles::Exists(ArchiveDocumentPath(DocPath, *t, ArchiveExt::Msg));
    acOpenDoc->setEnabled(exists);
    acPrintDoc->setEnabled(exists);
    // A document can be deleted only while the card's status is U.
    acDeleteDoc->setEnabled(exists && Text("STATUS") == QLatin1String("U"));
    acMerge->setEnabled(browsing && !companions);
    UpdateMailActions();
    UpdatePdfActions();
    UpdateCircularActions();
    UpdateMhvButton();
}

// A card that cannot be changed has its controls disabled; they still show
// their values and name what the codes stand for. The status stays choosable
// (its own rule decides), and a field the window's relation fills stays fixed.
void TfrmEdtArkiv::SetEditable(bool value)
{
    // The walk covers every bound control on every page, the memo included. STATUS is skipped so a
    // locked card can still change status. A control stays disabled if it carries the relation
    // field, or if it is the status date that has not yet been freed.
    for (zv::db::FieldBinder* b : findChildren<zv::db::FieldBinder*>()) {
        auto* control = qobject_cast<QWidget*>(b->parent());
        if (!control || b->fieldName() == QLatin1String("STATUS"))
            continue;
        const bool relation = !RelationField.isEmpty() && b->fieldName() == RelationField;
        // The status date follows the status; a double click on "Dato:" frees it.
        const bool statusDate = b->fieldName() == QLatin1String("FRIST") && !statusDateFree_;
        control->setEnabled(value && !relation && !statusDate);
    }
    // editable_ keeps the value last applied, so a double click on "Dato:" can apply it again with
    // the date freed.
    editable_ = value;
    bSak->setEnabled(value);
    acSak->setEnabled(value);
}

// ---------------------------------------------------------------- rights and rules

bool TfrmEdtArkiv::HasCardRight(uint8_t mask) const
{
    // The right is judged from the form's rights for archive cards, the mask, the card's officer
    // and the current user.
    return ArchiveCard::HasCardRight(FormRights(akArkiv), mask, Text("SAKSBEH"), FormUserCode());
}

bool TfrmEdtArkiv::IsLastCard() const
{
    // Any doubt counts as not last: no lookup module, an inactive check table, an empty table or
    // an error. Deleting is therefore refused whenever the answer is uncertain.
    if (!dmLookup)
        return false;
    try {
        TableDataSet& check = *dmLookup->tNMK01Check;
        if (!check.active())
            return false;
        // Others' new cards are read with the move (with the server, in its round trip).
        check.refreshBeforeSeek();
        check.last();
        return !check.isEmpty() && check.field(QStringLiteral("AAR")).asString() == Text("AAR")
               && check.field(QStringLiteral("JRNLNR")).asString() == Text("JRNLNR");
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Siste arkivkort"), e);
        return false;
    }
}

// The title is required. Otherwise the card is put into edit so PRIMARK can be set. The question
// is asked only when both the archive key and the company archive are filled and PRIMARK is blank:
// yes stores "B", no stores "A". Any error becomes ErrorText and fails validation.
bool TfrmEdtArkiv::Validate()
{
    ErrorText.clear();
    TableDataSet* t = EditTable();
    if (!t)
        return true;
    if (Text("OVERSKRIFT").trimmed().isEmpty()) {
        ErrorText = QStringLiteral("Du må fylle ut Tittel / Overskrift!");
        return false;
    }
    try {
        if (!t->editing())
            t->edit();
        if (!Text("ARKSAK").trimmed().isEmpty() && !Text("ARKSTED").trimmed().isEmpty()
            && Text("PRIMARK").trimmed().isEmpty()) {
            const bool yes = Dialogs::current().yesNo(QStringLiteral("Skal dokumentet arkiveres i bedriftsarkivet?"),
                                                      QStringLiteral("Lagre"));
            t->field(QStringLiteral("PRIMARK")).setValue(yes ? QStringLiteral("B") : QStringLiteral("A"));
        }
        return true;
    } catch (const std::exception& e) {
        ErrorText = QString::fromUtf8(e.what());
        return false;
    }
}

bool TfrmEdtArkiv::Save()
{
    TableDataSet* card = EditTable();
    // The insert state is read before the base Save, since the state changes once the card is
    // stored.
    const bool inserted = card && card->state() == DataSetState::Insert;
    // A registration date in another month names another folder: the
    // card's documents go there first, and come back when the card is not
    // stored after all.
    TCardDocumentMove move;
    if (card && card->state() == DataSetState::Edit && editStartDate_.isValid()) {
        QString refused;
        if (!move.Move(DocPath, Text("AAR"), Text("JRNLNR"), editStartDate_,
                       card->field(QStringLiteral("REGDATO")).asDate(), refused)) {
            Dialogs::current().warning(refused, QStringLiteral("Lagre data"));
            // A refused move keeps the window open and stores nothing.
            CanClose = false;
            return false;
        }
    }
    if (!TfrmEdit::Save()) {
        // When the card cannot be stored, the documents are moved back. Those that would not move
        // are listed, one per line.
        const QStringList left = move.Undo();
        if (!left.isEmpty())
            Dialogs::current().warning(QStringLiteral("Arkivkortet er ikke lagret, og disse dokumentene kunne ikke "
                                                      "flyttes tilbake:\r")
                                           + left.join(QLatin1Char('\r')),
                                       QStringLiteral("Lagre data"));
        return false;
    }
    // Fixed copies are offered only for a card that was new.
    if (inserted)
        OfferFixedCopies();
    if (GenerateCopies && !CopyVirids.isEmpty()) {
        QString text = QStringLiteral("Arkivkortet er generert med følgende kopi(er).");
        // Only copy recipients with a known name are listed, but a yes stores every one of them.
        for (const QString& virid : CopyVirids) {
            QString name;
            AdrName(virid, true, name);
            if (!name.isEmpty())
                text += QStringLiteral("\r --> ") + name;
        }
        text += QStringLiteral("\r\rSkal disse kopiadressatene også lagres?");
        if (Dialogs::current().yesNo(text, QStringLiteral("Kopi"))) {
            TableDataSet& kopi = *dm_->tNmkKopi;
            for (const QString& virid : CopyVirids) {
                kopi.append();
                kopi.field(QStringLiteral("VIRID")).setValue(virid);
                // The journal number is read after the base Save, so each copy row carries the
                // number the new card was given when it was stored.
                kopi.field(QStringLiteral("AAR")).setValue(Text("AAR"));
                kopi.field(QStringLiteral("JRNLNR")).setValue(Text("JRNLNR"));
                kopi.post();
            }
        }
    }
    // The copy state and the stored status are reset after each successful save, whether or not
    // copies were offered.
    CopyVirids.clear();
    GenerateCopies = false;
    storedStatus_ = Text("STATUS");
    return true;
}

bool TfrmEdtArkiv::CanDelete()
{
    // DeleteRefusal weighs whether the card is last, its status, its kind and whether any document
    // exists beside it; an empty refusal allows the delete.
    const QString refusal =
        ArchiveCard::DeleteRefusal(IsLastCard(), Text("STATUS"), Text("INNUT"), HasAnyDocument());
    if (refusal.isEmpty())
        return true;
    Dialogs::current().information(refusal, QStringLiteral("Kan ikke slette"));
    return false;
}

// ---------------------------------------------------------------- new card

void TfrmEdtArkiv::NewCard()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    // An answer is offered only from a browsed, non-empty card that was not inserted from the
    // browse list, whose kind and status allow one, and only when the user says yes.
    const bool answer = !InsertFromBrowse && !t->isEmpty() && t->state() == DataSetState::Browse
                        && ArchiveCard::OffersAnswer(Text("INNUT"), Text("STATUS"))
                        && Dialogs::current().yesNo(QStringLiteral("Svare på inngående brev?"),
                                                    QStringLiteral("Arkiv/Brevjournal"));
    if (!answer) {
        InsertRecord();
    } else {
        // The fields to carry over are read before the incoming card is changed. The kind and the
        // incoming card's journal number are kept for the new card.
        QHash<QString, QString> copied;
        for (const QString& f : ArchiveCard::AnswerCopiedFields())
            copied.insert(f, t->field(f).asString());
        const QString kind = ArchiveCard::AnswerKind(Text("INNUT"));
        const QString aar = Text("AAR");
        const QString jrnlnr = Text("JRNLNR");
        try {
            // The incoming card gets today's status date and status S and is stored before the new
            // card is made. An Abort returns quietly; any other error cancels the edit, warns the
            // user and makes no new card.
            t->edit();
            t->field(QStringLiteral("FRIST")).setValue(zv::sys::Clock::current().today());
            t->field(QStringLiteral("STATUS")).setValue(QStringLiteral("S"));
            t->post();
        } catch (const zv::db::Abort&) {
            return;
        } catch (const std::exception& e) {
            if (t->editing())
                t->cancel();
            Dialogs::current().warning(QStringLiteral("Det inngående brevet kunne ikke oppdateres:\r")
                                       + QString::fromUtf8(e.what()));
            return;
        }
        InsertRecord();
        // The insert may not have happened, and then the answer fields are not written into some
        // other record.
        if (t->state() != DataSetState::Insert)
            return;
        t->field(QStringLiteral("INNUT")).setValue(kind);
        // The new card refers back to the incoming one: ARKTYP P, with TIDLAAR and TIDLNR set to
        // its journal year and number.
        t->field(QStringLiteral("ARKTYP")).setValue(QStringLiteral("P"));
        t->field(QStringLiteral("TIDLAAR")).setValue(aar);
        t->field(QStringLiteral("TIDLNR")).setValue(jrnlnr);
        for (auto it = copied.cbegin(); it != copied.cend(); ++it)
            t->field(it.key()).setValue(it.value());
    }
    if (UseKCodes && KKoderFrame->InUse())
        KKoderFrame->setVisible(true);
}

void TfrmEdtArkiv::OnKindChosen()
{
    TableDataSet* t = EditTable();
    // The chosen kind is remembered even when the card is not in edit, and it becomes the default
    // kind of the next new card.
    const QString kind = dbcTypeDok->SelectedValue();
    if (!kind.isEmpty())
        DefaultKind = kind;
    if (!t || !t->editing())
        return;
    kindChanged_ = true;
    // Kinds that carry a status set it at once; for other kinds the status is left as it is.
    const QString status = ArchiveCard::StatusForKind(kind);
    if (!status.isEmpty())
        t->field(QStringLiteral("STATUS")).setValue(status);
    UpdateDocumentMenu();
}

// ---------------------------------------------------------------- status

void TfrmEdtArkiv::StatusChanged()
{
    // Three cases. Leaving status B without the status right is turned back to B. Choosing B fills
    // a blank status date and makes the document read-only, falling back to U when that fails. Any
    // other status lifts the read-only mark, falling back to B when that fails. For example, a
    // stored B card set to U by a user without the right stays B and stays locked.
    TableDataSet* t = EditTable();
    if (!t || !t->editing())
        return;
    const QString chosen = Text("STATUS");
    zv::db::Field& status = t->field(QStringLiteral("STATUS"));
    if (storedStatus_ == QLatin1String("B") && chosen != QLatin1String("B") && !HasCardRight(rtStatus)) {
        Dialogs::current().message(QStringLiteral("Du har ikke tillatelse til å endre status på et behandlet dokument"));
        status.setValue(QStringLiteral("B"));
    } else if (chosen == QLatin1String("B")) {
        if (t->field(QStringLiteral("FRIST")).asDate().isNull())
            t->field(QStringLiteral("FRIST")).setValue(zv::sys::Clock::current().today());
        const QString path = ArchiveDocumentPath(DocPath, *t);
        if (ArchiveFiles::Exists(path) && !ArchiveFiles::SetReadOnly(path, true)) {
            Dialogs::current().message(QStringLiteral("Kunne ikke skrivebeskytte dokumentet. Lukk dokumentet og prøv igjen!"));
            status.setValue(QStringLiteral("U"));
        }
    } else {
        const QString path = ArchiveDocumentPath(DocPath, *t);
        if (ArchiveFiles::Exists(path) && !ArchiveFiles::SetReadOnly(path, false)) {
            Dialogs::current().message(
                QStringLiteral("Kunne ikke slå av skrivebeskyttelsen på dokumentet. Lukk dokumentet og prøv igjen!"));
            status.setValue(QStringLiteral("B"));
        }
    }
    // Editability follows the status that resulted, not the one chosen, so every fallback above
    // also locks or unlocks the controls.
    SetEditable(Text("STATUS") != QLatin1String("B"));
}

void TfrmEdtArkiv::LeaveStatusBox()
{
    TableDataSet* t = EditTable();
    if (!t || !t->editing())
        return;
    zv::db::Field& frist = t->field(QStringLiteral("FRIST"));
    // Status B with no date gets today's date, and status U loses any date it has; all other
    // statuses keep their date.
    if (Text("STATUS") == QLatin1String("B") && frist.asDate().isNull())
        frist.setValue(zv::sys::Clock::current().today());
    else if (Text("STATUS") == QLatin1String("U") && !frist.asDate().isNull())
        frist.clear();
}

// ---------------------------------------------------------------- case

// The case the card is filed under, shown as soon as it is chosen.
void TfrmEdtArkiv::ShowCaseNumber()
{
    // A card without a case year shows no case number, even if SAKNR holds a value.
    lblSakNr->setText(Text("SAKAAR").trimmed().isEmpty() ? QString()
                                                          : Text("SAKAAR") + QStringLiteral(" / ") + Text("SAKNR"));
}

void TfrmEdtArkiv::ChooseCase()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    // A cancelled picker gives no value and leaves the card untouched.
    if (const std::optional<TChosenCase> chosen = PickCase(this, RunCasePicker))
        TakeOverCase(*chosen);
}

void TfrmEdtArkiv::TakeOverCase(const TChosenCase& chosen)
{
    TableDataSet* t = EditTable();
    if (!t->editing())
        t->edit();
    // The case number, its title and the K codes are set from the picker first, so they stay even
    // if the lookup below fails or the case is not found.
    auto set = [t](const char* field, const QString& value) { t->field(QString::fromLatin1(field)).setValue(value); };
    set("SAKNR", chosen.SakNr);
    set("SAKAAR", chosen.SakAar);
    lbSak->setText(chosen.Tittel);
    ShowCaseNumber();
    set("KFELLES", chosen.KFelles);
    set("KFAG", chosen.KFag);
    set("KTILLEGG", chosen.KTillegg);
    try {
        // The case is looked up by its year through PadRight(…, 4) and its number through
        // PadZero(…, 5); a case that is not found keeps only the picker's values.
        if (!dmLookup || !dmLookup->tNMksak->findKey(PadRight(chosen.SakAar, 4) + PadZero(chosen.SakNr, 5), true))
            return;
        TableDataSet& sak = *dmLookup->tNMksak;
        auto of = [&sak](const char* field) { return sak.field(QString::fromLatin1(field)).asString(); };
        // The officer comes from the case only when the card has none. The listed fields always
        // take the case's values, including the K codes just set.
        if (Text("SAKSBEH").trimmed().isEmpty())
            set("SAKSBEH", of("SAKSBEH"));
        for (const char* f : {"UNNTREF", "UNNTATT", "OPPBEVAR", "KTILLEGG", "KFELLES", "KFAG"})
            set(f, of(f));
        const QString cardCode = Text("ARKSAK").trimmed();
        const QString caseCode = of("ARKSAK").trimmed();
        // A blank archive key takes the case's code. A different code is replaced only after the
        // user agrees.
        if (cardCode.isEmpty())
            set("ARKSAK", caseCode);
        else if (cardCode != caseCode
                 && Dialogs::current().yesNo(QStringLiteral("Vil du overskrive saks-kode ") + cardCode
                                             + QStringLiteral(" med ") + caseCode + QStringLiteral("?")))
            set("ARKSAK", caseCode);
        const QString virid = of("VIRID").trimmed();
        // The case's addressee id is turned back into an addressee code. It fills Til/Fra and the
        // company archive only where each is blank.
        if (!virid.isEmpty()) {
            QString rekv;
            dmLookup->ConvertAdrKey(virid, true, rekv, false);
            if (!rekv.trimmed().isEmpty()) {
                if (Text("REKV").trimmed().isEmpty())
                    set("REKV", rekv);
                if (Text("ARKSTED").trimmed().isEmpty())
                    set("ARKSTED", rekv);
            }
        }
    } catch (const std::exception& e) {
        // A failure is traced and not shown. Fields already set stay set and the card stays in
        // edit.
        TraceFailure(QStringLiteral("Saksdata til arkivkort"), e);
    }
}

// ---------------------------------------------------------------- void

void TfrmEdtArkiv::VoidCard()
{
    TableDataSet* t = EditTable();
    // Voiding needs the delete right and a card on screen, then the user's confirmation.
    if (!t || !t->active() || t->isEmpty() || !HasCardRight(rtDelete))
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du merke dette arkivkortet som Makulert?!"), QStringLiteral("Arkiv")))
        return;
    // The name written into the title comes from the security object when there is one, and
    // otherwise from the form's user code.
    QString userName = SecClass ? SecClass->UserName : FormUserCode();
    if (!t->editing())
        t->edit();
    // The remarks are rebuilt from the old remarks and the trimmed old title before the title is
    // replaced, so the old title survives in the memo.
    t->field(QStringLiteral("MERKNAD")).setValue(ArchiveCard::VoidedRemarks(Text("MERKNAD"), Text("OVERSKRIFT").trimmed()));
    t->field(QStringLiteral("OVERSKRIFT"))
        .setValue(ArchiveCard::VoidedTitle(zv::sys::Clock::current().today(), userName));
    // The void goes through Save, so the document move and the copy handling apply as for any
    // edit.
    Save();
}

// ---------------------------------------------------------------- documents

bool TfrmEdtArkiv::HasMainDocument()
{
    TableDataSet* t = EditTable();
    return t && ArchiveFiles::Exists(ArchiveDocumentPath(DocPath, *t));
}

// The main document or one beside it (PDF, attachments, mail, scan): a new
// card with the same number would take them over.
bool TfrmEdtArkiv::HasAnyDocument()
{
    TableDataSet* t = EditTable();
    if (!t)
        return false;
    // Main document, PDF, attachment archive, mail and scan are checked in turn; the first one
    // found answers true.
    for (const QString& ext : {ArchiveExt::Doc, ArchiveExt::Pdf, ArchiveExt::Zip, ArchiveExt::Msg, ArchiveExt::Tiff})
        if (ArchiveFiles::Exists(ArchiveDocumentPath(DocPath, *t, ext)))
            return true;
    return false;
}

QString TfrmEdtArkiv::DocumentPath()
{
    TableDataSet* t = EditTable();
    // Without a table the answer is the document folder itself, with its trailing slash.
    if (!t)
        return DocPath + QLatin1Char('/');
    const QString doc = ArchiveDocumentPath(DocPath, *t);
    // A path that ends in a slash names no file, so there is nothing to rename.
    if (doc.endsWith(QLatin1Char('/')))
        return doc;
    const QString txt = ArchiveDocumentPath(DocPath, *t, ArchiveExt::Txt);
    // Only a text file beside an absent or present .doc prompts the rename question; when there is
    // none, the .doc path is returned whether or not it exists.
    if (!ArchiveFiles::Exists(txt))
        return doc;
    Dialogs& dialogs = Dialogs::current();
    if (!dialogs.yesNo(txt + QStringLiteral(" er ikke et .DOC dokument. Skal det gis nytt navn?")))
        return txt;
    // The document of that name is never replaced without the user's answer.
    if (ArchiveFiles::Exists(doc)) {
        // No is the default button here. Replacing the existing document needs an explicit yes,
        // and a failed removal keeps the text file's name.
        if (!dialogs.yesNo(doc + QStringLiteral(" finnes fra før. Vil du erstatte det med ") + txt + QStringLiteral("?"),
                           QString(), zv::sys::DialogButton::No))
            return txt;
        if (!QFile::remove(doc)) {
            dialogs.warning(QStringLiteral("Kunne ikke slette ") + doc + QStringLiteral(". Dokumentet beholder navnet ") + txt);
            return txt;
        }
    }
    // A read-only text file is made writable for the rename. Its read-only mark is put back on
    // whichever file remains, the renamed one or the original.
    const bool readOnly = !(QFile(txt).permissions() & QFileDevice::WriteOwner);
    if (readOnly)
        ArchiveFiles::SetReadOnly(txt, false);
    const QString target = WithExtension(txt, ArchiveExt::Doc);
    if (QFile::rename(txt, target)) {
        if (readOnly)
            ArchiveFiles::SetReadOnly(target, true);
        dialogs.message(QStringLiteral("Konverteringen var vellykket!"));
        return target;
    }
    if (readOnly)
        ArchiveFiles::SetReadOnly(txt, true);
    dialogs.warning(QStringLiteral("Kunne ikke gi ") + txt + QStringLiteral(" nytt navn."));
    return txt;
}

bool TfrmEdtArkiv::DocumentAreaReady()
{
    // A reachable area passes. Otherwise the message tells apart an area that is set but
    // unreachable from one that is not set at all.
    if (DocumentAreaReachable(DocPath))
        return true;
    Dialogs::current().message(DocumentAreaSet(DocPath) ? DocumentAreaUnreachableText(DocPath) : DocumentAreaMissingText());
    return false;
}

void TfrmEdtArkiv::OpenDocument()
{
    const QString path = DocumentPath();
    if (ArchiveFiles::Exists(path))
        TArchiveDocuments::current().Open(path);
}

void TfrmEdtArkiv::MergeDocument()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active())
        return;
    // Merging needs the stored card, so any edit must be saved first.
    if (t->editing()) {
        Dialogs::current().message(QStringLiteral("Før du kan flette må du først lagre endringene i arkivkortet."));
        return;
    }
    if (IsMailCard())
        return;
    if (!DocumentAreaReady())
        return;
    const QString path = DocumentPath();
    // An existing document is never merged over.
    if (ArchiveFiles::Exists(path)) {
        Dialogs::current().message(QStringLiteral("Dokumentet finnes fra før??"));
        return;
    }
    if (!TArchiveDocuments::current().Available()) {
        TArchiveDocuments::current().MergeArchiveCard(this, t->recNo(), path);
        return;
    }
    // The folder is made before merging, and the refusal text explains why it could not be.
    if (QString refused; !MakeDocumentFolder(DocPath, path, refused)) {
        Dialogs::current().message(refused);
        return;
    }
    TArchiveDocuments::current().MergeArchiveCard(this, t->recNo(), path);
    // Focus moves to the status, and the window is refreshed so the menu reflects the new
    // document.
    dbcStatus->setFocus();
    OnDataChange();
}

QString TfrmEdtArkiv::RecordName()
{
    const QString number = Text("HeltJnr").trimmed();
    // A card with no full journal number keeps the base name. Otherwise the title is collapsed to
    // single spaces and added in guillemets, as in "arkivkortet <number> «<title>»".
    if (number.isEmpty()) return TfrmEdit::RecordName();
    const QString heading = Text("OVERSKRIFT").simplified();
    return QStringLiteral("arkivkortet ") + number +
           (heading.isEmpty() ? QString() : QStringLiteral(" «") + heading + QStringLiteral("»"));
}

void TfrmEdtArkiv::DeleteDocument()
{
    TableDataSet* t = EditTable();
    // Only a card with status U may lose its document; every other status makes this do nothing.
    if (!t || Text("STATUS") != QLatin1String("U"))
        return;
    const QString path = DocumentPath();
    if (!ArchiveFiles::Exists(path))
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du slette dokumentet: ") + path + QStringLiteral(" ?"),
                                  QStringLiteral("Slette dokumentet ?")))
        return;
    // A file in use is not touched, so a document open elsewhere is never deleted partway.
    if (ArchiveFiles::InUse(path)) {
        Dialogs::current().message(QStringLiteral("Kan ikke slette filen da den er i bruk!"));
        return;
    }
    // The document is deleted together with the files beside it. Any that remain are named, and
    // the window is refreshed either way.
    const QStringList failed = ArchiveFiles::DeleteWithCompanions(path);
    if (!failed.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Kan ikke slette dok. ") + failed.join(QStringLiteral(", ")));
        OnDataChange();
        return;
    }
    OnDataChange();
    // The card itself is offered for deletion only when it is the last card.
    if (IsLastCard()
        && Dialogs::current().yesNo(QStringLiteral("Dokumentet er slettet.\r\rVil du også slette ARKIVKORTET ?"),
                                    QStringLiteral("Slette arkivkortet ?")))
        DeleteRecord();
}

// ---------------------------------------------------------------- close and print

void TfrmEdtArkiv::CloseAsHandled()
{
    TableDataSet* t = EditTable();
    // Runs only for a stored, non-empty card being browsed. The card must not already be B, must
    // have its main document, and the user must hold the status right.
    if (!t || !t->active() || t->isEmpty() || t->state() != DataSetState::Browse)
        return;
    if (Text("STATUS") == QLatin1String("B") || !HasMainDocument() || !HasCardRight(rtStatus))
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du endre status til Behandlet?"), QStringLiteral("Endre status")))
        return;
    const uint32_t recno = t->recNo();
    // The record is locked before the edit, so another user's change cannot collide. A lock
    // refused by someone else asks the user to retry.
    if (!t->lockRecord(recno)) {
        Dialogs::current().message(QStringLiteral("Posten var låst av en annen bruker. Prøv igjen!"));
        return;
    }
    try {
        t->edit();
        // storedStatus_ is set to the current status, which is not B, so StatusChanged does not
        // apply its rule on leaving B. It makes the document read-only, or sets U again when it
        // cannot.
        storedStatus_ = Text("STATUS");
        t->field(QStringLiteral("STATUS")).setValue(QStringLiteral("B"));
        StatusChanged();
        t->post();
    } catch (const std::exception& e) {
        if (t->editing())
            t->cancel();
        Dialogs::current().warning(QStringLiteral("Status ble ikke endret:\r") + QString::fromUtf8(e.what()));
    }
    // The lock is released after both success and failure.
    t->unlockRecord(recno);
}

void TfrmEdtArkiv::closeEvent(QCloseEvent* event)
{
    // The offer to mark the card handled comes before the base close handling.
    CloseAsHandled();
    TfrmEdit::closeEvent(event);
}

void TfrmEdtArkiv::PrintRecord()
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty())
        return;
    // A missing date prints as an empty string; others print as day, month and four-digit year.
    auto date = [t](const char* f) { return t->field(QString::fromLatin1(f)).asDate().toString(QStringLiteral("dd.MM.yyyy")); };
    auto code = [](const QString& kind, const QString& kode) {
        // A code prints followed by its text from the lookup module, or with no text when that
        // module is absent.
        return kode.trimmed() + QLatin1Char(' ') + (dmLookup ? dmLookup->CodeText(kind, kode.trimmed()) : QString());
    };
    QString adrName, officer, firm;
    if (dmLookup) {
        AdrName(Text("REKV").trimmed(), false, adrName);
        dmLookup->GetSaksbehNavn(Text("SAKSBEH").trimmed(), officer);
        AdrName(Text("ARKSTED").trimmed(), false, firm);
    }
    PrintWinLine(QStringLiteral("%"), windowTitle());
    PrintWinLine(QStringLiteral("=="), QStringLiteral("Arkivkort:"));
    PrintWinLine(QStringLiteral("Sak"), Text("SAKAAR") + QStringLiteral(" / ") + Text("SAKNR") + QStringLiteral("  ")
                                             + lbSak->text());
    PrintWinLine(QStringLiteral("Journalnr.:"), Text("AAR") + QStringLiteral(" / ") + Text("JRNLNR"));
    PrintWinLine(QStringLiteral("Til/Fra:"), Text("REKV").trimmed() + QLatin1Char(' ') + adrName);
    PrintWinLine(QStringLiteral("Attn:"), Text("ATTN").trimmed());
    PrintWinLine(QStringLiteral("Type dokument:"), DecodePair(Text("INNUT"), ArchiveDocKinds()));
    PrintWinLine(QStringLiteral("Dok.dato:"), date("REGDATO"));
    PrintWinLine(QStringLiteral("Frist:"), date("SENEST"));
    PrintWinLine(QStringLiteral("Saksbehandler:"), Text("SAKSBEH").trimmed() + QLatin1Char(' ') + officer);
    PrintWinLine(QString(), QString());
    // The classification printed follows the screen: the K codes while their frame is visible,
    // otherwise the archive key.
    if (KKoderFrame->isVisible()) {
        PrintWinLine(QStringLiteral("__"), QStringLiteral("KKoder:"));
        PrintWinLine(QStringLiteral("Fellesklasse:"), code(QStringLiteral("a"), Text("KFELLES")));
        PrintWinLine(QStringLiteral("Fagklasse:"), code(QStringLiteral("b"), Text("KFAG")));
        PrintWinLine(QStringLiteral("Tillegsklasse:"), code(QStringLiteral("c"), Text("KTILLEGG")));
    } else {
        PrintWinLine(QStringLiteral("Arkivnøkkel:"), code(QStringLiteral("M"), Text("ARKSAK")));
    }
    PrintWinLine(QString(), QString());
    PrintWinLine(QStringLiteral("Bedriftsarkiv:"), Text("ARKSTED").trimmed() + QLatin1Char(' ') + firm);
    PrintWinLine(QStringLiteral("I mappen:"), Text("PRIMARK") == QLatin1String("B") ? QStringLiteral("Ja") : QStringLiteral("Nei"));
    PrintWinLine(QStringLiteral("Status:"), DecodePair(Text("STATUS"), ArchiveStatuses()));
    PrintWinLine(QStringLiteral("Dato:"), date("FRIST"));
    PrintWinLine(QStringLiteral("Gjelder tidl.:"), DecodePair(Text("ARKTYP"), ArchiveJournals()) + QLatin1Char(' ')
                                                        + Text("TIDLAAR") + QStringLiteral(" / ") + Text("TIDLNR"));
    PrintWinLine(QStringLiteral("U.off:"), Text("UNNTATT").trimmed() + QLatin1Char(' ') + Text("UNNTREF").trimmed());
    const QString memo = Text("MERKNAD");
    if (!memo.trimmed().isEmpty()) {
        PrintWinLine(QStringLiteral("=="), QStringLiteral("Merknader:"));
        // The memo is split on any line ending, so text from CR, LF or CRLF sources prints one
        // line per line.
        for (const QString& line : memo.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            PrintWinLine(QString(), line);
    }
    PrintWinLine(QStringLiteral("#"), QStringLiteral("open"));
}

// ---------------------------------------------------------------- events

bool TfrmEdtArkiv::eventFilter(QObject* watched, QEvent* event)
{
    if (!PageControl1 || !dbcStatus)   // the base's parts report before the window's exist
        return QMainWindow::eventFilter(watched, event);
    // The attachment page's drops go to HandleDropEvent, and a handled drop stops the event here.
    if (watched == tsVedlegg && HandleDropEvent(event))
        return true;
    TableDataSet* t = EditTable();
    const bool inserting = t && t->state() == DataSetState::Insert;
    if (watched == PageControl1->tabBar() && event->type() == QEvent::MouseButtonPress && inserting) {
        // While a card is new only its own pages can be used.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int tab = PageControl1->tabBar()->tabAt(mouse->position().toPoint());
        QWidget* page = PageControl1->widget(tab);
        // A click on any other page is swallowed. The message appears only when the page now shown
        // is also not one of the card's own pages.
        if (page != tsArkivkort && page != tsMerknad) {
            QWidget* current = PageControl1->currentWidget();
            if (current != tsArkivkort && current != tsMerknad)
                Dialogs::current().message(QStringLiteral("Lagre arkivkortet først!"));
            return true;
        }
    }
    // A click on the case title opens the case only when the card has one; otherwise the event
    // passes on.
    if (watched == lbSak && event->type() == QEvent::MouseButtonRelease && !(Text("SAKAAR") + Text("SAKNR")).trimmed().isEmpty()) {
        ShowRecord(QStringLiteral("Sak"), Text("SAKAAR") + Text("SAKNR"), QStringLiteral("NMKSAK"));
        return true;
    }
    // The Attn label is not kept as a member, so it is recognised by its object name. The mail
    // goes to the contact named by REKV followed by ATTN.
    if (watched->objectName() == QLatin1String("lblAttn") && event->type() == QEvent::MouseButtonRelease) {
        if (Text("REKV").trimmed().isEmpty())
            Dialogs::current().warning(QStringLiteral("Til/Fra mangler."), QStringLiteral("Kan ikke sende e-post."));
        else
            MailToKontakt(Text("REKV").trimmed() + Text("ATTN"));
        return true;
    }
    if (watched == lblDato && event->type() == QEvent::MouseButtonDblClick) {
        // A double click frees the status date, and applying the current editability again enables
        // its control.
        statusDateFree_ = true;
        SetEditable(editable_);
        return true;
    }
    // Leaving either box fills or clears the status date, and the event still passes on.
    if ((watched == dbcStatus || watched == dbcGjelderTidl) && event->type() == QEvent::FocusOut)
        LeaveStatusBox();
    // Leaving Til/Fra on a new card shows the addressee's reminders. It also fills a blank officer
    // from the addressee record when that record is found.
    if (watched == edTilFra && event->type() == QEvent::FocusOut && inserting && dmLookup) {
        const QString rekv = Text("REKV").trimmed();
        if (!rekv.isEmpty()) {
            dmLookup->ShowReminders(rekv, QLatin1Char('A'));
            if (Text("SAKSBEH").trimmed().isEmpty() && dmLookup->FindAdr(rekv, false))
                t->field(QStringLiteral("SAKSBEH")).setValue(dmLookup->AdrTable(false).field(QStringLiteral("SAKSBEH")).asString());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
