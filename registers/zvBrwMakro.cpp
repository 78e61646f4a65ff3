/*
 * Lists the macro texts, the code-table rows of kind "NM", and inserts the current row's MERKNAD
 * text into the edit window that owns this browser, then closes. The data module narrows the table
 * when it is created. The window shows the same text in a read-only memo and enables the insert
 * action only while an owning edit window accepts macro text, checking again on each data change.
 */
#include "zvBrwMakro.h"

#include "zvEdtCodeTables.h"

#include "framework/uFrmEdit.h"

#include "core/FieldText.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TdmBrwMakro::TdmBrwMakro(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwMakro"));
    tNMk50 = AddTable(QStringLiteral("tNMk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
}

void TdmBrwMakro::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    // Only rows keyed "NM" are listed.
    tNMk50->setScope(QStringLiteral("NM"), QStringLiteral("NM"));
    // The column is relabelled only if the field exists.
    if (zv::db::Field* f = tNMk50->findField(QStringLiteral("TEKST"))) f->setDisplayLabel(QStringLiteral("Makro"));
}

TfrmBrwMakro::TfrmBrwMakro(QWidget* parent) : TfrmBrowsePanel(parent)
{
    setObjectName(QStringLiteral("frmBrwMakro"));
    setWindowTitle(QStringLiteral("Makro"));
    HelpContext = 2870;
    auto* dm = static_cast<TdmBrwMakro*>(
        CreateDataModule([](QObject* o) -> QObject* {
            auto* m = new TdmBrwMakro(o);
            // The module is opened inside the factory, before the list is bound to its table.
            m->DoCreate();
            return m;
        }, QStringLiteral("dmBrwMakro")));
    SetListDataSet(dm->tNMk50);
    gridModel->setColumns({QStringLiteral("TEKST")});
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtMakro(owner); };
    PrimaryKey = QStringLiteral("NMK50");
    Kind = akTabell;

    auto* layout = new QVBoxLayout(panelUnder);
    layout->setContentsMargins(0, 0, 0, 0);
    mmTekst = new QPlainTextEdit(panelUnder);
    mmTekst->setObjectName(QStringLiteral("mmTekst"));
    auto* binder = new zv::db::PlainTextBinder(mmTekst, dsoBrowse, QStringLiteral("MERKNAD"));
    binder->setReadOnly(true);
    layout->addWidget(mmTekst);

    acSettinn = new QAction(QStringLiteral("Sett inn tekst"), this);
    acSettinn->setObjectName(QStringLiteral("acSettinn"));
    acSettinn->setToolTip(QStringLiteral("Sett inn den valgte teksten"));
    acSettinn->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    acSettinn->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acSettinn);
    if (auto* bar = findChild<QToolBar*>()) bar->addAction(acSettinn);
    connect(acSettinn, &QAction::triggered, this, [this] { Settinn(); });
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this] { UpdateSettinn(); });
    UpdateSettinn();
    resize(420, 360);
}

TfrmEdit* TfrmBrwMakro::Target() const
{
    // Walks up the Qt parents to the nearest edit window, which is the one that receives the text.
    for (QObject* o = parent(); o; o = o->parent())
        if (auto* edit = qobject_cast<TfrmEdit*>(o)) return edit;
    return nullptr;
}

void TfrmBrwMakro::UpdateSettinn()
{
    const TfrmEdit* target = Target();
    acSettinn->setEnabled(target && target->MacroTarget);
}

void TfrmBrwMakro::Settinn()
{
    TfrmEdit* target = Target();
    zv::db::TableDataSet* t = ListTable();
    // Does nothing without an accepting target or a current row.
    if (!target || !target->MacroTarget || !t || !t->active() || t->isEmpty()) return;
    target->InsertIntoMacroTarget(Text(*t, "MERKNAD"));
    // Closes only after the text has been handed over.
    close();
}
