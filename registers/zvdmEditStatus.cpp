#include "zvdmEditStatus.h"

#include "AdrStatusHistory.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

const QString kNotUpdated = QStringLiteral("Kunne ikke oppdatere Status i AdressatTabellen!");

} // namespace

TdmEditStatus::TdmEditStatus(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEditStatus"));
    tNmk12 = AddTable(QStringLiteral("tNmk12"), QStringLiteral("NMK12.DBF"), QStringLiteral("NMK12"));
    tNmkUeh = AddTable(QStringLiteral("tNmkUeh"), QStringLiteral("NMKUEH.DBF"), QStringLiteral("NMKUEH2"));
    tAdr_ = AddTable(QStringLiteral("tAdrStatus"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tScan_ = AddTable(QStringLiteral("tNmk12Scan"), QStringLiteral("NMK12.DBF"), QStringLiteral("NMK12"));
    tNmk12->setHandler(DataSetEvent::AfterPost, [this](DataSet& s) {
        if (Text(s, "UEHID").trimmed().isEmpty()) MirrorStatus(Text(s, "REKV"), TMirrorCause::Saved);
    });
    tNmk12->setHandler(DataSetEvent::BeforeDelete, [this](DataSet& s) {
        deletedRekv_ = Text(s, "REKV");
        deletedOwn_ = Text(s, "UEHID").trimmed().isEmpty();
    });
    tNmk12->setHandler(DataSetEvent::AfterDelete, [this](DataSet&) {
        if (deletedOwn_) MirrorStatus(deletedRekv_, TMirrorCause::Deleted);
        deletedRekv_.clear();
    });
}

void TdmEditStatus::MirrorStatus(const QString& rekv, TMirrorCause cause)
{
    if (rekv.trimmed().isEmpty()) return;
    std::vector<TStatusRecord> records;
    tScan_->refresh();
    tScan_->setScope(rekv, rekv);
    for (tScan_->first(); !tScan_->eof(); tScan_->next())
        records.push_back({tScan_->field(QStringLiteral("DATO")).asDate(), Text(*tScan_, "STATUS"),
                           tScan_->field(QStringLiteral("GODKJTIL")).asDate(), Text(*tScan_, "UEHID")});
    tScan_->clearScope();
    const std::optional<TStatusRecord> newest = MirroredStatus(records);

    tAdr_->refresh();
    if (!tAdr_->findKey(rekv, true)) {
        Dialogs::current().message(QStringLiteral("Fant ikke ") + rekv + QStringLiteral(" i NMKADR for oppdatering av Status"));
        return;
    }
    const QString navn = Text(*tAdr_, "NAVN").trimmed();
    try {
        tAdr_->edit();
        if (newest) {
            tAdr_->field(QStringLiteral("STATUS")).setValue(newest->status);
            tAdr_->field(QStringLiteral("STATUSDATO")).setValue(newest->dato);
            tAdr_->field(QStringLiteral("GODKJTIL")).setValue(newest->godkjTil.isValid() ? QVariant(newest->godkjTil) : QVariant());
        } else {
            tAdr_->field(QStringLiteral("STATUS")).setValue(QString());
            tAdr_->field(QStringLiteral("STATUSDATO")).setValue(zv::sys::Clock::current().today());
            tAdr_->field(QStringLiteral("GODKJTIL")).setValue(QVariant());
        }
        tAdr_->post();
    } catch (const std::exception& e) {
        if (tAdr_->editing()) tAdr_->cancel();
        TraceFailure(QStringLiteral("Status på ") + rekv, e);
        Dialogs::current().message(kNotUpdated);
        return;
    }
    if (cause != TMirrorCause::Deleted) return;
    if (newest)
        Dialogs::current().message(QStringLiteral("Oppdatert status på ") + navn + QStringLiteral(" til ")
                                   + AdrStatusCodeText(newest->status));
    else
        Dialogs::current().message(navn + QStringLiteral(" har ikke lenger registrert status!"));
}

QList<std::pair<QString, QString>> TdmEditStatus::SubUnits(const QString& rekv)
{
    QList<std::pair<QString, QString>> units;
    if (!dmLookup || rekv.trimmed().isEmpty() || !dmLookup->FindAdr(rekv, false)) return units;
    const QString virid = dmLookup->tNMkadr->field(QStringLiteral("VIRID")).asString();
    // Others' new sub-units are read with the scope (with the server in
    // its round trip); the scope stays until the next addressee's, as
    // nothing else reads this table.
    tNmkUeh->refreshBeforeSeek();
    tNmkUeh->setScope(virid, virid);
    for (tNmkUeh->first(); !tNmkUeh->eof(); tNmkUeh->next())
        units.append({Text(*tNmkUeh, "UEHID"),
                      Text(*tNmkUeh, "BRANSJE").trimmed() + QStringLiteral(" - ") + Text(*tNmkUeh, "NAVN").trimmed()});
    return units;
}
