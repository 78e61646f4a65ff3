// For tests: a record appended to a table of a data folder as another
// program would write it. Test programs that use it link the engine
// (zv_xbase).
#pragma once

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"

#include <QDir>
#include <QString>

#include <map>
#include <string>

namespace zv::test {

// Appends a record to `table` (a name without ".DBF") in `folder` as another
// program would write it: the given text fields as they stand (stored in the
// table's code page), every other field blank; the table's indexes follow.
// False when a field name is not the table's.
inline bool AppendStored(const QString& folder, const char* table, const std::map<std::string, QString>& fields)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QString::fromLatin1(table) + QStringLiteral(".DBF")).toStdString());
    xb::Table& t = cursor->table();
    xb::Record rec = t.blank();
    for (const auto& [name, value] : fields) {
        const int field = t.schema().find(name);
        if (field < 0)
            return false;
        t.setValue(rec, field, xb::Value::chars(xb::fromUtf8(value.toStdString(), t.schema().codePage)));
    }
    cursor->append(rec);
    return true;
}

} // namespace zv::test
