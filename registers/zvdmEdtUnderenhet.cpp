/*
 * Keys a new sub-unit in BeforePost and keeps its status history (NMK12) scoped to the addressee
 * code plus the UEHID of the current sub-unit. A new status takes that addressee code, the
 * sub-unit key, its caseworker and today's date. A status saved without a caseworker gets the
 * user's code. TradeTaken answers whether a trade already belongs to the addressee or to another
 * of its sub-units, read through a second dataset over NMKUEH.
 */
#include "zvdmEdtUnderenhet.h"

#include "AdrStatusHistory.h"
#include "core/NewRecordKey.h"

#include "core/FieldText.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "sys/Clock.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

TdmEdtUnderenhet::TdmEdtUnderenhet(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtUnderenhet"));
    tNmkUeh = AddTable(QStringLiteral("tNmkUeh"), QStringLiteral("NMKUEH.DBF"), QStringLiteral("NMKUEH"));
    tNmk12 = AddTable(QStringLiteral("tNmk12"), QStringLiteral("NMK12.DBF"), QStringLiteral("NMK123"));
    tUehSeek_ = AddTable(QStringLiteral("tUehSeek"), QStringLiteral("NMKUEH.DBF"), QStringLiteral("NMKUEH2"));
    tNmkUeh->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNmkUeh, QStringLiteral("uehid"), QStringLiteral("NMKUEH"), TKeyRefusal::AskAgain);
    });
    tNmkUeh->setHandler(DataSetEvent::AfterScroll, [this](DataSet&) { ScopeStatuses(); });
    tNmk12->setHandler(DataSetEvent::OnNewRecord, [this](DataSet& s) {
        s.field(QStringLiteral("REKV")).setValue(AddresseeCode(Text(*tNmkUeh, "VIRID")));
        s.field(QStringLiteral("UEHID")).setValue(Text(*tNmkUeh, "UEHID"));
        s.field(QStringLiteral("SAKSBEH")).setValue(Text(*tNmkUeh, "SAKSBEH").trimmed());
        s.field(QStringLiteral("DATO")).setValue(zv::sys::Clock::current().today());
    });
    tNmk12->setHandler(DataSetEvent::BeforePost, [](DataSet& s) {
        if (Text(s, "SAKSBEH").trimmed().isEmpty() && SecClass)
            s.field(QStringLiteral("SAKSBEH")).setValue(SecClass->UserCode);
    });
}

void TdmEdtUnderenhet::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    // Set only while the table is open; each status code is shown through AdrStatusCodeText.
    if (tNmk12->active())
        tNmk12->field(QStringLiteral("STATUS")).setOnGetText([](const zv::db::Field& f) {
            return AdrStatusCodeText(f.asString());
        });
    ScopeStatuses();
}

QString TdmEdtUnderenhet::AddresseeCode(const QString& virid)
{
    // No lookup module, a blank VIRID or an unknown addressee gives an empty code.
    if (!dmLookup || virid.trimmed().isEmpty() || !dmLookup->FindAdr(virid, true)) return QString();
    return Text(dmLookup->AdrTable(true), "REKV");
}

void TdmEdtUnderenhet::ScopeStatuses()
{
    if (!tNmk12->active()) return;
    // No rescope happens under a status that is being edited.
    if (tNmk12->editing()) return;
    if (tNmkUeh->isEmpty() || tNmkUeh->state() == zv::db::DataSetState::Insert) {
        // A sub-unit not yet saved has no statuses: a key no record has.
        tNmk12->setScope(QStringLiteral("\x01"), QStringLiteral("\x01"));
        return;
    }
    const QString key = AddresseeCode(Text(*tNmkUeh, "VIRID")) + Text(*tNmkUeh, "UEHID");
    tNmk12->setScope(key, key);
}

bool TdmEdtUnderenhet::TradeTaken(const QString& virid, const QString& trade)
{
    if (trade.trimmed().isEmpty()) return false;
    // The addressee's own trade counts as taken for any of its sub-units.
    if (dmLookup && dmLookup->FindAdr(virid, true)
        && Text(dmLookup->AdrTable(true), "BRANSJE").trimmed() == trade.trimmed())
        return true;
    tUehSeek_->refresh();
    // The trade is padded to four characters to match the key, so 12 seeks the VIRID followed by
    // 12 and two spaces.
    tUehSeek_->setScope(virid + trade.leftJustified(4, QLatin1Char(' ')), virid + trade.leftJustified(4, QLatin1Char(' ')));
    bool taken = false;
    const QString own = Text(*tNmkUeh, "UEHID");
    const bool inserting = tNmkUeh->state() == zv::db::DataSetState::Insert;
    for (tUehSeek_->first(); !tUehSeek_->eof(); tUehSeek_->next())
        if (inserting || Text(*tUehSeek_, "UEHID") != own) taken = true;
    tUehSeek_->clearScope();
    return taken;
}
