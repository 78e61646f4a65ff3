// For tests: the reference tables written by other programs, which live
// beside the checkout (ZV_FIXTURES_DIR). A developer without them gets the
// tests that read them skipped; under CI (CI=true) a missing file is a
// failure, so a run never passes without the files it was meant to read.
//
//   ZV_REQUIRE_REFERENCE_FILE(folder / "fox2_1k.dbf");
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zv::test {

inline bool underCi()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

} // namespace zv::test

// Returns from the test when the file is missing: skipped, or failed under CI.
#define ZV_REQUIRE_REFERENCE_FILE(file)                                                          \
    do {                                                                                         \
        const std::filesystem::path zvReferenceFile_(file);                                      \
        if (!std::filesystem::exists(zvReferenceFile_)) {                                        \
            if (zv::test::underCi())                                                             \
                GTEST_FAIL() << "reference file missing: " << zvReferenceFile_.string();         \
            GTEST_SKIP() << "reference file missing: " << zvReferenceFile_.string();             \
        }                                                                                        \
    } while (false)
