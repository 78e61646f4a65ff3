// Another station's write, made with the engine beside the program: the
// field of the record whose `keyField` holds `key`, in code page 850 as the
// program reads the data folder. False when no record holds the key.
#pragma once

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"

#include <string>

namespace zv::regtest {

inline bool WriteAsAnotherStation(const std::string& tableFile, const char* keyField, const std::string& key,
                                  const char* field, const std::string& utf8)
{
    auto cursor = xb::Cursor::open(tableFile);
    xb::Table& t = cursor->table();
    bool written = false;
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        xb::Record rec = cursor->record();
        if (t.fieldValue(rec, t.schema().find(keyField)).str != key) continue;
        t.setValue(rec, t.schema().find(field), xb::Value::chars(xb::fromUtf8(utf8, xb::CodePage::Cp850)));
        cursor->write(rec);
        written = true;
    }
    return written;
}

} // namespace zv::regtest
