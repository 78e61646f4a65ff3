// Operations killed at every step of their file work, as kill -9 or a crash
// would end them: afterwards the table opens, the check tells the truth
// about it, the repair brings it back, and nothing that was done before the
// kill is lost.
#include "kill/KillHarness.h"

#include "xbase/Cursor.h"
#include "xbase/TableCheck.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;
namespace kill = zv::testing::kill;
using xb::testing::TempFolder;

std::string code(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "R%05d", i);
    return b;
}

// What the files say, found without the engine's own check: whether the
// count fits the file (no whole record after it), every memo reads, and the
// tag holds exactly the keys of the records.
bool sound(const std::string& path)
{
    const std::string b = TempFolder::readAll(path);
    const uint32_t count = uint32_t(uint8_t(b[4])) | (uint32_t(uint8_t(b[5])) << 8) |
                           (uint32_t(uint8_t(b[6])) << 16) | (uint32_t(uint8_t(b[7])) << 24);
    const size_t headerLength = uint8_t(b[8]) | (uint8_t(b[9]) << 8);
    const size_t recordLength = uint8_t(b[10]) | (uint8_t(b[11]) << 8);
    if (b.size() >= headerLength + (count + 1) * recordLength) return false;
    auto c = xb::Cursor::open(path, xb::OpenMode::Shared, true);
    std::vector<std::pair<std::string, uint32_t>> expected;
    try {
        for (uint32_t r = 1; r <= count; ++r) {
            const xb::Record rec = c->table().read(r);
            (void)c->table().memo(rec, 1);
            expected.emplace_back(rec.fieldValue(0).str, r);
        }
        std::sort(expected.begin(), expected.end());
        return c->tagKeys("KODE") == expected;
    } catch (const xb::Error&) {
        return false;
    }
}

bool checkSaysDamaged(const std::string& path)
{
    if (xb::checkTable(path).damaged()) return true;
    return !xb::Cursor::open(path, xb::OpenMode::Shared, true)->checkIndexes().empty();
}

// The last record the driver said was on disk.
int lastFlushed(const std::string& out)
{
    int last = 0;
    static const std::regex line("flushed ([0-9]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        last = std::stoi((*it)[1]);
    return last;
}

struct AppendCase {
    const char* what;
    int batch;   // 0: one record at a time in shared use
};

class KilledAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(KilledAppend, LosesNoFlushedRecordAndLeavesNoEntryPointingElsewhere)
{
    constexpr int kRecords = 4;
    TempFolder folder;
    const std::string table = folder.file("APP.DBF");
    xb::Table::create(table, xb::Table::parseFieldDefinitions("KODE,C,6,0,NOTAT,M,10,0"));
    xb::Cursor::open(table, xb::OpenMode::Exclusive)->createTag({"KODE", "KODE", "", false, false});
    const fs::path pristine = folder.path() / "pristine";
    fs::create_directory(pristine);
    for (const char* f : {"APP.DBF", "APP.FPT", "APP.CDX"}) fs::copy_file(folder.file(f), pristine / f);
    const std::vector<std::string> args{"append", table, std::to_string(kRecords), std::to_string(GetParam().batch)};

    const int steps = kill::countSteps("zvkilldriver", args, folder.path().string());
    ASSERT_GT(steps, 0);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
        for (const char* f : {"APP.DBF", "APP.FPT", "APP.CDX"})
            fs::copy_file(pristine / f, folder.file(f), fs::copy_options::overwrite_existing);
        const kill::Run run = kill::runUntilStep(n, "zvkilldriver", args, folder.path().string());
        ASSERT_TRUE(run.killed) << run.out;
        const int flushed = lastFlushed(run.out);

        EXPECT_EQ(checkSaysDamaged(table), !sound(table));
        {
            // No entry of the index leads to a record with another key.
            auto c = xb::Cursor::open(table, xb::OpenMode::Shared, true);
            for (const auto& [key, recno] : c->tagKeys("KODE")) {
                if (recno <= c->table().recordCount()) {
                    EXPECT_EQ(c->table().read(recno).fieldValue(0).str, key);
                }
            }
        }
        if (!sound(table)) xb::Cursor::open(table, xb::OpenMode::Exclusive)->reindex();
        ASSERT_TRUE(sound(table));
        EXPECT_FALSE(checkSaysDamaged(table));
        auto c = xb::Cursor::open(table, xb::OpenMode::Shared, true);
        const uint32_t count = c->table().recordCount();
        EXPECT_GE(count, uint32_t(flushed));
        for (uint32_t r = 1; r <= count; ++r) {
            const xb::Record rec = c->table().read(r);
            EXPECT_EQ(rec.fieldValue(0).str, code(int(r)));
            EXPECT_EQ(c->table().memo(rec, 1), "notat til " + code(int(r)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Appends, KilledAppend,
                         ::testing::Values(AppendCase{"one record at a time", 0},
                                           AppendCase{"in batches under the file lock", 3}),
                         [](const auto& info) { return std::string(info.param.batch ? "Batched" : "OneAtATime"); });

} // namespace
