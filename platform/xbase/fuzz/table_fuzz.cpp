// libFuzzer target over the DBF and FPT readers: the input is split into a
// table file and its memo file, which are checked, opened and read
// completely. Any failure must be an xb::Error; nothing may crash or read
// out of bounds.
#include "xbase/Table.h"
#include "xbase/TableCheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string folder()
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/zv_table_fuzz_XXXXXX";
        return std::string(::mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return dir;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const size_t dbfSize = std::min<size_t>(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    const std::string dbf = folder() + "/F.DBF";
    writeFile(dbf, data + 2, dbfSize);
    writeFile(folder() + "/F.FPT", data + 2 + dbfSize, size - 2 - dbfSize);
    try {
        (void)xb::checkTable(dbf);
    } catch (const xb::Error&) {
    }
    try {
        auto t = xb::Table::open(dbf, xb::OpenMode::Shared, true);
        const uint32_t n = std::min<uint32_t>(t->recordCount(), 1000);
        for (uint32_t r = 1; r <= n; ++r) {
            const xb::Record rec = t->read(r);
            for (size_t f = 0; f < t->schema().fields.size(); ++f) {
                try {
                    (void)rec.fieldValue(int(f));
                } catch (const xb::Error&) {
                }
            }
        }
    } catch (const xb::Error&) {
    }
    return 0;
}
