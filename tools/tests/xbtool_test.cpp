// xbtool's pack and zap: what support runs on a table nobody else uses.
#include "kill/KillHarness.h"

#include "xbase/Cursor.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The engine tool run as support runs it.
zv::testing::kill::Run runTool(const std::string& tool, const std::vector<std::string>& args)
{
    return zv::testing::kill::runProgram(tool, args);
}

// Five records with memos and a tag on the code; records 2 and 4 deleted.
std::string smallTable(const xb::testing::TempFolder& folder)
{
    const std::string path = folder.file("SMALL.DBF");
    xb::Table::create(path, xb::Table::parseFieldDefinitions("KODE,C,6,0,NOTAT,M,10,0"));
    auto c = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    c->createTag({"KODE", "KODE", "", false, false});
    for (int i = 1; i <= 5; ++i) {
        xb::Record rec = c->table().blank();
        c->table().setValue(rec, 0, xb::Value::chars("K" + std::to_string(6 - i)));
        c->table().setMemo(rec, 1, "notat " + std::to_string(i) + std::string(size_t(i) * 50, '.'));
        c->append(rec);
    }
    c->setDeleted(2, true);
    c->setDeleted(4, true);
    return path;
}

std::vector<std::string> codesInTagOrder(xb::Cursor& c)
{
    std::vector<std::string> out;
    c.setOrder("KODE");
    for (bool ok = c.first(); ok; ok = c.next()) {
        const std::string memo = c.table().memo(c.record(), 1);
        out.push_back(c.record().fieldValue(0).str.substr(0, 2) + ":" + memo.substr(0, 7));
    }
    return out;
}

TEST(xbtool, PackKeepsTheLiveRecordsWithTheirMemosAndIndexes)
{
    xb::testing::TempFolder folder;
    const std::string path = smallTable(folder);
    const auto run = runTool("xbtool", {"pack", path});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "packed\t3 of 5 records kept\n");
    auto c = xb::Cursor::open(path);
    EXPECT_EQ(c->table().recordCount(), 3u);
    EXPECT_EQ(codesInTagOrder(*c), (std::vector<std::string>{"K1:notat 5", "K3:notat 3", "K5:notat 1"}));
    EXPECT_TRUE(c->checkIndexes().empty());
}

TEST(xbtool, ZapLeavesAnEmptyTableWithItsTags)
{
    xb::testing::TempFolder folder;
    const std::string path = smallTable(folder);
    const auto run = runTool("xbtool", {"zap", path});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    auto c = xb::Cursor::open(path);
    EXPECT_EQ(c->table().recordCount(), 0u);
    ASSERT_EQ(c->tags().size(), 1u);
    EXPECT_TRUE(codesInTagOrder(*c).empty());
    EXPECT_EQ(std::filesystem::file_size(folder.file("SMALL.FPT")), 512u);
}

TEST(xbtool, PackAndZapRefuseATableInUseAndChangeNothing)
{
    xb::testing::TempFolder folder;
    const std::string path = smallTable(folder);
    const std::string before = xb::testing::TempFolder::readAll(path);
    auto inUse = xb::Cursor::open(path);
    for (const char* command : {"pack", "zap"}) {
        SCOPED_TRACE(command);
        const auto run = runTool("xbtool", {command, path});
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_NE(run.out.find("i bruk"), std::string::npos) << run.out;
        EXPECT_EQ(xb::testing::TempFolder::readAll(path), before);
    }
}

// check's exit code says whether the table is damaged; reindex repairs what
// it can: here, records an append wrote before it was cut off.
TEST(xbtool, CheckSaysDamagedAndReindexTakesBackRecordsPastTheCount)
{
    xb::testing::TempFolder folder;
    const std::string path = smallTable(folder);
    EXPECT_EQ(runTool("xbtool", {"check", path}).exitCode, 0);
    std::string bytes = xb::testing::TempFolder::readAll(path);
    bytes[4] = 3;   // the count of records: 3 of the 5 in the file
    xb::testing::TempFolder::writeAll(path, bytes);
    const auto check = runTool("xbtool", {"check", path});
    EXPECT_EQ(check.exitCode, 1) << check.out;
    EXPECT_NE(check.out.find("DAMAGED\ttable\t2 hele poster ligger etter postantallet"), std::string::npos) << check.out;
    EXPECT_EQ(runTool("xbtool", {"reindex", path}).exitCode, 0);
    const auto again = runTool("xbtool", {"check", path});
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_EQ(xb::Cursor::open(path)->table().recordCount(), 5u);
}

} // namespace
