#include "frmBrwMhvMain.h"

#include "framework/ListReadRight.h"
#include "MhvSampleAssignment.h"
#include "MhvWindowParts.h"
#include "frmEdtMhvMain.h"
#include "zvdmBrwMhvTsn.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/VxLookUp.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using zv::db::DataSet;
using zv::db::TableDataSet;

namespace {

const QString kMerknader = QStringLiteral("Merknader");
const QString kProver = QStringLiteral("Prøver");

// The lists on the tabs after "Merknader". The samples' list belongs to its
// tab page, the laboratory's orders to the window; both with Tag 3 ("MHV").
const TListTab kTabs[] = {
    ListTab("Pålegg/vedtak", "TfrmBrwMhvPlg", "frmBrwMhvPlg", "TSNID"),
    ListTab("Undersøkelser", "TfrmBrwMhvMhd", "frmBrwMhvMhd", "TSNID"),
    ListTab("Dokumenter", "TfrmBrwMhvMhr", "frmBrwMhvMhr", "TSNID"),
    ListTab("Prøver", "TfrmBrwTsnLab", "frmBrwTsnLab", "LINKID ON TSNID").OwnedByTheTab(3).Hiding({QStringLiteral("Adressat")}),
    WithOwnerTag(ListTab("Ordre", "TfrmBrwOrdre", "frmBrwOrdreBrMhvTsn", "LINKID ON TSNID"), 3),
};

} // namespace

TfrmBrwMhvMain::TfrmBrwMhvMain(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwMhvMain"));
    setWindowTitle(QStringLiteral("Miljørettet helsevern"));
    HelpContext = kHelpContext;
    Kind = akMhv;
    RequireReadRight(*this);
    CreateModule();
    CreatePages();
    CreateDataMenu();
    ShowPanelCaptions();
}

TfrmBrwMhvMain::~TfrmBrwMhvMain() = default;

TdmBrwMhvTsn* TfrmBrwMhvMain::Module() const
{
    return static_cast<TdmBrwMhvTsn*>(DataModule);
}

// ---------------------------------------------------------------- building

void TfrmBrwMhvMain::CreateModule()
{
    auto* dm = static_cast<TdmBrwMhvTsn*>(
        CreateDataModule([](QObject* o) { return new TdmBrwMhvTsn(o); }, QStringLiteral("dmBrwMhvTsn")));
    dm->DoCreate();
    SetListDataSet(dm->tNMkMht);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtMhvMain(owner); };
    PrimaryKey = QStringLiteral("NMKMHT");
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f) ShowPanelCaptions();
    });
}

void TfrmBrwMhvMain::CreatePages()
{
    PageControl1 = new QTabWidget(panelUnder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    tabs_ = new TListTabs(PageControl1, this, [this](TfrmBrowse* child, const QString& key) { OnLink(child, key); });
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    auto* memo = new zv::db::PlainTextBinder(mmMerknad, dsoBrowse, QStringLiteral("MERKNAD"));
    memo->setReadOnly(true);
    tabs_->AddPage(kMerknader, mmMerknad);
    for (const TListTab& tab : kTabs) tabs_->AddList(tab);
    tabs_->ArmOnHover();
}

void TfrmBrwMhvMain::CreateDataMenu()
{
    mnuData = MainMenu1->addMenu(QStringLiteral("Data"));
    mnuData->setObjectName(QStringLiteral("mnuData"));
    mnuData->menuAction()->setProperty("GroupIndex", 3);
    QMenu* tables = mnuData->addMenu(QStringLiteral("Tabeller"));
    tables->setObjectName(QStringLiteral("Tabeller1"));
    Prosjekter1 = tables->addAction(QStringLiteral("Prosjekter"));
    Prosjekter1->setObjectName(QStringLiteral("Prosjekter1"));
    Undersokelser1 = tables->addAction(QStringLiteral("Undersøkelser"));
    Undersokelser1->setObjectName(QStringLiteral("Undersokelser1"));
    for (const auto& [action, name] : {std::pair{Prosjekter1, "Prosjekt"}, std::pair{Undersokelser1, "Us"}})
        connect(action, &QAction::triggered, this, [name] {
            QString code;
            if (dmLookup) dmLookup->LookupCode(QString::fromLatin1(name), code);
        });
    acTilordne = mnuData->addAction(QStringLiteral("Tilordne prøver"));
    acTilordne->setObjectName(QStringLiteral("acTilordne"));
    connect(acTilordne, &QAction::triggered, this, [this] { AssignSamples(); });
}

// ---------------------------------------------------------------- behaviour

void TfrmBrwMhvMain::ShowPanelCaptions()
{
    const TableDataSet* t = ListTable();
    ShowMhvPanelCaptions(*tabs_, t ? ShownText(*t, "VIRID") : QString());
}

void TfrmBrwMhvMain::OnLink(TfrmBrowse* child, const QString& key)
{
    LinkChild(child, key);
    if (child != tabs_->List(kProver) || !child->ListToolBar()) return;
    // The sample list gets "Tilordne prøver" in its tool bar.
    if (!child->ListToolBar()->actions().contains(acTilordne)) child->ListToolBar()->addAction(acTilordne);
}

void TfrmBrwMhvMain::PrepareSearchLookUp(TVxLookUp& edit)
{
    const QString label = lblSok ? lblSok->text().toUpper() : QString();
    if (!dmLookup || (label != QLatin1String("REKV:") && label != QLatin1String("NAVN:"))) return;
    edit.FindTable = dmLookup->tAdr;
    edit.FindResultKey = QStringLiteral("virid");
    edit.FindStartIndex = QStringLiteral("NMKADR2");
    edit.FindPrefix.clear();
    edit.FindPrefixField.clear();
    edit.FindEvalString = QStringLiteral("virid");
    // Sorted on the addressee, the list stands in the order of its key, so
    // the search lands on the first inspection of the addressee found.
    if (TableDataSet* t = ListTable(); t && t->indexName().compare(QLatin1String("NMKMHT2"), Qt::CaseInsensitive) != 0)
        t->setIndexName(QStringLiteral("NMKMHT2"));
}

void TfrmBrwMhvMain::AssignSamples()
{
    const TableDataSet* t = ListTable();
    if (!t || !t->active() || t->isEmpty()) return;
    const TMhvInspectionRef inspection{ShownText(*t, "TSNID"), ShownText(*t, "VIRID"), t->field(QStringLiteral("TSNDATO")).asDate()};
    if (!AssignInspectionSamples(this, inspection)) return;
    // The samples' tab shows the change (its relation is applied again).
    tabs_->ShowTab(kProver);
}
