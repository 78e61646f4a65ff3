#include "zvdmBrwFaktura.h"

#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/TableRules.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

constexpr TListField kFields[] = {
    {"AAR", "AAR", 3},    {"FNR", "FNR", 7},     {"DATO", "DATO", 11}, {"FRIST", "FRIST", 11},
    {"BETALT", "BETALT", 11}, {"SUM", "NETTO"}, {"MVA", "MVA"},     {"ENDSUM", "BRUTO"},
    {"Virksomhet", "Virksomhet", 0, 40},
    {"FID", ""},          {"VIRID", ""},      {"RABATT", ""},       {"EKSTRA", ""},
    {"MERKNAD", ""},
};

} // namespace

TdmBrwFaktura::TdmBrwFaktura(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwFaktura"));
    tNMkFakt = AddTable(QStringLiteral("tNMkFakt"), QStringLiteral("NMKFAKT.DBF"), QStringLiteral("FID"));
    DeclareListFields(*tNMkFakt, kFields);
    tNMkFakt->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& f) {
        if (ahead_.Collecting()) return;
        QString name;
        const QString virid = f.field(QStringLiteral("VIRID")).asString();
        if (dmLookup && !virid.trimmed().isEmpty() && dmLookup->FindAdr(virid, true)) {
            const DataSet& adr = dmLookup->AdrTable(true);
            name = (Text(adr, "NAVN").trimmed() + QLatin1Char(' ') + Text(adr, "NAVN2").trimmed()).trimmed();
        }
        f.field(QStringLiteral("Virksomhet")).setValue(name);
    });
    // With the server, the names' seeks above are answered from one round trip.
    ahead_.Install(*tNMkFakt, [](const DataSet& row, TRowSeeksAhead::TKeys& keys) {
        if (dmLookup) keys.emplace_back(&dmLookup->AdrTable(true), RightPos(row.field(QStringLiteral("VIRID")).asString(), 7));
    });
}

void TdmBrwFaktura::DataModuleCreate()
{
    // The list stands on its newest invoice: the one the open lands on
    // first is passed, its addressee not sought.
    ahead_.Passing([this] { TdmStandard::DataModuleCreate(); });
    // An invoice is not deleted while it has lines.
    Relations << ReferencesTo(QStringLiteral("NMKFAKT"));
    if (tNMkFakt->active()) tNMkFakt->last();
}
