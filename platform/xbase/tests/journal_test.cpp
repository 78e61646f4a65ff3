// The change journal of an index file (<INDEX>.ZIX) as others meet it: its
// rights in a group-shared folder, a mend that finds saved pages it cannot
// tell to be its own file's, a reader that may not write while a dead
// writer's journal waits, whole records an append left past the count, and
// what a check of a unique tag names.
#include "TempFolder.h"
#include "foreign/ForeignProgram.h"
#include "xbase/CdxJournal.h"
#include "xbase/SharedTrust.h"
#include "xbase/Cursor.h"
#include "xbase/TableCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace xb {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

constexpr uint32_t kRecords = 300;

std::string name(uint32_t i)
{
    char b[16];
    std::snprintf(b, sizeof b, "N%u", 100000 + i);
    return b;
}

// JRN.DBF: NAVN C10 (a tag), NR N5 (a unique tag on NR % 500).
std::string makeTable(const TempFolder& folder)
{
    const std::string path = folder.file("JRN.DBF");
    Table::create(path, Table::parseFieldDefinitions("NAVN,C,10,0,NR,N,5,0"));
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (uint32_t i = 1; i <= kRecords; ++i) {
        Record rec = c->table().blank();
        c->table().setValue(rec, 0, Value::chars(name(i)));
        c->table().setValue(rec, 1, Value::number(i));
        c->append(rec);
    }
    c->createTag({"NAVN", "NAVN", "", false, false});
    c->createTag({"NRU", "MOD(NR,500)", "", true, false});
    return path;
}

// Changes a record's NAVN in the table file alone, as a writer killed after
// its record and before its keys leaves it.
void renameBehindTheIndex(const std::string& dbf, uint32_t recno, const std::string& navn)
{
    auto t = Table::open(dbf, OpenMode::Exclusive, false);
    Record rec = t->read(recno);
    t->setValue(rec, 0, Value::chars(navn));
    // Written without the cursor: no index hook sees it.
    t->write(rec);
}

std::string journalOf(const TempFolder& folder) { return folder.file("JRN.ZIX"); }

// The block a writer puts first into a journal: the index file it writes
// against, by its identity and the first bytes of its header.
CdxJournal::Block identityOf(const std::string& cdx)
{
    const std::string bytes = TempFolder::readAll(cdx);
    return {'F', bytes.substr(464, 8) + bytes.substr(0, 12)};
}

// Adds blocks to the index's journal as a dead writer would have left them,
// after the block that names the index file as it is now.
void leaveInJournal(const TempFolder& folder, const std::vector<CdxJournal::Block>& blocks)
{
    CdxJournal j;
    j.openForWriting(journalOf(folder), 0666);
    (void)j.read();
    const CdxJournal::Block id = identityOf(folder.file("JRN.CDX"));
    j.append(id.kind, id.payload);
    for (const auto& b : blocks) j.append(b.kind, b.payload);
    // Closed without clearing: a journal with blocks in it stays.
}

CdxJournal::Block editIntent(uint32_t recno, const std::string& oldNavn)
{
    std::string p;
    CdxJournal::put(p, recno, 4);
    std::string tag = "NAVN";
    tag.resize(10, ' ');
    p += tag;
    std::string key = oldNavn;
    key.resize(10, ' ');
    CdxJournal::put(p, key.size(), 2);
    p += key;
    return {'E', p};
}

// Saved pages of a write-back that would wreck the tree if they were put
// back: garbage over the first page after the header.
CdxJournal::Block savedPages(char kind, uint64_t identity)
{
    std::string p;
    CdxJournal::put(p, identity, 8);
    if (kind == 'P') CdxJournal::put(p, 4242, 8);   // an inode number
    CdxJournal::put(p, 1u << 20, 8);                 // the length
    if (kind == 'S') p += std::string(12, '\0');     // the header it wrote
    CdxJournal::put(p, 1024, 4);
    CdxJournal::put(p, 512, 4);
    p += std::string(512, char(0xEE));
    return {kind, p};
}

// JRN.DBF with record 7 renamed OMDOEPT behind the index, and the intent of
// the writer that died before its keys went in waiting in the journal.
std::string tableAwaitingTheMendOf7(const TempFolder& folder)
{
    const std::string dbf = makeTable(folder);
    renameBehindTheIndex(dbf, 7, "OMDOEPT");
    leaveInJournal(folder, {editIntent(7, name(7))});
    return dbf;
}

bool seekName(Cursor& c, const std::string& navn)
{
    c.setOrder("NAVN");
    if (!c.seek(Value::chars(navn))) return false;
    std::string found = c.record().fieldValue(0).str;
    while (!found.empty() && found.back() == ' ') found.pop_back();
    return found == navn;
}

// In a folder a group shares (setgid, files 0660, a umask of 022), the
// journal a writer makes is as open to the group as the index is: the
// index's bits and group, not the umask's and the writer's own.
TEST(IndexJournal, TakesTheIndexFilesModeAndGroup)
{
    const gid_t other = TempFolder::otherGroup();
    if (other == gid_t(-1)) GTEST_SKIP() << "SKIPPED LOUDLY: this user belongs to no group besides its own";
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    const std::string cdx = folder.file("JRN.CDX");
    ::chmod(folder.path().c_str(), 02770);
    for (const char* f : {"JRN.DBF", "JRN.CDX"}) ::chmod(folder.file(f).c_str(), 0660);
    // The index's group differs from the folder's: the journal must follow
    // the index, not the folder.
    struct stat st {};
    ASSERT_EQ(::chown(cdx.c_str(), uid_t(-1), other), 0);
    ASSERT_EQ(::stat(cdx.c_str(), &st), 0);
    const bool groupGiven = true;
    const mode_t oldMask = ::umask(022);
    {
        auto c = Cursor::open(dbf);
        Record rec = c->table().blank();
        c->table().setValue(rec, 0, Value::chars("NY"));
        c->append(rec);
        struct stat journal {};
        ASSERT_EQ(::stat(journalOf(folder).c_str(), &journal), 0) << "made by the write, held while the table is open";
        EXPECT_EQ(journal.st_mode & 07777, 0660u);
        EXPECT_EQ(journal.st_gid, st.st_gid);
        if (groupGiven) {
            EXPECT_EQ(journal.st_gid, other);
        }
    }
    ::umask(oldMask);
    EXPECT_FALSE(fs::exists(journalOf(folder)));
}

// Saved pages that do not name the index file's identity (a journal of an
// older engine that named it by device and inode, or of another file) are
// never put back, nor are named keys put into a tree that may be half
// written: the open builds every tag anew from the records and says so.
TEST(IndexJournal, SavedPagesOfAnotherFileAreNotPutBackAndTheIndexIsBuiltAnew)
{
    const struct {
        const char* what;
        char kind;
    } cases[] = {{"named by device and inode", 'P'}, {"of another index file", 'S'}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder folder;
        const std::string dbf = makeTable(folder);
        renameBehindTheIndex(dbf, 7, "OMDOEPT");
        leaveInJournal(folder, {editIntent(7, name(7)), savedPages(k.kind, 0x1234)});
        auto c = Cursor::open(dbf);
        EXPECT_NE(c->notice().find("er bygd opp på nytt"), std::string::npos) << c->notice();
        EXPECT_FALSE(c->table().readOnly());
        EXPECT_TRUE(c->checkIndexes().empty());
        EXPECT_TRUE(seekName(*c, "OMDOEPT"));
        EXPECT_FALSE(seekName(*c, name(7)));
        EXPECT_TRUE(seekName(*c, name(8)));
    }
}

// A reader that may not write, while a dead writer's journal waits for a
// writer: what it finds agrees with the records (the edit the intent names
// is found under its new key, not its old one), and it writes nothing.
TEST(IndexJournal, AReaderFindsWhatTheRecordsSayBeforeAnyWriterMends)
{
    TempFolder folder;
    const std::string dbf = tableAwaitingTheMendOf7(folder);
    const std::string cdxBefore = TempFolder::readAll(folder.file("JRN.CDX"));
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive");
        auto c = Cursor::open(dbf, mode, true);
        EXPECT_TRUE(seekName(*c, "OMDOEPT"));
        EXPECT_FALSE(seekName(*c, name(7)));
        EXPECT_TRUE(seekName(*c, name(kRecords)));
        c->setOrder("NAVN");
        EXPECT_EQ(c->count(), kRecords);
        c->setOrder("NRU");
        EXPECT_EQ(c->count(), kRecords);
        EXPECT_TRUE(c->checkIndexes().empty());
    }
    EXPECT_EQ(TempFolder::readAll(folder.file("JRN.CDX")), cdxBefore);
    EXPECT_TRUE(fs::exists(journalOf(folder)));
    {
        auto writer = Cursor::open(dbf);
        EXPECT_EQ(writer->notice(), "");
        EXPECT_TRUE(seekName(*writer, "OMDOEPT"));
    }
    EXPECT_FALSE(fs::exists(journalOf(folder)));
    auto reader = Cursor::open(dbf, OpenMode::Shared, true);
    EXPECT_TRUE(seekName(*reader, "OMDOEPT"));
    EXPECT_TRUE(reader->checkIndexes().empty());
}

// A reader that reads its own mend in memory while a dead writer's journal
// waits, and then a writer (another station) that mends the file, appends
// fifty records and renames twenty: the reader's very next answers are the
// file's, with no pause between (a look once a second would miss them).
TEST(IndexJournal, AReaderSeesTheWritersMendAtItsNextAnswer)
{
    TempFolder folder;
    const std::string dbf = tableAwaitingTheMendOf7(folder);
    auto reader = Cursor::open(dbf, OpenMode::Shared, true);
    ASSERT_TRUE(seekName(*reader, "OMDOEPT"));
    ASSERT_FALSE(seekName(*reader, name(7)));
    {
        auto writer = Cursor::open(dbf);
        EXPECT_EQ(writer->notice(), "");
        for (uint32_t i = kRecords + 1; i <= kRecords + 50; ++i) {
            Record rec = writer->table().blank();
            writer->table().setValue(rec, 0, Value::chars(name(i)));
            writer->table().setValue(rec, 1, Value::number(i));
            writer->append(rec);
        }
        for (uint32_t r = 100; r < 120; ++r) {
            ASSERT_TRUE(writer->table().lockRecord(r));
            ASSERT_TRUE(writer->go(r));
            Record rec = writer->record();
            writer->table().setValue(rec, 0, Value::chars("NY" + std::to_string(r)));
            writer->write(rec);
            writer->table().unlockRecord(r);
        }
    }
    ASSERT_FALSE(fs::exists(journalOf(folder)));
    for (uint32_t i = kRecords + 1; i <= kRecords + 50; ++i) EXPECT_TRUE(seekName(*reader, name(i))) << name(i);
    for (uint32_t r = 100; r < 120; ++r) {
        EXPECT_TRUE(seekName(*reader, "NY" + std::to_string(r)));
        EXPECT_FALSE(seekName(*reader, name(r)));
    }
    EXPECT_TRUE(seekName(*reader, "OMDOEPT"));
    reader->setOrder("NAVN");
    EXPECT_EQ(reader->count(), kRecords + 50);
}

// The name record `r` moves to: to the front of NAVN (even) or its end (odd).
std::string movedName(uint32_t r)
{
    std::string moved = name(r);
    moved[0] = r % 2 == 0 ? 'A' : 'Z';
    return moved;
}

// A reader of an index far larger than what it reads at a time from the
// file, while edits wait whose keys moved to the front and the end of the
// tag: every moved record is found under its new key and not under its old
// one, wherever in the file its leaves lie, and a walk counts every record.
TEST(IndexJournal, AReaderOfALargeIndexFindsMovedKeysWhereverTheirPagesLie)
{
    TempFolder folder;
    const std::string dbf = folder.file("JRN.DBF");
    constexpr uint32_t kMany = 60000;
    {
        Table::create(dbf, Table::parseFieldDefinitions("NAVN,C,10,0,NR,N,5,0"));
        auto c = Cursor::open(dbf, OpenMode::Exclusive);
        for (uint32_t i = 1; i <= kMany; ++i) {
            Record rec = c->table().blank();
            c->table().setValue(rec, 0, Value::chars(name(i)));
            c->table().setValue(rec, 1, Value::number(i % 100000));
            c->append(rec);
        }
        c->createTag({"NAVN", "NAVN", "", false, false});
    }
    ASSERT_GT(fs::file_size(folder.file("JRN.CDX")), 3u * 64 * 1024) << "spans several reads";
    std::vector<CdxJournal::Block> intents;
    std::vector<uint32_t> moved;
    for (uint32_t r = 37; r <= kMany; r += 1999) {
        renameBehindTheIndex(dbf, r, movedName(r));
        intents.push_back(editIntent(r, name(r)));
        moved.push_back(r);
    }
    leaveInJournal(folder, intents);
    auto reader = Cursor::open(dbf, OpenMode::Shared, true);
    for (const uint32_t r : moved) {
        EXPECT_TRUE(seekName(*reader, movedName(r))) << movedName(r);
        EXPECT_FALSE(seekName(*reader, name(r))) << name(r);
    }
    for (const uint32_t r : {1u, kMany / 3, kMany / 2 + 1, kMany}) EXPECT_TRUE(seekName(*reader, name(r))) << name(r);
    reader->setOrder("NAVN");
    EXPECT_EQ(reader->count(), kMany);
    EXPECT_TRUE(fs::exists(journalOf(folder))) << "a reader leaves it";
}

// A reader while edits of a third of the records wait in the journal, some
// keys moved to the front of the tag and some to its end (leaves fill and
// split, others empty): whatever it reads first, a seek, a walk forward or
// one backward, every walk finds each record once under its key as the
// record now gives it, in order, and the count agrees.
TEST(IndexJournal, AReaderOfManyEditsFindsEveryKeyWhicheverWayItReadsFirst)
{
    enum class First { Seek, Forward, Backward };
    const struct {
        const char* what;
        First first;
    } cases[] = {{"a seek first", First::Seek}, {"a walk forward first", First::Forward},
                 {"a walk backward first", First::Backward}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder folder;   // a file of its own: nothing mended for another case is read
        const std::string dbf = makeTable(folder);
        std::vector<CdxJournal::Block> intents;
        std::vector<std::pair<std::string, uint32_t>> expected;
        for (uint32_t r = 1; r <= kRecords; ++r) {
            std::string now = name(r);
            if (r % 3 == 0) {
                now = movedName(r);
                renameBehindTheIndex(dbf, r, now);
                intents.push_back(editIntent(r, name(r)));
            }
            now.resize(10, ' ');
            expected.emplace_back(now, r);
        }
        std::sort(expected.begin(), expected.end());
        leaveInJournal(folder, intents);
        auto c = Cursor::open(dbf, OpenMode::Shared, true);
        c->setOrder("NAVN");
        const auto forward = [&] {
            std::vector<std::pair<std::string, uint32_t>> seen;
            for (bool ok = c->first(); ok; ok = c->next()) seen.emplace_back(c->record().fieldValue(0).str, c->recno());
            return seen;
        };
        const auto backward = [&] {
            std::vector<std::pair<std::string, uint32_t>> seen;
            for (bool ok = c->last(); ok; ok = c->prior()) seen.emplace_back(c->record().fieldValue(0).str, c->recno());
            std::reverse(seen.begin(), seen.end());
            return seen;
        };
        if (k.first == First::Seek) {
            EXPECT_TRUE(seekName(*c, movedName(6)));
            EXPECT_TRUE(seekName(*c, movedName(9)));
            EXPECT_FALSE(seekName(*c, name(9)));
            EXPECT_TRUE(seekName(*c, name(kRecords - 1)));
        }
        if (k.first == First::Backward) {
            EXPECT_EQ(backward(), expected);
        }
        EXPECT_EQ(forward(), expected);
        EXPECT_EQ(backward(), expected);
        EXPECT_EQ(c->count(), kRecords);
        EXPECT_TRUE(c->checkIndexes().empty());
    }
}

// A mend that finds a record it names locked by another program a moment
// (as while that program saves) waits for it: the writer that opens is a
// writer, with the journal mended.
TEST(IndexJournal, AMendWaitsForARecordAnotherProgramHoldsAMoment)
{
    TempFolder folder;
    const std::string dbf = tableAwaitingTheMendOf7(folder);
    zv::testing::ForeignProgram other(dbf, "shared");
    ASSERT_TRUE(other.opened()) << other.greeting();
    ASSERT_EQ(other.command("lock 7"), "locked");
    std::string unlocked;
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        unlocked = other.command("unlock 7");
    });
    std::unique_ptr<Cursor> c;
    EXPECT_NO_THROW(c = Cursor::open(dbf));
    letGo.join();
    EXPECT_EQ(unlocked, "unlocked");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->table().readOnly()) << c->notice();
    EXPECT_EQ(c->notice(), "");
    EXPECT_TRUE(seekName(*c, "OMDOEPT"));
    EXPECT_FALSE(seekName(*c, name(7)));
    c.reset();
    EXPECT_FALSE(fs::exists(journalOf(folder)));
}

// Whole records an append wrote before it was cut off (its count never
// written, its intent in the index's journal): the append never reported
// them written, so the next writer cuts them off, in shared and exclusive
// use; records past the count that no journal names stay for reindex.
TEST(IndexJournal, RecordsPastTheCountOfAnAppendCutOffGoWithTheNextWriter)
{
    const struct {
        const char* what;
        OpenMode mode;
        bool named;
    } cases[] = {{"shared, named by the journal", OpenMode::Shared, true},
                 {"exclusive, named by the journal", OpenMode::Exclusive, true},
                 {"named by no journal", OpenMode::Shared, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder folder;
        const std::string dbf = makeTable(folder);
        const std::string before = TempFolder::readAll(dbf);
        // Three records of an append whose count and keys never followed.
        {
            auto t = Table::open(dbf, OpenMode::Exclusive, false);
            for (uint32_t i = kRecords + 1; i <= kRecords + 3; ++i) {
                Record rec = t->blank();
                t->setValue(rec, 0, Value::chars(name(i)));
                t->setValue(rec, 1, Value::number(i));
                t->append(rec);
            }
        }
        std::string bytes = TempFolder::readAll(dbf);
        for (int i = 0; i < 4; ++i) bytes[4 + size_t(i)] = char((kRecords >> (8 * i)) & 0xFF);
        TempFolder::writeAll(dbf, bytes);
        if (k.named) {
            std::string intent;
            CdxJournal::put(intent, kRecords + 1, 4);
            CdxJournal::put(intent, kRecords + 3, 4);
            leaveInJournal(folder, {{'A', intent}});
        }
        EXPECT_EQ(checkTable(dbf).recordsPastCount, 3u);
        {
            auto c = Cursor::open(dbf, k.mode);
            EXPECT_EQ(c->table().recordsCutOff(), k.named ? 3u : 0u);
            EXPECT_EQ(c->table().recordCount(), kRecords);
            EXPECT_TRUE(c->checkIndexes().empty());
            EXPECT_FALSE(seekName(*c, name(kRecords + 1)));
        }
        EXPECT_EQ(checkTable(dbf).damaged(), !k.named);
        if (k.named) {
            // The records as they were, the date of the last change aside.
            std::string after = TempFolder::readAll(dbf);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(after.substr(4), before.substr(4));
        }
    }
}

// Both tags agree with the records, every record is under NAVN, and the
// table takes more.
void expectWhole(Cursor& c, uint32_t records)
{
    for (const TagProblem& p : c.checkIndexes()) ADD_FAILURE() << p.tag << ": " << p.problem;
    c.setOrder("NAVN");
    EXPECT_EQ(c.count(), records);
    Record rec = c.table().blank();
    c.table().setValue(rec, 0, Value::chars("ETTERPAA"));
    c.table().setValue(rec, 1, Value::number(999));
    EXPECT_NO_THROW(c.append(rec));
    EXPECT_TRUE(seekName(c, "ETTERPAA"));
}

// A reader that may not write while appends and an edit wait in the journal
// of a writer killed before its keys went in: whether it mends a copy of the
// index in memory (a few records named) or builds the tags from the records
// (more named than that is worth, and always for the unique tag), every
// record is found under its key as the records now give it, the edited one
// not under its old key, and neither the index nor the journal changes.
TEST(IndexJournal, AReaderFindsAppendsAndEditsAWriterLeftUnmendedHoweverMany)
{
    for (const uint32_t appended : {1u, 600u, 5000u}) {
        SCOPED_TRACE(std::to_string(appended) + " records appended");
        TempFolder folder;
        const std::string dbf = makeTable(folder);
        {
            // Written without the cursor: no index hook sees them.
            auto t = Table::open(dbf, OpenMode::Exclusive, false);
            for (uint32_t i = kRecords + 1; i <= kRecords + appended; ++i) {
                Record rec = t->blank();
                t->setValue(rec, 0, Value::chars(name(i)));
                t->setValue(rec, 1, Value::number(i));
                t->append(rec);
            }
        }
        renameBehindTheIndex(dbf, 7, "OMDOEPT");
        std::string intent;
        CdxJournal::put(intent, kRecords + 1, 4);
        CdxJournal::put(intent, kRecords + appended, 4);
        leaveInJournal(folder, {{'A', intent}, editIntent(7, name(7))});
        const std::string cdxBefore = TempFolder::readAll(folder.file("JRN.CDX"));
        const std::string journalBefore = TempFolder::readAll(journalOf(folder));
        const uint32_t total = kRecords + appended;
        for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
            SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive");
            auto c = Cursor::open(dbf, mode, true);
            EXPECT_TRUE(seekName(*c, "OMDOEPT"));
            EXPECT_FALSE(seekName(*c, name(7)));
            for (const uint32_t i : {1u, kRecords, kRecords + 1, total / 2 + 1, total}) {
                EXPECT_TRUE(seekName(*c, name(i))) << name(i);
            }
            c->setOrder("NAVN");
            EXPECT_EQ(c->count(), total);
            std::string last;
            uint32_t walked = 0;
            for (bool ok = c->first(); ok; ok = c->next(), ++walked) {
                const std::string k = c->record().fieldValue(0).str;
                EXPECT_LE(last, k) << "record " << c->recno();
                last = k;
            }
            EXPECT_EQ(walked, total);
            c->setOrder("NRU");
            EXPECT_EQ(c->count(), std::min(total, 500u));
            EXPECT_TRUE(c->checkIndexes().empty());
        }
        EXPECT_EQ(TempFolder::readAll(folder.file("JRN.CDX")), cdxBefore);
        EXPECT_EQ(TempFolder::readAll(journalOf(folder)), journalBefore);
        auto writer = Cursor::open(dbf);
        EXPECT_TRUE(seekName(*writer, "OMDOEPT"));
        EXPECT_TRUE(seekName(*writer, name(total)));
        expectWhole(*writer, total);
    }
}

// A journal that does not read whole (cut short anywhere, a byte changed
// anywhere) is never taken for one with less in it: a reader finds what
// the records say, and the next writer builds the index anew from the
// records and says so. Here the lost intent named a record whose key
// changed behind the index.
TEST(IndexJournal, ADamagedJournalIsNeverPatchedTheIndexIsBuiltAnew)
{
    TempFolder model;
    const std::string modelDbf = makeTable(model);
    renameBehindTheIndex(modelDbf, 7, "OMDOEPT");
    leaveInJournal(model, {editIntent(7, name(7))});
    const std::string journal = TempFolder::readAll(model.file("JRN.ZIX"));
    const size_t n = journal.size();
    ASSERT_GT(n, 100u);
    struct Damage {
        std::string what;
        size_t keep;     // bytes kept from the start
        long flip;       // a byte changed (-1: none)
    };
    std::vector<Damage> cases;
    for (const size_t keep : {size_t(0), size_t(1), size_t(7), size_t(16), size_t(40), n / 4, n / 2, n - 1})
        cases.push_back({"cut to " + std::to_string(keep) + " of " + std::to_string(n) + " bytes", keep, -1});
    for (const long at : {0L, 9L, 16L, 20L, 36L, 44L, long(n) / 2, long(n) - 30, long(n) - 1})
        cases.push_back({"byte " + std::to_string(at) + " of " + std::to_string(n) + " changed", n, at});
    for (const Damage& d : cases) {
        // The next writer takes turns at shared and exclusive use.
        const OpenMode mode = (&d - cases.data()) % 2 ? OpenMode::Exclusive : OpenMode::Shared;
        SCOPED_TRACE(d.what + (mode == OpenMode::Shared ? ", mended in shared use" : ", mended in exclusive use"));
        TempFolder folder;
        for (const char* f : {"JRN.DBF", "JRN.CDX"}) fs::copy_file(model.file(f), folder.file(f));
        std::string bytes = journal.substr(0, d.keep);
        if (d.flip >= 0) bytes[size_t(d.flip)] = char(bytes[size_t(d.flip)] ^ 0x5A);
        TempFolder::writeAll(journalOf(folder), bytes);
        const std::string dbf = folder.file("JRN.DBF");
        {
            auto reader = Cursor::open(dbf, OpenMode::Shared, true);
            EXPECT_TRUE(seekName(*reader, "OMDOEPT")) << "a reader before any writer";
            EXPECT_FALSE(seekName(*reader, name(7)));
        }
        EXPECT_TRUE(fs::exists(journalOf(folder))) << "a reader leaves it";
        {
            auto c = Cursor::open(dbf, mode);
            EXPECT_NE(c->notice().find("er bygd opp på nytt fra tabellen"), std::string::npos) << c->notice();
            EXPECT_TRUE(seekName(*c, "OMDOEPT"));
            EXPECT_FALSE(seekName(*c, name(7)));
            expectWhole(*c, kRecords);
        }
        EXPECT_FALSE(fs::exists(journalOf(folder)));
        for (const auto& e : fs::directory_iterator(folder.path()))
            EXPECT_NE(e.path().filename().string().rfind("~ZV", 0), 0u) << "left behind: " << e.path();
        if (HasFailure()) break;
    }
}

// An older copy of the index put back while a journal waits (a backup of
// the index file alone): the intents were written against the newer file
// and are not mended into the older one; the index is built anew. In
// exclusive use the version counter moves too, so the copy is told apart
// after exclusive work as after shared work.
TEST(IndexJournal, AnOlderCopyOfTheIndexIsBuiltAnewNotPatched)
{
    for (const OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared}) {
        SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive");
        TempFolder folder;
        const std::string dbf = makeTable(folder);
        const std::string older = TempFolder::readAll(folder.file("JRN.CDX"));
        {
            auto c = Cursor::open(dbf, mode);
            for (uint32_t i = kRecords + 1; i <= kRecords + 40; ++i) {
                Record rec = c->table().blank();
                c->table().setValue(rec, 0, Value::chars(name(i)));
                c->table().setValue(rec, 1, Value::number(i));
                c->append(rec);
            }
            c->table().flush();
        }
        // The last of them as a killed append leaves it, then the copy back.
        std::string intent;
        CdxJournal::put(intent, kRecords + 40, 4);
        CdxJournal::put(intent, kRecords + 40, 4);
        leaveInJournal(folder, {{'A', intent}});
        TempFolder::writeAll(folder.file("JRN.CDX"), older);
        auto c = Cursor::open(dbf);
        EXPECT_NE(c->notice().find("er bygd opp på nytt fra tabellen"), std::string::npos) << c->notice();
        EXPECT_TRUE(seekName(*c, name(kRecords + 1)));
        expectWhole(*c, kRecords + 40);
    }
}

// A mend that cannot write (the disk full: here a limit on the size of
// files) fails the open, says that the journal is kept, and keeps it; once
// there is room, the next open mends.
TEST(IndexJournal, AMendThatCannotWriteKeepsTheJournalForTheNextOpen)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    renameBehindTheIndex(dbf, 7, "OMDOEPT");
    // Pages of another file: the mend must build the index anew.
    leaveInJournal(folder, {editIntent(7, name(7)), savedPages('S', 0x1234)});
    const std::string cdx = TempFolder::readAll(folder.file("JRN.CDX"));
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    rlimit was {};
    ::getrlimit(RLIMIT_FSIZE, &was);
    rlimit small = was;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    try {
        Cursor::open(dbf);
    } catch (const Error& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_NE(error.find("tatt vare på og rettes neste gang"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(journalOf(folder)));
    EXPECT_EQ(TempFolder::readAll(folder.file("JRN.CDX")), cdx) << "the index as it was";
    for (const auto& e : fs::directory_iterator(folder.path()))
        EXPECT_NE(e.path().filename().string().rfind("~ZV", 0), 0u) << "left behind: " << e.path();
    auto c = Cursor::open(dbf);
    EXPECT_NE(c->notice().find("er bygd opp på nytt fra tabellen"), std::string::npos) << c->notice();
    EXPECT_TRUE(seekName(*c, "OMDOEPT"));
    expectWhole(*c, kRecords);
}

// A reindex in shared use puts a new index file in place of the old one,
// which only this engine's handles would follow: while other handles hold
// the table it is refused and the index file stays the one they use; alone,
// it is done, and the next handles find the new file.
TEST(IndexJournal, AReindexInSharedUseNeedsTheTableToItself)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    auto other = Cursor::open(dbf);
    auto reader = Cursor::open(dbf, OpenMode::Shared, true);
    EXPECT_TRUE(seekName(*other, name(3)));
    EXPECT_TRUE(seekName(*reader, name(3)));
    struct stat before {};
    ASSERT_EQ(::stat(folder.file("JRN.CDX").c_str(), &before), 0);
    auto reindexer = Cursor::open(dbf);
    try {
        reindexer->reindex();
        ADD_FAILURE() << "a reindex beside other handles";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
        EXPECT_NE(std::string(e.what()).find("JRN er i bruk av en annen"), std::string::npos) << e.what();
    }
    struct stat after {};
    ASSERT_EQ(::stat(folder.file("JRN.CDX").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the index file the others use";
    Record rec = other->table().blank();
    other->table().setValue(rec, 0, Value::chars("ANDRE"));
    other->table().setValue(rec, 1, Value::number(777));
    other->append(rec);
    EXPECT_TRUE(seekName(*other, "ANDRE"));
    ::usleep(useconds_t(shared::kTrustMs + 100) * 1000);   // past the time a reader trusts what it has read
    EXPECT_TRUE(seekName(*reader, "ANDRE"));
    other.reset();
    reader.reset();
    reindexer->reindex();
    ASSERT_EQ(::stat(folder.file("JRN.CDX").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file, put in place in one step";
    EXPECT_TRUE(seekName(*reindexer, "ANDRE"));
    reindexer.reset();
    auto fresh = Cursor::open(dbf);
    EXPECT_TRUE(seekName(*fresh, "ANDRE"));
    expectWhole(*fresh, kRecords + 1);
}

// A mend that waits because another program holds a record it names: the
// table is for reading only until then, and a save says why, not merely
// that the table is open for reading only.
TEST(IndexJournal, ASaveRefusedWhileAMendWaitsOnALockedRecordSaysSo)
{
    TempFolder folder;
    const std::string dbf = tableAwaitingTheMendOf7(folder);
    zv::testing::ForeignProgram other(dbf, "shared");
    ASSERT_TRUE(other.opened()) << other.greeting();
    ASSERT_EQ(other.command("lock 7"), "locked");
    auto c = Cursor::open(dbf);
    EXPECT_TRUE(c->table().readOnly());
    EXPECT_NE(c->notice().find("er låst av en annen bruker"), std::string::npos) << c->notice();
    const struct {
        const char* what;
        std::function<void()> save;
    } saves[] = {
        {"a changed record", [&] {
             Record rec = c->table().read(9);
             c->table().setValue(rec, 0, Value::chars("ENDRET"));
             c->write(rec);
         }},
        {"a new record", [&] {
             Record rec = c->table().blank();
             c->append(rec);
         }},
    };
    for (const auto& k : saves) {
        SCOPED_TRACE(k.what);
        try {
            k.save();
            ADD_FAILURE() << "saved";
        } catch (const Error& e) {
            const std::string why = e.what();
            EXPECT_NE(why.find("en post den gjelder, er låst av en annen bruker"), std::string::npos) << why;
            EXPECT_EQ(why.find("bare for lesing"), std::string::npos) << why;
        }
    }
    other.quit();
    c.reset();
    auto writer = Cursor::open(dbf);
    EXPECT_FALSE(writer->table().readOnly());
    EXPECT_TRUE(seekName(*writer, "OMDOEPT"));
}

// A unique tag whose key is missing is reported with the record that should
// hold it.
TEST(IndexJournal, ACheckOfAUniqueTagNamesTheRecordWhoseKeyIsMissing)
{
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    {
        // Record 301, written without the cursor: no tag has its keys.
        auto t = Table::open(dbf, OpenMode::Exclusive, false);
        Record rec = t->blank();
        t->setValue(rec, 0, Value::chars("UTENFOR"));
        t->setValue(rec, 1, Value::number(400));
        t->append(rec);
    }
    auto c = Cursor::open(dbf, OpenMode::Exclusive);
    const auto problems = c->checkIndexes();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].tag, "NAVN");
    EXPECT_EQ(problems[0].problem, "nøkkelen til post 301 mangler");
    EXPECT_EQ(problems[1].tag, "NRU");
    EXPECT_EQ(problems[1].problem, "nøkkelen til post 301 mangler");
}

} // namespace
} // namespace xb
