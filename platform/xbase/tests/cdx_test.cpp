// Compound index files: reading the reference files written by another
// engine, seeks, incremental and bulk writing, damage detection.
#include "TempFolder.h"
#include "xbase/CdxFile.h"
#include "xbase/Key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace xb;

namespace {

// Reference files sit in an xbase folder under the compile-time ZV_FIXTURES_DIR; tests that need
// them skip when they are absent.
const fs::path kFixtures = fs::path(ZV_FIXTURES_DIR) / "xbase";

// Reads the whole file as raw bytes; binary mode keeps NUL bytes and line ends exactly as stored.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


// The few non-ASCII letters of the reference data, UTF-8 -> CP850.
std::string cp850(const std::string& utf8)
{
    // The map's keys are two-byte UTF-8 sequences; only these six letters can appear in the
    // reference text.
    static const std::map<std::string, char> letters = {
        {"æ", char(0x91)}, {"Æ", char(0x92)}, {"ø", char(0x9B)},
        {"Ø", char(0x9D)}, {"å", char(0x86)}, {"Å", char(0x8F)},
    };
    std::string out;
    // ASCII bytes pass through unchanged. Any byte from 0x80 up is taken as the start of a
    // two-byte sequence. A letter missing from the map throws, so the test fails rather than
    // seeking a wrong key.
    for (size_t i = 0; i < utf8.size();) {
        if (uint8_t(utf8[i]) < 0x80) {
            out += utf8[i++];
            continue;
        }
        const auto it = letters.find(utf8.substr(i, 2));
        if (it == letters.end()) throw std::runtime_error("letter outside the test's table");
        out += it->second;
        i += 2;
    }
    return out;
}

// Upper-cases a CP850 byte for the TTEKST key. ASCII a–z drop by 32, and each lower-case letter
// from the map above becomes its capital from the same map. Every other byte, including the
// capitals, is returned as it is.
char upper850(char c)
{
    const uint8_t b = uint8_t(c);
    if (b >= 'a' && b <= 'z') return char(b - 32);
    if (b == 0x91) return char(0x92);
    if (b == 0x9B) return char(0x9D);
    if (b == 0x86) return char(0x8F);
    return c;
}

// The reference table read directly, with the keys of its six tags.
struct ReferenceTable {
    // One string per record. The first byte is the deletion flag, so the field offsets below count
    // from 1.
    std::vector<std::string> records;  // deletion flag first

    // Parses the DBF header by hand rather than through the library, so the expected keys do not
    // depend on the code under test.
    explicit ReferenceTable(const fs::path& dbf)
    {
        const std::string b = readFile(dbf);
        // The record count is little-endian in bytes 4–6, the header length in bytes 8–9 and the
        // record length in bytes 10–11. Record r (counting from 0) starts at headerLen + r *
        // recLen.
        const uint32_t count = uint8_t(b[4]) | uint8_t(b[5]) << 8 | uint8_t(b[6]) << 16;
        const size_t headerLen = uint8_t(b[8]) | uint8_t(b[9]) << 8;
        const size_t recLen = uint8_t(b[10]) | uint8_t(b[11]) << 8;
        for (uint32_t r = 0; r < count; ++r) records.push_back(b.substr(headerLen + r * recLen, recLen));
    }
    // Fields: T at 1, KODE at 2 (6), TEKST at 8 (30), ANTALL at 38 (5), DATO at 43 (8).
    std::string field(uint32_t recno, size_t at, size_t len) const { return records[recno - 1].substr(at, len); }

    // Builds each tag's key from raw field bytes, as its expression would. TKODE concatenates T
    // and KODE; TTEKST upper-cases the text; DATO uses the stored date text. DATOANT pads the
    // 5-wide ANTALL field with two spaces, giving the 7 characters STR(ANTALL,7) yields; ANTALLD
    // goes through numberKey. Any other tag name throws.
    std::string key(const std::string& tag, uint32_t r) const
    {
        if (tag == "TKODE") return field(r, 1, 1) + field(r, 2, 6);
        if (tag == "TTEKST") {
            std::string t = field(r, 8, 30);
            std::transform(t.begin(), t.end(), t.begin(), upper850);
            return field(r, 1, 1) + t;
        }
        if (tag == "DATO") return field(r, 43, 8);
        if (tag == "DATOANT") return field(r, 43, 8) + "  " + field(r, 38, 5);
        if (tag == "UKODE") return field(r, 2, 6);
        if (tag == "ANTALLD") return numberKey(std::stod(field(r, 38, 5)));
        throw std::runtime_error("unknown tag " + tag);
    }
    // Every key of a tag in index order (unique tags: lowest record of each key).
    std::vector<std::pair<std::string, uint32_t>> keys(const std::string& tag) const
    {
        // Sorting the pairs orders by key and then by record number. After sorting, std::unique on
        // UKODE keeps the first pair of each run of equal keys, which is the lowest record.
        std::vector<std::pair<std::string, uint32_t>> out;
        for (uint32_t r = 1; r <= records.size(); ++r) out.emplace_back(key(tag, r), r);
        std::sort(out.begin(), out.end());
        if (tag == "UKODE")
            out.erase(std::unique(out.begin(), out.end(), [](auto& a, auto& b) { return a.first == b.first; }),
                      out.end());
        return out;
    }
};

// Passed to CdxFile::open for each tag. The tag on ANTALL holds binary number keys padded with
// NUL, and every other tag text padded with spaces. seekLine later picks the kind of key from this
// fill.
void numericKeys(CdxTag& t)
{
    t.fill = t.keyExpression == "ANTALL" ? '\0' : ' ';
}

// Collects a tag's entries in the order verify reports them. The damage tests rely on this same
// call throwing for a broken tag.
std::vector<std::pair<std::string, uint32_t>> walk(CdxFile& f, int t)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    f.verify(t, [&](std::string_view k, uint32_t r) { out.emplace_back(std::string(k), r); });
    return out;
}

struct ReferenceIndex {
    const char* name;     // file name in the temporary folder
    const char* source;   // reference file copied there
    // The table whose records the index holds.
    const char* dbf;
};
// The third case copies a second index of the same table under the first one's name. It is
// therefore read against vfp1k.dbf and checked with the same seeks file.
const ReferenceIndex kReferenceIndexes[] = {
    {"vfp1k.cdx", "vfp1k.cdx", "vfp1k.dbf"},
    {"fox2_1k.cdx", "fox2_1k.cdx", "fox2_1k.dbf"},
    {"vfp1k.cdx", "vfp1k_append.cdx", "vfp1k.dbf"},
};

class ReferenceFiles : public ::testing::TestWithParam<ReferenceIndex> {
protected:
    // std::filesystem::copy_file keeps the source's permissions, so the copy is made
    // owner-writable whatever the fixture's mode is.
    void SetUp() override
    {
        if (!fs::exists(kFixtures / GetParam().source)) GTEST_SKIP() << "reference files absent";
        fs::copy_file(kFixtures / GetParam().source, dir.file(GetParam().name));
        fs::permissions(dir.file(GetParam().name), fs::perms::owner_read | fs::perms::owner_write);
    }
    xb::testing::TempFolder dir;
};

TEST_P(ReferenceFiles, TagsInCreationOrderWithTheirDefinitions)
{
    auto f = CdxFile::open(dir.file(GetParam().name), true, true, numericKeys);
    struct Want {
        const char* name;
        const char* key;
        int keyLen;
        bool unique, descending;
    };
    // The key lengths follow from the expressions: 1 + 6 for T+KODE, 1 + 30 for T+UPPER(TEKST), 8
    // for DTOS, 8 + 7 for DTOS + STR(,7), and 8 bytes for a number key.
    const Want want[] = {
        {"TKODE", "T+KODE", 7, false, false},
        {"TTEKST", "T+UPPER(TEKST)", 31, false, false},
        {"DATO", "DTOS(DATO)", 8, false, false},
        {"DATOANT", "DTOS(DATO)+STR(ANTALL,7)", 15, false, false},
        {"UKODE", "KODE", 6, true, false},
        {"ANTALLD", "ANTALL", 8, false, true},
    };
    ASSERT_EQ(f->tags().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const CdxTag& t = f->tags()[i];
        EXPECT_EQ(t.name, want[i].name);
        EXPECT_EQ(t.keyExpression, want[i].key);
        EXPECT_EQ(t.forExpression, "");
        EXPECT_EQ(t.keyLen, want[i].keyLen);
        EXPECT_EQ(t.unique(), want[i].unique);
        EXPECT_EQ(t.descending, want[i].descending);
        // findTag returns the tag's position in creation order.
        EXPECT_EQ(f->findTag(want[i].name), int(i));
    }
    // Lookup by name ignores case.
    EXPECT_EQ(f->findTag("tkode"), 0);
    EXPECT_EQ(f->findTag("NOSUCH"), -1);
}

TEST_P(ReferenceFiles, EveryTagHoldsTheKeysOfTheRecords)
{
    // The expected keys come from the raw table. The index's stored key count must also equal the
    // number of entries walked.
    const ReferenceTable table(kFixtures / GetParam().dbf);
    auto f = CdxFile::open(dir.file(GetParam().name), true, true, numericKeys);
    for (size_t t = 0; t < f->tags().size(); ++t) {
        const std::string name = f->tags()[t].name;
        const auto keys = walk(*f, int(t));
        EXPECT_EQ(keys, table.keys(name)) << name;
        EXPECT_EQ(f->keyCount(int(t)), keys.size()) << name;
    }
}

// Every line of the reference seeks, reproduced from the index alone.
std::string seekLine(CdxFile& f, const std::string& tagName, const std::string& keyUtf8)
{
    // Reproduces one line of the reference seeks file. It seeks to the first entry at or after the
    // key, which may be partial, and gathers records while the entry's key starts with it.
    // Descending tags are reversed before printing.
    const int t = f.findTag(tagName);
    const CdxTag& tag = f.tag(t);
    // A NUL fill marks a numeric tag, whose text is turned into a number key; text keys are
    // converted to CP850 so their bytes match the index.
    const std::string key = tag.fill == '\0' ? numberKey(std::stod(keyUtf8)) : cp850(keyUtf8);
    std::vector<uint32_t> recnos;
    CdxPosition pos;
    for (bool ok = f.seek(t, key, 0, false, pos); ok && pos.key.compare(0, key.size(), key) == 0;
         ok = f.next(t, pos))
        recnos.push_back(pos.recno);
    if (tag.descending) std::reverse(recnos.begin(), recnos.end());
    std::string line = "SEEK tag=" + tagName + " key=[" + keyUtf8 + "] found=" + (recnos.empty() ? "N" : "Y") +
                       " matches=" + std::to_string(recnos.size()) + " recnos=";
    if (recnos.empty()) line += "-";
    // At most 50 record numbers are printed, while matches counts them all; for example,
    // "matches=3 recnos=4,17,90".
    for (size_t i = 0; i < recnos.size() && i < 50; ++i) line += (i ? "," : "") + std::to_string(recnos[i]);
    return line;
}

TEST_P(ReferenceFiles, SeeksGiveTheReferenceLines)
{
    auto f = CdxFile::open(dir.file(GetParam().name), true, true, numericKeys);
    std::ifstream in(kFixtures / "vfp1k.seeks.txt");
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        // The tag name runs from "tag=" to the next space. The key runs from "key=[" to "]
        // found=", so it may hold spaces.
        const size_t tagAt = line.find("tag=") + 4;
        const std::string tag = line.substr(tagAt, line.find(' ', tagAt) - tagAt);
        const size_t keyAt = line.find("key=[") + 5;
        const std::string key = line.substr(keyAt, line.find("] found=") - keyAt);
        EXPECT_EQ(seekLine(*f, tag, key), line);
        ++lines;
    }
    // The fixed line count catches an absent or truncated seeks file, which would otherwise pass
    // with no checks.
    EXPECT_EQ(lines, 26);
}

TEST_P(ReferenceFiles, WalksBackwardsAndForwardsAlike)
{
    auto f = CdxFile::open(dir.file(GetParam().name), true, true, numericKeys);
    for (size_t t = 0; t < f->tags().size(); ++t) {
        std::vector<uint32_t> forward, backward;
        CdxPosition pos;
        // The reversed backward walk must equal the forward walk, and both must see keyCount
        // entries.
        for (bool ok = f->first(int(t), pos); ok; ok = f->next(int(t), pos)) forward.push_back(pos.recno);
        for (bool ok = f->last(int(t), pos); ok; ok = f->prior(int(t), pos)) backward.push_back(pos.recno);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, backward);
        EXPECT_EQ(forward.size(), f->keyCount(int(t)));
    }
}

TEST_P(ReferenceFiles, RebuiltTagsHoldTheSameKeys)
{
    auto f = CdxFile::open(dir.file(GetParam().name), true, true, numericKeys);
    std::vector<CdxTag> specs = f->tags();
    std::vector<CdxKeys> keys;
    for (size_t t = 0; t < specs.size(); ++t) {
        CdxKeys k;
        k.keyLen = specs[t].keyLen;
        for (const auto& [key, r] : walk(*f, int(t))) k.add(key, r);
        // Record numbers and keys are both reversed, so the pairs stay matched but come in
        // descending order; rebuildAll must do the sorting. For example, (a,1),(b,2) becomes
        // (b,2),(a,1).
        std::reverse(k.recnos.begin(), k.recnos.end());  // any order: the build sorts
        std::string flipped;
        // Keys are stored flat, keyLen bytes each. The loop counts i from size-1 down to 0 and
        // appends each slice.
        for (size_t i = k.size(); i-- > 0;) flipped.append(k.keys.data() + i * k.keyLen, size_t(k.keyLen));
        k.keys.assign(flipped.data(), flipped.size());
        keys.push_back(std::move(k));
    }
    {
        // The inner scope ends the writer's life, so the rebuilt file is complete before it is
        // opened again.
        auto out = CdxFile::create(dir.file("rebuilt.cdx"), true);
        out->rebuildAll(specs, keys);
    }
    auto back = CdxFile::open(dir.file("rebuilt.cdx"), true, true, numericKeys);
    // Names, expressions, options and direction must survive the rebuild, along with every entry.
    ASSERT_EQ(back->tags().size(), specs.size());
    for (size_t t = 0; t < specs.size(); ++t) {
        EXPECT_EQ(back->tags()[t].name, specs[t].name);
        EXPECT_EQ(back->tags()[t].keyExpression, specs[t].keyExpression);
        EXPECT_EQ(back->tags()[t].options, specs[t].options);
        EXPECT_EQ(back->tags()[t].descending, specs[t].descending);
        EXPECT_EQ(walk(*back, int(t)), walk(*f, int(t))) << specs[t].name;
    }
    // A bulk build packs pages, so it is no larger than the other engine's.
    EXPECT_LE(fs::file_size(dir.file("rebuilt.cdx")), fs::file_size(kFixtures / "vfp1k.cdx"));
}

INSTANTIATE_TEST_SUITE_P(Cdx, ReferenceFiles, ::testing::ValuesIn(kReferenceIndexes),
                         [](const auto& info) {
                             std::string n = info.param.source;
                             return n.substr(0, n.find('.'));
                         });

// ------------------------------------------------------------------ writing

struct TagCase {
    const char* name;
    int keyLen;
    char fill;
    bool unique;
    int distinct;   // how many different keys the random operations draw from
};
const TagCase kTagCases[] = {
    {"SHORT", 7, ' ', false, 200},
    {"LONG", 31, ' ', false, 5000},
    {"NUMBER", 8, '\0', false, 3000},
    {"UNIQUE", 6, ' ', true, 300},
    {"WIDE", 120, ' ', false, 400},
};

// Number keys are centred on zero, so both signs occur. A text key is "K" plus digits, lengthened
// with v % 5 x's (capped at keyLen) and then space-filled to keyLen. For example, v = 3 gives
// 23757, so "K23757xxx" padded to 31 for LONG, and "K23757x" for SHORT's 7.
std::string randomKey(const TagCase& c, std::mt19937& rng)
{
    const int v = int(rng() % unsigned(c.distinct));
    if (c.fill == '\0') return numberKey(double(v) - c.distinct / 2.0);
    std::string k = "K" + std::to_string(v * 7919 % 100000);
    k.resize(size_t(std::min<int>(c.keyLen, int(k.size()) + v % 5)), 'x');
    k.resize(size_t(c.keyLen), ' ');
    return k;
}

// Keys a unique tag keeps: the first insert of each key wins.
using Model = std::set<std::pair<std::string, uint32_t>>;

class RandomWrites : public ::testing::TestWithParam<TagCase> {};

TEST_P(RandomWrites, AgreeWithAModelThroughSplitsAndFrees)
{
    const TagCase c = GetParam();
    xb::testing::TempFolder dir;
    const std::string path = dir.file("model.cdx");
    // The seed depends on the key length, so each case draws its own sequence, and each run draws
    // the same one.
    std::mt19937 rng(20261213u + unsigned(c.keyLen));
    Model model;
    std::map<std::string, uint32_t> holder;  // unique tags: key -> record holding it
    {
        auto f = CdxFile::create(path, true);
        CdxTag tagDef;
        tagDef.name = c.name;
        tagDef.keyExpression = "X";
        tagDef.keyLen = c.keyLen;
        tagDef.fill = c.fill;
        if (c.unique) tagDef.options |= CdxTag::kUnique;
        const int t = f->addTag(tagDef);
        uint32_t nextRecno = 1;
        for (int op = 0; op < 10000; ++op) {
            // The tag grows to 600 entries. After that, two operations in three still insert, so
            // splits and page frees keep mixing.
            const bool grow = model.size() < 600 || rng() % 3 != 0;
            if (grow) {
                const std::string k = randomKey(c, rng);
                const uint32_t r = nextRecno++;
                const bool added = f->insert(t, k, r);
                // A unique tag must refuse a key that another record already holds; holder records
                // which keys are taken.
                const bool expected = !c.unique || !holder.count(k);
                ASSERT_EQ(added, expected) << op;
                if (added) {
                    model.emplace(k, r);
                    holder[k] = r;
                }
            } else {
                auto it = model.begin();
                // Picks a random existing entry; advancing a set iterator is linear, which is
                // acceptable at this size.
                std::advance(it, long(rng() % model.size()));
                const auto entry = *it;
                ASSERT_TRUE(f->remove(t, entry.first, entry.second)) << op;
                // A second remove of the same entry must report that nothing was found.
                ASSERT_FALSE(f->remove(t, entry.first, entry.second)) << op;
                model.erase(entry);
                // Removing the entry frees its key, so a unique tag accepts that key again.
                holder.erase(entry.first);
            }
            // A full walk runs at operations 0, 2500, 5000 and 7500 and once more at the end,
            // because each walk visits every entry.
            if (op % 2500 == 0) {
                ASSERT_EQ(walk(*f, t), std::vector(model.begin(), model.end())) << op;
            }
        }
        ASSERT_EQ(walk(*f, t), std::vector(model.begin(), model.end()));
    }
    // Reopening checks what reached the file, not only what the writing handle holds.
    auto f = CdxFile::open(path, true, true, [&](CdxTag& t) { t.fill = c.fill; });
    EXPECT_EQ(walk(*f, 0), std::vector(model.begin(), model.end()));
    EXPECT_EQ(f->keyCount(0), model.size());
}

// Fills a tag with 3000 keys, removes them all and inserts them again. An unchanged file size
// shows that the freed pages came back from the free list instead of the file growing.
TEST_P(RandomWrites, EmptiedTagReusesItsPages)
{
    const TagCase c = GetParam();
    xb::testing::TempFolder dir;
    auto f = CdxFile::create(dir.file("reuse.cdx"), true);
    CdxTag tagDef;
    tagDef.name = c.name;
    tagDef.keyExpression = "X";
    tagDef.keyLen = c.keyLen;
    tagDef.fill = c.fill;
    const int t = f->addTag(tagDef);
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (uint32_t r = 1; r <= 3000; ++r) keys.emplace_back(randomKey(c, rng) , r);
    for (const auto& [k, r] : keys) f->insert(t, k, r);
    f->flush();
    const auto full = fs::file_size(dir.file("reuse.cdx"));
    for (const auto& [k, r] : keys) ASSERT_TRUE(f->remove(t, k, r));
    EXPECT_EQ(f->keyCount(t), 0u);
    EXPECT_NE(f->freeListHead(), 0u);
    for (const auto& [k, r] : keys) f->insert(t, k, r);
    f->flush();
    EXPECT_EQ(fs::file_size(dir.file("reuse.cdx")), full);
}

INSTANTIATE_TEST_SUITE_P(Cdx, RandomWrites, ::testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A leaf counts the key bytes it stores as keys come and go; the count must
// be what measuring the whole page gives, or pages would split too late.
struct LeafCase {
    const char* name;
    int keyLen;
    char fill;
    const char* alphabet;
};
const LeafCase kLeafCases[] = {
    {"short text", 6, ' ', "AB "},
    {"long text", 31, ' ', "ABC  "},
    {"numbers", 8, '\0', ""},  // bytes 0x80, 0x81 and NUL
};

TEST(CdxLeaf, CountsItsStoredKeyBytesThroughInsertsAndErases)
{
    // Built with an explicit length so that the embedded NUL stays in the string.
    const std::string numberAlphabet("\x80\x81\0", 3);
    for (const LeafCase& c : kLeafCases) {
        SCOPED_TRACE(c.name);
        const std::string alphabet = c.fill == '\0' ? numberAlphabet : std::string(c.alphabet);
        std::mt19937 rng(7);
        cdx::Node n;
        n.leaf = true;
        n.keyLen = c.keyLen;
        n.fill = c.fill;
        n.keyBytes = 0;
        for (int step = 0; step < 2000; ++step) {
            // Erases on one step in three, and always once the leaf holds more than 60 keys, so
            // the leaf fills and drains repeatedly.
            if (n.size() > 0 && (rng() % 3 == 0 || n.size() > 60)) {
                n.erase(rng() % n.size());
            } else {
                // The key starts as all fill, and a random prefix of 0 to keyLen bytes is
                // replaced. This varies how much trailing fill each key has.
                std::string key(size_t(c.keyLen), c.fill);
                const size_t used = rng() % (size_t(c.keyLen) + 1);
                for (size_t i = 0; i < used; ++i) key[i] = alphabet[rng() % alphabet.size()];
                // Keys stay sorted, as in a tag.
                size_t at = 0;
                while (at < n.size() && n.key(at) < key) ++at;
                n.insert(at, key, uint32_t(rng() % 100000 + 1));
            }
            // The copy's keyBytes is set to -1, and leafBytes on it must equal leafBytes on the
            // leaf whose count was kept up to date.
            cdx::Node fresh = n;
            fresh.keyBytes = -1;
            ASSERT_EQ(cdx::leafBytes(n, 0, n.size()), cdx::leafBytes(fresh, 0, fresh.size())) << "step " << step;
        }
    }
}

// Names are upper-cased and cut to ten characters, and lookups cut their argument the same way. A
// tag whose first ten characters match an existing one replaces it and drops its keys. The
// reopened file shows that the remaining tag kept its FOR expression and kHasFor flag.
TEST(CdxTags, NamesAreCutToTenCharactersAndReplaced)
{
    xb::testing::TempFolder dir;
    auto f = CdxFile::create(dir.file("names.cdx"), true);
    CdxTag tagDef;
    tagDef.name = "Verylongname";
    tagDef.keyExpression = "A";
    tagDef.keyLen = 4;
    f->addTag(tagDef);
    EXPECT_EQ(f->tags()[0].name, "VERYLONGNA");
    EXPECT_EQ(f->findTag("verylongnaXY"), 0);
    f->insert(0, "abcd", 1);
    tagDef.keyExpression = "B";
    f->addTag(tagDef);  // same first ten characters: replaces the tag
    ASSERT_EQ(f->tags().size(), 1u);
    EXPECT_EQ(f->tags()[0].keyExpression, "B");
    EXPECT_EQ(f->keyCount(0), 0u);
    tagDef.name = "OTHER";
    tagDef.forExpression = "DELETED()";
    f->addTag(tagDef);
    f->removeTag(0);
    f->flush();
    auto back = CdxFile::open(dir.file("names.cdx"), true, true);
    ASSERT_EQ(back->tags().size(), 1u);
    EXPECT_EQ(back->tags()[0].name, "OTHER");
    EXPECT_EQ(back->tags()[0].forExpression, "DELETED()");
    EXPECT_TRUE(back->tags()[0].options & CdxTag::kHasFor);
}

// Names use i * 37 % 1000, which is distinct for i below 1000 and not in sorted order. findTag
// returning i therefore shows that tags keep creation order across the overflowing directory.
TEST(CdxTags, ManyTagsOverflowTheDirectoryPage)
{
    xb::testing::TempFolder dir;
    {
        auto f = CdxFile::create(dir.file("many.cdx"), true);
        for (int i = 0; i < 80; ++i) {
            CdxTag tagDef;
            tagDef.name = "T" + std::to_string(i * 37 % 1000);
            tagDef.keyExpression = "F";
            tagDef.keyLen = 3;
            f->addTag(tagDef);
            f->insert(int(f->tags().size()) - 1, "k" + std::to_string(i % 10) + "x", uint32_t(i + 1));
        }
    }
    auto f = CdxFile::open(dir.file("many.cdx"), false, true);
    ASSERT_EQ(f->tags().size(), 80u);
    for (int i = 0; i < 80; ++i) {
        const int t = f->findTag("T" + std::to_string(i * 37 % 1000));
        EXPECT_EQ(t, i);
        EXPECT_EQ(walk(*f, t), (std::vector<std::pair<std::string, uint32_t>>{{"k" + std::to_string(i % 10) + "x", uint32_t(i + 1)}}));
    }
}

// Two handles of one file in shared use: each sees what the other wrote.
TEST(CdxShared, ChangesOfAnotherHandleAreSeen)
{
    xb::testing::TempFolder dir;
    const std::string path = dir.file("shared.cdx");
    {
        auto f = CdxFile::create(path, false);
        CdxTag tagDef;
        tagDef.name = "K";
        tagDef.keyExpression = "K";
        tagDef.keyLen = 5;
        f->addTag(tagDef);
    }
    auto a = CdxFile::open(path, false, false);
    auto b = CdxFile::open(path, false, false);
    Model model;
    for (uint32_t r = 1; r <= 2000; ++r) {
        // Odd records go through a and even ones through b, so each insert lands on pages the
        // other handle has just changed.
        CdxFile& w = r % 2 ? *a : *b;
        char k[6];
        // 7477 shares no factor with 100000, so for r up to 2000 every five-digit key is distinct.
        std::snprintf(k, sizeof k, "%05u", (r * 7477) % 100000);
        ASSERT_TRUE(w.insert(0, std::string(k, 5), r));
        model.emplace(std::string(k, 5), r);
    }
    EXPECT_EQ(walk(*a, 0), std::vector(model.begin(), model.end()));
    EXPECT_EQ(walk(*b, 0), std::vector(model.begin(), model.end()));
    CdxPosition pos;
    ASSERT_TRUE(a->first(0, pos));
    ASSERT_TRUE(b->remove(0, pos.key, pos.recno));
    ASSERT_TRUE(a->next(0, pos));  // the entry it stood on is gone: lands on the one after
    EXPECT_EQ(pos.key, std::next(model.begin())->first);
}

// ------------------------------------------------------------------ damage

struct Damage {
    const char* what;
    const char* tag;        // tag named in the error
    uint32_t offset;        // where bytes are overwritten
    std::vector<uint8_t> bytes;
    bool onOpen;            // found when the file opens (else when the tag is walked)
};

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

// Writes the damage into a copy of the reference index. The error must be of kind Damaged and name
// both the file path and the tag.
TEST_P(DamagedFiles, AreReportedNamingFileAndTag)
{
    if (!fs::exists(kFixtures / "vfp1k.cdx")) GTEST_SKIP() << "reference files absent";
    xb::testing::TempFolder dir;
    const std::string path = dir.file("vfp1k.cdx");
    std::string bytes = readFile(kFixtures / "vfp1k.cdx");
    const Damage d = GetParam();
    // The overwritten bytes replace the reference bytes in place, so the file keeps its size.
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + d.offset);
    std::ofstream(path, std::ios::binary) << bytes;
    auto expectDamage = [&](const std::function<void()>& action, const char* how) {
        try {
            action();
            ADD_FAILURE() << how << ": damage not found";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged) << e.what();
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(d.tag), std::string::npos) << e.what();
        }
    };
    // Directory damage must stop the open itself; damage within a tag must surface both in the
    // check walk and in a plain forward walk on its own handle.
    if (d.onOpen) {
        expectDamage([&] { CdxFile::open(path, true, true, numericKeys); }, "open");
        return;
    }
    auto f = CdxFile::open(path, true, true, numericKeys);
    const int t = f->findTag(d.tag);
    expectDamage([&] { walk(*f, t); }, "check");
    auto g = CdxFile::open(path, true, true, numericKeys);
    expectDamage([&] {
        CdxPosition pos;
        for (bool ok = g->first(t, pos); ok; ok = g->next(t, pos)) {
        }
    }, "walk forwards");
}

// vfp1k.cdx: TKODE's header at 0x600, root at 0xE00 over leaves 0xA00, 0xC00, ...;
// the directory page at 0x400.
const Damage kDamages[] = {
    {"RootOutsideTheFile", "TKODE", 0x600, {0x00, 0xFE, 0xFF, 0x00}, false},
    {"RootNotOnAPage", "TKODE", 0x600, {0x10, 0x0E, 0x00, 0x00}, false},
    {"LeafCountCannotFit", "TKODE", 0xE00 + 2, {0xF4, 0x01}, false},
    {"SiblingPointsToItself", "TKODE", 0xA00 + 8, {0x00, 0x0A, 0x00, 0x00}, false},
    {"SiblingChainLoopsBack", "TKODE", 0xC00 + 8, {0x00, 0x0A, 0x00, 0x00}, false},
    {"DirectoryCountCannotFit", "tagkatalogen", 0x400 + 2, {0xF4, 0x01}, true},
};

// Each case is named by its what field.
INSTANTIATE_TEST_SUITE_P(Cdx, DamagedFiles, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace

// ------------------------------------------------------------------ definitions

#include "xbase/IndexDefinition.h"

namespace {

// The expected tags of one definition text, in their order.
struct DefinitionCase {
    const char* text;
    std::vector<std::tuple<std::string, std::string, bool>> tags;  // name, key, unique
};
// Names and keys alternate, separated by commas. A trailing {1} marks a tag unique, and commas
// inside parentheses or quotes belong to the key. Spaces around parts are trimmed, a repeated name
// such as B,B is one more tag, and empty text gives no tags.
const DefinitionCase kDefinitions[] = {
    {"KODE,KODE", {{"KODE", "KODE", false}}},
    {"NAVN,UPPER(NAVN),NR,STR(NR,5)+DTOS(DATO){1}",
     {{"NAVN", "UPPER(NAVN)", false}, {"NR", "STR(NR,5)+DTOS(DATO)", true}}},
    {"A,IIF(X,STR(N,3,1),\"a,b\"),B,B", {{"A", "IIF(X,STR(N,3,1),\"a,b\")", false}, {"B", "B", false}}},
    {" T , T+KODE ", {{"T", "T+KODE", false}}},
    {"", {}},
};

TEST(IndexDefinitions, SplitIntoNamesAndKeys)
{
    for (const auto& c : kDefinitions) {
        std::vector<std::tuple<std::string, std::string, bool>> got;
        for (const TagDefinition& t : parseIndexDefinitions(c.text)) got.emplace_back(t.name, t.keyExpression, t.unique);
        EXPECT_EQ(got, c.tags) << c.text;
    }
}

TEST(IndexDefinitions, RefuseBrokenText)
{
    // Each text is refused with a Syntax error. The cases are an odd count of parts, unbalanced
    // parentheses, an empty part, and {1} standing where a key should be.
    for (const char* text : {"KODE", "A,STR(N,3", "A,B),C,D", "A,B,,C", "A,{1}"}) {
        try {
            parseIndexDefinitions(text);
            ADD_FAILURE() << text;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Syntax) << text;
        }
    }
}

} // namespace
