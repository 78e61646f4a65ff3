#include "zvdmBrwKopier.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

QString CopyAddress(const QString& adr2, const QString& postnr, const QString& poststed, bool postcodeKnown)
{
    return adr2 + QLatin1Char(' ') + (postcodeKnown ? postnr + QLatin1Char(' ') + poststed : QString());
}

TCopyRecipient TdmBrwKopier::RecipientOf(const QString& virid)
{
    TCopyRecipient r;
    if (!dmLookup || virid.trimmed().isEmpty() || !dmLookup->FindAdr(virid, true))
        return r;
    const zv::db::TableDataSet& adr = dmLookup->AdrTable(true);
    r.Rekv = Text(adr, "REKV");
    r.Navn = Text(adr, "NAVN");
    const QString postnr = Text(adr, "POSTNR");
    const bool known = !postnr.trimmed().isEmpty() && dmLookup->tNMk52->findKey(PadRight(postnr, 4), true);
    QString poststed;
    if (known)
        dmLookup->GetPoststed(postnr, poststed);
    r.Adresse = CopyAddress(Text(adr, "ADR2"), postnr, poststed, known);
    return r;
}

TdmBrwKopier::TdmBrwKopier(QObject* owner) : TdmEdtKopier(owner)
{
    setObjectName(QStringLiteral("dmBrwKopier"));
    for (const char* hidden : {"AAR", "JRNLNR", "VIRID"})
        tNmkKopi->addField(QString::fromLatin1(hidden), FieldType::String).setVisible(false);
    const struct {
        const char* name;
        int width;
    } calculated[] = {{"Rekv", 6}, {"Navn", 30}, {"Adresse", 50}};
    for (const auto& c : calculated)
        tNmkKopi->addCalculatedField(QString::fromLatin1(c.name), FieldType::String, c.width).setDisplayWidth(c.width);
    tNmkKopi->setHandler(DataSetEvent::OnCalcFields, [](DataSet& row) {
        const TCopyRecipient r = RecipientOf(Text(row, "VIRID"));
        row.field(QStringLiteral("Rekv")).setValue(r.Rekv);
        row.field(QStringLiteral("Navn")).setValue(r.Navn);
        row.field(QStringLiteral("Adresse")).setValue(r.Adresse);
    });
}

QStringList TdmBrwKopier::Columns()
{
    return {QStringLiteral("Rekv"), QStringLiteral("Navn"), QStringLiteral("Adresse")};
}
