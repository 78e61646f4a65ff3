// For tests: the records of a table of a data folder exactly as the file
// stores them, to check what a window or a module wrote: text fields decoded
// from the table's code page but not trimmed (right-aligned ids keep their
// leading blanks), dates as yyyymmdd (empty for a blank date), memo fields
// left out, deleted records left out. Test programs that use it link the
// engine (zv_xbase).
#pragma once

#include "AppendStored.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"

#include <QDate>
#include <QDir>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace zv::test {

using StoredRecord = std::map<std::string, QString>;

// Every record of `table` (a name without ".DBF") in `folder`; with a
// `field`, those whose field equals `value` as stored.
inline std::vector<StoredRecord> StoredRecords(const QString& folder, const char* table, const char* field = nullptr,
                                               const QString& value = {})
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QString::fromLatin1(table) + QStringLiteral(".DBF")).toStdString());
    xb::Table& t = cursor->table();
    t.setHideDeleted(true);
    const xb::Schema& s = t.schema();
    std::vector<StoredRecord> out;
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        StoredRecord rec;
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const xb::Value v = t.fieldValue(cursor->record(), int(i));
            if (s.fields[i].type == 'D') {
                int y = 0, m = 0, d = 0;
                xb::ymdFromJulian(v.julian, y, m, d);
                rec[s.fields[i].name] =
                    v.julian == xb::kEmptyDate ? QString() : QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
            } else if (!s.fields[i].isMemo()) {
                rec[s.fields[i].name] = QString::fromStdString(xb::toUtf8(v.str, s.codePage));
            }
        }
        if (!field || rec[field] == value)
            out.push_back(rec);
    }
    return out;
}

// The TABID of the code record T + KODE (KODE compared trimmed) as stored;
// empty when there is none.
inline QString StoredTabId(const QString& folder, const char* t, const char* kode)
{
    for (const StoredRecord& r : StoredRecords(folder, "NMK50", "T", QString::fromLatin1(t)))
        if (r.at("KODE").trimmed() == QLatin1String(kode))
            return r.at("TABID");
    return {};
}

} // namespace zv::test
