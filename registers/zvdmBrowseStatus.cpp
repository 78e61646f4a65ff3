#include "zvdmBrowseStatus.h"

#include "AdrStatusHistory.h"
#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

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
        if (ahead_.Collecting()) return;
        // A row read apart from a screen's rows (the one the list stands on
        // after its open) seeks its look-ups together too.
        ahead_.SeekRow(s);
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
    ahead_.Install(
        *tNmk12,
        [](const DataSet& row, TRowSeeksAhead::TKeys& keys) {
            if (!dmLookup) return;
            keys.emplace_back(dmLookup->tNMkadr, PadRight(Text(row, "REKV"), 6));
            if (!Text(row, "SAKSBEH").trimmed().isEmpty())
                keys.emplace_back(dmLookup->tSaksbeh, TdmLookup::SaksbehKey(Text(row, "SAKSBEH")));
        },
        [](const TRowSeeksAhead::TKeys& found) {
            // The main trades are those of the addressees just found.
            TRowSeeksAhead::TKeys trades;
            for (const auto& [table, key] : found)
                if (table == dmLookup->tNMkadr && dmLookup->tNMkadr->active() && !dmLookup->tNMkadr->cursor()
                    && dmLookup->FindAdr(key.toString(), false)) {
                    const QString trade = Text(*dmLookup->tNMkadr, "BRANSJE").trimmed();
                    if (!trade.isEmpty()) trades.emplace_back(dmLookup->tNmk50, QStringLiteral("B") + PadRight(trade, 6));
                }
            TRowSeeksAhead::Seek(trades);
        });
}

void TdmBrowseStatus::OpenOnNewestApproval()
{
    tNmk12->setIndexName(QStringLiteral("NMK122"));
    // The record the open lands on first is passed: nothing of it is sought.
    ahead_.Passing([this] { DoCreate(); });
    if (tNmk12->active()) tNmk12->last();
}
