#include "NmkAudit.h"

#include "uDataModule.h"
#include "uGlobals.h"

#include "sys/Clock.h"

void AppendAuditRecord(TdmStandard& module, const TAuditEntry& entry)
{
    zv::db::TableDataSet& audit = *module.tNmkAudit;
    if (!audit.active())
        audit.open();
    audit.append();
    try {
        QString id;
        module.NextKey(audit, QStringLiteral("ID"), id, true, QStringLiteral("NMKAUDIT"));
        const QDateTime now = zv::sys::Clock::current().now();
        audit.field(QStringLiteral("ID")).setValue(id);
        audit.field(QStringLiteral("STASJON")).setValue(GetStation(QString()));
        audit.field(QStringLiteral("KEYVAL")).setValue(entry.keyValue);
        audit.field(QStringLiteral("DATO")).setValue(now.date());
        audit.field(QStringLiteral("KL")).setValue(now.time().toString(QStringLiteral("hh:mm")));
        audit.field(QStringLiteral("SAKSBEH")).setValue(entry.user);
        audit.field(QStringLiteral("ACTION")).setValue(entry.action);
        audit.field(QStringLiteral("MODULE")).setValue(entry.module);
        if (!entry.delta.isEmpty())
            audit.field(QStringLiteral("DELTA")).setValue(entry.delta);
        audit.post();
    } catch (...) {
        audit.cancel();
        throw;
    }
}
