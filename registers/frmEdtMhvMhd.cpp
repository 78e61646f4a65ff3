/*
 * Builds the record window of one examination finding and fills its unit from the chosen code. The
 * constructor creates the data module before the controls, because every control binds to dsoEdit.
 * Fields are edited through binders on dsoEdit. The code lookup can also open the code table for
 * editing, from its extra button or from its label. Leaving the code while a record is being
 * inserted copies that code's unit from the module into BENEVN.
 */
#include "frmEdtMhvMhd.h"

#include "MhvWindowParts.h"
#include "zvdmEdtMhvMhd.h"

#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using zv::db::DataSetState;

TfrmEdtMhvMhd::TfrmEdtMhvMhd(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtMhvMhd"));
    setWindowTitle(QStringLiteral("Undersøkelse"));
    HelpContext = kHelpContext;
    Kind = akBedrift;
    PrimaryKey = QStringLiteral("NMKMHD");
    // CreateControls binds every field to dsoEdit, so the edit data set must be chosen before it
    // runs.
    CreateModule();
    CreateControls();
    resize(720, 420);
}

void TfrmEdtMhvMhd::CreateModule()
{
    module_ = static_cast<TdmEdtMhvMhd*>(
        CreateDataModule([](QObject* o) { return new TdmEdtMhvMhd(o); }, QStringLiteral("dmEdtMhvMhd")));
    module_->DoCreate();
    // A data set already given to the window is kept; the module's finding table is used only when
    // none was set.
    if (!EditTable()) SetEditDataSet(module_->tNMkMhd);
}

void TfrmEdtMhvMhd::CreateControls()
{
    auto* form = new QFormLayout(pnlClient);
    vxKode = CodeLookUp(dsoEdit, "vxKode", QStringLiteral("KODE"), QStringLiteral("H"));
    vxKode->ExtraBtnShow = true;
    vxKode->LabelLink = true;
    // The extra button and the clickable label open the same code table edit. When no lookup
    // module is loaded, they do nothing.
    const auto editCodes = [] {
        if (dmLookup) EditLookupTable(dmLookup->tKoder, QStringLiteral("Us"));
    };
    vxKode->OnExtraBtnClick = editCodes;
    vxKode->OnLabelClick = editCodes;
    // editingFinished fires on Enter and when focus leaves, so KodeExit can run more than once.
    // While inserting, it overwrites the unit each time.
    connect(vxKode, &QLineEdit::editingFinished, this, [this] { KodeExit(); });
    form->addRow(QStringLiteral("Undersøkelse:"), NarrowRow(vxKode, 90));

    dbeSvar = new QLineEdit;
    dbeSvar->setObjectName(QStringLiteral("dbeSvar"));
    new zv::db::LineEditBinder(dbeSvar, dsoEdit, QStringLiteral("SVAR"));
    form->addRow(QStringLiteral("Resultat:"), NarrowRow(dbeSvar, 90));
    dbeBenevn = new QLineEdit;
    dbeBenevn->setObjectName(QStringLiteral("dbeBenevn"));
    new zv::db::LineEditBinder(dbeBenevn, dsoEdit, QStringLiteral("BENEVN"));
    form->addRow(QStringLiteral("Benevning:"), NarrowRow(dbeBenevn, 110));
    dbkDato = new TDBVlxKalDLG;
    dbkDato->setObjectName(QStringLiteral("dbkDato"));
    dbkDato->Bind(dsoEdit, QStringLiteral("DATO"));
    form->addRow(QStringLiteral("Dato utført:"), NarrowRow(dbkDato, 110));
    vxUtfortAv = CodeLookUp(dsoEdit, "vxUtfortAv", QStringLiteral("UTFORTAV"), QStringLiteral("I"));
    form->addRow(QStringLiteral("Av:"), NarrowRow(vxUtfortAv, 90));
    dbeGjelder = new QLineEdit;
    dbeGjelder->setObjectName(QStringLiteral("dbeGjelder"));
    new zv::db::LineEditBinder(dbeGjelder, dsoEdit, QStringLiteral("GJELDER"));
    form->addRow(QStringLiteral("Gjelder:"), dbeGjelder);
    mmMerknad = new QPlainTextEdit;
    mmMerknad->setObjectName(QStringLiteral("mmMerknad"));
    new zv::db::PlainTextBinder(mmMerknad, dsoEdit, QStringLiteral("MERKNAD"));
    form->addRow(QStringLiteral("Merknader:"), mmMerknad);
}

void TfrmEdtMhvMhd::KodeExit()
{
    zv::db::TableDataSet* t = EditTable();
    // Only a record being inserted takes the unit, so the unit of an existing finding is never
    // replaced by a code change.
    if (!t || t->state() != DataSetState::Insert) return;
    const QString unit = module_->ExaminationUnit(t->field(QStringLiteral("KODE")).asString());
    // An empty unit, as for a code without one, leaves BENEVN as it was instead of clearing it.
    if (!unit.isEmpty()) t->field(QStringLiteral("BENEVN")).setValue(unit);
}
