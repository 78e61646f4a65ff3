#include "zvUttakssted.h"

#include "LabListFields.h"
#include "LabWindowParts.h"
#include "zvdmUttakssted.h"

#include "framework/ListReadRight.h"
#include "framework/PrintLibraries.h"
#include "framework/VxDbLookUp.h"

#include "core/uGlobals.h"

#include "db/DataSource.h"
#include "db/TableDataSet.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The places of one addressee on the label printer.
void PrintPlaces(const QString& rekv)
{
    PrintReport(DataPath, QStringLiteral("Uttakssted"), rekv, false, 4, QStringLiteral("Uttakssteder"));
}

} // namespace

TfrmBrwUttakssted::TfrmBrwUttakssted(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwUttakssted"));
    setWindowTitle(QStringLiteral("Uttakssteder"));
    Kind = akLab;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwUttakssted*>(
        CreateDataModule([](QObject* o) { return new TdmBrwUttakssted(o); }, QStringLiteral("dmBrwUttakssted")));
    dm->DoCreate();
    SetListDataSet(dm->tNmk60);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtUttakssted(owner); };
    PrimaryKey = QStringLiteral("NMK60");
    resize(700, 380);
}

void TfrmBrwUttakssted::PrintList()
{
    const QString rekv = !RelationValue.isEmpty() ? RelationValue : RecordText(ListTable(), "REKV");
    PrintPlaces(rekv);
}

TfrmEdtUttakssted::TfrmEdtUttakssted(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtUttakssted"));
    setWindowTitle(QStringLiteral("Uttaksted/Prøvepunkt"));
    Kind = akLab;
    PrimaryKey = QStringLiteral("NMK60");
    auto* dm = static_cast<TdmEdtUttakssted*>(
        CreateDataModule([](QObject* o) { return new TdmEdtUttakssted(o); }, QStringLiteral("dmEdtUttakssted")));
    dm->DoCreate();
    if (!EditTable()) SetEditDataSet(dm->tNmk60);

    auto* layout = new QVBoxLayout(pnlClient);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto* rekvRow = new QWidget;
    AddresseeCodeLookUp(rekvRow, dsoEdit, "edRekv", QStringLiteral("REKV"));
    rekvRow->setMinimumHeight(28);
    form->addRow(QStringLiteral("Adressat:"), rekvRow);
    QLineEdit* sted = BoundEdit(dsoEdit, "dbeSted", QStringLiteral("STED"));
    sted->setMaxLength(2);
    form->addRow(QStringLiteral("Kode:"), FixedWidthRow(sted, 50));
    QLineEdit* tekst = BoundEdit(dsoEdit, "dbeTekst", QStringLiteral("TEKST"));
    tekst->setMaxLength(20);
    form->addRow(QStringLiteral("Tekst:"), tekst);
    const struct {
        const char* name;
        const char* field;
        const char* kind;
        const char* caption;
    } kCodes[] = {
        {"edMateriale", "MATERIALE", "D", "Materiale:"},
        {"edOppsett", "OPPSETT", "J", "Oppsett:"},
        {"edBransje", "BRANSJE", "B", "Bransje:"},
    };
    for (const auto& c : kCodes) {
        auto* row = new QWidget;
        TVxDbLookUp* e = CodeTableLookUp(row, dsoEdit, c.name, QString::fromLatin1(c.field), QString::fromLatin1(c.kind), {});
        e->ExtraBtnShow = false;
        e->OnExtraBtnClick = nullptr;
        row->setMinimumHeight(28);
        form->addRow(QString::fromUtf8(c.caption), row);
    }
    auto* map = new QGroupBox(QStringLiteral(" Kartreferanse "));
    auto* mapForm = new QFormLayout(map);
    for (const auto& [name, field, caption] :
         {std::tuple{"dbeOst", "OST", "UTM Øst:"}, std::tuple{"dbeNord", "NORD", "UTM Nord:"}}) {
        QLineEdit* e = BoundEdit(dsoEdit, name, QString::fromLatin1(field));
        e->setMaxLength(7);
        mapForm->addRow(QString::fromUtf8(caption), FixedWidthRow(e, 90));
    }
    layout->addWidget(map);
    resize(560, 420);
}

void TfrmEdtUttakssted::PrintRecord()
{
    PrintPlaces(RecordText(EditTable(), "REKV"));
}
