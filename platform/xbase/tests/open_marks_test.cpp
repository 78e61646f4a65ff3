// Another program of the Clipper family on the same table (zvclipperlike, a
// child process that opens, locks and appends as such a program does on
// Linux): its open is seen by every operation that needs the table to
// itself, ours is seen by its exclusive open, record locks meet each other,
// and nothing it saves is lost. Also the rule for file systems that turn
// flock() into byte-range locks, by the documented simulation
// (FileHandle::pretendFileSystem).
#include "TempFolder.h"
#include "foreign/ForeignProgram.h"
#include "xbase/Cursor.h"
#include "xbase/FileHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace xb {
namespace {

using testing::TempFolder;
using zv::testing::ForeignProgram;

constexpr uint32_t kRecords = 200;

// FREMMED.DBF: NAVN C12 (a tag), NR N7 (a tag), with a memo, as stored by
// this engine.
std::string makeTable(const TempFolder& folder)
{
    const std::string path = folder.file("FREMMED.DBF");
    Table::create(path, Table::parseFieldDefinitions("NAVN,C,12,0,NR,N,7,0,NOTAT,M,10,0"));
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (uint32_t i = 1; i <= kRecords; ++i) {
        Record rec = c->table().blank();
        c->table().setValue(rec, 0, Value::chars("EGEN" + std::to_string(i)));
        c->table().setValue(rec, 1, Value::number(i));
        c->append(rec);
    }
    c->createTag({"NAVN", "NAVN", "", false, false});
    c->createTag({"NR", "NR", "", false, false});
    return path;
}

// Every record is where each tag says, and each of the other program's
// records from `first` to `last` is found by its name.
void expectEveryKey(const std::string& dbf, uint32_t records, uint32_t first, uint32_t last)
{
    auto c = Cursor::open(dbf, OpenMode::Shared, true);
    EXPECT_EQ(c->table().recordCount(), records);
    EXPECT_TRUE(c->checkIndexes().empty());
    c->setOrder("NAVN");
    EXPECT_EQ(c->count(), records);
    for (uint32_t r = first; r && r <= last; ++r)
        ASSERT_TRUE(c->seek(Value::chars("ANDRE" + std::to_string(r)))) << "record " << r;
}

std::string refusalOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked) << e.what();
        return e.what();
    }
    return "not refused";
}

// While the other program holds the table open (idle in a form), every
// operation that needs the table to itself is refused naming the table,
// and what the program saves afterwards is all there, under every tag.
TEST(OtherProgram, ItsOpenRefusesEveryOperationThatNeedsTheTableAlone)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    ForeignProgram other(dbf, "shared");
    ASSERT_TRUE(other.opened()) << other.greeting();
    const struct {
        const char* what;
        std::function<void()> operation;
    } cases[] = {
        {"exclusive open", [&] { Table::open(dbf, OpenMode::Exclusive); }},
        {"exclusive open for reading (whether alone)", [&] { Table::open(dbf, OpenMode::Exclusive, true); }},
        {"pack", [&] { Cursor::open(dbf, OpenMode::Exclusive)->table().pack(); }},
        {"zap", [&] { Cursor::open(dbf, OpenMode::Exclusive)->table().zap(); }},
        {"reindex", [&] { Cursor::open(dbf, OpenMode::Exclusive)->reindex(); }},
        {"reindex in shared use", [&] { Cursor::open(dbf)->reindex(); }},
        {"index rebuilt from its tags", [&] { Cursor::rebuildIndex(dbf); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_NE(refusalOf(k.operation).find("FREMMED er i bruk av et annet program"), std::string::npos);
    }
    EXPECT_EQ(other.command("append 150 ANDRE"), "appended 201 350");
    EXPECT_EQ(other.quit(), 0);
    expectEveryKey(dbf, 350, 201, 350);
}

// Our open, shared or exclusive, refuses the other program's exclusive open;
// our exclusive use refuses its shared one too, and its exclusive use ours.
TEST(OtherProgram, OurOpenIsSeenByIt)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    {
        auto shared = Table::open(dbf);
        EXPECT_EQ(ForeignProgram(dbf, "exclusive").greeting(), "refused");
        ForeignProgram beside(dbf, "shared");
        EXPECT_TRUE(beside.opened());
    }
    {
        auto alone = Table::open(dbf, OpenMode::Exclusive);
        EXPECT_EQ(ForeignProgram(dbf, "shared").greeting(), "refused");
    }
    ForeignProgram alone(dbf, "exclusive");
    ASSERT_TRUE(alone.opened());
    const std::string why = refusalOf([&] { Table::open(dbf); });
    EXPECT_NE(why.find("FREMMED er åpnet eksklusivt av et annet program"), std::string::npos) << why;
    alone.quit();
    EXPECT_NO_THROW(Table::open(dbf));
}

// A reindex in shared use while the other program appends: refused every
// time it is tried (it would put a new index file in place that the other
// program never sees), and no key of the other program's records is lost.
// Once it has closed the table, the same reindex is done.
TEST(OtherProgram, AReindexInSharedUseWhileItAppendsLosesNoKey)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    {
        ForeignProgram other(dbf, "shared");
        ASSERT_TRUE(other.opened());
        auto ours = Cursor::open(dbf);
        std::atomic<bool> appending{true};
        std::string appended;
        std::thread appender([&] {
            appended = other.command("append 1000 ANDRE");
            appending = false;
        });
        int tries = 0;
        while (appending) {
            const std::string why = refusalOf([&] { ours->reindex(); });
            EXPECT_NE(why.find("FREMMED er i bruk av et annet program"), std::string::npos) << why;
            ++tries;
        }
        appender.join();
        EXPECT_GT(tries, 0);
        EXPECT_EQ(appended, "appended 201 1200");
        const uint32_t last = kRecords + 1000;
        // Our open goes on as before the refusals: its own append is indexed too.
        Record rec = ours->table().blank();
        ours->table().setValue(rec, 0, Value::chars("EGEN-ETTER"));
        ours->append(rec);
        ours->setOrder("NAVN");
        EXPECT_TRUE(ours->seek(Value::chars("EGEN-ETTER")));
        EXPECT_EQ(other.quit(), 0);
        expectEveryKey(dbf, last + 1, kRecords + 1, last);
        EXPECT_NO_THROW(ours->reindex());
    }
    expectEveryKey(dbf, kRecords + 1001, kRecords + 1, kRecords + 1000);
}

// A mend that has to build the index anew (the journal a killed writer
// left cannot be read whole) while someone else holds the table open: the
// new index goes into the file they hold, so what they append afterwards
// is in every tag, whether they are the other program or another station
// of ours; the table stays open for writing, and python3-dbf reads every
// record.
TEST(OtherProgram, AMendsRebuildWhileItHoldsTheTableLosesNoKeyOfItsLaterAppends)
{
    for (const bool foreign : {true, false}) {
        SCOPED_TRACE(foreign ? "the other program" : "another station");
        TempFolder folder;
        const std::string dbf = makeTable(folder);
        std::unique_ptr<ForeignProgram> other;
        std::unique_ptr<Cursor> station;
        if (foreign) {
            other = std::make_unique<ForeignProgram>(dbf, "shared");
            ASSERT_TRUE(other->opened()) << other->greeting();
        } else {
            station = Cursor::open(dbf);
        }
        TempFolder::writeAll(folder.file("FREMMED.ZIX"), "ZVIXJRN2 skadet journal");
        {
            auto ours = Cursor::open(dbf);
            EXPECT_NE(ours->notice().find("er bygd opp på nytt"), std::string::npos) << ours->notice();
            EXPECT_FALSE(ours->table().readOnly());
            EXPECT_TRUE(ours->checkIndexes().empty());
        }
        if (foreign) {
            EXPECT_EQ(other->command("append 300 ANDRE"), "appended 201 500");
            EXPECT_EQ(other->quit(), 0);
        } else {
            for (uint32_t r = kRecords + 1; r <= kRecords + 300; ++r) {
                Record rec = station->table().blank();
                station->table().setValue(rec, 0, Value::chars("ANDRE" + std::to_string(r)));
                station->table().setValue(rec, 1, Value::number(r));
                station->append(rec);
            }
            station.reset();
        }
        expectEveryKey(dbf, kRecords + 300, kRecords + 1, kRecords + 300);
        EXPECT_FALSE(std::filesystem::exists(folder.file("FREMMED.ZIX")));
        if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0) {
            EXPECT_EQ(folder.countByPython(dbf), int(kRecords + 300));
        }
    }
}

// Record locks meet each other both ways: the other program's at
// 0x7FFFFFFE - n (classic POSIX locks) and ours.
TEST(OtherProgram, RecordLocksMeetBothWays)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    ForeignProgram other(dbf, "shared");
    ASSERT_TRUE(other.opened());
    auto ours = Table::open(dbf);
    EXPECT_EQ(other.command("lock 3"), "locked");
    EXPECT_FALSE(ours->lockRecord(3));
    EXPECT_TRUE(ours->lockRecord(4));
    EXPECT_EQ(other.command("lock 4"), "busy");
    ours->unlockRecord(4);
    EXPECT_EQ(other.command("lock 4"), "locked");
    EXPECT_EQ(other.command("unlock 3"), "unlocked");
    EXPECT_TRUE(ours->lockRecord(3));
}

// Which file systems turn flock() into byte-range locks over the whole file
// (where a flock mark would collide with every record lock).
TEST(OpenMarks, AreLeftToTheShareByteWhereFlockIsEmulated)
{
    const struct {
        const char* what;
        long type;
        bool emulated;
    } cases[] = {
        {"NFS", 0x6969, true},          {"CIFS", long(0xFF534D42), true}, {"SMB2/3", long(0xFE534D42), true},
        {"smbfs", 0x517B, true},        {"AFS", 0x5346414F, true},        {"ext4", 0xEF53, false},
        {"tmpfs", 0x01021994, false},   {"XFS", 0x58465342, false},       {"Btrfs", long(0x9123683E), false},
        {"overlayfs", 0x794C7630, false},
    };
    for (const auto& k : cases) EXPECT_EQ(FileHandle::flockEmulatedOn(k.type), k.emulated) << k.what;
}

// Both sides of the rule, the emulating one by the documented simulation:
// the engine believes the folder is on NFS (f_type 0x6969) and takes no
// flock mark. Record locks between two stations work on both; exclusive use
// still excludes another station of ours by the share byte; and only where
// marks are taken does the other program's exclusive open see ours.
TEST(OpenMarks, RecordLocksBetweenStationsWorkOnEitherKindOfFileSystem)
{
    struct Pretend {
        explicit Pretend(long type) { FileHandle::pretendFileSystem(type); }
        ~Pretend() { FileHandle::pretendFileSystem(0); }
    };
    const struct {
        const char* what;
        long fileSystem;
        bool marks;
    } cases[] = {{"a local file system", 0, true}, {"NFS (simulated)", 0x6969, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder folder;
        const std::string dbf = makeTable(folder);
        const Pretend pretend(k.fileSystem);
        auto first = Table::open(dbf);
        auto second = Table::open(dbf);
        ASSERT_TRUE(first->lockRecord(5));
        EXPECT_FALSE(second->lockRecord(5));
        EXPECT_TRUE(second->lockRecord(6));
        EXPECT_FALSE(first->lockRecord(6));
        ForeignProgram other(dbf, "shared");
        ASSERT_TRUE(other.opened());
        EXPECT_EQ(other.command("lock 5"), "busy");
        EXPECT_EQ(other.command("lock 7"), "locked");
        EXPECT_FALSE(first->lockRecord(7));
        other.quit();
        EXPECT_NE(refusalOf([&] { Table::open(dbf, OpenMode::Exclusive); }).find("i bruk av en annen"),
                  std::string::npos);
        EXPECT_EQ(ForeignProgram(dbf, "exclusive").opened(), !k.marks);
    }
}

} // namespace
} // namespace xb
