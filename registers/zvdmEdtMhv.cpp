#include "zvdmEdtMhv.h"

#include "core/NewRecordKey.h"
#include "core/TableRules.h"

#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

TdmEdtMhv::TdmEdtMhv(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtMhv"));
    tNMkMht = AddTable(QStringLiteral("tNMkMht"), QStringLiteral("NMKMHT.DBF"), QStringLiteral("NMKMHT"));
    tNmkMhp = AddTable(QStringLiteral("tNmkMhp"), QStringLiteral("NMKMHP.DBF"), QStringLiteral("NMKMHP"));
    tNMkMhr = AddTable(QStringLiteral("tNMkMhr"), QStringLiteral("NMKMHR.DBF"), QStringLiteral("NMKMHR"));
    tNMkueh = AddTable(QStringLiteral("tNMkueh"), QStringLiteral("NMKUEH.DBF"), QStringLiteral("NMKUEH2"));
    tNMkueh->addCalculatedField(QStringLiteral("BranText"), FieldType::String, 30);
    // The sub-units open showing none: the inspection's move scopes them to
    // its addressee (no trade looked up for a sub-unit of another).
    tNMkueh->setScopeOnOpen(QStringLiteral("1"), QStringLiteral("0"));

    tNMkMht->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNMkMht, QStringLiteral("tsnid"), QStringLiteral("NMKMHT"), TKeyRefusal::Abandon);
    });
    tNMkMhr->setHandler(DataSetEvent::BeforePost, [this](DataSet&) {
        AssignNewKey(*this, *tNMkMhr, QStringLiteral("rapid"), QStringLiteral("NMKMHR"), TKeyRefusal::Abandon);
    });
    tNMkMht->setHandler(DataSetEvent::AfterScroll, [this](DataSet&) { MhtAfterScroll(); });
    tNMkueh->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& ueh) { UehCalcFields(ueh); });
}

void TdmEdtMhv::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    // Findings, plans, reports, and the laboratory's samples and orders of
    // the inspection (kind MHV, by LINKID): the inspection stays while they do.
    Relations << ReferencesTo(QStringLiteral("NMKMHT"));
    GoToStart();
}

void TdmEdtMhv::GoToStart()
{
    MhtAfterScroll();
}

void TdmEdtMhv::ScopeSubUnits(const QString& virid)
{
    if (!tNMkueh->active() || tNMkueh->editing())
        return;
    // The module on the inspection's move and the window on the record's
    // change ask for the same addressee in one turn: its sub-units were just read.
    ScopeOnceATurn(scopedSubUnits_, *tNMkueh, virid, [this, &virid] {
        // A blank addressee has no sub-units: a lower bound above the upper one.
        if (virid.trimmed().isEmpty())
            tNMkueh->setScope(QStringLiteral("1"), QStringLiteral("0"));
        else
            tNMkueh->setScope(virid, virid);
    });
}

void TdmEdtMhv::MhtAfterScroll()
{
    if (!tNMkMht->active())
        return;
    ScopeSubUnits(tNMkMht->isEmpty() ? QString() : tNMkMht->field(QStringLiteral("VIRID")).asString());
}

void TdmEdtMhv::UehCalcFields(DataSet& ueh)
{
    const QString bransje = ueh.field(QStringLiteral("BRANSJE")).asString();
    QString text;
    if (!bransje.trimmed().isEmpty() && dmLookup)
        text = dmLookup->CodeText(QStringLiteral("B"), bransje.trimmed());
    ueh.field(QStringLiteral("BranText")).setValue(text);
}
