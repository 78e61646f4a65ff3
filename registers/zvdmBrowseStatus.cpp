#include "zvdmBrowseStatus.h"

#include "AdrStatusHistory.h"
#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/KeysTogether.h"
#include "db/TableDataSet.h"

#include <QSet>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;

namespace {

constexpr TListField kFields[] = {
    {"REKV", "Rekv", 8},
    {"Navn", "Navn", 0, 30},
    {"Hovedbransje", "Hovedbransje", 0, 30},
    {"DATO", "DATO", 11},
    {"StatusTekst", "STATUS", 0, 22},
    {"SaksbehNavn", "SAKSBEHANDLER", 0, 25},
    {"GODKJTIL", "Godkjent til", 11},
    {"STATUS", ""},
    {"SAKSBEH", ""},
    {"SISTE", ""},
    {"UEHID", ""},
    {"MERKNAD", ""},
};

QString MainTrade(const QString& rekv)
{
    if (!dmLookup || !dmLookup->FindAdr(rekv, false)) return QString();
    const QString trade = Text(*dmLookup->tNMkadr, "BRANSJE").trimmed();
    if (trade.isEmpty()) return QStringLiteral("Ikke angitt");
    return trade + QLatin1Char(' ') + dmLookup->CodeText(QStringLiteral("B"), trade);
}

} // namespace

TdmBrowseStatus::TdmBrowseStatus(QObject* owner) : TdmEditStatus(owner)
{
    setObjectName(QStringLiteral("dmBrowseStatusX"));
    DeclareListFields(*tNmk12, kFields);
    tNmk12->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& s) {
        if (collecting_) return;
        const QString rekv = Text(s, "REKV");
        QString navn;
        if (!rekv.trimmed().isEmpty()) AdrName(rekv, false, navn);
        s.field(QStringLiteral("Navn")).setValue(navn);
        s.field(QStringLiteral("Hovedbransje")).setValue(MainTrade(rekv));
        s.field(QStringLiteral("StatusTekst")).setValue(AdrStatusCodeText(Text(s, "STATUS")));
        QString officer;
        if (dmLookup && !Text(s, "SAKSBEH").trimmed().isEmpty()) dmLookup->GetSaksbehNavn(Text(s, "SAKSBEH"), officer);
        s.field(QStringLiteral("SaksbehNavn")).setValue(officer);
    });
    tNmk12->setRowsAheadHandler([this](const DataSet& ds, const std::vector<zv::db::Bookmark>& rows) {
        SeekRowsAhead(ds, rows);
    });
}

void TdmBrowseStatus::SeekRowsAhead(const DataSet& ds, const std::vector<zv::db::Bookmark>& rows)
{
    // A table of this station's own folder is sought fast row by row.
    if (!dmLookup || dmLookup->tNMkadr->cursor() || !dmLookup->tNMkadr->active()) return;
    QVariantList addressees, officers;
    QSet<QString> seen;
    collecting_ = true;
    try {
        for (const zv::db::Bookmark b : rows)
            ds.visitRow(b, [&] {
                const QString rekv = Text(ds, "REKV");
                if (!rekv.trimmed().isEmpty() && !seen.contains(rekv)) {
                    seen.insert(rekv);
                    addressees << PadRight(rekv, 6);
                }
                const QString officer = Text(ds, "SAKSBEH");
                if (!officer.trimmed().isEmpty()) officers << QStringLiteral("I") + PadRight(officer, 6);
            });
    } catch (...) {
        collecting_ = false;
        throw;
    }
    collecting_ = false;
    {
        zv::db::KeysSoughtTogether together;
        dmLookup->tNMkadr->prefetchKeys(addressees, true);
        if (dmLookup->tSaksbeh->active() && !officers.isEmpty()) dmLookup->tSaksbeh->prefetchKeys(officers, true);
    }
    // The main trades are those of the addressees just found.
    QVariantList trades;
    for (const QVariant& rekv : addressees)
        if (dmLookup->FindAdr(rekv.toString(), false)) {
            const QString trade = Text(*dmLookup->tNMkadr, "BRANSJE").trimmed();
            if (!trade.isEmpty() && !trades.contains(QStringLiteral("B") + PadRight(trade, 6)))
                trades << QStringLiteral("B") + PadRight(trade, 6);
        }
    if (!trades.isEmpty() && dmLookup->tNmk50->active()) dmLookup->tNmk50->prefetchKeys(trades, true);
}
