/*
 * Keeps three tables in step. Each scroll of the orders scopes the inspections to the order's
 * TSNID, and each scroll of the inspections scopes the addressees to its VIRID. The addressee's
 * calculated NAVNADR combines name, address, postcode and the post place from NMK52. Orders get
 * PLGID in BeforePost, and the header getters read the scoped rows.
 */
#include "zvdmEdtMhvPlg.h"

#include "core/NewRecordKey.h"
#include "MhvRules.h"
#include "core/FieldText.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

// Lets `detail` show the records whose key is `value` (none for a blank one).
void FollowKey(TableDataSet& detail, const QString& value)
{
    // A detail that is being edited is not rescoped under its edit.
    if (!detail.active() || detail.editing())
        return;
    // The lower bound 1 above the upper bound 0 leaves no record in scope.
    if (value.trimmed().isEmpty())
        detail.setScope(QStringLiteral("1"), QStringLiteral("0"));
    else
        detail.setScope(value, value);
}

} // namespace

TdmEdtMhvPlg::TdmEdtMhvPlg(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtMhvPlg"));
    // The postcodes open before the addressee, whose block names the post place.
    tNmk52 = AddTable(QStringLiteral("tNmk52"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
    tNmkMhp = AddTable(QStringLiteral("tNmkMhp"), QStringLiteral("NMKMHP.DBF"), QStringLiteral("NMKMHP"));
    tNMKMHT = AddTable(QStringLiteral("tNMKMHT"), QStringLiteral("NMKMHT.DBF"), QStringLiteral("NMKMHT"));
    tNMKAdr = AddTable(QStringLiteral("tNMKAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("VIRID"));
    tNMKAdr->addCalculatedField(QStringLiteral("NAVNADR"), FieldType::String, 255);

    tNmkMhp->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNmkMhp, QStringLiteral("plgid"), QStringLiteral("nmkmhp"), TKeyRefusal::AskAgain);
    });
    tNmkMhp->setHandler(DataSetEvent::AfterScroll, [this](DataSet&) { FollowOrder(); });
    // A new order gets its inspection from the list it is made in.
    connect(tNmkMhp, &DataSet::dataChanged, this, [this](zv::db::Field* f) {
        // Only a change of TSNID moves the inspection; a null field is ignored.
        if (f && f->name().compare(QLatin1String("TSNID"), Qt::CaseInsensitive) == 0)
            FollowOrder();
    });
    tNMKMHT->setHandler(DataSetEvent::AfterScroll, [this](DataSet&) { FollowInspection(); });
    tNMKAdr->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& adr) { AdrCalcFields(adr); });
}

void TdmEdtMhvPlg::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    // Aligns the inspection and addressee with the first order once the tables are open.
    FollowOrder();
}

void TdmEdtMhvPlg::FollowOrder()
{
    if (!tNmkMhp->active())
        return;
    // A new first order leaves the table empty but editing, so its TSNID is still followed.
    FollowKey(*tNMKMHT, tNmkMhp->isEmpty() && !tNmkMhp->editing() ? QString() : Text(*tNmkMhp, "TSNID"));
    // The addressee is then scoped from the inspection that is now current.
    FollowInspection();
}

void TdmEdtMhvPlg::FollowInspection()
{
    if (!tNMKMHT->active())
        return;
    FollowKey(*tNMKAdr, tNMKMHT->isEmpty() ? QString() : Text(*tNMKMHT, "VIRID"));
}

void TdmEdtMhvPlg::AdrCalcFields(DataSet& adr)
{
    const QString postnr = Text(adr, "POSTNR");
    QString poststed;
    // An unknown or blank postcode leaves the post place empty in the block.
    if (tNmk52->active() && !postnr.trimmed().isEmpty() && tNmk52->findKey(postnr, true))
        poststed = Text(*tNmk52, "POSTSTED");
    adr.field(QStringLiteral("NAVNADR"))
        .setValue(MhvAddressBlock(Text(adr, "NAVN"), Text(adr, "NAVN2"), Text(adr, "ADRESSE"), postnr, poststed));
}

QString TdmEdtMhvPlg::AddresseeBlock() const
{
    if (!tNMKAdr->active() || tNMKAdr->isEmpty())
        return {};
    return Text(*tNMKAdr, "NAVNADR");
}

QDate TdmEdtMhvPlg::InspectionDate() const
{
    if (!tNMKMHT->active() || tNMKMHT->isEmpty())
        return {};
    return tNMKMHT->field(QStringLiteral("TSNDATO")).asDate();
}
