// The change journal of an index file (<INDEX>.ZIX) as others meet it: its
// rights in a group-shared folder, a mend that finds saved pages it cannot
// tell to be its own file's, a reader that may not write while a dead
// writer's journal waits, whole records an append left past the count, and
// what a check of a unique tag names.
#include "TempFolder.h"
#include "xbase/CdxJournal.h"
#include "xbase/Cursor.h"
#include "xbase/TableCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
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

// Adds blocks to the index's journal as a dead writer would have left them.
void leaveInJournal(const TempFolder& folder, const std::vector<CdxJournal::Block>& blocks)
{
    CdxJournal j;
    j.openForWriting(journalOf(folder), 0666);
    (void)j.read();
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
    TempFolder folder;
    const std::string dbf = makeTable(folder);
    const std::string cdx = folder.file("JRN.CDX");
    ::chmod(folder.path().c_str(), 02770);
    for (const char* f : {"JRN.DBF", "JRN.CDX"}) ::chmod(folder.file(f).c_str(), 0660);
    // The index's group differs from the folder's where this user may give
    // groups: the journal must follow the index, not the folder.
    struct stat st {};
    ASSERT_EQ(::stat(cdx.c_str(), &st), 0);
    const gid_t other = st.st_gid + 1;
    const bool groupGiven = ::chown(cdx.c_str(), uid_t(-1), other) == 0;
    ASSERT_EQ(::stat(cdx.c_str(), &st), 0);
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
    const std::string dbf = makeTable(folder);
    renameBehindTheIndex(dbf, 7, "OMDOEPT");
    leaveInJournal(folder, {editIntent(7, name(7))});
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
