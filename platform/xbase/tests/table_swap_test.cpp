// Replacing a table's files in one swap: all of them in place under the old
// names, or none; an intent a dead process left is finished by the next
// open, one whose process lives is left alone. (Kills at every step of the
// real operations are in tools/tests/kill_test.cpp.)
#include "TempFolder.h"
#include "xbase/Path.h"
#include "xbase/Table.h"
#include "xbase/TableSwap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace xb {
namespace {

namespace fs = std::filesystem;
using xb::testing::TempFolder;
using Files = std::map<std::string, std::string>;

Files contents(const fs::path& folder)
{
    Files files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = e.is_regular_file() ? TempFolder::readAll(e.path().string()) : "<mappe>";
    return files;
}

class Swap : public ::testing::Test {
protected:
    void SetUp() override
    {
        Table::create(table, Table::parseFieldDefinitions("KODE,C,6,0"));
        fs::rename(folder.file("NMK50.DBF"), table);   // an old table with a lower-case name
        TempFolder::writeAll(folder.file("nmk50.fpt"), "old-fpt");
        TempFolder::writeAll(folder.file("nmk50.cdx"), "old-cdx");
        oldTable = TempFolder::readAll(table);
    }

    TempFolder folder;
    const std::string table = folder.file("nmk50.dbf");
    std::string oldTable;
};

TEST_F(Swap, PutsEveryNewFileInPlaceUnderTheOldNamesAndLeavesNothingElse)
{
    {
        TableSwap swap(table);
        TempFolder::writeAll(swap.stage(table), "new-dbf");
        const std::string memo = swap.stage(folder.file("nmk50.fpt"));
        EXPECT_EQ(fs::path(memo).stem(), fs::path(swap.stage(folder.file("nmk50.cdx"))).stem())
            << "a table's new files share one base name";
        TempFolder::writeAll(memo, "new-fpt");
        TempFolder::writeAll(fs::path(memo).replace_extension(".CDX").string(), "new-cdx");
        EXPECT_TRUE(fs::exists(TableSwap::intentPath(table)));
        EXPECT_EQ(swapState(table), SwapState::Running);
        const FileHandle held = swap.commit();
        EXPECT_TRUE(held.isOpen()) << "the new table is held until its caller lets go";
    }
    EXPECT_EQ(contents(folder.path()), (Files{{"nmk50.dbf", "new-dbf"}, {"nmk50.fpt", "new-fpt"}, {"nmk50.cdx", "new-cdx"}}));
    EXPECT_EQ(swapState(table), SwapState::None);
}

TEST_F(Swap, RemovesAFileTheNewStateLacks)
{
    {
        TableSwap swap(table);
        TempFolder::writeAll(swap.stage(folder.file("nmk50.cdx")), "new-cdx");
        swap.removeOnCommit(folder.file("nmk50.fpt"));
        EXPECT_FALSE(swap.commit().isOpen()) << "the table itself was not swapped";
    }
    EXPECT_EQ(contents(folder.path()), (Files{{"nmk50.dbf", oldTable}, {"nmk50.cdx", "new-cdx"}}));
}

TEST_F(Swap, WithoutACommitOrWhenATargetCannotBeReplacedNothingChanges)
{
    fs::create_directory(folder.file("NMK50.DCX"));
    const Files before = contents(folder.path());
    {
        TableSwap swap(table);
        TempFolder::writeAll(swap.stage(table), "new-dbf");
    }
    EXPECT_EQ(contents(folder.path()), before);
    {
        TableSwap swap(table);
        TempFolder::writeAll(swap.stage(table), "new-dbf");
        TempFolder::writeAll(swap.stage(folder.file("NMK50.DCX")), "new-dcx");   // a folder has that name
        EXPECT_THROW(swap.commit(), Error);
    }
    EXPECT_EQ(contents(folder.path()), before);
}

TEST_F(Swap, OneSwapOfATableAtATime)
{
    TableSwap first(table);
    EXPECT_THROW(TableSwap second(table), Error);
}

// An intent as a process killed during a swap leaves it: the new files
// under their private names, some perhaps in place already.
struct Abandoned {
    const char* what;
    char state;              // 'P' preparing, 'C' committed
    bool dbfInPlaceAlready;  // a committed swap cut off after its first rename
    Files after;
};

TEST_F(Swap, AnOpenFinishesASwapWhoseProcessIsGoneAndLeavesALiveOneAlone)
{
    const std::string intent = TableSwap::intentPath(table);
    EXPECT_EQ(fs::path(intent).filename(), "NMK50.ZSW");
    const Abandoned cases[] = {
        {"preparing: undone", 'P', false, {{"nmk50.dbf", oldTable}, {"nmk50.fpt", "old-fpt"}, {"nmk50.cdx", "old-cdx"}}},
        {"committed: carried out", 'C', false, {{"nmk50.dbf", "DBF"}, {"nmk50.fpt", "new-fpt"}}},
        {"committed, cut off after a rename: carried out", 'C', true, {{"nmk50.dbf", "DBF"}, {"nmk50.fpt", "new-fpt"}}},
    };
    const std::string newTable = [&] {
        TempFolder other;
        Table::create(other.file("X.DBF"), Table::parseFieldDefinitions("KODE,C,8,0"));
        return TempFolder::readAll(other.file("X.DBF"));
    }();
    for (const Abandoned& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder::writeAll(table, oldTable);
        TempFolder::writeAll(folder.file("nmk50.fpt"), "old-fpt");
        TempFolder::writeAll(folder.file("nmk50.cdx"), "old-cdx");
        TempFolder::writeAll(intent, std::string("ZVSWAP ") + c.state + "\ntable\tnmk50.dbf\nprocess\tx 1\n" +
                                         "stage\t~ZVX_1_0.FPT\tnmk50.fpt\nstage\t~ZVX_1_0.DBF\tnmk50.dbf\n" +
                                         "remove\tnmk50.cdx\nstage\t~ZVX_1_0.CD");   // a line cut off
        TempFolder::writeAll(folder.file("~ZVX_1_0.FPT"), "new-fpt");
        TempFolder::writeAll(c.dbfInPlaceAlready ? table : folder.file("~ZVX_1_0.DBF"), newTable);
        {
            // While its process lives (holds the intent's lock), nothing is touched.
            FileHandle live = FileHandle::open(intent, FileHandle::Access::ReadWrite);
            ASSERT_TRUE(live.lockExclusive(0, 1));
            EXPECT_EQ(swapState(table), SwapState::Running);
            const Files before = contents(folder.path());
            finishAbandonedSwap(table);
            EXPECT_EQ(contents(folder.path()), before);
        }
        EXPECT_EQ(swapState(table), SwapState::Abandoned);
        auto t = Table::open(table);
        Files after = contents(folder.path());
        if (after.count("nmk50.dbf") && after["nmk50.dbf"] == newTable) after["nmk50.dbf"] = "DBF";
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(swapState(table), SwapState::None);
    }
}

// A process killed between making its intent and writing into it leaves an
// empty file: nothing was staged under it, and the next swap goes ahead at
// once. One that somebody holds is a swap just beginning and is left alone.
TEST_F(Swap, AnEmptyIntentNobodyHoldsIsGoneAtOnceAndAHeldOneStays)
{
    const std::string intent = TableSwap::intentPath(table);
    TempFolder::writeAll(intent, "");
    {
        FileHandle maker = FileHandle::open(intent, FileHandle::Access::ReadWrite);
        ASSERT_TRUE(maker.lockExclusive(0, 1));
        finishAbandonedSwap(table);
        EXPECT_TRUE(fs::exists(intent));
        EXPECT_THROW(TableSwap busy(table), Error);
    }
    {
        // A fresh one: no waiting for it to grow old.
        TableSwap swap(table);
        TempFolder::writeAll(swap.stage(folder.file("nmk50.cdx")), "new-cdx");
        swap.commit();
    }
    EXPECT_EQ(contents(folder.path()), (Files{{"nmk50.dbf", oldTable}, {"nmk50.fpt", "old-fpt"}, {"nmk50.cdx", "new-cdx"}}));
}

TEST(PrivateNames, AreUniqueAndLieInTheTablesFolder)
{
    TempFolder folder;
    const std::string a = privateSibling(folder.file("nmk50.dbf"), ".DBF");
    const std::string b = privateSibling(folder.file("nmk50.dbf"), ".DBF");
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), folder.path());
    EXPECT_EQ(fs::path(a).extension(), ".DBF");
}

} // namespace
} // namespace xb
