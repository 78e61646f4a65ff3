// Writes plain DBF files (FoxPro, no memo, CP850) straight to disk, so tests
// and benchmarks get large tables without a million appends.
#pragma once

#include "xbase/Field.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zv::db::testtables {

struct PlainField {
    std::string name;
    char type;      // C N D L
    int width;
    int decimals = 0;
};

// Fills `values` (one text per field, as it should read) for record `recno`.
using RowWriter = std::function<void(uint32_t recno, std::vector<std::string>& values)>;

inline std::string fitted(const PlainField& f, const std::string& v)
{
    std::string out = v.substr(0, size_t(f.width));
    if (f.type == 'N') return std::string(size_t(f.width) - out.size(), ' ') + out;
    return out + std::string(size_t(f.width) - out.size(), ' ');
}

inline void writePlainDbf(const std::string& path, const std::vector<PlainField>& fields, uint32_t count,
                          const RowWriter& row)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint16_t headerLen = uint16_t(32 + 32 * fields.size() + 2);
    uint16_t recordLen = 1;
    for (const PlainField& f : fields) recordLen = uint16_t(recordLen + f.width);
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = char(126);
    h[2] = 1;
    h[3] = 1;
    for (int i = 0; i < 4; ++i) h[4 + i] = char((count >> (8 * i)) & 0xFF);
    h[8] = char(headerLen & 0xFF);
    h[9] = char(headerLen >> 8);
    h[10] = char(recordLen & 0xFF);
    h[11] = char(recordLen >> 8);
    h[29] = 0x02;
    out.write(h.data(), 32);
    uint32_t offset = 1;
    for (const PlainField& f : fields) {
        std::string d(32, '\0');
        for (size_t i = 0; i < f.name.size() && i < 10; ++i) d[i] = f.name[i];
        d[11] = f.type;
        for (int i = 0; i < 4; ++i) d[12 + i] = char((offset >> (8 * i)) & 0xFF);
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        out.write(d.data(), 32);
        offset += uint32_t(f.width);
    }
    out.put(0x0D);
    out.put(0x00);
    std::vector<std::string> values(fields.size());
    std::string rec;
    for (uint32_t r = 1; r <= count; ++r) {
        for (auto& v : values) v.clear();
        row(r, values);
        rec.assign(1, ' ');
        for (size_t i = 0; i < fields.size(); ++i) rec += fitted(fields[i], values[i]);
        out.write(rec.data(), std::streamsize(rec.size()));
    }
    out.put(0x1A);
}

} // namespace zv::db::testtables
