// Appends with indexes open: batches held back in exclusive use and under a
// file lock, the order in which they reach the files, appends taken back when
// an index cannot take their keys, and writers killed in the middle.
#include "TempFolder.h"
#include "xbase/CdxFile.h"
#include "xbase/Cursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <set>
#include <thread>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xb;
using xb::testing::TempFolder;

namespace {

// KODE of the n-th record a test appends: spread over the key space, so that
// every batch lands all over the tag.
std::string kode(uint32_t n)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%07u", (n * 7919u) % 1000003u);
    return b;
}

// A table of `records` rows (KODE, N) with tags on KODE and on N, built in
// bulk; `filler` widens the records so that the table outgrows its index.
std::string makeTable(TempFolder& dir, uint32_t records, bool filler = false)
{
    const std::string path = dir.file("T.DBF");
    Table::create(path, Table::parseFieldDefinitions(filler ? "KODE,C,8,0,N,N,7,0,FYLL,C,200,0" : "KODE,C,8,0,N,N,7,0"));
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (uint32_t i = 1; i <= records; ++i) {
        Record r = c->table().blank();
        c->table().setValue(r, 0, Value::chars(kode(i)));
        c->table().setValue(r, 1, Value::number(i));
        c->append(r);
    }
    c->createTag({"KODE", "KODE", "", false, false});
    c->createTag({"N", "N", "", false, false});
    return path;
}

uint32_t append(Cursor& c, uint32_t n)
{
    Record r = c.table().blank();
    c.table().setValue(r, 0, Value::chars(kode(n)));
    c.table().setValue(r, 1, Value::number(n));
    return c.append(r);
}

// Every record 1..count is the n-th record the tests write (N = n, KODE =
// kode(n)) and every entry the tags hold points at a record with its key.
void expectSound(const std::string& path, uint32_t atLeast)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    const uint32_t count = c->table().recordCount();
    EXPECT_GE(count, atLeast);
    for (uint32_t r = 1; r <= count; ++r) {
        const Record rec = c->table().read(r);
        ASSERT_EQ(rec.fieldValue(1).num, double(r)) << "record " << r;
        ASSERT_EQ(rec.fieldValue(0).str, kode(r)) << "record " << r;
    }
    EXPECT_TRUE(c->checkIndexes().empty());
}

// The keys a tag holds that belong to no record, or to another record.
size_t wrongEntries(const std::string& path)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    const uint32_t count = c->table().recordCount();
    size_t wrong = 0;
    for (const auto& [key, recno] : c->tagKeys("KODE"))
        if (recno < 1 || recno > count || key != kode(recno)) ++wrong;
    return wrong;
}

std::string bytesOf(const std::string& path) { return TempFolder::readAll(path); }

// Where two files' bytes first differ ("" when they are the same).
std::string difference(const std::string& a, const std::string& b)
{
    if (a == b) return {};
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

// ------------------------------------------------------------------ batches

enum class Use { Exclusive, FileLock };
enum class End { Flush, Unlock, Close };

struct BatchCase {
    const char* name;
    Use use;
    End end;
};

class Batches : public ::testing::TestWithParam<BatchCase> {};

TEST_P(Batches, AreHeldBackUntilTheyEndAndThenWholeInTheFiles)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 200);
    const std::string dbfBefore = bytesOf(path), cdxBefore = bytesOf(dir.file("T.CDX"));
    auto c = Cursor::open(path, GetParam().use == Use::Exclusive ? OpenMode::Exclusive : OpenMode::Shared);
    if (GetParam().use == Use::FileLock) {
        ASSERT_TRUE(c->table().lockFile());
    }
    for (uint32_t n = 201; n <= 700; ++n) EXPECT_EQ(append(*c, n), n);
    // Nothing of them is in the files yet.
    EXPECT_EQ(difference(bytesOf(path), dbfBefore), "");
    EXPECT_EQ(difference(bytesOf(dir.file("T.CDX")), cdxBefore), "");
    switch (GetParam().end) {
    case End::Flush: c->table().flush(); break;
    case End::Unlock: c->table().unlockFile(); break;
    case End::Close: c.reset(); break;
    }
    if (GetParam().use == Use::Exclusive) c.reset();  // a second handle may look only then
    expectSound(path, 700);
    if (c) {
        // The cursor goes on with its own appends seen in its order.
        c->setOrder("N");
        ASSERT_TRUE(c->last());
        EXPECT_EQ(c->recno(), 700u);
    }
}

INSTANTIATE_TEST_SUITE_P(Appends, Batches,
                         ::testing::Values(BatchCase{"ExclusiveFlush", Use::Exclusive, End::Flush},
                                           BatchCase{"ExclusiveClose", Use::Exclusive, End::Close},
                                           BatchCase{"FileLockFlush", Use::FileLock, End::Flush},
                                           BatchCase{"FileLockUnlock", Use::FileLock, End::Unlock},
                                           BatchCase{"FileLockClose", Use::FileLock, End::Close}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Appends, ACursorSeesItsOwnHeldAppendsInEveryOrder)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 50);
    auto c = Cursor::open(path, OpenMode::Exclusive);
    c->setOrder("KODE");
    for (uint32_t n = 51; n <= 60; ++n) {
        append(*c, n);
        ASSERT_TRUE(c->seek(Value::chars(kode(n)))) << n;
        EXPECT_EQ(c->recno(), n);
    }
    // A held append changed before its batch is written keeps one entry.
    Record r = c->table().read(55);
    append(*c, 61);
    c->table().setValue(r, 0, Value::chars("ZZZ"));
    c->write(r);
    EXPECT_TRUE(c->checkIndexes().empty());
    EXPECT_EQ(c->count(), 61u);
}

// ------------------------------------------------------------------ failures

enum class Damage { FreeList, FileSize };

struct FailureCase {
    const char* name;
    OpenMode mode;
    bool fileLock;
    Damage damage;
};

class FailedIndexWrites : public ::testing::TestWithParam<FailureCase> {};

// A split needs a new page: with the free list pointing outside the file the
// insert fails before anything is written; with the file not allowed to grow
// the write of the new page fails after the other pages went out. Either way
// the append is taken back (in exclusive use and under a file lock: the whole
// batch) and both files are as they were before it.
TEST_P(FailedIndexWrites, TakeTheAppendBackAndLeaveTheFilesAsTheyWere)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 200);
    const std::string cdx = dir.file("T.CDX");
    if (GetParam().damage == Damage::FreeList) {
        std::string bytes = bytesOf(cdx);
        bytes[7] = char(0x10);  // the free list's head now lies far outside the file
        TempFolder::writeAll(cdx, bytes);
    }
    const uint64_t cdxSize = std::filesystem::file_size(cdx);
    ASSERT_LT(std::filesystem::file_size(path) + 100 * 16, cdxSize);

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (GetParam().damage == Damage::FileSize) {
        struct rlimit small = old;
        small.rlim_cur = cdxSize;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool batched = GetParam().mode == OpenMode::Exclusive || GetParam().fileLock;
    auto c = Cursor::open(path, GetParam().mode);
    if (GetParam().fileLock) {
        ASSERT_TRUE(c->table().lockFile());
    }
    std::string dbfBefore = bytesOf(path), cdxBefore = bytesOf(cdx);
    uint32_t before = 200;
    bool failed = false;
    for (uint32_t n = 201; n <= 300 && !failed; ++n) {
        if (!batched) {
            dbfBefore = bytesOf(path);
            cdxBefore = bytesOf(cdx);
            before = n - 1;
        }
        try {
            append(*c, n);
            if (batched && n == 300) c->table().flush();
        } catch (const Error& e) {
            failed = true;
            EXPECT_EQ(e.kind(), GetParam().damage == Damage::FreeList ? Error::Kind::Damaged : Error::Kind::Io)
                << e.what();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failed) << "no page split in 100 appends";
    EXPECT_EQ(c->table().recordCount(), before);
    if (GetParam().fileLock) c->table().unlockFile();
    c.reset();
    EXPECT_EQ(difference(bytesOf(path), dbfBefore), "");
    EXPECT_EQ(difference(bytesOf(cdx), cdxBefore), "");
    expectSound(path, before);
}

INSTANTIATE_TEST_SUITE_P(
    Appends, FailedIndexWrites,
    ::testing::Values(FailureCase{"SharedFreeList", OpenMode::Shared, false, Damage::FreeList},
                      FailureCase{"FileLockFreeList", OpenMode::Shared, true, Damage::FreeList},
                      FailureCase{"ExclusiveFreeList", OpenMode::Exclusive, false, Damage::FreeList},
                      FailureCase{"SharedFileSize", OpenMode::Shared, false, Damage::FileSize},
                      FailureCase{"FileLockFileSize", OpenMode::Shared, true, Damage::FileSize},
                      FailureCase{"ExclusiveFileSize", OpenMode::Exclusive, false, Damage::FileSize}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailedIndexWrites, PutAChangedRecordBack)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 200);
    const std::string cdx = dir.file("T.CDX");
    std::string bytes = bytesOf(cdx);
    bytes[7] = char(0x10);  // the free list's head now lies far outside the file
    TempFolder::writeAll(cdx, bytes);
    auto c = Cursor::open(path, OpenMode::Shared);
    // Records move to the front of KODE one by one until a leaf there splits.
    bool failed = false;
    for (uint32_t r = 1; r <= 200 && !failed; ++r) {
        const std::string dbfBefore = bytesOf(path), cdxBefore = bytesOf(cdx);
        Record rec = c->table().read(r);
        c->table().setValue(rec, 0, Value::chars("A" + std::to_string(1000 + r)));
        try {
            c->write(rec);
        } catch (const Error& e) {
            failed = true;
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
            EXPECT_EQ(difference(bytesOf(path), dbfBefore), "");
            EXPECT_EQ(difference(bytesOf(cdx), cdxBefore), "");
            EXPECT_EQ(c->table().read(r).fieldValue(0).str, kode(r));
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(c->checkIndexes().empty());
}

// ------------------------------------------------------------------ two writers

// Entries of the KODE tag that do not hold their record's key as it is now.
size_t staleEntries(const std::string& path)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    size_t stale = 0;
    for (const auto& [key, recno] : c->tagKeys("KODE"))
        if (recno > c->table().recordCount() || c->table().read(recno).fieldValue(0).str != key) ++stale;
    return stale;
}

// An appender and an editor of the newest record at once, as two
// workstations would: a change made to a record the appender has just added
// never finds the appender's keys put in after it. 20 rounds, no stale key.
// The appender goes on past its 25 records until the editor has changed one
// of them, however busy the machine is.
TEST(TwoWriters, AnEditOfTheNewestRecordNeverMeetsTheAppendsKeysComingLate)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 50);
    const std::string stop = dir.file("STOP");
    // The editor's count of its edits, seen by the appender as they happen.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<uint32_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* editsSoFar = new (shared) std::atomic<uint32_t>(0);
    uint32_t next = 51;
    size_t edited = 0;
    for (int round = 0; round < 20; ++round) {
        int up[2];
        ASSERT_EQ(::pipe(up), 0);
        editsSoFar->store(0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(up[0]);
            try {
                auto c = Cursor::open(path, OpenMode::Shared);
                const char ready = 'r';
                if (::write(up[1], &ready, 1) != 1) ::_exit(4);
                while (!std::filesystem::exists(stop)) {
                    c->table().refresh();
                    const uint32_t r = c->table().recordCount();
                    if (!c->table().lockRecord(r)) continue;
                    Record rec = c->table().read(r);
                    c->table().setValue(rec, 0, Value::chars("E" + kode(r).substr(1)));
                    c->write(rec);
                    c->table().unlockRecord(r);
                    editsSoFar->fetch_add(1);
                }
                ::_exit(0);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the editor stopped: %s\n", e.what());
                ::_exit(2);
            } catch (...) {
                ::_exit(3);
            }
        }
        ::close(up[1]);
        char ready = 0;
        ASSERT_EQ(::read(up[0], &ready, 1), 1);
        {
            auto c = Cursor::open(path, OpenMode::Shared);
            for (int i = 0; i < 25 || (editsSoFar->load() == 0 && i < 5000); ++i) {
                append(*c, next++);
                if (i >= 25) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        TempFolder::writeAll(stop, "");
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(up[0]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ", status " << status;
        std::filesystem::remove(stop);
        edited += editsSoFar->load();
        EXPECT_EQ(staleEntries(path), 0u) << "round " << round << ", " << editsSoFar->load() << " edits";
    }
    ::munmap(shared, sizeof(std::atomic<uint32_t>));
    EXPECT_GT(edited, 0u);
    auto c = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_TRUE(c->checkIndexes().empty());
}

// ------------------------------------------------------------------ kills

// A child appends batches under a file lock and says so after each; it is
// killed after the parent heard of `batches` of them, or (SIGXFSZ) by the
// first write that would take a file past `limit` bytes: with wide records
// the table's, while it writes a batch's records; with narrow ones the
// index's, while it writes the batch's keys.
struct KillCase {
    const char* name;
    uint32_t batches;
    uint64_t limit;   // 0: none
    bool wide;
};

class KilledWriters : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWriters, LoseOnlyBatchesNotYetWrittenAndNeverPointAtAnotherRecord)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 100, GetParam().wide);
    constexpr uint32_t kBatch = 40;
    int up[2];
    ASSERT_EQ(::pipe(up), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(up[0]);
        if (GetParam().limit) {
            struct rlimit lim {};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = GetParam().limit;
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        try {
            auto c = Cursor::open(path, OpenMode::Shared);
            for (uint32_t n = 101;; n += kBatch) {
                if (!c->table().lockFile()) ::_exit(3);
                for (uint32_t i = 0; i < kBatch; ++i) append(*c, n + i);
                c->table().unlockFile();
                const char done = 'b';
                if (::write(up[1], &done, 1) != 1) ::_exit(4);
            }
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(up[1]);
    uint32_t heard = 0;
    char b;
    while ((GetParam().limit || heard < GetParam().batches) && ::read(up[0], &b, 1) == 1) ++heard;
    if (!GetParam().limit) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(up[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);
    const uint32_t written = 100 + heard * kBatch;

    // Records whose batch was written are all there, and whatever entries
    // the tags hold point at records with their keys. The next open mends
    // the keys of the batch that was under way from the index's journal.
    EXPECT_EQ(wrongEntries(path), 0u);
    auto c = Cursor::open(path, OpenMode::Exclusive);
    EXPECT_GE(c->table().recordCount(), written);
    EXPECT_EQ(c->table().recordCount() % kBatch, 100 % kBatch);  // whole batches only
    c.reset();
    expectSound(path, written);
}

INSTANTIATE_TEST_SUITE_P(Appends, KilledWriters,
                         ::testing::Values(KillCase{"AfterOneBatch", 1, 0, false},
                                           KillCase{"AfterThreeBatches", 3, 0, true},
                                           KillCase{"WhileWritingRecords", 0, 30000, true},
                                           KillCase{"WhileWritingRecordsLater", 0, 40000, true},
                                           KillCase{"WhileWritingKeys", 0, 7000, false},
                                           KillCase{"WhileWritingKeysLater", 0, 9000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
