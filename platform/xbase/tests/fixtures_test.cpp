// The reference tables written by another xBase engine open here and read
// back exactly the data its generator produced.
#include "ReferenceData.h"
#include "TempFolder.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace xb {
namespace {

// Reference files are looked up under the fixtures folder given at build time; each test joins
// this with the case's file name.
const std::string kFolder = std::string(ZV_FIXTURES_DIR) + "/xbase";

// One reference file per case: its name, and the type byte that typeByte() must return, which also
// picks the memo width in the layout test.
struct FixtureCase {
    const char* file;
    uint8_t type;
    uint16_t headerLength;
};

// Lets gtest name a failing case by its file name instead of dumping the struct's bytes.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class ReferenceTable : public ::testing::TestWithParam<FixtureCase> {
protected:
    void SetUp() override
    {
        // A checkout without the reference files skips every case here instead of failing it.
        if (!std::filesystem::exists(kFolder + "/" + GetParam().file))
            GTEST_SKIP() << "reference files not found in " << kFolder;
    }
};

// Strips trailing spaces only, since character fields come back padded to their width; an
// all-blank value becomes empty.
std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST_P(ReferenceTable, EveryRecordMatchesTheGenerator)
{
    // Opened shared with the third argument true, the same form the journal tests use for a reader
    // that may not write.
    auto table = Table::open(kFolder + "/" + GetParam().file, OpenMode::Shared, true);
    EXPECT_EQ(table->typeByte(), GetParam().type);
    ASSERT_EQ(table->recordCount(), 1000u);
    const Schema& s = table->schema();
    ASSERT_EQ(s.fields.size(), 6u);
    // The names are looked up in mixed case while the layout test expects them stored in upper
    // case, so this also checks that find ignores case.
    const int t = s.find("t"), kode = s.find("Kode"), tekst = s.find("TEKST"), antall = s.find("antall"),
              dato = s.find("DATO"), merknad = s.find("merknad");
    ASSERT_TRUE(t >= 0 && kode >= 0 && tekst >= 0 && antall >= 0 && dato >= 0 && merknad >= 0);
    EXPECT_EQ(s.codePage, CodePage::Cp850);

    testdata::ReferenceGenerator gen;
    double sum = 0;
    int emptyDates = 0, memos = 0, nordic = 0;
    // Records are numbered from 1, and each one is paired with the next generator record in order,
    // so the generator must start fresh and advance exactly once per record.
    for (uint32_t r = 1; r <= table->recordCount(); ++r) {
        const Record rec = table->read(r);
        const testdata::ReferenceRecord want = gen.next();
        SCOPED_TRACE("record " + std::to_string(r));
        EXPECT_FALSE(rec.deleted());
        EXPECT_EQ(rec.fieldValue(t).str, want.t);
        EXPECT_EQ(rtrim(rec.fieldValue(kode).str), want.kode);
        // The trimmed code must match, but the raw value must keep its full width of 6, padding
        // included.
        EXPECT_EQ(rec.fieldValue(kode).str.size(), 6u);
        EXPECT_EQ(rtrim(rec.fieldValue(tekst).str), rtrim(want.tekst));
        const Value a = rec.fieldValue(antall);
        ASSERT_TRUE(a.isNumber());
        EXPECT_EQ(a.num, want.antall);
        // A width of 5 matches ANTALL's N field in the layout below.
        EXPECT_EQ(a.width, 5);
        const Value d = rec.fieldValue(dato);
        ASSERT_TRUE(d.isDate());
        EXPECT_EQ(d.julian, want.dato);
        const Value m = rec.fieldValue(merknad);
        ASSERT_TRUE(m.isChar());
        EXPECT_EQ(m.str, want.merknad);
        // The memo field reads as a character value holding the memo text, and memo() must return
        // that same text.
        EXPECT_EQ(table->memo(rec, merknad), want.merknad);
        sum += a.num;
        // A julian value of 0 is how an empty date reads.
        emptyDates += d.julian == 0;
        memos += !m.str.empty();
        // Counts records whose expected code holds any of the three listed bytes.
        nordic += want.kode.find_first_of("\x92\x9D\x8F") != std::string::npos;
    }
    // All antall values are whole numbers, so an exact comparison of the double sum holds.
    EXPECT_EQ(sum, 43899326.0);
    // The data exercise what they should: empty dates, memos, Norwegian letters.
    EXPECT_GT(emptyDates, 10);
    EXPECT_GT(memos, 500);
    EXPECT_GT(nordic, 50);
}

TEST_P(ReferenceTable, FieldLayoutIsTheReferenceShape)
{
    auto table = Table::open(kFolder + "/" + GetParam().file, OpenMode::Shared, true);
    struct Expect { const char* name; char type; int width; uint32_t offset; };
    const bool vfp = GetParam().type == 0x30;
    // Offsets start at 1 and each adds the previous width: 1+1=2, 2+6=8, 8+30=38, 38+5=43,
    // 43+8=51.
    const Expect fields[] = {{"T", 'C', 1, 1},       {"KODE", 'C', 6, 2},   {"TEKST", 'C', 30, 8},
                             {"ANTALL", 'N', 5, 38}, {"DATO", 'D', 8, 43},  {"MERKNAD", 'M', vfp ? 4 : 10, 51}};
    const Schema& s = table->schema();
    ASSERT_EQ(s.fields.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(s.fields[i].name, fields[i].name);
        EXPECT_EQ(s.fields[i].type, fields[i].type);
        EXPECT_EQ(s.fields[i].width, fields[i].width);
        EXPECT_EQ(s.fields[i].offset, fields[i].offset);
    }
    EXPECT_TRUE(table->hasStructuralIndex());
}

TEST_P(ReferenceTable, OpensCaseInsensitively)
{
    std::string upper = GetParam().file;
    // The char is cast to an unsigned byte before toupper, so bytes above 127 never reach it as
    // negative values.
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    auto table = Table::open(kFolder + "/" + upper, OpenMode::Shared, true);
    EXPECT_EQ(table->recordCount(), 1000u);
    // resolvePath maps the upper-case name, e.g. "VFP1K.DBF", back to "vfp1k.dbf" as it is stored
    // in the folder.
    EXPECT_EQ(resolvePath(kFolder, upper), kFolder + "/" + GetParam().file);
}

TEST_P(ReferenceTable, TakesChangesThatOthersReadBack)
{
    xb::testing::TempFolder dir;
    // Drops the four-character extension: "fox2_1k.dbf" becomes "fox2_1k", so the table and its
    // .fpt memo file can be copied together.
    const std::string base = std::string(GetParam().file).substr(0, std::string(GetParam().file).size() - 4);
    std::filesystem::copy_file(kFolder + "/" + base + ".dbf", dir.file(base + ".dbf"));
    std::filesystem::copy_file(kFolder + "/" + base + ".fpt", dir.file(base + ".fpt"));
    // Write permission is added so the copies can be opened for writing, whatever bits they were
    // copied with.
    std::filesystem::permissions(dir.file(base + ".dbf"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(dir.file(base + ".fpt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    {
        // The inner scope closes this writer before the table is reopened for reading below.
        auto t = Table::open(dir.file(base + ".dbf"));
        Record r = t->read(1);
        // Field 5 is MERKNAD, 0 is T and 3 is ANTALL, in the order the layout test checks.
        t->setMemo(r, 5, "ny merknad \x91\x9B\x86");
        t->write(r);
        Record n = t->blank();
        t->setValue(n, 0, Value::chars("Z"));
        t->setValue(n, 3, Value::number(-42));
        t->setMemo(n, 5, std::string(300, 'x'));
        // The appended blank becomes record 1001, after the 1000 generated ones.
        EXPECT_EQ(t->append(n), 1001u);
    }
    auto t = Table::open(dir.file(base + ".dbf"), OpenMode::Shared, true);
    ASSERT_EQ(t->recordCount(), 1001u);
    EXPECT_EQ(t->typeByte(), GetParam().type);
    testdata::ReferenceGenerator gen;
    for (uint32_t r = 1; r <= 1000; ++r) {
        const testdata::ReferenceRecord want = gen.next();
        const Record rec = t->read(r);
        // Only record 1's memo changed; every other memo and every number must still match the
        // generator.
        ASSERT_EQ(rec.fieldValue(5).str, r == 1 ? std::string("ny merknad \x91\x9B\x86") : want.merknad) << r;
        ASSERT_EQ(rec.fieldValue(3).num, want.antall) << r;
    }
    EXPECT_EQ(t->read(1001).fieldValue(5).str, std::string(300, 'x'));

    // Without python3 or its dbf module, the cross-check by another reader is skipped.
    if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0) return;
    const std::string script = dir.file("read.py");
    // Index 1000 in the script is 0-based, so it reads the appended record 1001.
    xb::testing::TempFolder::writeAll(script,
        "import dbf, sys\n"
        "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open()\n"
        "open(sys.argv[2], 'w', encoding='utf-8').write('%d|%s|%s|%d|%d' % (len(t), t[0].merknad, t[1000].t,"
        " t[1000].antall, len(t[1000].merknad)))\n");
    const std::string cmd = "/usr/bin/python3 " + script + " " + dir.file(base + ".dbf") + " " + dir.file("out.txt") +
                            " 2>" + dir.file("err.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << xb::testing::TempFolder::readAll(dir.file("err.txt"));
    // The script decodes with cp850 and writes UTF-8, so the memo is compared in its UTF-8 form.
    EXPECT_EQ(xb::testing::TempFolder::readAll(dir.file("out.txt")), "1001|ny merknad æøå|Z|-42|300");
}

// Each suite instance is named "Vfp" for type 0x30 and "Fox2" otherwise.
INSTANTIATE_TEST_SUITE_P(Files, ReferenceTable,
                         ::testing::Values(FixtureCase{"vfp1k.dbf", 0x30, 488}, FixtureCase{"fox2_1k.dbf", 0xF5, 226}),
                         [](const auto& info) { return std::string(info.param.type == 0x30 ? "Vfp" : "Fox2"); });

} // namespace
} // namespace xb
