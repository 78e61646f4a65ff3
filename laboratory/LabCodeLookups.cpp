/*
 * Two seeks in the code table: a user's TABID by the key "I" plus the padded user code, and a
 * record's KODE by its TABID passed through RightPos to seven places.
 */
#include "LabCodeLookups.h"

#include "core/uGlobals.h"

#include "db/TableDataSet.h"

QString UserTabId(zv::db::TableDataSet& codes, const QString& userCode)
{
    // A blank code or a table that is not active returns empty without seeking.
    if (userCode.trimmed().isEmpty() || !codes.active())
        return {};
    if (!codes.findKey(QStringLiteral("I") + PadRight(userCode.trimmed(), 6), true))
        return {};
    return codes.field(QStringLiteral("TABID")).asString();
}

QString CodeOfTabId(zv::db::TableDataSet& byTabId, const QString& tabid)
{
    if (tabid.trimmed().isEmpty() || !byTabId.active())
        return {};
    if (!byTabId.findKey(RightPos(tabid, 7), true))
        return {};
    return byTabId.field(QStringLiteral("KODE")).asString().trimmed();
}
