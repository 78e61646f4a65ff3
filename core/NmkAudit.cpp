#include "NmkAudit.h"

#include "uDataModule.h"
#include "uGlobals.h"

#include "db/TableDataSet.h"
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
        // The log names the record and the window by as much of their key
        // and name as its fields hold, as it always has; the record itself
        // keeps them whole.
        const auto fitted = [&audit](const char* name, const QString& text) {
            zv::db::Field& f = audit.field(QString::fromLatin1(name));
            f.setValue(f.fitted(text));
        };
        fitted("KEYVAL", entry.keyValue);
        audit.field(QStringLiteral("DATO")).setValue(now.date());
        audit.field(QStringLiteral("KL")).setValue(now.time().toString(QStringLiteral("hh:mm")));
        fitted("SAKSBEH", entry.user);
        audit.field(QStringLiteral("ACTION")).setValue(entry.action);
        fitted("MODULE", entry.module);
        if (!entry.delta.isEmpty())
            audit.field(QStringLiteral("DELTA")).setValue(entry.delta);
        audit.post();
    } catch (...) {
        audit.cancel();
        throw;
    }
}

QString AuditSeekKey(const QString& module, const QString& keyValue)
{
    QString k = keyValue;
    while (k.endsWith(QLatin1Char(' ')))
        k.chop(1);
    return module.trimmed() + k;
}

namespace {

void SeekInModuleOrder(zv::db::TableDataSet& audit, bool reread)
{
    if (reread)
        audit.refreshBeforeSeek();
    if (audit.indexName().compare(QStringLiteral("MODULE"), Qt::CaseInsensitive) != 0)
        audit.setIndexName(QStringLiteral("MODULE"));
}

} // namespace

void AskAuditAhead(zv::db::TableDataSet& audit, const QString& module, const QString& keyValue)
{
    if (keyValue.trimmed().isEmpty() || !audit.active() || !audit.heldByServer())
        return;
    SeekInModuleOrder(audit, true);
    audit.prefetchKeys({AuditSeekKey(module, keyValue)});
}

bool AuditNames(zv::db::TableDataSet& audit, const QString& module, const QString& keyValue, bool reread)
{
    const QString key = keyValue.trimmed();
    if (key.isEmpty() || !audit.active())
        return false;
    SeekInModuleOrder(audit, reread);
    // The first key at or after the sought one is the record of exactly this
    // key when there is one; a longer key only begins with it.
    return audit.findKey(AuditSeekKey(module, keyValue))
           && audit.field(QStringLiteral("KEYVAL")).asString().trimmed() == key
           && audit.field(QStringLiteral("MODULE")).asString().trimmed() == module.trimmed();
}
