/*
 * The main window's list of all orders, over a TdmEdtOrdre that is told to show every kind before
 * it is created. The constructor takes the owner's kind through TfrmBrwOrdre's shared rule, hides
 * every column outside a fixed set, hides insertion, adds the Ctrl+U filter and moves to the last
 * order. The details label follows the record as in the order panel. Toggling the filter swaps the
 * table's STATUS query, rebuilds the grid model, goes to the last order and refreshes the label.
 */
#include "zvBrwOrdreList.h"

#include "zvBrwOrdre.h"
#include "zvOrdreConst.h"
#include "zvdmEdtOrdre.h"

#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The text ends in a space and ShowUnderWork appends the filter state to it; until the first
// toggle the caption has no state suffix.
const QString kDetails = QStringLiteral("Detaljer (trykk Ctrl-U for å skifte mellom alle og kun uferdige ordrer) ");

// The columns the list shows; the order's other fields are read, not shown.
const char* const kListColumns[] = {"OrdreCalc", "CurrVirAdr", "DATO",   "GJELDER",
                                    "MERKET",    "SbKode",     "STATUS", "UTFORT"};

} // namespace

TfrmBrwOrdreList::TfrmBrwOrdreList(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwOrdreList"));
    setWindowTitle(QStringLiteral("Liste over ordrer (kan kun opprette i delsystemene)"));
    TfrmBrwOrdre::TakeOwnersKind(*this, parent);
    CreateModule();
    CreatePanel();
    CreateActions();
    // The list opens on the last order.
    if (zv::db::TableDataSet* t = ListTable(); t && t->active())
        t->last();
    FollowRow();
}

TdmEdtOrdre* TfrmBrwOrdreList::Module() const
{
    return static_cast<TdmEdtOrdre*>(DataModule);
}

void TfrmBrwOrdreList::CreateModule()
{
    auto* dm = static_cast<TdmEdtOrdre*>(
        CreateDataModule([](QObject* owner) { return new TdmEdtOrdre(owner); }, QStringLiteral("dmEdtOrdreList")));
    // The list shows the orders of every kind.
    dm->ShowEveryKind();
    dm->DoCreate();
    // Runs after DoCreate and before the table is given to the list, so the grid is built with the
    // reduced columns.
    ShowOnlyListColumns();
    SetListDataSet(dm->tNMkordre);
    PrimaryKey = QStringLiteral("ORDREID");
    // Orders are made in the panels of the addressees and inspections.
    DataSetInsert1->setVisible(false);
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f)
            FollowRow();
    });
}

void TfrmBrwOrdreList::ShowOnlyListColumns()
{
    zv::db::TableDataSet& t = *Module()->tNMkordre;
    // A field outside kListColumns is hidden but still read. Names are matched without regard to
    // case.
    for (int i = 0; i < t.fieldCount(); ++i) {
        zv::db::Field* f = t.fieldAt(i);
        bool shown = false;
        for (const char* name : kListColumns)
            shown = shown || f->name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        f->setVisible(shown);
    }
    // The CurrVirAdr column is headed "Adressat".
    t.field(QStringLiteral("CurrVirAdr")).setDisplayLabel(QStringLiteral("Adressat"));
}

void TfrmBrwOrdreList::CreatePanel()
{
    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    gbDetaljer = new QGroupBox(kDetails);
    gbDetaljer->setObjectName(QStringLiteral("gbDetaljer"));
    auto* inner = new QVBoxLayout(gbDetaljer);
    lblTilordnet = new QLabel;
    lblTilordnet->setObjectName(QStringLiteral("lblTilordnet"));
    lblTilordnet->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    inner->addWidget(lblTilordnet, 1);
    layout->addWidget(gbDetaljer);
}

void TfrmBrwOrdreList::CreateActions()
{
    Data1->addSeparator();
    acUnderArbeid = Data1->addAction(QStringLiteral("&Under arbeid"));
    acUnderArbeid->setObjectName(QStringLiteral("acUnderArbeid"));
    acUnderArbeid->setCheckable(true);
    acUnderArbeid->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    // The shortcut fires while the focus is anywhere inside this list.
    acUnderArbeid->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acUnderArbeid->setToolTip(QStringLiteral("Viser ordrer under arbeid"));
    // Added to the widget as well as the toolbar so that its shortcut is active.
    addAction(acUnderArbeid);
    tbBrowse->addAction(acUnderArbeid);
    connect(acUnderArbeid, &QAction::toggled, this, [this](bool on) { ShowUnderWork(on); });
}

void TfrmBrwOrdreList::ShowUnderWork(bool on)
{
    zv::db::TableDataSet* t = ListTable();
    if (!t || !t->active())
        return;
    // On, the query keeps the rows whose STATUS equals kOrderUnderWork; off, an empty query shows
    // every order.
    t->setQuery(on ? QStringLiteral("STATUS=\"%1\"").arg(QLatin1String(kOrderUnderWork)) : QString());
    gbDetaljer->setTitle(kDetails + (on ? QStringLiteral(" viser alle under arbeid")
                                        : QStringLiteral(" viser alle registrerte ordrer")));
    // The grid model is rebuilt after the query change, then the list goes to the last order and
    // the label follows.
    gridModel->rebuild();
    t->last();
    FollowRow();
}

void TfrmBrwOrdreList::FollowRow()
{
    TdmEdtOrdre* dm = Module();
    if (dm && ListTable() && ListTable()->active())
        lblTilordnet->setText(dm->FollowOrder());
}

QString TfrmBrwOrdreList::DetailsCaption() const
{
    return gbDetaljer->title();
}

QString TfrmBrwOrdreList::AssignmentText() const
{
    return lblTilordnet->text();
}
