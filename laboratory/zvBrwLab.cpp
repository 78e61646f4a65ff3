/*
 * The laboratory's series list: a browse panel over the series table of its data module, with a
 * tab control under the grid that holds the current series' remarks, a docked sample list and the
 * current sample's analyses. The constructor builds the module and moves to the last series before
 * it builds the tabs, so the sample list ties to a series that is already current; the "Tabeller"
 * actions come last. The sample list is made the first time its tab shows and is kept in samples_.
 * Its sampleChanged signal refreshes both sample captions and refills the analyses, but only while
 * the analyses tab is current. "Tabeller" is built from a static table in which each entry opens
 * either a code-table lookup or a floating list, and the price update is inserted after the
 * analysis table.
 */
#include "zvBrwLab.h"

#include "AnalysisPrices.h"
#include "LabListFields.h"
#include "LabRowNames.h"
#include "SeriesCodeTexts.h"
#include "SeriesCompleteness.h"
#include "SeriesStatus.h"
#include "zvBrwProver.h"
#include "zvEdtLabSerie.h"
#include "zvdmBrwLab.h"

#include "framework/ChildGrid.h"
#include "framework/FormClassRegistry.h"
#include "framework/ListReadRight.h"
#include "framework/VxLookUp.h"
#include "framework/uGauge.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "labtext/LabResult.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"
#include "sys/Shell.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

// Tab captions passed to addTab in CreatePages.
const QString kSamplesTab = QStringLiteral("Prøver");
const QString kAnalysesTab = QStringLiteral("Analyser");

// The code tables and registers of "Tabeller": each opens a lookup of the
// code table or a floating list of the laboratory's registers.
struct TTableAction {
    const char* name;
    const char* caption;
    const char* lookup;      // a code-table lookup by name, or ""
    const char* className;   // a floating list, or ""
    const char* windowName;
    TKind area;              // the right it needs; akSystem + 0 bits: always
    uint8_t bits;
};
// Each entry fills only one of lookup and className. An action is visible when bits is 0 or when
// the user has that right in area. For example, acOnline (bits 0) always shows, while acEvents
// (akSystem, rtRead) needs the system read right.
constexpr TTableAction kTableActions[] = {
    {"acProsjekter", "Pros&jekter", "Prosjekt", "", "", akTabell, rtRead},
    {"acProvetager", "Prøve&tagere", "Provetager", "", "", akTabell, rtRead},
    {"acAnalyser", "&Analysetabell", "Analyser", "", "", akTabell, rtRead},
    {"acOnline", "Oppdragsgivere online", "", "TfrmBrwOnline", "frmBrwOnline", akSystem, 0},
    {"acTekster", "Tekster på svarbrev", "", "TfrmBrwSvarTekster", "frmBrwSvarTekster", akSystem, 0},
    {"acLangElems", "&Språkelementer", "", "TfrmBrwLangElements", "frmBrwLangElements", akSystem, 0},
    {"acEvents", "&Hendelser", "", "TfrmBrwHendelser", "frmBrwHendelser", akSystem, rtRead},
};

} // namespace

// Kind is set before the read-right check and before the module is made, so both see the list's
// kind.
TfrmBrwLab::TfrmBrwLab(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwLab"));
    setWindowTitle(QStringLiteral("Laboratorieprøver"));
    Kind = akLab;
    RequireReadRight(*this);
    CreateModule();
    // The list stands on its last series before the samples' tab ties to
    // it, so the tab opens the sample table of that series at once.
    if (TableDataSet* t = ListTable(); t && t->active())
        t->last();
    CreatePages();
    CreateTableActions();
}

TfrmBrwLab::~TfrmBrwLab() = default;

TdmBrwLab* TfrmBrwLab::Module() const
{
    // The cast holds because CreateModule made the data module as a TdmBrwLab.
    return static_cast<TdmBrwLab*>(DataModule);
}

void TfrmBrwLab::CreateModule()
{
    auto* dm = static_cast<TdmBrwLab*>(
        CreateDataModule([](QObject* owner) { return new TdmBrwLab(owner); }, QStringLiteral("dmBrwLab")));
    // The module is set up before its series table is handed to the list as the list's data set.
    dm->DoCreate();
    SetListDataSet(dm->tNmkJr);
    // Factory for the record window that a new or opened series uses; the list is its owner.
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtLabSerie(owner); };
    PrimaryKey = QStringLiteral("NMKJR1");
}

// The samples follow the current series from the moment the list shows.
// The tie the samples' tab made as it was built takes effect as the samples
// show, just before this list does: it is made again only when the samples
// do not show the current series' table and rows yet.
void TfrmBrwLab::showEvent(QShowEvent* event)
{
    TfrmBrowsePanel::showEvent(event);
    // The sample list's child grid is looked up among this panel's direct children by the name
    // "REL" plus the sample list's object name.
    const auto* rel = samples_ ? findChild<TChildGrid*>(QStringLiteral("REL") + samples_->objectName(),
                                                       Qt::FindDirectChildrenOnly)
                               : nullptr;
    const TableDataSet* t = samples_ ? samples_->ListTable() : nullptr;
    if (rel && t && rel->ShowsHostRecord()
        && QFileInfo(t->tableName()).fileName().compare(ChildTableName(), Qt::CaseInsensitive) == 0) {
        // The tie is already correct, so only the info window is refreshed.
        UpdateInfoWin();
        return;
    }
    // The samples show another table, or not the current series' rows, so the relations are
    // rebuilt.
    UpdateRelations();
}

// ---------------------------------------------------------------- the tabs

void TfrmBrwLab::CreatePages()
{
    PageControl1 = new QTabWidget(panelUnder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    mmTekst = new QPlainTextEdit;
    mmTekst->setObjectName(QStringLiteral("mmTekst"));
    (new zv::db::PlainTextBinder(mmTekst, dsoBrowse, QStringLiteral("TEKST")))->setReadOnly(true);
    PageControl1->addTab(mmTekst, QStringLiteral("Merknader"));
    PageControl1->addTab(CreateSamplePage(), kSamplesTab);
    PageControl1->addTab(CreateAnalysisPage(), kAnalysesTab);
    // Connected before the samples tab is made current, so that switch already runs
    // PageControl1Change.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    PageControl1->setCurrentWidget(tsProver);
    // The direct call runs after the tab switch has already made the sample list. It finds
    // samples_ set, so it only renews the tie and the captions.
    tsProverShow();
}

QWidget* TfrmBrwLab::CreateSamplePage()
{
    tsProver = new QWidget;
    tsProver->setObjectName(QStringLiteral("tsProver"));
    auto* layout = new QVBoxLayout(tsProver);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* navigator = new QHBoxLayout;
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // The step values are those MoveSample switches on: -2 first, -1 prior, 1 next, 2 last.
    const std::tuple<const char*, const char*, int> buttons[] = {
        {"bFirstSample", "Første prøve", -2}, {"bPriorSample", "Forrige prøve", -1},
        {"bNextSample", "Neste prøve", 1},    {"bLastSample", "Siste prøve", 2}};
    // Glyphs are listed in the same order as buttons; i indexes them as the loop walks the
    // buttons.
    const QString glyphs[] = {QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"), QStringLiteral("▶|")};
    int i = 0;
    for (const auto& [name, hint, step] : buttons) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(glyphs[i++]);
        // The step is copied to a local because a lambda cannot capture a structured binding
        // before C++20.
        const int move = step;
        connect(b, &QToolButton::clicked, this, [this, move] { MoveSample(move); });
        navigator->addWidget(b);
    }
    lblProve = new QLabel;
    lblProve->setObjectName(QStringLiteral("lblProve"));
    navigator->addWidget(lblProve, 1);
    layout->addLayout(navigator);
    // pnlProver is the host into which tsProverShow docks the sample list.
    pnlProver = new QWidget;
    pnlProver->setObjectName(QStringLiteral("pnlProver"));
    auto* listLayout = new QVBoxLayout(pnlProver);
    listLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlProver, 1);
    return tsProver;
}

QWidget* TfrmBrwLab::CreateAnalysisPage()
{
    tsAnalyser = new QWidget;
    tsAnalyser->setObjectName(QStringLiteral("tsAnalyser"));
    auto* layout = new QVBoxLayout(tsAnalyser);
    layout->setContentsMargins(2, 2, 2, 2);
    lblProveAnalyser = new QLabel;
    lblProveAnalyser->setObjectName(QStringLiteral("lblProveAnalyser"));
    layout->addWidget(lblProveAnalyser);
    lvAnalyser = new QTreeWidget;
    lvAnalyser->setObjectName(QStringLiteral("lvAnalyser"));
    lvAnalyser->setRootIsDecorated(false);
    // The column order is the one that FillAnalyses fills and ShownAnalyses reads back.
    lvAnalyser->setHeaderLabels({QStringLiteral("Kode"), QStringLiteral("Analyse"), QStringLiteral("Benevning"),
                                 QStringLiteral("Resultat")});
    layout->addWidget(lvAnalyser, 1);
    return tsAnalyser;
}

void TfrmBrwLab::tsProverShow()
{
    // The sample list is made only once. If ShowListClass gives no TfrmBrwProver, nothing is tied
    // and the tab stays empty.
    if (!samples_) {
        samples_ = qobject_cast<TfrmBrwProver*>(
            ShowListClass(this, QStringLiteral("TfrmBrwProver"), pnlProver, QStringLiteral("frmBrwProver")));
        if (!samples_)
            return;
        // Connected inside the creation branch, so repeated showings of the tab never add a second
        // connection.
        connect(samples_, &TfrmBrwProver::sampleChanged, this, [this] { FollowSample(); });
    }
    // The tie is renewed each time the tab shows, keyed on PAAR+JRNLNR of the current series.
    LinkChild(samples_, QStringLiteral("PAAR+JRNLNR"));
    FollowSample();
}

void TfrmBrwLab::PageControl1Change()
{
    // The remarks tab needs nothing here, because its binder already follows the series.
    if (PageControl1->currentWidget() == tsProver)
        tsProverShow();
    else if (PageControl1->currentWidget() == tsAnalyser)
        FillAnalyses();
}

void TfrmBrwLab::ChildChanged(TfrmBrowse* child)
{
    TfrmBrowsePanel::ChildChanged(child);
    // A change in a child list refills the analyses only while their tab is current; otherwise the
    // fill waits until the tab is chosen.
    if (samples_ && PageControl1->currentWidget() == tsAnalyser)
        FillAnalyses();
}

void TfrmBrwLab::FollowSample()
{
    // Without a sample list both captions are cleared.
    const QString caption = samples_ ? samples_->CurrentSampleCaption() : QString();
    lblProve->setText(caption);
    lblProveAnalyser->setText(caption);
    // Outside the analyses tab the list is left stale; PageControl1Change fills it when that tab
    // is chosen.
    if (PageControl1->currentWidget() == tsAnalyser)
        FillAnalyses();
}

void TfrmBrwLab::MoveSample(int step)
{
    TableDataSet* t = samples_ ? samples_->ListTable() : nullptr;
    // With no sample table, or an inactive one, the buttons do nothing.
    if (!t || !t->active())
        return;
    switch (step) {
    case -2: t->first(); break;
    case -1: t->prior(); break;
    case 1: t->next(); break;
    // Any step other than -2, -1 or 1 goes to the last sample, which is the case for 2.
    default: t->last(); break;
    }
}

// The analyses of the current sample row, in field order: the code, its
// text and unit, and the answer as it reads.
void TfrmBrwLab::FillAnalyses()
{
    // The list is cleared first, so an empty or missing sample table leaves it empty.
    lvAnalyser->clear();
    const TableDataSet* t = samples_ ? samples_->ListTable() : nullptr;
    if (!t || !t->active() || t->isEmpty())
        return;
    for (int slot = 0; slot < kAnalysisSlots; ++slot) {
        const QString code = t->field(AnalysisFieldName(slot)).asString();
        // Slots are read in order and the scan stops at the first blank code. With slots 0 and 1
        // filled, 2 blank and 3 filled, two rows show.
        if (code.trimmed().isEmpty())
            break;
        const TAnalysisInfo info = AnalysisInfo(code);
        const QString answer = t->field(AnswerFieldName(slot)).asString();
        // The answer is passed through FormatLabResult and trimmed, so the row shows the formatted
        // result, not the raw field.
        new QTreeWidgetItem(lvAnalyser, {code.trimmed(), info.Text, info.Unit, FormatLabResult(answer, false).trimmed()});
    }
    lvAnalyser->header()->resizeSections(QHeaderView::ResizeToContents);
}

QStringList TfrmBrwLab::ShownAnalyses() const
{
    QStringList rows;
    for (int i = 0; i < lvAnalyser->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvAnalyser->topLevelItem(i);
        // The four columns are joined by "|"; an empty column leaves two bars side by side.
        rows << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char('|'));
    }
    return rows;
}

QString TfrmBrwLab::SampleCaption() const
{
    // Reads the label, so the result is the caption from the last FollowSample.
    return lblProve->text();
}

// ---------------------------------------------------------------- overrides

QString TfrmBrwLab::ChildTableName()
{
    const TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty())
        return QStringLiteral("NMK21.DBF");
    // The sample table is derived from the series' BESVART and PAAR fields.
    return SeriesSampleTable(FieldText(*t, "BESVART"), FieldText(*t, "PAAR"));
}

QString TfrmBrwLab::CurrentRowName()
{
    const TableDataSet* t = ListTable();
    // With no current series, the base panel's row name is used.
    if (!t || !t->active() || t->isEmpty())
        return TfrmBrowsePanel::CurrentRowName();
    return SeriesRowName(*t);
}

void TfrmBrwLab::PrepareSearchLookUp(TVxLookUp& edit)
{
    // The search label is trimmed and upper-cased before comparing, so "Rekv:" also matches.
    const QString label = lblSok ? lblSok->text().trimmed().toUpper() : QString();
    // Only for the REKV and KUNDE searches, and only when dmLookup exists, does the search run
    // over tNMkadr and return REKV. Any other search leaves the edit untouched.
    if ((label == QLatin1String("REKV:") || label == QLatin1String("KUNDE:")) && dmLookup) {
        edit.FindTable = dmLookup->tNMkadr;
        edit.FindResultKey = QStringLiteral("REKV");
        edit.FindEvalString = QStringLiteral("REKV");
    }
}

// ---------------------------------------------------------------- "Tabeller"

void TfrmBrwLab::CreateTableActions()
{
    for (const TTableAction& def : kTableActions) {
        QAction* a = Tabeller1->addAction(QString::fromUtf8(def.caption));
        a->setObjectName(QString::fromLatin1(def.name));
        a->setVisible(def.bits == 0 || FormHasRight(def.area, def.bits));
        // The pointer refers to the namespace-scope constant array, which has static storage, so
        // it stays valid for every later trigger.
        const TTableAction* d = &def;
        connect(a, &QAction::triggered, this, [this, d] {
            // A non-empty lookup name means a code-table lookup. The action then returns and never
            // consults className.
            if (*d->lookup) {
                QString code;
                if (dmLookup)
                    dmLookup->LookupCode(QString::fromLatin1(d->lookup), code);
                return;
            }
            const QString className = QString::fromLatin1(d->className);
            // An unregistered class, or no grid manager, shows the not-yet-available notice
            // instead of a form.
            if (!IsFormClassRegistered(className) || !GridManager) {
                ShowNotYetAvailable();
                return;
            }
            GridManager->ShowForm(this, FormClassOf(className), true, nullptr, QString::fromLatin1(d->windowName));
        });
        // The price action is inserted right after acAnalyser, so it sits between "Analysetabell"
        // and the next table entry.
        if (QString::fromLatin1(def.name) == QLatin1String("acAnalyser")) {
            acPrice = Tabeller1->addAction(QStringLiteral("&Oppdater analysepriser"));
            acPrice->setObjectName(QStringLiteral("acPrice"));
            // Unlike the table entries, the price action always needs the system read right.
            acPrice->setVisible(FormHasRight(akSystem, rtRead));
            connect(acPrice, &QAction::triggered, this, [this] { UpdatePrices(); });
        }
    }
}

void TfrmBrwLab::UpdatePrices()
{
    QString typed;
    if (!Dialogs::current().inputQuery(QStringLiteral("Økning av priser"), QStringLiteral("Angi prosentvis prisøkning (%):"),
                                       typed)
        || typed.trimmed().isEmpty())
        return;
    const std::optional<int> percent = PricePercentage(typed);
    // Input that PricePercentage rejects is shown back to the user, trimmed.
    if (!percent) {
        Dialogs::current().warning(QStringLiteral("Prosentvis prisøkning må være et helt tall: ") + typed.trimmed(),
                                   QStringLiteral("Økning av priser"));
        return;
    }
    // A zero or negative increase ends without a message or a prompt.
    if (*percent <= 0)
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Er du sikker på at du vil øke prisene?"),
                                  QStringLiteral("Økning av priser")))
        return;
    // The gauge lives only for this call and shows no cancel button while the module updates
    // prices.
    TfrmGauge gauge(this);
    gauge.setObjectName(objectName() + QStringLiteral("_Gauge"));
    gauge.setWindowTitle(QStringLiteral("Oppdaterer..."));
    gauge.Label1->setText(QStringLiteral("Endrer priser"));
    gauge.bCancel->hide();
    gauge.show();
    QStringList log;
    try {
        log = Module()->UpdatePrices(*percent, [&](int done, int total, const QString& text) {
            gauge.Label1->setText(text);
            // The percentage uses integer division, so 3 of 8 done shows 37. A total of 0 shows
            // 100.
            gauge.SetPercent(total > 0 ? done * 100 / total : 100);
        });
    } catch (const std::exception& e) {
        gauge.close();
        TraceFailure(QStringLiteral("TfrmBrwLab.UpdatePrices"), e);
        Dialogs::current().error(QStringLiteral("Prisene ble ikke oppdatert:\r") + QString::fromUtf8(e.what()));
        return;
    }
    gauge.close();
    // The log goes to LocalPath when that is an existing folder, and to the temp folder otherwise.
    const QString folder = QFileInfo(zv::sys::Folders::fromWindowsPath(LocalPath)).isDir()
                               ? zv::sys::Folders::fromWindowsPath(LocalPath)
                               : zv::sys::Folders::tempFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("priser.txt"));
    // QSaveFile writes to a temporary file and replaces priser.txt only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile out(file);
    // The log lines are joined with CRLF and written as UTF-8.
    if (!out.open(QIODevice::WriteOnly) || out.write(log.join(QStringLiteral("\r\n")).toUtf8()) < 0 || !out.commit()) {
        Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + file);
        return;
    }
    // The saved log is opened with the desktop's handler for the file.
    zv::sys::Shell::current().open(QUrl::fromLocalFile(file));
}
