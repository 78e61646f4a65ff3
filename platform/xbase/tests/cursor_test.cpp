// Cursors over tables with compound indexes: orders, seeks, scopes, counts,
// index maintenance on writes, checks and repair.
#include "TempFolder.h"
#include "tools/ReferenceSample.h"
#include "xbase/CdxFile.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/IndexDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace xb;
using xb::testing::TempFolder;

namespace {

const fs::path kFixtures = fs::path(ZV_FIXTURES_DIR) / "xbase";

// The same line the reference seeks list, from a cursor.
std::string seekLine(Cursor& c, const std::string& tag, const std::string& keyUtf8)
{
    c.setOrder(tag);
    const TagInfo& info = *c.currentTag();
    const Value v = info.keyType == Value::Type::Number ? Value::number(std::stod(keyUtf8))
                                                         : Value::chars(fromUtf8(keyUtf8, CodePage::Cp850));
    const std::string want = c.keyOf(v);
    std::vector<uint32_t> recnos;
    for (bool ok = c.seek(v); ok && c.keyOf(c.record()).compare(0, want.size(), want) == 0; ok = c.next())
        recnos.push_back(c.recno());
    std::string line = "SEEK tag=" + tag + " key=[" + keyUtf8 + "] found=" + (recnos.empty() ? "N" : "Y") +
                       " matches=" + std::to_string(recnos.size()) + " recnos=";
    if (recnos.empty()) line += "-";
    for (size_t i = 0; i < recnos.size() && i < 50; ++i) line += (i ? "," : "") + std::to_string(recnos[i]);
    return line;
}

void expectReferenceSeeks(Cursor& c)
{
    std::ifstream in(kFixtures / "vfp1k.seeks.txt");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        const size_t tagAt = line.find("tag=") + 4;
        const std::string tag = line.substr(tagAt, line.find(' ', tagAt) - tagAt);
        const size_t keyAt = line.find("key=[") + 5;
        EXPECT_EQ(seekLine(c, tag, line.substr(keyAt, line.find("] found=") - keyAt)), line);
        ++n;
    }
    EXPECT_EQ(n, 26);
}

struct Reference {
    const char* name;
    const char* dbf;
    const char* cdx;
};
const Reference kReferences[] = {
    {"vfp", "vfp1k", "vfp1k.cdx"},
    {"fox2", "fox2_1k", "fox2_1k.cdx"},
    {"appended", "vfp1k", "vfp1k_append.cdx"},
};

class ReferenceTables : public ::testing::TestWithParam<Reference> {
protected:
    void SetUp() override
    {
        if (!fs::exists(kFixtures / GetParam().cdx)) GTEST_SKIP() << "reference files absent";
        const std::string base = GetParam().dbf;
        for (const char* ext : {".dbf", ".fpt"}) fs::copy_file(kFixtures / (base + ext), dir.file(base + ext));
        fs::copy_file(kFixtures / GetParam().cdx, dir.file(base + ".cdx"));
        for (const auto& e : fs::directory_iterator(dir.path()))
            fs::permissions(e.path(), fs::perms::owner_read | fs::perms::owner_write);
        path = dir.file(base + ".dbf");
    }
    TempFolder dir;
    std::string path;
};

TEST_P(ReferenceTables, SeeksGiveTheReferenceLines)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    expectReferenceSeeks(*c);
}

TEST_P(ReferenceTables, EveryTagAgreesWithTheRecords)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    ASSERT_EQ(c->tags().size(), 6u);
    EXPECT_TRUE(c->checkIndexes().empty());
    const std::map<std::string, uint32_t> counts = {{"TKODE", 1000}, {"UKODE", 1000}, {"ANTALLD", 1000}};
    for (const auto& [tag, n] : counts) {
        c->setOrder(tag);
        EXPECT_EQ(c->count(), n) << tag;
    }
}

TEST_P(ReferenceTables, ScanInIndexOrderSumsEveryRecord)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    const int antall = c->table().schema().find("ANTALL");
    for (const char* tag : {"TKODE", "ANTALLD", ""}) {
        c->setOrder(tag);
        long long sum = 0;
        int n = 0;
        for (bool ok = c->first(); ok; ok = c->next(), ++n) sum += (long long)c->record().fieldValue(antall).num;
        EXPECT_EQ(sum, 43899326) << tag;
        EXPECT_EQ(n, 1000) << tag;
        EXPECT_TRUE(c->eof());
    }
}

INSTANTIATE_TEST_SUITE_P(Cursor, ReferenceTables, ::testing::ValuesIn(kReferences),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ our own files

class Sample : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.file("SAMPLE.DBF");
        sample::buildReferenceTable(path, 1000, true);
    }
    TempFolder dir;
    std::string path;
};

TEST_F(Sample, HoldsTheReferenceDataAndKeys)
{
    if (!fs::exists(kFixtures / "vfp1k.cdx")) GTEST_SKIP() << "reference files absent";
    const std::string ours = TempFolder::readAll(path), theirs = TempFolder::readAll(kFixtures / "vfp1k.dbf");
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(ours.substr(488), theirs.substr(488));
    auto c = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_TRUE(c->checkIndexes().empty());
    auto ref = CdxFile::open(kFixtures / "vfp1k.cdx", false, true, [](CdxTag& t) {
        t.fill = t.keyExpression == "ANTALL" ? '\0' : ' ';
    });
    for (size_t t = 0; t < ref->tags().size(); ++t) {
        std::vector<std::pair<std::string, uint32_t>> theirKeys;
        ref->verify(int(t), [&](std::string_view k, uint32_t r) { theirKeys.emplace_back(std::string(k), r); });
        EXPECT_EQ(c->tagKeys(ref->tags()[t].name), theirKeys) << ref->tags()[t].name;
    }
    expectReferenceSeeks(*c);
}

struct ScopeCase {
    const char* tag;
    std::optional<std::string> top, bottom;  // UTF-8
    bool reversed;
};
const ScopeCase kScopes[] = {
    {"TKODE", "B", "B", false},
    {"TKODE", "B", "C", false},
    {"TKODE", "AZ", "B", true},
    {"TKODE", std::nullopt, "A", false},
    {"TKODE", "E", std::nullopt, false},
    {"TTEKST", "AØL", "BB", false},
    {"UKODE", "A", "AZ", false},
    {"DATO", "2000", "2001", false},
    {"DATO", "2001", "2000", true},
    {"TKODE", "Q", "R", false},   // nothing
    {"", std::nullopt, std::nullopt, false},
    {"", std::nullopt, std::nullopt, true},
};

// Record numbers of a scope, from the records alone.
std::vector<uint32_t> expectedScope(Cursor& c, const ScopeCase& s)
{
    std::vector<std::pair<std::string, uint32_t>> keys;
    const Table& t = c.table();
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        const Record rec = t.read(r);
        if (!t.passes(rec)) continue;
        keys.emplace_back(*s.tag ? c.keyOf(rec) : std::string(), r);
    }
    std::sort(keys.begin(), keys.end());
    const bool tagDescending = c.currentTag() && c.currentTag()->descending;
    const bool backwards = tagDescending != s.reversed;
    std::optional<std::string> top, bottom;
    if (s.top) top = fromUtf8(*s.top, CodePage::Cp850);
    if (s.bottom) bottom = fromUtf8(*s.bottom, CodePage::Cp850);
    const auto& low = backwards ? bottom : top;
    const auto& high = backwards ? top : bottom;
    std::vector<uint32_t> out;
    for (const auto& [k, r] : keys) {
        if (low && k.compare(0, low->size(), *low) < 0) continue;
        if (high && k.compare(0, high->size(), *high) > 0) continue;
        out.push_back(r);
    }
    if (backwards) std::reverse(out.begin(), out.end());
    return out;
}

void expectScopes(Cursor& c)
{
    for (const ScopeCase& s : kScopes) {
        SCOPED_TRACE(std::string(s.tag) + " " + s.top.value_or("-") + ".." + s.bottom.value_or("-") +
                     (s.reversed ? " reversed" : ""));
        c.setOrder(s.tag);
        c.setDescending(s.reversed);
        if (*s.tag) {
            std::optional<Value> top, bottom;
            if (s.top) top = Value::chars(fromUtf8(*s.top, CodePage::Cp850));
            if (s.bottom) bottom = Value::chars(fromUtf8(*s.bottom, CodePage::Cp850));
            c.setScope(top, bottom);
        }
        const std::vector<uint32_t> want = expectedScope(c, s);
        EXPECT_EQ(c.recnos(), want);
        EXPECT_EQ(c.count(), want.size());
        std::vector<uint32_t> forward, backward;
        for (bool ok = c.first(); ok; ok = c.next()) forward.push_back(c.recno());
        EXPECT_TRUE(c.eof());
        for (bool ok = c.last(); ok; ok = c.prior()) backward.push_back(c.recno());
        EXPECT_TRUE(c.bof());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, want);
        EXPECT_EQ(backward, want);
        if (!want.empty()) {
            ASSERT_TRUE(c.first());
            EXPECT_EQ(c.skip(long(want.size()) + 5), long(want.size()) - 1);
            EXPECT_EQ(c.recno(), 0u);
        }
        c.setDescending(false);
    }
}

TEST_F(Sample, ScopesCountsAndWalksAgreeWithTheRecords)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    expectScopes(*c);
}

TEST_F(Sample, FiltersApplyInEveryOrder)
{
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (uint32_t r = 1; r <= 1000; r += 3) c->setDeleted(r, true);
    c->table().setHideDeleted(true);
    c->table().setQuery("ANTALL > 0");
    expectScopes(*c);
    EXPECT_TRUE(c->checkIndexes().empty());
}

struct SeekCase {
    const char* tag;
    const char* key;   // UTF-8
    bool soft, exact;
    bool found;
    bool eof;          // where a miss leaves the cursor
};
const SeekCase kSeeks[] = {
    {"TKODE", "B", false, false, true, false},
    {"TKODE", "B", false, true, false, true},       // exact: the whole key must be "B"
    {"TKODE", "CAN6", false, false, false, true},
    {"TKODE", "CAN6", true, false, false, false},   // soft: on the next key
    {"TKODE", "ÅØ", true, false, false, true},      // nothing follows
    {"UKODE", "AN", false, false, true, false},
    {"DATO", "        ", false, true, true, false},
};

TEST_F(Sample, SeeksExactAndSoft)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    for (const SeekCase& s : kSeeks) {
        SCOPED_TRACE(std::string(s.tag) + " [" + s.key + "]");
        c->setOrder(s.tag);
        const std::string key = fromUtf8(s.key, CodePage::Cp850);
        EXPECT_EQ(c->seek(Value::chars(key), s.soft, s.exact), s.found);
        EXPECT_EQ(c->eof(), s.eof);
        if (c->eof()) continue;
        // The record found is the first one in order whose key is >= the key.
        const std::string here = c->keyOf(c->record());
        EXPECT_GE(here.compare(0, key.size(), key), 0);
        if (c->prior()) {
            EXPECT_LT(c->keyOf(c->record()).compare(0, key.size(), key), 0);
        }
    }
}

TEST_F(Sample, TwoCursorsKeepTheirOwnPlaces)
{
    auto a = Cursor::open(path, OpenMode::Shared);
    auto b = Cursor::open(path, OpenMode::Shared);
    a->setOrder("TKODE");
    b->setOrder("ANTALLD");
    ASSERT_TRUE(a->first());
    ASSERT_TRUE(b->first());
    const uint32_t aFirst = a->recno();
    Record rec = b->table().blank();
    b->table().setValue(rec, b->table().schema().find("T"), Value::chars("A"));
    b->table().setValue(rec, b->table().schema().find("KODE"), Value::chars("AAAAA"));
    b->table().setValue(rec, b->table().schema().find("ANTALL"), Value::number(99999, 5));
    const uint32_t added = b->append(rec);
    a->table().refresh();
    ASSERT_TRUE(a->first());
    EXPECT_EQ(a->recno(), added);   // "AAAAAA" sorts first
    ASSERT_TRUE(a->next());
    EXPECT_EQ(a->recno(), aFirst);
    ASSERT_TRUE(b->first());
    EXPECT_EQ(b->recno(), added);   // the largest ANTALL comes first in descending order
    EXPECT_TRUE(a->checkIndexes().empty());
}

// ------------------------------------------------------------------ maintenance

// Random appends, changes and deletes against a model of the records.
TEST_F(Sample, IndexesFollowTenThousandRandomWrites)
{
    auto c = Cursor::open(path, OpenMode::Shared);
    Table& t = c->table();
    const Schema& s = t.schema();
    const int kode = s.find("KODE"), tt = s.find("T"), antall = s.find("ANTALL");
    std::mt19937 rng(4711);
    std::map<uint32_t, std::string> model;  // recno -> T+KODE
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        const Record rec = t.read(r);
        model[r] = rec.bytes().substr(1, 7);
    }
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x92\x9D\x8F";
    auto randomKode = [&] {
        std::string k;
        for (int i = 0; i < 2; ++i) k += letters[rng() % 29];
        for (int i = 0; i < int(rng() % 5); ++i) k += char('0' + rng() % 10);
        return k;
    };
    for (int op = 0; op < 10000; ++op) {
        const unsigned what = rng() % 3;
        if (what == 0) {
            Record rec = t.blank();
            t.setValue(rec, tt, Value::chars(std::string(1, "ABCDE"[rng() % 5])));
            t.setValue(rec, kode, Value::chars(randomKode()));
            t.setValue(rec, antall, Value::number(double(int(rng() % 20000) - 9999), 5));
            const uint32_t r = c->append(rec);
            model[r] = rec.bytes().substr(1, 7);
        } else if (what == 1) {
            const uint32_t r = 1 + rng() % t.recordCount();
            Record rec = t.read(r);
            t.setValue(rec, kode, Value::chars(randomKode()));
            if (rng() % 2) t.setValue(rec, antall, Value::number(double(int(rng() % 20000) - 9999), 5));
            c->write(rec);
            model[r] = rec.bytes().substr(1, 7);
        } else {
            const uint32_t r = 1 + rng() % t.recordCount();
            c->setDeleted(r, rng() % 2);
        }
    }
    EXPECT_TRUE(c->checkIndexes().empty());
    std::vector<std::pair<std::string, uint32_t>> want;
    for (const auto& [r, k] : model) want.emplace_back(k, r);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(c->tagKeys("TKODE"), want);
    c.reset();
    auto again = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_TRUE(again->checkIndexes().empty());
}

TEST_F(Sample, PackAndZapRebuildTheTags)
{
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (uint32_t r = 1; r <= 1000; r += 2) c->setDeleted(r, true);
    c->table().pack();
    EXPECT_EQ(c->table().recordCount(), 500u);
    EXPECT_TRUE(c->checkIndexes().empty());
    c->setOrder("TKODE");
    EXPECT_EQ(c->count(), 500u);
    c->table().zap();
    EXPECT_TRUE(c->checkIndexes().empty());
    EXPECT_EQ(c->count(), 0u);
    EXPECT_FALSE(c->first());
    EXPECT_TRUE(c->eof());
}

TEST_F(Sample, CreateAndDeleteTagsFromADefinitionString)
{
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (const TagInfo& t : c->tags()) c->deleteTag(t.name);
    EXPECT_FALSE(fs::exists(dir.file("SAMPLE.CDX")));
    EXPECT_FALSE(c->table().hasStructuralIndex());
    for (const TagDefinition& d : parseIndexDefinitions("Kodeogtekst12,KODE+TEKST,U,KODE{1},DA,DTOS(DATO)"))
        c->createTag(d);
    EXPECT_TRUE(c->table().hasStructuralIndex());
    const std::vector<TagInfo> tags = c->tags();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].name, "KODEOGTEKS");
    EXPECT_EQ(tags[0].keyLength, 36);
    EXPECT_TRUE(tags[1].unique);
    c->setOrder("U");
    EXPECT_EQ(c->count(), 1000u);
    EXPECT_TRUE(c->checkIndexes().empty());
}

TEST_F(Sample, UniqueTagKeepsAKeyWhenItsHolderChanges)
{
    auto c = Cursor::open(path, OpenMode::Exclusive);
    Table& t = c->table();
    const int kode = t.schema().find("KODE");
    Record a = t.read(1), b = t.read(2);
    t.setValue(b, kode, t.fieldValue(a, kode));
    c->write(b);                      // record 2 now shares record 1's key
    t.setValue(a, kode, Value::chars("ZZZ999"));
    c->write(a);                      // the holder moves away: record 2 takes the key
    EXPECT_TRUE(c->checkIndexes().empty());
    c->setOrder("UKODE");
    ASSERT_TRUE(c->seek(t.fieldValue(b, kode), false, true));
    EXPECT_EQ(c->recno(), 2u);
}

// ------------------------------------------------------------------ damage and repair

TEST_F(Sample, DamagedPagesAreFoundAndRepaired)
{
    // The first tag's root page: point it outside the file.
    std::string bytes = TempFolder::readAll(dir.file("SAMPLE.CDX"));
    uint32_t header = 0;
    {
        auto f = CdxFile::open(dir.file("SAMPLE.CDX"), false, true);
        header = f->tags()[0].header;
    }
    bytes[header + 3] = char(0x70);
    TempFolder::writeAll(dir.file("SAMPLE.CDX"), bytes);
    {
        auto c = Cursor::open(path, OpenMode::Shared, true);
        const auto problems = c->checkIndexes();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].tag, "TKODE");
    }
    EXPECT_TRUE(Cursor::rebuildIndex(path).empty());
    auto c = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_TRUE(c->checkIndexes().empty());
    EXPECT_EQ(c->tags().size(), 6u);
}

TEST_F(Sample, TagThatDoesNotParseNamesFileAndTag)
{
    std::string bytes = TempFolder::readAll(dir.file("SAMPLE.CDX"));
    uint32_t header = 0;
    {
        auto f = CdxFile::open(dir.file("SAMPLE.CDX"), false, true);
        header = f->tags()[2].header;  // DATO: DTOS(DATO)
    }
    bytes.replace(header + 512, 4, "DTOX");
    TempFolder::writeAll(dir.file("SAMPLE.CDX"), bytes);
    try {
        Cursor::open(path, OpenMode::Shared, true);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("DATO"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("SAMPLE.CDX"), std::string::npos) << e.what();
    }
    auto bare = Cursor::openWithoutIndexes(path, OpenMode::Shared);
    EXPECT_TRUE(bare->tags().empty());
    EXPECT_EQ(bare->table().recordCount(), 1000u);
    bare.reset();
    EXPECT_EQ(Cursor::rebuildIndex(path), std::vector<std::string>{"DATO"});
    auto c = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_EQ(c->tags().size(), 5u);
    EXPECT_TRUE(c->checkIndexes().empty());
}

// ------------------------------------------------------------------ two processes

TEST_F(Sample, TwoProcessesWritingAtOnceKeepTheIndexConsistent)
{
    auto work = [&](unsigned seed) {
        auto c = Cursor::open(path, OpenMode::Shared);
        Table& t = c->table();
        const int kode = t.schema().find("KODE");
        std::mt19937 rng(seed);
        for (int i = 0; i < 300; ++i) {
            if (rng() % 2) {
                Record rec = t.blank();
                t.setValue(rec, kode, Value::chars("P" + std::to_string(seed) + std::to_string(i)));
                c->append(rec);
            } else {
                t.refresh();
                const uint32_t r = 1 + rng() % t.recordCount();
                if (!t.lockRecord(r)) continue;
                Record rec = t.read(r);
                t.setValue(rec, kode, Value::chars("Q" + std::to_string(rng() % 1000)));
                c->write(rec);
                t.unlockRecord(r);
            }
        }
    };
    const pid_t child = fork();
    if (child == 0) {
        try {
            work(1);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    work(2);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto c = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_TRUE(c->checkIndexes().empty());
}

// A seek in shared use reads no index page again while the index is the
// same, and sees another handle's change at once when it is not.
TEST_F(Sample, SeeksInSharedUseSeeAnotherHandlesKeysAtOnce)
{
    auto reader = Cursor::open(path, OpenMode::Shared, true);
    auto writer = Cursor::open(path, OpenMode::Shared);
    reader->setOrder("TKODE");
    EXPECT_FALSE(reader->seek(Value::chars("AQQ999")));
    Record rec = writer->table().blank();
    writer->table().setValue(rec, writer->table().schema().find("T"), Value::chars("A"));
    writer->table().setValue(rec, writer->table().schema().find("KODE"), Value::chars("QQ999"));
    const uint32_t r = writer->append(rec);
    ASSERT_TRUE(reader->seek(Value::chars("AQQ999")));
    EXPECT_EQ(reader->recno(), r);
    // And a key moved away is not found any more.
    rec = writer->table().read(r);
    writer->table().setValue(rec, writer->table().schema().find("KODE"), Value::chars("QQ998"));
    writer->write(rec);
    EXPECT_FALSE(reader->seek(Value::chars("AQQ999")));
    EXPECT_TRUE(reader->seek(Value::chars("AQQ998")));
}

// One process appends in batches under a file lock while another walks and
// seeks in shared use: the reader finds each batch whole or not at all, in
// the table's count and in the index (which takes a batch's keys after its
// records), walks in key order, and finds every record the index holds.
TEST_F(Sample, AReaderNeverSeesAHalfWrittenBatchOfAnotherProcess)
{
    constexpr int kBatches = 30, kBatch = 50;
    auto kodeOf = [](int i) {
        char b[8];
        std::snprintf(b, sizeof b, "W%05d", (i * 7919) % 100000);
        return std::string(b);
    };
    const pid_t child = fork();
    if (child == 0) {
        try {
            auto c = Cursor::open(path, OpenMode::Shared);
            Table& t = c->table();
            const int tt = t.schema().find("T"), kode = t.schema().find("KODE");
            for (int b = 0; b < kBatches; ++b) {
                while (!t.lockFile()) usleep(100);
                for (int i = b * kBatch; i < (b + 1) * kBatch; ++i) {
                    Record rec = t.blank();
                    t.setValue(rec, tt, Value::chars("W"));
                    t.setValue(rec, kode, Value::chars(kodeOf(i)));
                    c->append(rec);
                }
                t.unlockFile();
            }
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    auto c = Cursor::open(path, OpenMode::Shared, true);
    c->setOrder("TKODE");
    int status = 0, rounds = 0;
    bool done = false;
    while (!done) {
        done = waitpid(child, &status, WNOHANG) == child;
        const uint32_t indexed = c->count();
        c->table().refresh();
        const uint32_t seen = c->table().recordCount();
        ASSERT_EQ((seen - 1000) % kBatch, 0u) << "a batch counted in part";
        ASSERT_EQ((indexed - 1000) % kBatch, 0u) << "a batch's keys in part";
        ASSERT_LE(indexed, seen) << "keys of records not yet counted";
        std::string previous;
        for (bool ok = c->first(); ok; ok = c->next()) {
            const std::string key = c->keyOf(c->record());
            ASSERT_LE(previous, key) << "out of order at record " << c->recno();
            previous = key;
        }
        for (uint32_t r = 1001; r <= indexed; r += 7) {
            ASSERT_TRUE(c->seek(Value::chars("W" + kodeOf(int(r - 1001))))) << "record " << r;
            EXPECT_EQ(c->recno(), r);
        }
        ++rounds;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(rounds, 1);
    c = Cursor::open(path, OpenMode::Shared, true);
    EXPECT_EQ(c->table().recordCount(), 1000u + kBatches * kBatch);
    EXPECT_TRUE(c->checkIndexes().empty());
}

} // namespace
