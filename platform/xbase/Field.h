// xb::Field and xb::Schema: the structure of a table as its header gives it.
#pragma once

#include "Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

struct Field {
    std::string name;      // upper case as stored, at most 10 characters
    char type = 'C';       // C N F D L M and the VFP types I B Y T G
    uint16_t width = 0;    // bytes in the record
    uint8_t decimals = 0;
    uint32_t offset = 0;   // offset in the record, after the deletion flag byte (so >= 1)
    uint8_t flags = 0;     // 0x01 system, 0x02 nullable, 0x04 binary

    bool isMemo() const { return type == 'M' || type == 'G' || type == 'W'; }
};

struct Schema {
    std::vector<Field> fields;
    CodePage codePage = CodePage::Cp850;

    // Index of the field of that name, compared without regard to case; -1 when none.
    int find(std::string_view name) const
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string& f = fields[i].name;
            if (f.size() != name.size()) continue;
            bool same = true;
            for (size_t k = 0; k < f.size() && same; ++k) {
                char a = f[k], b = name[k];
                if (a >= 'a' && a <= 'z') a = char(a - 32);
                if (b >= 'a' && b <= 'z') b = char(b - 32);
                same = a == b;
            }
            if (same) return int(i);
        }
        return -1;
    }
};

// What an expression reads while it is evaluated: the fields of one record.
class RecordContext {
public:
    virtual ~RecordContext() = default;
    virtual const Schema& schema() const = 0;
    // The decoded value of field `index` (memo fields give their text).
    virtual Value fieldValue(int index) const = 0;
    virtual uint32_t recno() const = 0;
    virtual bool deleted() const = 0;
    // The record's bytes (deletion flag first, fields at their offsets) when the
    // context holds a record image laid out as schema() says; null otherwise.
    // Expressions then read character, numeric, date and logical fields straight
    // from the bytes instead of through fieldValue().
    virtual const std::string* recordBytes() const { return nullptr; }
};

} // namespace xb
