/*
 * Ties a laboratory code to a record of our code table NMK50.DBF, searched within one code kind
 * that the base dialog uses as its prefix. The register starts in text order. Clicking the KODE
 * column header switches to code order, and any other header switches back to text order; the
 * search then reruns on the current record so that row stays found. An extra button closes the
 * dialog with the answer ImportRecord.
 */
#include "zvTilordneTabell.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/VxLookUp.h"
#include "labtext/LabCodeFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kByText = QStringLiteral("NMK502");
const QString kByCode = QStringLiteral("NMK50");

} // namespace

TfrmTilordneTabell::TfrmTilordneTabell(const QString& kind, QWidget* owner)
    : TfrmTilordneBase(owner, QStringLiteral("NMK50.DBF"), kByText, kind), kind_(kind)
{
    setObjectName(QStringLiteral("frmTilordneTabell"));
    setWindowTitle(QStringLiteral("Tilordne tabeller - Skriv inn begynnelsen av teksten og velg fra listen"));
    // The code table's DIVERSE holds the users' passwords: it is never listed.
    Model()->setColumns({QStringLiteral("KODE"), QStringLiteral("KORTTEKST"), QStringLiteral("TEKST"),
                         QStringLiteral("PLSU")});

    QFormLayout* lab = LabGroup(QStringLiteral("Posten slik den er registrert på laboratoriet"));
    lblKode = LabRow(lab, "lblKode", QStringLiteral("Kode:"));
    lblTekst = LabRow(lab, "lblTekst", QStringLiteral("Tekst:"));
    lblBenevning = LabRow(lab, "lblBenevning", QStringLiteral("Benevning:"));
    LabSide()->addStretch();

    btnImporter = new QPushButton(QStringLiteral("Importer posten"));
    btnImporter->setObjectName(QStringLiteral("btnImporter"));
    // AddButton places it in front of Tilordne.
    AddButton(btnImporter);
    connect(btnImporter, &QPushButton::clicked, this,
            [this] { done(int(TLabImportQuestions::TAnswer::ImportRecord)); });
    connect(Grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClick(c); });
}

void TfrmTilordneTabell::ShowLabCode(const TLabCode& code)
{
    lblKode->setText(code.Kode.trimmed());
    lblTekst->setText(code.Tekst.trimmed());
    // The unit comes from the laboratory's Plsu and Diverse together, while our record's line
    // reads it from PLSU alone.
    lblBenevning->setText(TAnalysisCode(code.Plsu, code.Diverse).Unit().trimmed());
    SetSearchText(code.Tekst.trimmed());
}

QString TfrmTilordneTabell::ChosenTabId() const
{
    return Register().isEmpty() ? QString() : VxLookUp::StoredText(Register(), QStringLiteral("TABID"));
}

void TfrmTilordneTabell::TitleClick(int column)
{
    const zv::db::Field* f = Model()->columnField(column);
    // A column with no field, or any field but KODE, gives text order.
    OrderByCode(f && f->name().compare(QLatin1String("KODE"), Qt::CaseInsensitive) == 0);
}

void TfrmTilordneTabell::OrderByCode(bool byCode)
{
    zv::db::TableDataSet& t = Register();
    // The current record's value is read from the field of the new order before switching, then
    // searched again; for example, a record with KODE "12" is sought as "12" in code order.
    const QString current = t.isEmpty() ? QString()
                                        : VxLookUp::FieldText(t, byCode ? QStringLiteral("KODE") : QStringLiteral("TEKST"));
    t.setIndexName(byCode ? kByCode : kByText);
    SetSearchText(current);
}

QString TfrmTilordneTabell::OurRecordText() const
{
    const zv::db::TableDataSet& t = Register();
    return QStringLiteral("Posten registrert i tabellen på lokalnettet:\n")
           + VxLookUp::FieldText(t, QStringLiteral("KODE")) + QLatin1Char(' ')
           + VxLookUp::FieldText(t, QStringLiteral("TEKST")) + QLatin1Char(' ')
           + TAnalysisCode(VxLookUp::StoredText(t, QStringLiteral("PLSU")), QString()).Unit().trimmed();
}
