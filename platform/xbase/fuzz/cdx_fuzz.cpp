// libFuzzer target over the compound-index reader: any bytes opened as a CDX
// file, every tag checked and walked both ways, must end in a result or an
// xb::Error, never a crash or a hang.
#include "xbase/CdxFile.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/zv_cdx_fuzz_" + std::to_string(::getpid()) + ".cdx";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        auto cdx = xb::CdxFile::open(path, true, true, [](xb::CdxTag& t) { t.fill = t.keyLen == 8 ? '\0' : ' '; });
        for (size_t t = 0; t < cdx->tags().size(); ++t) {
            try {
                cdx->verify(int(t), [](std::string_view, uint32_t) {});
            } catch (const xb::Error&) {
            }
            xb::CdxPosition pos;
            int steps = 0;
            for (bool ok = cdx->first(int(t), pos); ok && steps < 100000; ok = cdx->next(int(t), pos)) ++steps;
            for (bool ok = cdx->last(int(t), pos); ok && steps < 200000; ok = cdx->prior(int(t), pos)) ++steps;
            cdx->seek(int(t), "A", 0, false, pos);
            cdx->keyCount(int(t));
        }
    } catch (const xb::Error&) {
    }
    return 0;
}
