// xbtool as support staff run it: pack and zap of a table nobody else uses,
// check and reindex, and every command on a data folder's tables named with
// or without extension, with tags that use the index function UP.
#include "kill/KillHarness.h"

#include "xbase/CdxJournal.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/TableCheck.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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

// Whole records past the count that an append under way names in the
// index's journal (it was cut off before it reported them): check says so,
// and when it may write, cuts them off first, as any next writer does.
TEST(xbtool, CheckSaysRecordsPastTheCountOfAnAppendCutOffAreCutOff)
{
    xb::testing::TempFolder folder;
    const std::string path = smallTable(folder);
    {
        // Two records on disk, without their keys, count or a report.
        auto t = xb::Table::open(path, xb::OpenMode::Exclusive, false);
        for (const char* kode : {"K6", "K7"}) {
            xb::Record rec = t->blank();
            t->setValue(rec, 0, xb::Value::chars(kode));
            t->append(rec);
        }
    }
    std::string bytes = xb::testing::TempFolder::readAll(path);
    bytes[4] = 5;
    xb::testing::TempFolder::writeAll(path, bytes);
    {
        xb::CdxJournal journal;
        journal.openForWriting(folder.file("SMALL.ZIX"), 0666);
        (void)journal.read();
        std::string intent;
        xb::CdxJournal::put(intent, 6, 4);
        xb::CdxJournal::put(intent, 7, 4);
        journal.append('A', intent);
    }
    const auto check = runTool("xbtool", {"check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_NE(check.out.find("OK\ttable\t2 hele poster som et avbrutt tillegg skrev etter postantallet uten å melde "
                             "dem skrevet, er skåret bort"),
              std::string::npos)
        << check.out;
    auto c = xb::Cursor::open(path, xb::OpenMode::Shared, true);
    EXPECT_EQ(c->table().recordCount(), 5u);
    EXPECT_TRUE(c->checkIndexes().empty());
    EXPECT_FALSE(xb::checkTable(path).damaged());
}

// Whatever a damaged table holds, check ends with its verdict: exit 1 and a
// DAMAGED line naming the fault, never a crash or an exit without one. What
// an open finishes by itself (a swap a dead process cut off) is finished
// first and is no fault.
TEST(xbtool, CheckGivesEveryTableThatIsThereAVerdict)
{
    const struct Case {
        const char* what;
        std::function<void(const xb::testing::TempFolder&)> damage;
        int exitCode;
        const char* line;
    } cases[] = {
        {"sound", [](const auto&) {}, 0, "OK\ttable\n"},
        {"memo file gone", [](const auto& f) { std::filesystem::remove(f.file("SMALL.FPT")); }, 1, "DAMAGED\t"},
        {"index cut short",
         [](const auto& f) { std::filesystem::resize_file(f.file("SMALL.CDX"), 700); }, 1, "DAMAGED\t"},
        {"index is a folder",
         [](const auto& f) {
             std::filesystem::remove(f.file("SMALL.CDX"));
             std::filesystem::create_directory(f.file("SMALL.CDX"));
         },
         1, "DAMAGED\t"},
        {"a swap cut off after its commit",
         [](const auto& f) {
             std::filesystem::copy_file(f.file("SMALL.CDX"), f.file("~ZVX_1_0.CDX"));
             xb::testing::TempFolder::writeAll(f.file("SMALL.ZSW"), "ZVSWAP C\ntable\tSMALL.DBF\nprocess\tx 1\n"
                                                                    "stage\t~ZVX_1_0.CDX\tSMALL.CDX\n");
         },
         0, "OK\tswap\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xb::testing::TempFolder folder;
        const std::string path = smallTable(folder);
        c.damage(folder);
        const auto run = runTool("xbtool", {"check", path});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(folder.file("SMALL.ZSW")));
    }
    const auto missing = runTool("xbtool", {"check", "/finnes/ikke/TABELL.DBF"});
    EXPECT_EQ(missing.exitCode, 2) << missing.out;
}

// A folder with KUNDE.DBF (three records) and a tag on UP(NAVN), as the
// registers of a data folder have; UP is bound here from textfold as the
// program binds it.
class Folder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xb::UserFunctions::instance().find("UP"))
            xb::UserFunctions::instance().bindLibraryFunction("UP", "textfold.dll", "MyUpper", 1);
        xb::Table::create(dir.file("KUNDE.DBF"), xb::Table::parseFieldDefinitions("NAVN,C,10,0"));
        auto c = xb::Cursor::open(dir.file("KUNDE.DBF"), xb::OpenMode::Exclusive);
        for (const char* navn : {"Ærlig", "berg", "Øst"}) {
            xb::Record r = c->table().blank();
            c->table().setValue(r, 0, xb::Value::chars(xb::fromUtf8(navn, xb::CodePage::Cp850)));
            c->append(r);
        }
        c->createTag({"NAVN", "UP(NAVN)", "", false, false});
    }
    void TearDown() override { xb::UserFunctions::instance().remove("UP"); }

    xb::testing::TempFolder dir;
};

TEST_F(Folder, EveryCommandTakesTablesThatUseUpWithOrWithoutExtension)
{
    const std::string table = dir.file("kunde");
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"info", table}, "tag\tNAVN\tUP(NAVN)"},
        {{"dump", table, "--tag", "NAVN"}, "2\t\tberg\n1\t\tÆrlig\n3\t\tØst\n"},
        {{"seek", table, "NAVN", "BERG"}, "found=Y matches=1 recnos=2"},
        {{"check", table}, "OK\tNAVN"},
        {{"sql", dir.path().string(), "SELECT COUNT(*) FROM kunde WHERE UP(navn) = 'BERG'"}, "\n1\n"},
        {{"reindex", table}, "reindexed\t1 tags"},
    };
    for (const Case& c : cases) {
        const auto r = runTool("xbtool", c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args[0] << "\n" << r.out;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.args[0] << "\n" << r.out;
    }
}

TEST_F(Folder, SampleCreatesTheDbfFile)
{
    const auto r = runTool("xbtool", {"sample", dir.file("ny"), "10"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("NY.DBF")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("NY")));
    EXPECT_NE(runTool("xbtool", {"info", dir.file("ny")}).out.find("records\t10"), std::string::npos);
}

TEST_F(Folder, AMissingTableIsReported)
{
    const auto r = runTool("xbtool", {"dump", dir.file("borte")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("borte.DBF"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("filen finnes ikke"), std::string::npos) << r.out;
}

} // namespace
