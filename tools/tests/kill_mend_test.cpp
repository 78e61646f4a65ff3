// What the next open finds after the index has been built anew in shared
// use (a reindex, or the mend of what a dead writer left when its saved
// pages do not fit) and that work was itself killed, after a mend that met
// a full disk, after a journal cut short or changed, and after an older
// copy of the index was put back: the index is never left in a state
// nothing opens; a reader finds every record at once; the next open with
// room on the disk makes every record findable under every tag, five more
// appends go in, and python3-dbf reads every record.
//
// The kills visit a spread sample of the steps in a normal run; with
// ZV_KILL_EVERY_STEP=1 they visit every one.
#include "kill/KillHarness.h"
#include "kill/KillWork.h"

#include "xbase/CdxFile.h"
#include "xbase/CdxJournal.h"
#include "xbase/Cursor.h"
#include "xbase/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace kill = zv::testing::kill;
using xb::testing::TempFolder;

constexpr uint32_t kRecords = 2000;
constexpr int kSample = 14;

class KilledRebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        kill::createWorkTable(table, kRecords);
        fs::create_directory(pristine);
        keep();
    }

    // The folder as it is now is what restore() goes back to.
    void keep()
    {
        for (const auto& e : fs::directory_iterator(pristine)) fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(folder.path()))
            if (e.is_regular_file()) fs::copy_file(e.path(), pristine / e.path().filename());
    }

    void restore()
    {
        for (const auto& e : fs::directory_iterator(folder.path()))
            if (e.is_regular_file()) fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), folder.path() / e.path().filename());
    }

    uint32_t records() const { return xb::Table::open(table, xb::OpenMode::Shared, true)->recordCount(); }

    // A journal a writer left that cannot be read whole: the next writer
    // builds the index anew.
    void leaveDamagedJournal() { TempFolder::writeAll(folder.file("WORK.ZIX"), "ZVIXJRN2 skadet journal"); }

    // After whatever happened: a reader finds every record under every tag
    // before anyone mends; the next open mends; every record is found, five
    // more appends go in; python3-dbf reads them all; nothing private is
    // left in the folder.
    void expectWhole(bool withPython)
    {
        const uint32_t count = records();
        EXPECT_EQ(kill::readerFindsEveryRecord(table), "") << "a reader before any writer";
        {
            std::unique_ptr<xb::Cursor> c;
            ASSERT_NO_THROW(c = xb::Cursor::open(table)) << "the next writer";
            EXPECT_FALSE(c->table().readOnly()) << c->notice();
            for (const xb::TagProblem& p : c->checkIndexes()) ADD_FAILURE() << p.tag << ": " << p.problem;
            ASSERT_NO_THROW(kill::appendMoreWork(*c, 5));
            EXPECT_EQ(c->table().recordCount(), count + 5);
        }
        EXPECT_EQ(kill::readerFindsEveryRecord(table), "") << "after five more appends";
        if (withPython && kill::pythonDbf()) {
            EXPECT_EQ(folder.countByPython(table), int(count + 5));
        }
        for (const auto& e : fs::directory_iterator(folder.path())) {
            const std::string name = e.path().filename().string();
            EXPECT_NE(name.rfind("~ZV", 0), 0u) << "left behind: " << name;
        }
        EXPECT_FALSE(fs::exists(folder.file("WORK.ZIX"))) << "the journal goes once it is mended";
    }

    // Kills `args` of zvkilldriver at a sample of its steps; after each,
    // `after` (may damage more) and then the table must be whole.
    void killAtSteps(const std::vector<std::string>& args, const std::function<void(int)>& after = {})
    {
        restore();
        const int steps = kill::countSteps("zvkilldriver", args, folder.path().string());
        ASSERT_GT(steps, 0);
        for (const int n : kill::killPoints(steps, kSample)) {
            SCOPED_TRACE("killed after step " + std::to_string(n) + " of " + std::to_string(steps));
            restore();
            const kill::Run run = kill::runUntilStep(n, "zvkilldriver", args, folder.path().string());
            ASSERT_TRUE(run.killed) << run.out;
            if (after) after(n);
            expectWhole(n == steps);
            if (HasFailure()) break;
        }
    }

    TempFolder folder;
    const std::string table = folder.file("WORK.DBF");
    const fs::path pristine = folder.path() / "pristine";
};

// A shared reindex killed anywhere: the old index or the new one, whole.
TEST_F(KilledRebuild, ASharedReindexLeavesTheOldIndexOrTheNewOne)
{
    killAtSteps({"reindex", table});
}

// The mend of a journal that does not read whole builds the index anew;
// killed anywhere in that, the next open finds the old index or the new
// one, and its journal. Where the intent to build anew was written, the
// index is then also made unreadable: the definitions in the intent build it.
TEST_F(KilledRebuild, TheMendsRebuildLeavesAnIndexTheNextOpenMends)
{
    leaveDamagedJournal();
    keep();
    int unreadable = 0;
    killAtSteps({"mend", table}, [&](int) {
        if (xb::CdxFile::waitingDefinitions(folder.file("WORK.CDX")).empty()) return;
        TempFolder::writeAll(folder.file("WORK.CDX"), std::string(300, '\0'));
        ++unreadable;
    });
    EXPECT_GT(unreadable, 0) << "no kill came after the intent was written";
}

// The same mend while another open holds the table (another station or
// program, which would go on using a file renamed away): the new index is
// written over the old one in place. Killed anywhere in that, the next
// open finds an index it mends, also where the kill left the file's own
// tag directory unreadable: the definitions in the intent build it.
TEST_F(KilledRebuild, TheMendsRebuildInPlaceLeavesAnIndexTheNextOpenMends)
{
    leaveDamagedJournal();
    keep();
    const std::string before = TempFolder::readAll(folder.file("WORK.CDX"));
    int halfWritten = 0;
    killAtSteps({"mend-beside", table}, [&](int) {
        const std::string now = TempFolder::readAll(folder.file("WORK.CDX"));
        if (now != before && !xb::CdxFile::waitingDefinitions(folder.file("WORK.CDX")).empty()) ++halfWritten;
    });
    EXPECT_GT(halfWritten, 0) << "no kill came while the file was written over";
}

// A full disk from a step of the mend on: the mend fails, says so, and
// leaves the journal; `xbtool check` says the mend could not be done; once
// there is room the next open mends.
TEST_F(KilledRebuild, AMendOnAFullDiskKeepsTheJournalUntilThereIsRoom)
{
    // Exclusive work killed half-way leaves pages and intents in the journal.
    const std::vector<std::string> work{"work", table, "exclusive", "60", "7", "20"};
    const int workSteps = kill::countSteps("zvkilldriver", work, folder.path().string());
    ASSERT_GT(workSteps, 0);
    restore();
    ASSERT_TRUE(kill::runUntilStep(workSteps / 2, "zvkilldriver", work, folder.path().string()).killed);
    ASSERT_TRUE(fs::exists(folder.file("WORK.ZIX")));
    keep();
    const int mendSteps = kill::countSteps("zvkilldriver", {"mend", table}, folder.path().string());
    ASSERT_GT(mendSteps, 0);
    int refused = 0;
    for (const int full : kill::killPoints(mendSteps, 5)) {
        SCOPED_TRACE("disk full from step " + std::to_string(full) + " of " + std::to_string(mendSteps));
        restore();
        const kill::Run mend = kill::runWithFullDisk(full, "zvkilldriver", {"mend", table}, folder.path().string());
        if (mend.exitCode == 0) {
            // Only the closing steps met the full disk: the mend was done.
            EXPECT_FALSE(fs::exists(folder.file("WORK.ZIX"))) << mend.out;
        } else {
            ++refused;
            EXPECT_NE(mend.out.find("tatt vare på"), std::string::npos) << mend.out;
            EXPECT_TRUE(fs::exists(folder.file("WORK.ZIX"))) << "the journal stays for the next open";
            const kill::Run check = kill::runWithFullDisk(1, "xbtool", {"check", table}, folder.path().string());
            EXPECT_EQ(check.exitCode, 1) << check.out;
            EXPECT_NE(check.out.find("DAMAGED"), std::string::npos) << check.out;
        }
        expectWhole(full == 1);
        if (HasFailure()) break;
    }
    EXPECT_GE(refused, 2);
}

// A journal left by exclusive and by shared work, cut short or with a byte
// changed: never taken for less than it held.
TEST_F(KilledRebuild, AJournalCutShortOrChangedIsNeverPatched)
{
    for (const char* mode : {"exclusive", "batched"}) {
        SCOPED_TRACE(mode);
        restore();
        const std::vector<std::string> work{"work", table, mode, "40", "11", "20"};
        const int steps = kill::countSteps("zvkilldriver", work, folder.path().string());
        ASSERT_GT(steps, 0);
        restore();
        ASSERT_TRUE(kill::runUntilStep(steps * 2 / 3, "zvkilldriver", work, folder.path().string()).killed);
        const std::string journal = TempFolder::readAll(folder.file("WORK.ZIX"));
        ASSERT_GT(journal.size(), 64u);
        const fs::path left = folder.path() / "left";
        fs::create_directory(left);
        for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"}) fs::copy_file(folder.file(f), left / f, fs::copy_options::overwrite_existing);
        const size_t n = journal.size();
        struct Damage {
            size_t keep;
            long flip;
        };
        std::vector<Damage> cases;
        for (const size_t keep : {size_t(0), size_t(1), size_t(7), size_t(16), n / 4, n / 2, n - 1}) cases.push_back({keep, -1});
        for (const long at : {3L, 12L, 30L, long(n / 2), long(n) - 2}) cases.push_back({n, at});
        for (const Damage& d : cases) {
            SCOPED_TRACE("kept " + std::to_string(d.keep) + " of " + std::to_string(n) + ", changed " + std::to_string(d.flip));
            for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"})
                fs::copy_file(left / f, folder.file(f), fs::copy_options::overwrite_existing);
            std::string bytes = journal.substr(0, d.keep);
            if (d.flip >= 0) bytes[size_t(d.flip)] = char(bytes[size_t(d.flip)] ^ 0x21);
            TempFolder::writeAll(folder.file("WORK.ZIX"), bytes);
            expectWhole(&d == &cases.front());
            if (HasFailure()) return;
        }
        fs::remove_all(left);
    }
}

// An older copy of the index put back while a journal waits, after
// exclusive and after shared work: told apart from the index the journal
// was written against, and built anew.
TEST_F(KilledRebuild, AnOlderCopyOfTheIndexPutBackIsBuiltAnew)
{
    const std::string older = TempFolder::readAll(folder.file("WORK.CDX"));
    int toldApart = 0;
    for (const char* mode : {"exclusive", "shared"}) {
        SCOPED_TRACE(mode);
        restore();
        const std::vector<std::string> work{"work", table, mode, "40", "5", "10"};
        const int steps = kill::countSteps("zvkilldriver", work, folder.path().string());
        ASSERT_GT(steps, 0);
        for (const int n : {steps / 2, steps - 3}) {
            SCOPED_TRACE("killed after step " + std::to_string(n));
            restore();
            ASSERT_TRUE(kill::runUntilStep(n, "zvkilldriver", work, folder.path().string()).killed);
            TempFolder::writeAll(folder.file("WORK.CDX"), older);
            if (!fs::exists(folder.file("WORK.ZIX"))) continue;   // nothing waits: no copy is told apart
            {
                auto c = xb::Cursor::open(table);
                EXPECT_NE(c->notice().find("er bygd opp på nytt fra tabellen"), std::string::npos) << c->notice();
            }
            ++toldApart;
            expectWhole(false);
            if (HasFailure()) return;
        }
    }
    EXPECT_GE(toldApart, 3);
}

// Whether the journal a killed writer left holds pages of a write-back it
// was cut off in.
bool savedPagesWait(const std::string& journal)
{
    xb::CdxJournal j;
    if (!j.openForReading(journal)) return false;
    const std::vector<xb::CdxJournal::Block> blocks = j.read();
    return std::any_of(blocks.begin(), blocks.end(), [](const xb::CdxJournal::Block& b) { return b.kind == 'S'; });
}

// A shared batch killed in a write-back (its saved pages wait in the
// journal), an older copy of the index put back, and then another program
// that never looks at our journal appends 400 records with their keys:
// before our next writer opens the table, and while it does. Whatever that
// program wrote stays: every record is under every tag, the check finds
// nothing, python3-dbf reads every record. (The other program is this
// engine reaching the files through links in a folder of its own: the
// journal beside them there is its own, not the one that waits.)
TEST_F(KilledRebuild, WhatAnotherProgramWroteAfterAKillIsNeverWrittenOver)
{
    const std::string older = TempFolder::readAll(folder.file("WORK.CDX"));
    const fs::path foreign = folder.path() / "foreign";
    fs::create_directory(foreign);
    for (const char* f : {"WORK.DBF", "WORK.FPT", "WORK.CDX"}) fs::create_symlink(folder.path() / f, foreign / f);
    const std::string foreignTable = (foreign / "WORK.DBF").string();
    const std::vector<std::string> work{"work", table, "batched", "60", "9", "15"};
    const int steps = kill::countSteps("zvkilldriver", work, folder.path().string());
    ASSERT_GT(steps, 0);
    const fs::path killed = folder.path() / "killed";
    fs::create_directory(killed);
    const char* const files[] = {"WORK.DBF", "WORK.FPT", "WORK.CDX", "WORK.ZIX"};
    int tried = 0;
    for (const int n : kill::killPoints(steps, 16)) {
        restore();
        ASSERT_TRUE(kill::runUntilStep(n, "zvkilldriver", work, folder.path().string()).killed);
        if (!savedPagesWait(folder.file("WORK.ZIX"))) continue;
        for (const char* f : files) fs::copy_file(folder.file(f), killed / f, fs::copy_options::overwrite_existing);
        for (const bool meanwhile : {false, true}) {
            SCOPED_TRACE("killed after step " + std::to_string(n) + (meanwhile ? ", appends meanwhile" : ", appends before"));
            for (const char* f : files) fs::copy_file(killed / f, folder.file(f), fs::copy_options::overwrite_existing);
            TempFolder::writeAll(folder.file("WORK.CDX"), older);
            const uint32_t count = records();
            const kill::Child other = kill::startProgram("zvkilldriver", {"append", foreignTable, "400"});
            if (!meanwhile) {
                const kill::Run run = kill::finishProgram(other);
                ASSERT_EQ(run.exitCode, 0) << run.out;
            }
            {
                std::unique_ptr<xb::Cursor> c;
                ASSERT_NO_THROW(c = xb::Cursor::open(table)) << "our next writer";
                EXPECT_FALSE(c->table().readOnly()) << c->notice();
                ASSERT_NO_THROW(kill::appendMoreWork(*c, 5));
            }
            if (meanwhile) {
                const kill::Run run = kill::finishProgram(other);
                ASSERT_EQ(run.exitCode, 0) << run.out;
            }
            EXPECT_EQ(records(), count + 405);
            EXPECT_EQ(kill::readerFindsEveryRecord(table), "");
            {
                auto c = xb::Cursor::open(table);
                for (const xb::TagProblem& p : c->checkIndexes()) ADD_FAILURE() << p.tag << ": " << p.problem;
            }
            if (kill::pythonDbf()) {
                EXPECT_EQ(folder.countByPython(table), int(count + 405));
            }
            if (HasFailure()) return;
        }
        if (++tried == 3) break;
    }
    EXPECT_GE(tried, 2) << "too few kills left saved pages in the journal";
}

} // namespace
