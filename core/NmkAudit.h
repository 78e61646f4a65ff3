// The audit table NMKAUDIT: one record for each change ("E") or delete ("D")
// a record window saves, keyed by the window's class name and the record's
// key value. Ids are counted under the semaphore record like every other key.
#pragma once

#include <QString>

class TdmStandard;

namespace zv::db {
class TableDataSet;
}

struct TAuditEntry {
    QString action;     // "E" a change, "D" a delete
    QString module;     // the record window's class name
    QString keyValue;   // the record's key value
    QString user;       // the user's code
    QString delta;      // the deleted record's fields; empty for "E"
};

// Appends the record to the module's tNmkAudit (opened when closed) with the
// next id, this workstation's station letter, today's date and the time as
// "hh:mm". Throws zv::db::Abort when the user gives up the semaphore, and the
// failure of the append otherwise; nothing is written then.
void AppendAuditRecord(TdmStandard& module, const TAuditEntry& entry);

// The seek key of the change log's order MODULE: the trimmed module followed
// by the key value without its trailing blanks (the leading blanks of a
// right-aligned key stay).
QString AuditSeekKey(const QString& module, const QString& keyValue);

// Whether the change log `audit` holds a record of `module` for exactly the
// key `keyValue` (re-read first unless `reread` is false; its order becomes
// MODULE).
bool AuditNames(zv::db::TableDataSet& audit, const QString& module, const QString& keyValue, bool reread = true);
// The seek of AuditNames asked ahead (zv::db::TableDataSet::prefetchKeys),
// the log re-read with it: an AuditNames without re-reading that follows
// while the answer is fresh costs a change log the server holds no round
// trip of its own. Nothing happens for a log of this process.
void AskAuditAhead(zv::db::TableDataSet& audit, const QString& module, const QString& keyValue);
