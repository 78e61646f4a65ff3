#include "zvdmMhvProver.h"

#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/TableText.h"

using zv::db::Field;
using zv::db::FieldType;

namespace {

// The columns of the find dialog; the other fields stay out of it.
constexpr TListField kFindColumns[] = {
    {"PRVID", "Prøvenr"}, {"TATTUT", "Tatt ut"}, {"AAR", "År"},     {"JRNLNR", "Journalnr"},
    {"PRONR", "Prøve"},   {"REFERANSE", "Referanse"}, {"STED", "Sted"}, {"LINKID", "Tilsyn"},
};

} // namespace

QString SamplesOfAddresseeFilter(const QString& virid)
{
    return QStringLiteral("VIRID=") + zv::db::quoteLiteral(virid);
}

QString SamplesOnDateFilter(const QString& virid, const QDate& date)
{
    const QString day = date.isValid() ? QStringLiteral("TATTUT=DATE(%1,%2,%3)").arg(date.year()).arg(date.month()).arg(date.day())
                                       : QStringLiteral("EMPTY(TATTUT)");
    return SamplesOfAddresseeFilter(virid) + QStringLiteral(" .and. ") + day;
}

QString SkippedSamplesText(const TSampleAssignment& result)
{
    if (result.Skipped.isEmpty())
        return {};
    return QStringLiteral("Disse prøvene er i bruk hos en annen bruker og ble ikke knyttet til tilsynet:\r")
           + result.Skipped.join(QStringLiteral(", "));
}

TdmMhvProver::TdmMhvProver(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmMhvProver"));
    tNmk24 = AddTable(QStringLiteral("tNmk24"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK24"));
    tSerie = AddTable(QStringLiteral("tSerie"), QStringLiteral("NMK24.DBF"), QStringLiteral("NMK243"));
    DeclareFindColumns();
}

void TdmMhvProver::DeclareFindColumns()
{
    DeclareListFields(*tNmk24, kFindColumns);
}

TSampleAssignment TdmMhvProver::AssignSamples(const QString& prvid, const QString& tsnid, bool wholeSeries)
{
    TSampleAssignment result;
    tSerie->refresh();
    if (tSerie->hasScope())
        tSerie->clearScope();
    tSerie->setIndexName(QStringLiteral("NMK24"));
    // The key as stored, right-aligned (a find dialog gives it trimmed).
    const QString key = RightPos(prvid.trimmed(), tSerie->field(QStringLiteral("PRVID")).size());
    result.Found = !prvid.trimmed().isEmpty() && tSerie->findKey(key, true);
    if (!result.Found)
        return result;
    std::vector<zv::db::Bookmark> samples{tSerie->bookmark()};
    const QString series = Text(*tSerie, "AAR") + Text(*tSerie, "JRNLNR");
    if (wholeSeries && !series.trimmed().isEmpty()) {
        tSerie->setIndexName(QStringLiteral("NMK243"));
        tSerie->setScope(series, series);
        samples = tSerie->bookmarks();
    }
    for (const zv::db::Bookmark recno : samples)
        LinkSample(recno, tsnid, result);
    if (tSerie->hasScope())
        tSerie->clearScope();
    return result;
}

void TdmMhvProver::LinkSample(uint32_t recno, const QString& tsnid, TSampleAssignment& result)
{
    tSerie->gotoBookmark(recno);
    const QString prvid = Text(*tSerie, "PRVID").trimmed();
    try {
        tSerie->edit();
        tSerie->field(QStringLiteral("LINKID")).setValue(tsnid);
        tSerie->field(QStringLiteral("TYPE")).setValue(QStringLiteral("3"));
        tSerie->post();
        result.Linked << prvid;
    } catch (const zv::db::LockError& e) {
        if (tSerie->editing())
            tSerie->cancel();
        Trace(QStringLiteral("Prøve ") + prvid + QStringLiteral(" ikke knyttet til tilsyn: ") + e.message());
        result.Skipped << prvid;
    }
}
