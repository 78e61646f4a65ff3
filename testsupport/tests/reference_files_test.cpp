// The reference tables every engine, SQL and table-check test reads are all
// there: under CI their absence fails the run, also where a test of its own
// would only skip.
#include "testsupport/ReferenceFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ReferenceFiles, AreAllBesideTheCheckout)
{
    const std::filesystem::path folder = std::filesystem::path(ZV_FIXTURES_DIR) / "xbase";
    for (const char* file : {"vfp1k.dbf", "vfp1k.fpt", "vfp1k.cdx", "vfp1k_append.cdx", "vfp1k.seeks.txt",
                             "fox2_1k.dbf", "fox2_1k.fpt", "fox2_1k.cdx"}) {
        SCOPED_TRACE(file);
        ZV_REQUIRE_REFERENCE_FILE(folder / file);
    }
}

} // namespace
