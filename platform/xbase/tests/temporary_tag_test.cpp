// Temporary tags: one-key indexes held in memory for a table, shared by the
// cursors of the process on its file, kept up to date while any of them (or
// another process) writes, and gone with the last of those cursors.
#include "TempFolder.h"
#include "tools/ReferenceSample.h"
#include "xbase/Cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace xb;
using xb::testing::TempFolder;

namespace {

// Both definitions use the name TMP so that kByKode can replace kBig by name. kBig keys on ANTALL
// padded to 7 characters followed by KODE, and lists only records with ANTALL above 50000.
const TagDefinition kBig{"TMP", "STR(ANTALL,7)+KODE", "ANTALL > 50000", false, false};
const TagDefinition kByKode{"TMP", "KODE", "", false, true};

// Each test gets a fresh folder holding a reference table at SAMPLE.DBF. The helpers open their
// own Table on the file, so expectations come from the stored records and not from any cursor's
// tag.
class TemporaryTag : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("SAMPLE.DBF");
        sample::buildReferenceTable(path, 300, true);
    }

    // The record numbers a tag of `def` should list, read from the records
    // themselves: FOR clause applied, in key order (descending tags backwards).
    std::vector<uint32_t> expected(const TagDefinition& def)
    {
        auto t = Table::open(path, OpenMode::Shared, true);
        const Expression key = Expression::compile(def.keyExpression, t->schema());
        std::optional<Expression> forClause;
        if (!def.forExpression.empty()) forClause = Expression::compile(def.forExpression, t->schema());
        std::vector<std::pair<std::string, uint32_t>> entries;
        // Every record from 1 to recordCount is read, and the FOR clause alone decides which ones
        // are listed.
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            const Record rec = t->read(r);
            if (!forClause || forClause->test(rec)) entries.emplace_back(key.key(rec), r);
        }
        // Pairs sort by key and then by record number, so equal keys list in record order. A
        // descending tag reverses both.
        std::sort(entries.begin(), entries.end());
        std::vector<uint32_t> out;
        for (const auto& e : entries) out.push_back(e.second);
        if (def.descending) std::reverse(out.begin(), out.end());
        return out;
    }

    // setOrder is called on every walk. That is what makes a cursor pick up a tag that replaced
    // the one it was walking.
    static std::vector<uint32_t> walk(Cursor& c, const std::string& tag)
    {
        c.setOrder(tag);
        std::vector<uint32_t> out;
        for (bool ok = c.first(); ok; ok = c.next()) out.push_back(c.recno());
        return out;
    }

    static void setAntall(Cursor& c, Record& rec, double antall)
    {
        c.table().setValue(rec, c.table().schema().find("ANTALL"), Value::number(antall, 5));
    }
    // The record is read fresh from the table but written through the cursor, so the cursor's
    // write path must update the temporary tag.
    static void change(Cursor& c, uint32_t recno, double antall)
    {
        Record rec = c.table().read(recno);
        setAntall(c, rec, antall);
        c.write(rec);
    }
    static void append(Cursor& c, double antall, const std::string& kode)
    {
        Record rec = c.table().blank();
        setAntall(c, rec, antall);
        c.table().setValue(rec, c.table().schema().find("KODE"), Value::chars(kode));
        c.append(rec);
    }
    // Records inside the FOR clause of kBig, or outside it.
    std::vector<uint32_t> recordsWith(bool big)
    {
        auto t = Table::open(path, OpenMode::Shared, true);
        const int antall = t->schema().find("ANTALL");
        std::vector<uint32_t> out;
        for (uint32_t r = 1; r <= t->recordCount(); ++r)
            if ((t->read(r).fieldValue(antall).num > 50000) == big) out.push_back(r);
        return out;
    }
    // With no such record it records a non-fatal failure and returns 1, so the test still runs to
    // its end.
    uint32_t recordWith(bool big)
    {
        const std::vector<uint32_t> all = recordsWith(big);
        if (all.empty()) ADD_FAILURE() << "no such record";
        return all.empty() ? 1 : all.front();
    }

    TempFolder dir;
    std::string path;
};

TEST_F(TemporaryTag, IsSharedByTheCursorsOfTheTableAndWritesNoFile)
{
    std::set<fs::path> before;
    // Directory contents are compared before and after to show the temporary tag creates no index
    // file.
    for (const auto& e : fs::directory_iterator(dir.path())) before.insert(e.path());
    auto earlier = Cursor::open(path);
    auto c = Cursor::open(path);
    EXPECT_EQ(c->createTemporaryTag(kBig), "TMP");
    auto later = Cursor::open(path);
    const std::vector<uint32_t> want = expected(kBig);
    ASSERT_FALSE(want.empty());
    for (Cursor* cursor : {earlier.get(), c.get(), later.get()}) {
        // The lowercase name must also be found, so tag lookup ignores case.
        ASSERT_TRUE(cursor->hasTag("tmp"));
        const std::vector<TagInfo> tags = cursor->tags();
        const auto tmp = std::find_if(tags.begin(), tags.end(), [](const TagInfo& t) { return t.name == "TMP"; });
        ASSERT_NE(tmp, tags.end());
        // An empty file name marks a tag held in memory only.
        EXPECT_EQ(tmp->file, "");
        EXPECT_EQ(tmp->keyExpression, kBig.keyExpression);
        EXPECT_EQ(walk(*cursor, "TMP"), want);
        EXPECT_EQ(cursor->count(), want.size());
        EXPECT_TRUE(cursor->checkIndexes().empty());
    }
    std::set<fs::path> after;
    for (const auto& e : fs::directory_iterator(dir.path())) after.insert(e.path());
    EXPECT_EQ(after, before);

    // Another table (a copy of the same file) has none.
    fs::copy_file(path, dir.file("COPY.DBF"));
    // The memo and CDX files are copied as well, so the copy opens like the original. Its lack of
    // TMP shows the tag belongs to the open table, not to the file's contents.
    fs::copy_file(dir.file("SAMPLE.FPT"), dir.file("COPY.FPT"));
    fs::copy_file(dir.file("SAMPLE.CDX"), dir.file("COPY.CDX"));
    EXPECT_FALSE(Cursor::open(dir.file("COPY.DBF"))->hasTag("TMP"));
}

TEST_F(TemporaryTag, FollowsTheWritesOfEveryCursorOfTheTable)
{
    // Cases run in order on the same table, and each builds on the one before. For example, `in`
    // is first moved to 99999, then taken out of the FOR clause with 5.
    const uint32_t in = recordWith(true), out = recordWith(false);
    struct Case {
        const char* name;
        bool byOther;  // written through the cursor that did not create the tag
        std::function<void(Cursor&)> write;
    };
    const Case cases[] = {
        {"append inside the FOR clause", false, [](Cursor& c) { append(c, 60000, "ZZ0001"); }},
        {"append outside it", true, [](Cursor& c) { append(c, 10, "ZZ0002"); }},
        {"change of the key", true, [&](Cursor& c) { change(c, in, 99999); }},
        {"change out of the FOR clause", false, [&](Cursor& c) { change(c, in, 5); }},
        {"change into the FOR clause", true, [&](Cursor& c) { change(c, out, 77777); }},
        {"deletion", true, [&](Cursor& c) { c.setDeleted(out, true); }},
    };
    auto owner = Cursor::open(path);
    auto other = Cursor::open(path);
    owner->createTemporaryTag(kBig);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // byOther alternates the writer, so writes from both the creating cursor and the other
        // cursor are checked.
        k.write(k.byOther ? *other : *owner);
        const std::vector<uint32_t> want = expected(kBig);
        EXPECT_EQ(walk(*owner, "TMP"), want);
        EXPECT_EQ(walk(*other, "TMP"), want);
        EXPECT_TRUE(owner->checkIndexes().empty());
    }
}

TEST_F(TemporaryTag, IsGoneWithTheLastCursorOfTheTable)
{
    auto first = Cursor::open(path);
    auto second = Cursor::open(path);
    first->createTemporaryTag(kBig);
    // Dropping the creator must not drop the tag while `second` is still open on the table.
    first.reset();
    ASSERT_TRUE(second->hasTag("TMP"));
    append(*second, 65000, "ZZ0003");
    EXPECT_EQ(walk(*second, "TMP"), expected(kBig));
    second.reset();
    // A fresh cursor opened after the last one has closed must find no TMP.
    EXPECT_FALSE(Cursor::open(path)->hasTag("TMP"));
}

TEST_F(TemporaryTag, IsReusedReplacedOrDroppedByName)
{
    auto owner = Cursor::open(path);
    auto walker = Cursor::open(path);
    owner->createTemporaryTag(kBig);
    // Creating the same definition again returns the same name.
    EXPECT_EQ(owner->createTemporaryTag(kBig), "TMP");
    EXPECT_EQ(walk(*walker, "TMP"), expected(kBig));

    // Replaced: the walker keeps walking the old one, still kept up to date,
    // until it takes the order again.
    owner->createTemporaryTag(kByKode);
    EXPECT_EQ(walk(*owner, "TMP"), expected(kByKode));
    append(*owner, 88888, "ZZ0004");
    std::vector<uint32_t> old;
    // No setOrder here, so the walker stays on the replaced kBig tag. The append after the
    // replacement must still have updated that tag.
    for (bool ok = walker->first(); ok; ok = walker->next()) old.push_back(walker->recno());
    EXPECT_EQ(old, expected(kBig));
    EXPECT_EQ(walk(*walker, "TMP"), expected(kByKode));

    // Dropped: no cursor finds it any more.
    owner->deleteTag("TMP");
    EXPECT_FALSE(owner->hasTag("TMP"));
    EXPECT_FALSE(Cursor::open(path)->hasTag("TMP"));
    // Ordering by a dropped tag throws Error.
    EXPECT_THROW(owner->setOrder("TMP"), Error);
}

TEST_F(TemporaryTag, RejectsAnExpressionThatDoesNotCompile)
{
    auto c = Cursor::open(path);
    // Both the key expression and the FOR expression are compiled at creation, and a failure
    // leaves no tag behind.
    EXPECT_THROW(c->createTemporaryTag({"BAD", "KODE +", "", false, false}), Error);
    EXPECT_THROW(c->createTemporaryTag({"BAD", "KODE", "NOSUCHFIELD > 1", false, false}), Error);
    EXPECT_FALSE(c->hasTag("BAD"));
}

TEST_F(TemporaryTag, LearnsWhatAnotherProcessWrote)
{
    const std::vector<uint32_t> big = recordsWith(true);
    ASSERT_GE(big.size(), 2u);
    // Two distinct records inside the FOR clause are needed: one to move within it, one to take
    // out of it.
    const uint32_t moved = big[0], leaving = big[1];
    auto c = Cursor::open(path);
    c->createTemporaryTag(kBig);
    ASSERT_EQ(walk(*c, "TMP"), expected(kBig));
    const pid_t child = fork();
    if (child == 0) {
        try {
            auto other = Cursor::open(path);
            append(*other, 61000, "ZZ0005");
            change(*other, moved, 99998);   // a key further on
            change(*other, leaving, 10);    // out of the FOR clause
        } catch (...) {
            // _exit skips atexit handlers and static destructors, so the child does not run the
            // test framework's teardown.
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::vector<uint32_t> want = expected(kBig);
    EXPECT_EQ(walk(*c, "TMP"), want);
    EXPECT_EQ(c->count(), want.size());
    EXPECT_TRUE(c->checkIndexes().empty());
    // STR(ANTALL,7) pads 99998 to "  99998", and since KODE follows in the key this prefix finds
    // the moved record.
    EXPECT_TRUE(c->seek(Value::chars("  99998")));
    EXPECT_EQ(c->recno(), moved);
}

} // namespace
