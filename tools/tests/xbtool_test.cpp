// xbtool's pack and zap: what support runs on a table nobody else uses.
#include "ToolRun.h"

#include "xbase/Cursor.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using zv::tools::testing::runTool;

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

} // namespace
