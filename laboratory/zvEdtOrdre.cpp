#include "zvEdtOrdre.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "SampleKind.h"
#include "zvOrdreConst.h"
#include "zvTsnLabConst.h"
#include "zvdmEdtOrdre.h"

#include "framework/VlxEdit.h"
#include "framework/uFrmBrowse.h"
#include "framework/VxDbLookUp.h"
#include "framework/uHTML.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/DataSource.h"
#include "db/FieldBinder.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using zv::db::DataSetState;
using zv::db::TableDataSet;

TfrmEdtOrdre::TfrmEdtOrdre(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtOrdre"));
    setWindowTitle(QStringLiteral("Ordre"));
    // A window of no kind of its own takes its owner's, before the module reads it.
    if (ComponentTag(this) == 0)
        SetComponentTag(this, ComponentTag(owner));
    if (!Browse)
        Kind = akAdressat;
    PrimaryKey = QStringLiteral("ORDREID");
    CreateModule();
    CreateControls();
    ApplyKind();
    connect(dsoEdit, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f || f->name().compare(QLatin1String("LINKID"), Qt::CaseInsensitive) == 0)
            OnRecordChange();
        else if (f->name().compare(QLatin1String("PRVTYPE"), Qt::CaseInsensitive) == 0)
            UpdateMarkingLabel();
    });
    OnRecordChange();
    resize(640, 560);
}

int TfrmEdtOrdre::OrderKind() const
{
    return ComponentTag(this);
}

void TfrmEdtOrdre::CreateModule()
{
    module_ = static_cast<TdmEdtOrdre*>(
        CreateDataModule([](QObject* o) { return new TdmEdtOrdre(o); }, QStringLiteral("dmEdtOrdre")));
    module_->DoCreate();
    SetEditDataSet(module_->tNMkordre);
}

// ---------------------------------------------------------------- building

void TfrmEdtOrdre::CreateControls()
{
    auto* layout = new QVBoxLayout(pnlClient);
    layout->addWidget(CreateAddresseeGroup());
    layout->addWidget(CreateOrderGroup());
    layout->addWidget(MemoGroup(dsoEdit, QStringLiteral("Merknader"), QStringLiteral("MERKNAD"), mmMerknad), 1);
}

// The addressee of an order of meat control is chosen in the window; the
// find settings and the parent come before the binding, so the first record
// shown is looked up too.
QWidget* TfrmEdtOrdre::CreateAddresseeGroup()
{
    gbAdressat = new QGroupBox(QStringLiteral("Velg adressat:"));
    gbAdressat->setObjectName(QStringLiteral("gbAdressat"));
    auto* layout = new QVBoxLayout(gbAdressat);
    auto* row = new QWidget(gbAdressat);
    row->setObjectName(QStringLiteral("pnlAdressat"));
    row->setMinimumHeight(64);
    edAdressat = new TVxDbLookUp(row);
    edAdressat->setObjectName(QStringLiteral("edAdressat"));
    edAdressat->setGeometry(0, 2, 90, edAdressat->sizeHint().height());
    if (dmLookup)
        edAdressat->FindTable = dmLookup->tNMKAdrVirid;
    edAdressat->FindResultKey = QStringLiteral("VIRID");
    edAdressat->FindEvalString = QStringLiteral("NAVN#NAVN2#ADRESSE#POSTNR+STED");
    edAdressat->FindStartIndex = QStringLiteral("NMKADR2");
    edAdressat->ExtraBtnShow = false;
    edAdressat->Bind(dsoEdit, QStringLiteral("LINKID"));
    edAdressat->InplaceField = QStringLiteral("REKV");
    edAdressat->SetInplaceShow(true);
    layout->addWidget(row);
    return gbAdressat;
}

QWidget* TfrmEdtOrdre::CreateOrderGroup()
{
    auto* box = new QGroupBox;
    box->setObjectName(QStringLiteral("gbOrdre"));
    auto* form = new QFormLayout(box);
    cbOppdrag = PairCombo(dsoEdit, "cbOppdrag", QStringLiteral("OPPDRAG"), OrderCustomerValues());
    lblOppdrag = new QLabel(QStringLiteral("Oppdragsgiver:"));
    form->addRow(lblOppdrag, cbOppdrag);
    cbPrvType = PairCombo(dsoEdit, "cbPrvType", QStringLiteral("PRVTYPE"), SampleConcernValues());
    lblPrvType = new QLabel(QStringLiteral("Type prøveuttak:"));
    form->addRow(lblPrvType, cbPrvType);
    dbkDato = new TDBVlxKalDLG;
    dbkDato->setObjectName(QStringLiteral("dbkDato"));
    dbkDato->Bind(dsoEdit, QStringLiteral("DATO"));
    form->addRow(QStringLiteral("Ordredato/sendt dato:"), FixedWidthRow(dbkDato, 110));
    dbeGjelder = BoundEdit(dsoEdit, "dbeGjelder", QStringLiteral("GJELDER"));
    form->addRow(QStringLiteral("Gjelder:"), dbeGjelder);
    auto* officerRow = new QWidget(box);
    officerRow->setMinimumSize(200, 26);
    edSaksbeh = UserIdLookUp(officerRow, dsoEdit, "edSaksbeh", QStringLiteral("SAKSBEH"));
    edSaksbeh->setGeometry(0, 0, 70, edSaksbeh->sizeHint().height());
    form->addRow(QStringLiteral("Saksbehandler:"), officerRow);
    // The status is the laboratory's to set: shown, not edited.
    cbStatus = PairCombo(dsoEdit, "cbStatus", QStringLiteral("STATUS"), OrderStatusValues());
    cbStatus->findChild<zv::db::FieldBinder*>()->setReadOnly(true);
    form->addRow(QStringLiteral("Status:"), FixedWidthRow(cbStatus, 160));
    dbkUtfort = new TDBVlxKalDLG;
    dbkUtfort->setObjectName(QStringLiteral("dbkUtfort"));
    dbkUtfort->Bind(dsoEdit, QStringLiteral("UTFORT"));
    dbkUtfort->Binder()->setReadOnly(true);
    form->addRow(QStringLiteral("Statusdato:"), FixedWidthRow(dbkUtfort, 110));
    lblOrdrenr = new QLabel;
    lblOrdrenr->setObjectName(QStringLiteral("lblOrdrenr"));
    lblOrdrenr->setTextInteractionFlags(Qt::TextSelectableByMouse);
    new zv::db::LabelBinder(lblOrdrenr, dsoEdit, QStringLiteral("OrdreCalc"));
    form->addRow(QStringLiteral("Ordrenummer:"), lblOrdrenr);
    dbeMerket = new QLineEdit;
    dbeMerket->setObjectName(QStringLiteral("dbeMerket"));
    new zv::db::LineEditBinder(dbeMerket, dsoEdit, QStringLiteral("MERKET"), zv::db::LineEditOptions{true});
    lblMerket = new QLabel(QStringLiteral("Merket:"));
    lblMerket->setObjectName(QStringLiteral("lblMerket"));
    form->addRow(lblMerket, FixedWidthRow(dbeMerket, 140));
    return box;
}

void TfrmEdtOrdre::ApplyKind()
{
    const int kind = OrderKind();
    lblPrvType->setVisible(kind != skMhv);
    cbPrvType->setVisible(kind != skMhv);
    gbAdressat->setVisible(kind == skKjott);
    lblOppdrag->setVisible(kind == skOppdrag);
    cbOppdrag->setVisible(kind == skOppdrag);
    if (kind == skOppdrag)
        FillCustomerList();
}

// ---------------------------------------------------------------- following the record

void TfrmEdtOrdre::OnRecordChange()
{
    try {
        module_->ReadOrderAddressee();
    } catch (const TZvError& e) {
        zv::sys::Dialogs::current().error(e.text());
    }
    setWindowTitle(QStringLiteral("Ordre: ") + module_->OrderAddressee().Name);
    UpdateMarkingLabel();
    if (OrderKind() == skOppdrag)
        FillCustomerList();
}

void TfrmEdtOrdre::UpdateMarkingLabel()
{
    const TableDataSet* t = EditTable();
    const QString category =
        t && t->active() ? DecodePair(FieldText(*t, "PRVTYPE").trimmed(), SampleConcernValues()) : QString();
    lblMerket->setText(category.startsWith(QLatin1Char('I')) ? QStringLiteral("VAM-referanse:")
                                                             : QStringLiteral("Merket:"));
}

void TfrmEdtOrdre::FillCustomerList()
{
    if (OrderKind() != skOppdrag)
        return;
    try {
        const QStringList codes = module_->CustomerCodes();
        QStringList items;
        for (const QString& code : codes)
            items << DecodePair(code, OrderCustomerValues());
        cbOppdrag->SetItems(items);
        cbOppdrag->SetValues(codes);
        const TableDataSet* t = EditTable();
        cbOppdrag->ShowValue(t && t->active() ? FieldText(*t, "OPPDRAG").trimmed() : QString());
    } catch (const std::exception&) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke hente liste over oppdragsgivere!"));
    }
}

// ---------------------------------------------------------------- the order sheet

void TfrmEdtOrdre::PrintRecord()
{
    QString file;
    try {
        file = module_->MakeOrderSheet(OrderKind());
    } catch (const std::exception& e) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke lage ordreskjema!\r") + QString::fromUtf8(e.what()));
        return;
    }
    ShowHTML(QStringLiteral("Ordreskjema"), file, true, false);
}
