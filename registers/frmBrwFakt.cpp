/*
 * Builds both invoice lists through one shared setup. That setup creates the module, installs the
 * record window, sets the key to FID and shades unpaid rows. The main list also places a tab
 * control under its grid, with a read-only remarks page following the current row and a "Varer"
 * list linked by FID. It adds a "Data" menu that opens the accounts and articles window.
 * InvoiceUnpaid decides the shading for each row.
 */
#include "frmBrwFakt.h"

#include "frmEdtFakt.h"
#include "frmKonVar.h"
#include "zvdmBrwFaktura.h"

#include "framework/ListReadRight.h"
#include "framework/ListTabs.h"

#include "core/FieldText.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The list's module, the record window and the marks of unpaid invoices.
TdmBrwFaktura* SetUpInvoiceList(TfrmBrowse& list, const QString& moduleName)
{
    // Each list passes its own module name, so the main list and the addressee tab do not share a
    // data module.
    auto* dm = static_cast<TdmBrwFaktura*>(
        list.CreateDataModule([](QObject* o) { return new TdmBrwFaktura(o); }, moduleName));
    dm->DoCreate();
    list.SetListDataSet(dm->tNMkFakt);
    list.EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtFakt(owner); };
    list.PrimaryKey = QStringLiteral("FID");
    // The hook runs for every row the model styles, so the shading follows the row itself rather
    // than the current record.
    list.Model()->setRowStyleHook([](const zv::db::DataSet& row, zv::db::RowStyle& style) {
        if (InvoiceUnpaid(row)) style.background = QColor(251, 179, 170);
    });
    return dm;
}

} // namespace

bool InvoiceUnpaid(const zv::db::DataSet& row)
{
    // A row counts as unpaid only if FID has non-blank text and BETALT holds no valid date; for
    // example, FID "17" with an empty BETALT is shaded, while a blank FID never is.
    return !row.field(QStringLiteral("FID")).asString().trimmed().isEmpty()
           && !row.field(QStringLiteral("BETALT")).asDate().isValid();
}

// ---------------------------------------------------------------- main list

TfrmBrwFaktMain::TfrmBrwFaktMain(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwFaktMain"));
    setWindowTitle(QStringLiteral("Faktura"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    RequireReadRight(*this);
    SetUpInvoiceList(*this, QStringLiteral("dmBrwFakturaMain"));

    PageControl1 = new QTabWidget(panelUnder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    // Each list added to the tabs is linked to this list through LinkChild with the key it was
    // added with.
    tabs_ = new TListTabs(PageControl1, this, [this](TfrmBrowse* child, const QString& key) { LinkChild(child, key); });
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("mmMerknad"));
    (new zv::db::PlainTextBinder(memo, dsoBrowse, QStringLiteral("MERKNAD")))->setReadOnly(true);
    tabs_->AddPage(QStringLiteral("Merknader"), memo);
    // The "Varer" list is linked on FID, so it follows the current invoice.
    tabs_->AddList(ListTab("Varer", "TfrmBrwVarer", "frmBrwVarert", "FID"));
    tabs_->ArmOnHover();

    auto* data = MainMenu1->addMenu(QStringLiteral("Data"));
    data->setObjectName(QStringLiteral("mnuData"));
    data->menuAction()->setProperty("GroupIndex", 3);
    acKonVar = data->addAction(QStringLiteral("Kontoer,varer og Faste oppl."));
    acKonVar->setObjectName(QStringLiteral("acKonVar"));
    connect(acKonVar, &QAction::triggered, this, [this] { OpenAccountsAndArticles(); });
}

TdmBrwFaktura* TfrmBrwFaktMain::Module() const { return static_cast<TdmBrwFaktura*>(DataModule); }

QWidget* TfrmBrwFaktMain::OpenAccountsAndArticles()
{
    auto* window = new TfrmKonVar;
    // The window has no parent, so it deletes itself when closed; the returned pointer is only
    // valid until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    const zv::db::TableDataSet* t = ListTable();
    // With a list table, the window opens on that table's folder, so /data/x/FAKT.db gives
    // /data/x; without one it falls back to the module's data path.
    window->OpenTables(t ? QFileInfo(t->filePath()).absolutePath() : Module()->GetDataPath());
    window->show();
    return window;
}

// ---------------------------------------------------------------- addressee tab

TfrmBrwFakt::TfrmBrwFakt(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwFakt"));
    setWindowTitle(QStringLiteral("Faktura"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    RequireReadRight(*this);
    SetUpInvoiceList(*this, QStringLiteral("dmBrwFaktura"));
    // Only the addressee-tab list gets the white grid background.
    dbgBrowse->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
}

TdmBrwFaktura* TfrmBrwFakt::Module() const { return static_cast<TdmBrwFaktura*>(DataModule); }
