// Locks: record, header and file locks at FoxPro's offsets conflict between
// two table objects of one process and between processes, answer at once,
// and survive another handle closing the same file. Exclusive use keeps
// shared users out and the other way round.
#include "TempFolder.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace xb {
namespace {

using xb::testing::TempFolder;

// Two fields, one 10 wide and one 5 wide, so each record takes 16 bytes: the 15 of the fields plus
// one more. The offset and file-size checks below use this record length.
const char* kDefs = "NAVN,C,10,0,ANTALL,N,5,0";

// Builds the table under an exclusive handle, fills NAVN with "rad1" to "radN" in order, and turns
// on the structural flag last. The handle closes on return, so the tests' own opens find the file
// free.
std::string makeTable(const TempFolder& dir, int records, bool structural = false)
{
    const std::string path = dir.file("L.DBF");
    Table::create(path, Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(path, OpenMode::Exclusive);
    for (int i = 0; i < records; ++i) {
        Record r = t->blank();
        t->setValue(r, 0, Value::chars("rad" + std::to_string(i + 1)));
        t->append(r);
    }
    if (structural) t->setStructuralIndex(true);
    return path;
}

// The lock another handle holds on a byte, as a raw observer sees it.
bool byteLocked(const std::string& path, uint64_t offset)
{
    // A fresh descriptor queried with F_OFD_GETLK sees locks held through other descriptions,
    // including the traditional record locks of this same process, which plain F_GETLK would not
    // report. Asking about a write lock makes any read or write lock a conflict.
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    // The kernel sets l_type to F_UNLCK when nothing conflicts; otherwise it fills in the blocking
    // lock's type.
    return fl.l_type != F_UNLCK;
}

enum class Op { Record1, Record2, Header, File };

// Maps each Op onto one Table lock call; Record1 and Record2 are record numbers 1 and 2.
bool take(Table& t, Op op)
{
    switch (op) {
    case Op::Record1: return t.lockRecord(1);
    case Op::Record2: return t.lockRecord(2);
    case Op::Header: return t.lockHeader();
    case Op::File: return t.lockFile();
    }
    // Reached only for a value outside the enumeration.
    return false;
}

// One row of the conflict table: the lock a takes first, the lock b then tries, and whether b must
// be refused.
struct ConflictCase {
    const char* name;
    Op first, second;
    bool conflict;
};

// gtest calls this to print a parameter, so failures show the case name rather than the struct's
// bytes.
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

// The bool half of the parameter picks a plain or a structural table, whose lock offsets differ
// (see LockOffsets).
class LockConflict : public ::testing::TestWithParam<std::tuple<ConflictCase, bool>> {};

TEST_P(LockConflict, BetweenTwoTableObjects)
{
    const auto& [c, structural] = GetParam();
    TempFolder dir;
    const std::string path = makeTable(dir, 3, structural);
    auto a = Table::open(path);
    auto b = Table::open(path);
    // The first lock is taken on an otherwise unlocked file, so it must succeed.
    ASSERT_TRUE(take(*a, c.first));
    // b succeeds exactly when the pair does not conflict.
    EXPECT_EQ(take(*b, c.second), !c.conflict);
    // Both release, so b's retry shows nothing lingers from either side, including any lock b
    // itself got in the step before.
    a->unlockAll();
    b->unlockAll();
    EXPECT_TRUE(take(*b, c.second)) << "free once released";
}

// Nine pairs times plain and structural gives eighteen tests. HeaderThenFile is allowed while
// FileThenHeader is refused: the file lock's range leaves out the header byte, yet a held file
// lock still blocks a header lock.
INSTANTIATE_TEST_SUITE_P(
    Pairs, LockConflict,
    ::testing::Combine(
        ::testing::Values(ConflictCase{"SameRecord", Op::Record1, Op::Record1, true},
                          ConflictCase{"OtherRecord", Op::Record1, Op::Record2, false},
                          ConflictCase{"RecordAndHeader", Op::Record1, Op::Header, false},
                          ConflictCase{"HeaderTwice", Op::Header, Op::Header, true},
                          ConflictCase{"FileThenRecord", Op::File, Op::Record2, true},
                          ConflictCase{"RecordThenFile", Op::Record2, Op::File, true},
                          ConflictCase{"FileTwice", Op::File, Op::File, true},
                          // A file lock keeps the header too: nobody appends under it.
                          ConflictCase{"FileThenHeader", Op::File, Op::Header, true},
                          ConflictCase{"HeaderThenFile", Op::Header, Op::File, false}),
        ::testing::Bool()),
    [](const auto& info) {
        // Names run as "SameRecordStructural", "SameRecordPlain" and so on.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Structural" : "Plain");
    });

TEST(LockOffsets, AreFoxPros)
{
    for (bool structural : {true, false}) {
        SCOPED_TRACE(structural ? "structural" : "plain");
        TempFolder dir;
        const std::string path = makeTable(dir, 3, structural);
        auto t = Table::open(path);
        // 32 + 2 * 32 + 2 = 98 header bytes for the two fields, and 16 bytes per record, as
        // makeTable's fields give.
        const uint64_t headerLength = 32 + 2 * 32 + 2, recordLength = 16;
        // Plain: record 2 starts after the header and record 1, so its byte is 0x40000000 + 98 +
        // 16. Structural: the byte counts down from 0x7FFFFFFE by the record number, giving
        // 0x7FFFFFFC.
        const uint64_t rec2 = structural ? 0x7FFFFFFEull - 2 : 0x40000000ull + headerLength + recordLength;
        const uint64_t header = structural ? 0x7FFFFFFEull : 0x40000000ull;
        ASSERT_TRUE(t->lockRecord(2));
        EXPECT_TRUE(byteLocked(path, rec2));
        // Only one byte per record is locked.
        EXPECT_FALSE(byteLocked(path, rec2 + 1));
        // A record lock must not touch the header byte.
        EXPECT_FALSE(byteLocked(path, header));
        ASSERT_TRUE(t->lockHeader());
        EXPECT_TRUE(byteLocked(path, header));
        t->unlockAll();
        EXPECT_FALSE(byteLocked(path, rec2));
        EXPECT_FALSE(byteLocked(path, header));
        ASSERT_TRUE(t->lockFile());
        // The file lock's range sits just below the header byte in the structural layout, ending
        // at 0x7FFFFFFD. In the plain layout it sits just above it, starting at 0x40000001.
        const uint64_t fileFirst = structural ? 0x7FFFFFFEull - 0x07FFFFFF : 0x40000001ull;
        const uint64_t fileLast = structural ? 0x7FFFFFFDull : 0x40000001ull + 0x3FFFFFFD - 1;
        EXPECT_TRUE(byteLocked(path, fileFirst));
        EXPECT_TRUE(byteLocked(path, fileLast));
        // Two below rather than one, because in the plain layout one below fileFirst is the header
        // byte itself.
        EXPECT_FALSE(byteLocked(path, fileFirst - 2));
    }
}

TEST(Locks, SurviveAnotherHandleClosingTheFile)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 2);
    auto holder = Table::open(path);
    ASSERT_TRUE(holder->lockRecord(1));
    ASSERT_TRUE(holder->lockHeader());
    { auto passerBy = Table::open(path); }
    auto other = Table::open(path);
    EXPECT_FALSE(other->lockRecord(1));
    EXPECT_FALSE(other->lockHeader());
    // isRecordLocked reports this handle's own locks, not whether someone else holds the record.
    EXPECT_TRUE(holder->isRecordLocked(1));
    EXPECT_FALSE(other->isRecordLocked(1));
}

TEST(Locks, ReleasingTheFileLockKeepsEarlierRecordLocks)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 3);
    auto a = Table::open(path);
    auto b = Table::open(path);
    ASSERT_TRUE(a->lockRecord(2));
    ASSERT_TRUE(a->lockFile());
    // Taking record 3 while the file lock already covers it must still register a record lock of
    // its own.
    ASSERT_TRUE(a->lockRecord(3)); // inside the file lock
    a->unlockFile();
    // The records asked for stay locked; the rest of the file is free.
    EXPECT_FALSE(b->lockRecord(2));
    EXPECT_FALSE(b->lockRecord(3));
    // Record 1 was never asked for, so b gets it.
    EXPECT_TRUE(b->lockRecord(1));
    EXPECT_TRUE(a->isRecordLocked(3));
    EXPECT_FALSE(a->isRecordLocked(1));
    // Unlocking a record under a file lock leaves the file locked.
    a->unlockAll();
    b->unlockAll();
    ASSERT_TRUE(b->lockFile());
    ASSERT_TRUE(b->lockRecord(1));
    b->unlockRecord(1);
    // b's record unlock must leave its file lock in force, so a stays refused.
    EXPECT_FALSE(a->lockRecord(1));
}

TEST(Locks, WritesRespectOthersLocks)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 2);
    auto a = Table::open(path);
    auto b = Table::open(path);
    ASSERT_TRUE(a->lockRecord(1));
    // A byte snapshot, to show later that the refused writes changed nothing on disk.
    const std::string before = TempFolder::readAll(path);
    Record r = b->read(1);
    b->setValue(r, 0, Value::chars("b skriver"));
    // Each write must throw Error of kind Locked; one that returns counts as a failure.
    const struct { const char* name; std::function<void()> op; } writes[] = {
        {"write", [&] { b->write(r); }},
        {"delete", [&] { b->setDeleted(1, true); }},
    };
    for (const auto& w : writes) {
        try {
            w.op();
            ADD_FAILURE() << w.name << " went through";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Locked) << w.name;
        }
    }
    EXPECT_EQ(TempFolder::readAll(path), before);
    // Record 2 is free: a write locks it for the moment and lets it go.
    Record r2 = b->read(2);
    b->setValue(r2, 0, Value::chars("ok"));
    b->write(r2);
    // a can lock record 2 only if b's write released the lock it took for the moment.
    EXPECT_TRUE(a->lockRecord(2));
    // The holder itself writes freely.
    Record r1 = a->read(1);
    a->setValue(r1, 0, Value::chars("a skriver"));
    // a holds record 1, so its own write goes through.
    a->write(r1);
}

TEST(Locks, AppendsWaitForNoFileLock)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 2);
    auto a = Table::open(path);
    auto b = Table::open(path);
    ASSERT_TRUE(a->lockFile());
    Record r = b->blank();
    try {
        b->append(r);
        ADD_FAILURE() << "appended under another's file lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
    }
    // The file lock's holder may append; the new record is number 3.
    EXPECT_EQ(a->append(r), 3u);
    a->unlockFile();
    Record r2 = b->blank();
    // Once the file lock is gone, b's append follows a's record 3 as number 4, though b never
    // refreshed.
    EXPECT_EQ(b->append(r2), 4u);
    EXPECT_FALSE(b->isRecordLocked(4));
    EXPECT_TRUE(a->lockRecord(4)) << "the append's own lock is released";
}

// What goes over every record under the file lock (a rebuild of the
// indexes) goes over the records others appended since this handle last
// counted them, in the same process and in another, also when another
// program holds the header at that moment (it is about to append, and finds
// the new record locked).
TEST(Locks, TheFileLockCountsWhatOthersAppendedBeforeIt)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 2, true);
    auto a = Table::open(path);
    // a counts 2 here; the appends below come later, so a's count is stale until it takes the file
    // lock.
    ASSERT_EQ(a->recordCount(), 2u);
    auto b = Table::open(path);
    for (int i = 0; i < 3; ++i) {
        Record r = b->blank();
        b->setValue(r, 0, Value::chars("fra b"));
        b->append(r);
    }
    // A writer in another process appends after b's three, as record 6.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 when the append gets record 6, 2 for any other number, 1 when something
        // threw.
        int code = 1;
        try {
            auto c = Table::open(path);
            Record r = c->blank();
            c->setValue(r, 0, Value::chars("fra c"));
            code = c->append(r) == 6u ? 0 : 2;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // First pass: b holds the header while a takes the file lock, which HeaderThenFile allows.
    // Second pass: the header is free.
    for (const bool headerHeld : {true, false}) {
        SCOPED_TRACE(headerHeld ? "header held by another" : "header free");
        if (headerHeld) {
            ASSERT_TRUE(b->lockHeader());
        }
        ASSERT_TRUE(a->lockFile());
        // a counts 6 without a refresh, because taking the file lock recounted.
        ASSERT_EQ(a->recordCount(), 6u);
        EXPECT_EQ(a->read(5).fieldValue(0).str, "fra b     ");
        EXPECT_EQ(a->read(6).fieldValue(0).str, "fra c     ");
        a->unlockFile();
        // Both release before a is reopened, so the next pass starts from a fresh handle and no
        // locks.
        b->unlockHeader();
        a = Table::open(path);
    }
    // An append under the file lock follows theirs.
    ASSERT_TRUE(a->lockFile());
    Record r = a->blank();
    // 7, after the six records the others added.
    EXPECT_EQ(a->append(r), 7u);
    a->unlockFile();
}

TEST(Locks, AppendUnderAnothersHeaderLockIsRefused)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 1);
    auto a = Table::open(path);
    auto b = Table::open(path);
    ASSERT_TRUE(a->lockHeader());
    Record r = b->blank();
    try {
        b->append(r);
        ADD_FAILURE() << "appended";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
    }
    // After refresh the count must still be 1, since the refused append added nothing.
    b->refresh();
    EXPECT_EQ(b->recordCount(), 1u);
    // The header lock's own holder appends.
    EXPECT_EQ(a->append(r), 2u);
}

TEST(Locks, AppendsUnderAFileLockAreSeenOnceItEnds)
{
    TempFolder dir;
    const std::string path = dir.file("B.DBF");
    // A memo field MERKNAD next to the name, so appends also write memo text.
    Table::create(path, Table::parseFieldDefinitions("NAVN,C,10,0,MERKNAD,M,10,0"));
    auto writer = Table::open(path);
    auto reader = Table::open(path);
    ASSERT_TRUE(writer->lockFile());
    for (int i = 1; i <= 50; ++i) {
        Record r = writer->blank();
        writer->setValue(r, 0, Value::chars("rad" + std::to_string(i)));
        // Record i's memo is i * 11 'm's, which is 550 for record 50.
        writer->setMemo(r, 1, std::string(size_t(i * 11), 'm'));
        // Numbers run from 1 since the table starts empty.
        EXPECT_EQ(writer->append(r), uint32_t(i));
    }
    // The writer reads its own appends at once, a memo changed meanwhile too.
    Record r7 = writer->read(7);
    writer->setMemo(r7, 1, "endret");
    writer->write(r7);
    EXPECT_EQ(writer->read(50).fieldValue(1).str, std::string(550, 'm'));
    // Others cannot append, or take the header, while the file lock lasts.
    EXPECT_FALSE(reader->lockHeader());
    writer->unlockFile();
    // reader needs refresh to see the 50 appends made under the file lock.
    reader->refresh();
    ASSERT_EQ(reader->recordCount(), 50u);
    for (uint32_t i = 1; i <= 50; ++i) {
        const Record r = reader->read(i);
        // Character fields come back padded with spaces to width 10: "rad7" gets 10 - 1 - 3 = 6
        // spaces.
        EXPECT_EQ(r.fieldValue(0).str, ("rad" + std::to_string(i)).append(10 - std::to_string(i).size() - 3, ' '));
        EXPECT_EQ(r.fieldValue(1).str, i == 7 ? std::string("endret") : std::string(size_t(i * 11), 'm'));
    }
    // Both take turns appending afterwards.
    Record a = reader->blank();
    EXPECT_EQ(reader->append(a), 51u);
    Record b = writer->blank();
    writer->setMemo(b, 1, "etter");
    // writer never refreshed, yet its append follows reader's 51 as 52.
    EXPECT_EQ(writer->append(b), 52u);
    reader->refresh();
    EXPECT_EQ(reader->read(52).fieldValue(1).str, "etter");
    const std::string bytes = TempFolder::readAll(path);
    // The file must still end in the 0x1A byte after all appends.
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST(Locks, HeaderLockTakenDuringAFileLockOutlastsIt)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 1);
    auto a = Table::open(path);
    auto b = Table::open(path);
    ASSERT_TRUE(a->lockFile());
    ASSERT_TRUE(a->lockHeader());
    // The header lock stays after the file lock ends. b is refused the header but may take the
    // file lock, as in HeaderThenFile.
    a->unlockFile();
    EXPECT_FALSE(b->lockHeader());
    EXPECT_TRUE(b->lockFile());
    a->unlockHeader();
    EXPECT_TRUE(b->lockHeader());
    // And the other way: a header lock taken first is kept after the file lock ends.
    b->unlockAll();
    ASSERT_TRUE(a->lockHeader());
    ASSERT_TRUE(a->lockFile());
    a->unlockHeader();
    EXPECT_FALSE(b->lockHeader()) << "the file lock still holds the header";
    a->unlockFile();
    EXPECT_TRUE(b->lockHeader());
}

TEST(ExclusiveUse, AndSharedUseExcludeEachOther)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 1);
    struct Case { OpenMode first, second; bool admitted; };
    const Case cases[] = {
        {OpenMode::Shared, OpenMode::Shared, true},
        {OpenMode::Shared, OpenMode::Exclusive, false},
        {OpenMode::Exclusive, OpenMode::Shared, false},
        {OpenMode::Exclusive, OpenMode::Exclusive, false},
    };
    for (const Case& c : cases) {
        // first lives for one iteration and second only inside the try, so each case starts on a
        // closed file.
        auto first = Table::open(path, c.first);
        try {
            auto second = Table::open(path, c.second);
            EXPECT_TRUE(c.admitted);
        } catch (const Error& e) {
            EXPECT_FALSE(c.admitted);
            EXPECT_EQ(e.kind(), Error::Kind::Locked);
        }
    }
    // Once everyone closed, exclusive use is granted.
    EXPECT_NO_THROW(Table::open(path, OpenMode::Exclusive));
}

TEST(ExclusiveUse, HeldForAMomentDoesNotTurnAwayASharedOpen)
{
    // Another station opens the table alone for a moment (to see whether it
    // is alone, or to check it before first use) just as this one opens it.
    TempFolder dir;
    const std::string path = makeTable(dir, 1);
    std::promise<void> held;
    // The thread keeps its exclusive handle for about 100 ms after signalling, so the shared open
    // below begins while it is still open.
    std::thread other([&] {
        auto alone = Table::open(path, OpenMode::Exclusive);
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    held.get_future().wait();
    std::unique_ptr<Table> shared;
    // The shared open must succeed rather than throw Locked.
    EXPECT_NO_THROW(shared = Table::open(path, OpenMode::Shared));
    other.join();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->recordCount(), 1u);
}

// ---------------------------------------------------------------------------
// Across processes: a child takes locks and reports over a pipe; the parent
// checks them and tells the child when to let go.

class Child {
public:
    // Forks. The child runs work, sends 'y' or 'n' up one pipe and then blocks on the other until
    // the parent writes, so whatever the child opened, and its locks, stays alive until finish.
    explicit Child(std::function<bool()> work)
    {
        // up carries the child's report to the parent and down carries the parent's go-ahead; each
        // side closes the ends it does not use.
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            bool ok = false;
            try {
                // work runs in the child's copy of memory. A Table it stores in a captured
                // variable stays open, since _exit below runs no destructors.
                ok = work();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n", e.what());
            }
            const char answer = ok ? 'y' : 'n';
            // _exit skips the test framework's exit handlers in the child; codes 3 and 4 mark a
            // failed pipe write or read.
            if (::write(up[1], &answer, 1) != 1) ::_exit(3);
            char go;
            if (::read(down[0], &go, 1) != 1) ::_exit(4);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        up_ = up[0];
        down_ = down[1];
    }
    // Waits for the child's report of its work.
    bool report()
    {
        char c = 0;
        // A closed pipe, when the child died before answering, reads 0 bytes and counts as
        // failure.
        return ::read(up_, &c, 1) == 1 && c == 'y';
    }
    // Lets the child end (and its locks with it); returns its exit status.
    int finish()
    {
        const char go = 'g';
        if (::write(down_, &go, 1) != 1) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(up_);
        ::close(down_);
        // -1 when the go-ahead cannot be written or the child did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int up_ = -1, down_ = -1;
};

TEST(ProcessLocks, ConflictAcrossProcesses)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 3);
    // Declared out here so the child's table outlives work() and keeps its locks until finish.
    std::unique_ptr<Table> childTable;
    Child child([&] {
        childTable = Table::open(path);
        return childTable->lockRecord(1) && childTable->lockHeader();
    });
    ASSERT_TRUE(child.report());
    auto t = Table::open(path);
    EXPECT_FALSE(t->lockRecord(1));
    // Only record 1 is taken by the child.
    EXPECT_TRUE(t->lockRecord(2));
    EXPECT_FALSE(t->lockHeader());
    EXPECT_FALSE(t->lockFile());
    // Exclusive use is refused while the child still has the table open.
    EXPECT_THROW(Table::open(path, OpenMode::Exclusive), Error);
    // t releases its record 2 before the child ends, so the later checks see only the child's
    // release.
    t->unlockAll();
    EXPECT_EQ(child.finish(), 0);
    // The child's end released its locks.
    EXPECT_TRUE(t->lockRecord(1));
    EXPECT_TRUE(t->lockHeader());
    // t must close too before exclusive use can be granted.
    t.reset();
    EXPECT_NO_THROW(Table::open(path, OpenMode::Exclusive));
}

TEST(ProcessLocks, FileLockAndExclusiveUseAcrossProcesses)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 3);
    auto t = Table::open(path);
    ASSERT_TRUE(t->lockFile());
    std::unique_ptr<Table> childTable;
    Child child([&] {
        childTable = Table::open(path);
        const bool refused = !childTable->lockRecord(2) && !childTable->lockFile();
        // The child closes its own handle first, so the exclusive refusal comes from the parent's
        // open handle.
        childTable.reset();
        bool exclusiveRefused = false;
        try {
            Table::open(path, OpenMode::Exclusive);
        } catch (const Error& e) {
            exclusiveRefused = e.kind() == Error::Kind::Locked;
        }
        return refused && exclusiveRefused;
    });
    EXPECT_TRUE(child.report());
    EXPECT_EQ(child.finish(), 0);
    // A child's closing of its handles left this process's file lock in place.
    auto other = Table::open(path);
    EXPECT_FALSE(other->lockRecord(1));
}

TEST(ProcessLocks, AFileThatMayOnlyBeReadIsUsedAloneWhenNobodyElseHasIt)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 2);
    // Read-only for everyone, so only a process that cannot override permissions is barred from
    // writing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // A child without the right to write the file (root gives that right up).
    auto readOnlyChild = [&](bool expectAdmitted) {
        Child child([&] {
            // root ignores permission bits, so a root child first gives up its user id. If that
            // fails, the child reports failure.
            if (::geteuid() == 0 && ::setuid(65534) != 0) return false;
            try {
                auto t = Table::open(path, OpenMode::Exclusive, true);
                return expectAdmitted && t->recordCount() == 2u;
            } catch (const Error& e) {
                return !expectAdmitted && e.kind() == Error::Kind::Locked;
            }
        });
        const bool ok = child.report();
        EXPECT_EQ(child.finish(), 0);
        return ok;
    };
    // With no other handle open, the read-only child gets exclusive use.
    EXPECT_TRUE(readOnlyChild(true));
    // This handle stays open across the second call, so that child must be refused with Locked.
    auto other = Table::open(path, OpenMode::Shared, true);
    EXPECT_TRUE(readOnlyChild(false));
}

TEST(ProcessLocks, AppendsFromTwoProcessesKeepTheCount)
{
    TempFolder dir;
    const std::string path = makeTable(dir, 0);
    // The child starts appending as soon as it forks, concurrently with the parent's loop below.
    Child child([&] {
        auto t = Table::open(path);
        for (int i = 0; i < 200; ++i) {
            Record r = t->blank();
            t->setValue(r, 0, Value::chars("barn"));
            t->append(r);
        }
        return true;
    });
    auto t = Table::open(path);
    for (int i = 0; i < 200; ++i) {
        Record r = t->blank();
        t->setValue(r, 0, Value::chars("forelder"));
        t->append(r);
    }
    // report blocks until the child has finished its 200 appends.
    ASSERT_TRUE(child.report());
    EXPECT_EQ(child.finish(), 0);
    t->refresh();
    ASSERT_EQ(t->recordCount(), 400u);
    int parent = 0, kid = 0;
    for (uint32_t r = 1; r <= 400; ++r) {
        const std::string name = t->read(r).fieldValue(0).str;
        // Names come back padded to width 10, hence the trailing spaces.
        parent += name == "forelder  ";
        kid += name == "barn      ";
    }
    EXPECT_EQ(parent, 200);
    EXPECT_EQ(kid, 200);
    const std::string bytes = TempFolder::readAll(path);
    // 98 header bytes, 400 records of 16 bytes and one final byte: no record was lost or written
    // twice.
    EXPECT_EQ(bytes.size(), 32 + 64 + 2 + 400 * 16 + 1u);
    EXPECT_EQ(bytes.back(), 0x1A);
}

} // namespace
} // namespace xb
