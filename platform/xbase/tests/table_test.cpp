// Tables: creating FoxPro 2 and Visual FoxPro tables, typed field access,
// appends that keep the header in step, damaged files, pack and zap, filters.
#include "TempFolder.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

namespace xb {
namespace {

using xb::testing::TempFolder;

const char* kDefs = "NAVN,C,10,0,ANTALL,N,7,2,DATO,D,8,0,OK,L,1,0,MERKNAD,M,10,0";

uint32_t le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
           (uint32_t(uint8_t(b[at + 3])) << 24);
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }

// Appends one record with the given name, number and memo.
uint32_t addRow(Table& t, const std::string& name, double n, const std::string& memo = {})
{
    Record r = t.blank();
    const Schema& s = t.schema();
    t.setValue(r, s.find("NAVN"), Value::chars(name));
    t.setValue(r, s.find("ANTALL"), Value::number(n));
    if (s.find("MERKNAD") >= 0) t.setMemo(r, s.find("MERKNAD"), memo);
    return t.append(r);
}

// ---------------------------------------------------------------------------
// Creating

struct CreateCase {
    const char* name;
    const char* defs;
    bool vfp;
    uint8_t type;
    uint16_t headerLength;
    uint16_t recordLength;
    bool memoFile;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateTable : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateTable, WritesTheHeaderOtherProgramsExpect)
{
    const CreateCase& c = GetParam();
    TempFolder dir;
    CreateOptions o;
    o.visualFoxPro = c.vfp;
    Table::create(dir.file("ny.dbf"), Table::parseFieldDefinitions(c.defs), o);
    // New files get upper-case names.
    ASSERT_TRUE(std::filesystem::exists(dir.file("NY.DBF")));
    EXPECT_EQ(std::filesystem::exists(dir.file("NY.FPT")), c.memoFile);

    const std::string bytes = TempFolder::readAll(dir.file("NY.DBF"));
    EXPECT_EQ(uint8_t(bytes[0]), c.type);
    EXPECT_EQ(le32(bytes, 4), 0u);
    EXPECT_EQ(le16(bytes, 8), c.headerLength);
    EXPECT_EQ(le16(bytes, 10), c.recordLength);
    EXPECT_EQ(uint8_t(bytes[29]), 0x02); // code page 850
    EXPECT_EQ(uint8_t(bytes[28]) & 0x02, (c.vfp && c.memoFile) ? 0x02 : 0x00);
    ASSERT_EQ(bytes.size(), size_t(c.headerLength) + 1);
    EXPECT_EQ(bytes.back(), 0x1A);
    if (c.memoFile) {
        const std::string fpt = TempFolder::readAll(dir.file("NY.FPT"));
        ASSERT_EQ(fpt.size(), 512u);
        EXPECT_EQ(fpt.substr(0, 4), std::string("\0\0\0\x08", 4)); // next free block 8 at 64 bytes
        EXPECT_EQ(fpt.substr(6, 2), std::string("\0\x40", 2));
    }

    auto t = Table::open(dir.file("ny.dbf"));
    EXPECT_EQ(t->typeByte(), c.type);
    EXPECT_EQ(t->recordCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CreateTable,
    ::testing::Values(CreateCase{"Fox2Memo", "A,C,5,0,M,M,10,0", false, 0xF5, 32 * 3 + 2, 16, true},
                      CreateCase{"Fox2Plain", "A,C,5,0,N,N,4,0", false, 0x03, 32 * 3 + 2, 10, false},
                      CreateCase{"VfpMemo", "A,C,5,0,M,M,10,0", true, 0x30, 32 * 3 + 1 + 263, 10, true},
                      CreateCase{"VfpPlain", "A,C,5,0,I,I,4,0", true, 0x30, 32 * 3 + 1 + 263, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateTable, MarksTheCodePageAndTheDateAsTheTableTypeDoes)
{
    const struct { CodePage cp; bool vfp; uint8_t mark; uint8_t year; } cases[] = {
        {CodePage::Cp850, false, 0x02, 126}, {CodePage::Win1252, false, 0x03, 126},
        {CodePage::Cp850, true, 0x02, 26},   {CodePage::Win1252, true, 0x03, 26}};
    for (const auto& c : cases) {
        TempFolder dir;
        CreateOptions o;
        o.codePage = c.cp;
        o.visualFoxPro = c.vfp;
        Table::create(dir.file("C.DBF"), Table::parseFieldDefinitions("A,C,2,0"), o);
        {
            auto t = Table::open(dir.file("C.DBF"));
            EXPECT_EQ(t->schema().codePage, c.cp);
            Environment env;
            env.today = julianFromYmd(2026, 3, 4);
            t->setEnvironment(env);
            Record r = t->blank();
            t->append(r);
        }
        const std::string bytes = TempFolder::readAll(dir.file("C.DBF"));
        EXPECT_EQ(uint8_t(bytes[29]), c.mark);
        EXPECT_EQ(uint8_t(bytes[1]), c.year);
        EXPECT_EQ(uint8_t(bytes[2]), 3);
        EXPECT_EQ(uint8_t(bytes[3]), 4);
    }
}

TEST(CreateTable, RefusesFieldsThatCannotBeStored)
{
    struct Case { const char* defs; bool vfp; };
    const Case cases[] = {
        {"1X,C,5,0", false},      {"NAVN,C,0,0", false},   {"NAVN,C,255,0", false},
        {"NAVN,N,21,0", false},   {"NAVN,N,5,4", false},   {"NAVN,D,6,0", false},
        {"NAVN,L,2,0", false},    {"NAVN,I,4,0", false},   {"NAVN,Q,4,0", true},
        {"A,C,1,0,a,C,1,0", false}, {"ELLEVETEGNX,C,1,0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defs);
        TempFolder dir;
        CreateOptions o;
        o.visualFoxPro = c.vfp;
        try {
            Table::create(dir.file("T.DBF"), Table::parseFieldDefinitions(c.defs), o);
            ADD_FAILURE() << "created";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Invalid);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("T.DBF")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("T.FPT")));
    }
}

TEST(CreateTable, ExistingTableOrOrphanMemoFileIsRefused)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions("X,C,3,0"));
    const std::string before = TempFolder::readAll(dir.file("A.DBF"));
    try {
        Table::create(dir.file("a.dbf"), Table::parseFieldDefinitions("Y,N,3,0"));
        ADD_FAILURE() << "created";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Invalid);
    }
    EXPECT_EQ(TempFolder::readAll(dir.file("A.DBF")), before);

    TempFolder::writeAll(dir.file("B.FPT"), "someone's memos");
    EXPECT_THROW(Table::create(dir.file("B.DBF"), Table::parseFieldDefinitions("M,M,10,0")), Error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("B.DBF")));
    EXPECT_EQ(TempFolder::readAll(dir.file("B.FPT")), "someone's memos");
}

TEST(FileNames, AreFoundWithoutRegardToCase)
{
    TempFolder dir;
    Table::create(dir.file("Mixed.dbf"), Table::parseFieldDefinitions("NAVN,C,5,0,MERKNAD,M,10,0"));
    // New files get upper-case names, the memo file too.
    ASSERT_TRUE(std::filesystem::exists(dir.file("MIXED.DBF")));
    ASSERT_TRUE(std::filesystem::exists(dir.file("MIXED.FPT")));
    // Files written by others keep their own spelling and are still found.
    std::filesystem::rename(dir.file("MIXED.DBF"), dir.file("mixed.dbf"));
    std::filesystem::rename(dir.file("MIXED.FPT"), dir.file("Mixed.Fpt"));
    for (const char* name : {"MIXED.DBF", "mixed.dbf", "Mixed.Dbf"}) {
        auto t = Table::open(dir.file(name));
        EXPECT_EQ(t->path(), dir.file("mixed.dbf"));
        Record r = t->blank();
        t->setMemo(r, 1, name);
        t->append(r);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("MIXED.FPT")));
    EXPECT_EQ(resolvePath(dir.path().string(), "MIXED.dbf"), dir.file("mixed.dbf"));
    EXPECT_EQ(resolvePath(dir.path().string() + "/", "ny.cdx"), dir.file("NY.CDX"));
    try {
        Table::open(dir.file("mangler.dbf"));
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::NotFound);
    }
}

TEST(FileNames, ANameWithoutExtensionMeansTheDbfFile)
{
    TempFolder dir;
    // Created as "kunde": the table is KUNDE.DBF, its memo file KUNDE.FPT.
    Table::create(dir.file("kunde"), Table::parseFieldDefinitions("NAVN,C,5,0,MERKNAD,M,10,0"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("KUNDE.DBF")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("KUNDE.FPT")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("KUNDE")));
    EXPECT_THROW(Table::create(dir.file("Kunde"), Table::parseFieldDefinitions("NAVN,C,5,0")), Error);
    std::filesystem::rename(dir.file("KUNDE.DBF"), dir.file("kunde.dbf"));
    for (const char* name : {"kunde", "KUNDE", "kunde.dbf"}) EXPECT_EQ(Table::open(dir.file(name))->path(), dir.file("kunde.dbf"));
    // A file without extension is not a table of that name, as in FoxPro;
    // an extension given is taken as it stands.
    TempFolder::writeAll(dir.file("PLAIN"), "not a table");
    EXPECT_THROW(Table::open(dir.file("plain")), Error);
    std::filesystem::copy_file(dir.file("kunde.dbf"), dir.file("KOPI.TMP"));
    std::filesystem::copy_file(dir.file("KUNDE.FPT"), dir.file("KOPI.FPT"));
    EXPECT_EQ(Table::open(dir.file("kopi.tmp"), OpenMode::Shared, true)->path(), dir.file("KOPI.TMP"));
    EXPECT_EQ(withTableExtension("/data/x.y/nmkadr"), "/data/x.y/nmkadr.DBF");
}

// ---------------------------------------------------------------------------
// Field definitions

TEST(FieldDefinitions, ParsesGroupsOfFourWithOffsets)
{
    const auto f = Table::parseFieldDefinitions("T,C,1,0,Kode,C,6,0,ANTALL,N,13,3,DATO,D,8,0,MERKNAD,M,10,0,rk,c,2,0");
    ASSERT_EQ(f.size(), 6u);
    const struct { const char* name; char type; int width, dec; uint32_t offset; } want[] = {
        {"T", 'C', 1, 0, 1}, {"KODE", 'C', 6, 0, 2}, {"ANTALL", 'N', 13, 3, 8},
        {"DATO", 'D', 8, 0, 21}, {"MERKNAD", 'M', 10, 0, 29}, {"RK", 'c', 2, 0, 39}};
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].name, want[i].name);
        EXPECT_EQ(f[i].type, want[i].type);
        EXPECT_EQ(f[i].width, want[i].width);
        EXPECT_EQ(f[i].decimals, want[i].dec);
        EXPECT_EQ(f[i].offset, want[i].offset);
    }
}

TEST(FieldDefinitions, RejectsMalformedStrings)
{
    for (const char* defs : {"", "A,C,5", "A,C,x,0", "A,C,5,0,", "A,,5,0", "A,C,-1,0", "A,C,5,0,B,N,999,0"}) {
        SCOPED_TRACE(defs);
        try {
            Table::parseFieldDefinitions(defs);
            ADD_FAILURE() << "parsed";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Syntax);
        }
    }
}

// ---------------------------------------------------------------------------
// Field values

struct ValueCase {
    const char* name;
    const char* defs;   // one field
    bool vfp;
    Value value;
    std::string stored; // the field's bytes
    Value readBack;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class FieldValues : public ::testing::TestWithParam<ValueCase> {};

bool sameValue(const Value& a, const Value& b)
{
    if (a.type != b.type) return false;
    switch (a.type) {
    case Value::Type::Char: return a.str == b.str;
    case Value::Type::Number: return a.num == b.num;
    case Value::Type::Date: return a.julian == b.julian;
    case Value::Type::Logical: return a.logical == b.logical;
    default: return true;
    }
}

TEST_P(FieldValues, AreStoredAsFoxProStoresThem)
{
    const ValueCase& c = GetParam();
    TempFolder dir;
    CreateOptions o;
    o.visualFoxPro = c.vfp;
    Table::create(dir.file("V.DBF"), Table::parseFieldDefinitions(c.defs), o);
    {
        auto t = Table::open(dir.file("V.DBF"));
        Record r = t->blank();
        t->setValue(r, 0, c.value);
        EXPECT_EQ(r.bytes().substr(1), c.stored);
        t->append(r);
    }
    auto t = Table::open(dir.file("V.DBF"));
    const Value v = t->read(1).fieldValue(0);
    EXPECT_TRUE(sameValue(v, c.readBack)) << "type " << int(v.type) << " num " << v.num << " str '" << v.str << "'";
}

const int32_t k2024 = julianFromYmd(2024, 2, 29);

INSTANTIATE_TEST_SUITE_P(
    Types, FieldValues,
    ::testing::Values(
        ValueCase{"CharPadded", "A,C,6,0", false, Value::chars("\x92rf"), "\x92rf   ", Value::chars("\x92rf   ")},
        ValueCase{"CharCut", "A,C,3,0", false, Value::chars("abcdef"), "abc", Value::chars("abc")},
        ValueCase{"CharNull", "A,C,3,0", false, Value{}, "   ", Value::chars("   ")},
        ValueCase{"Integer", "A,N,5,0", false, Value::number(-6364), "-6364", Value::number(-6364)},
        ValueCase{"Decimals", "A,N,8,2", false, Value::number(3.14159), "    3.14", Value::number(3.14)},
        ValueCase{"FewerDecimalsToFit", "A,N,5,2", false, Value::number(123.456), "123.5", Value::number(123.5)},
        ValueCase{"FloatType", "A,F,6,1", false, Value::number(-0.25), "  -0.2", Value::number(-0.2)},
        ValueCase{"NumberNull", "A,N,4,0", false, Value{}, "    ", Value::number(0)},
        ValueCase{"Date", "A,D,8,0", false, Value::date(k2024), "20240229", Value::date(k2024)},
        ValueCase{"EmptyDate", "A,D,8,0", false, Value::date(0), "        ", Value::date(0)},
        ValueCase{"True", "A,L,1,0", false, Value::boolean(true), "T", Value::boolean(true)},
        ValueCase{"False", "A,L,1,0", false, Value::boolean(false), "F", Value::boolean(false)},
        ValueCase{"VfpInteger", "A,I,4,0", true, Value::number(-2), std::string("\xFE\xFF\xFF\xFF", 4),
                  Value::number(-2)},
        ValueCase{"VfpDouble", "A,B,8,0", true, Value::number(0.5), std::string("\0\0\0\0\0\0\xE0\x3F", 8),
                  Value::number(0.5)},
        ValueCase{"VfpCurrency", "A,Y,8,0", true, Value::number(1.5), std::string("\x98\x3A\0\0\0\0\0\0", 8),
                  Value::number(1.5)},
        ValueCase{"VfpDateTime", "A,T,8,0", true, Value::date(2451545), std::string("\x59\x68\x25\0\0\0\0\0", 8),
                  Value::date(2451545)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldValues, WrongTypesAndOverflowAreRefused)
{
    TempFolder dir;
    Table::create(dir.file("V.DBF"), Table::parseFieldDefinitions("C,C,3,0,N,N,3,0,D,D,8,0,L,L,1,0,M,M,10,0"));
    auto t = Table::open(dir.file("V.DBF"));
    Record r = t->blank();
    const std::string before = r.bytes();
    const struct { int field; Value v; Error::Kind kind; } cases[] = {
        {0, Value::number(1), Error::Kind::Type},     {1, Value::chars("1"), Error::Kind::Type},
        {2, Value::boolean(true), Error::Kind::Type}, {3, Value::date(5), Error::Kind::Type},
        {1, Value::number(1000), Error::Kind::Invalid}, {1, Value::number(-100), Error::Kind::Invalid},
        {4, Value::chars("x"), Error::Kind::Invalid},  {9, Value::chars("x"), Error::Kind::NotFound},
    };
    for (const auto& c : cases) {
        try {
            t->setValue(r, c.field, c.v);
            ADD_FAILURE() << "field " << c.field << " accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << "field " << c.field;
        }
    }
    EXPECT_EQ(r.bytes(), before);
}

TEST(FieldValues, NullFlagsOfVisualFoxProTables)
{
    // A VFP table with two nullable fields and the hidden _NullFlags field.
    TempFolder dir;
    std::string h(32, '\0');
    h[0] = 0x30;
    h[8] = char(32 + 3 * 32 + 1 + 263);
    h[9] = char((32 + 3 * 32 + 1 + 263) >> 8);
    h[10] = 1 + 5 + 4 + 1;
    auto field = [](const char* name, char type, int offset, int width, int flags) {
        std::string d(32, '\0');
        std::memcpy(d.data(), name, std::strlen(name));
        d[11] = type;
        d[12] = char(offset);
        d[16] = char(width);
        d[18] = char(flags);
        return d;
    };
    h += field("A", 'C', 1, 5, 0x02) + field("B", 'N', 6, 4, 0x02) + field("_NullFlags", '0', 10, 1, 0x05);
    h += '\r' + std::string(263, '\0');
    h += std::string(" abc    12") + char(0x01); // A is null
    h += std::string(" xyz     7") + char(0x02); // B is null
    h += char(0x1A);
    h[4] = 2;
    TempFolder::writeAll(dir.file("N.DBF"), h);

    auto t = Table::open(dir.file("N.DBF"));
    ASSERT_EQ(t->schema().fields.size(), 3u);
    EXPECT_EQ(t->read(1).fieldValue(0).type, Value::Type::Null);
    EXPECT_EQ(t->read(1).fieldValue(1).num, 12);
    EXPECT_EQ(t->read(2).fieldValue(0).str, "xyz  ");
    EXPECT_EQ(t->read(2).fieldValue(1).type, Value::Type::Null);
    Record r = t->read(1);
    t->setValue(r, 0, Value::chars("ny"));
    t->setValue(r, 1, Value{});
    t->write(r);
    const Record back = t->read(1);
    EXPECT_EQ(back.fieldValue(0).str, "ny   ");
    EXPECT_EQ(back.fieldValue(1).type, Value::Type::Null);
    EXPECT_EQ(uint8_t(back.bytes()[10]), 0x02);
}

// A Visual FoxPro table with an autoincrementing integer field ID (next 5, step 2).
std::string autoIncrementTable(const TempFolder& dir)
{
    const std::string path = dir.file("AUTO.DBF");
    Table::create(path, Table::parseFieldDefinitions("ID,I,4,0,NAVN,C,4,0"), [] {
        CreateOptions o;
        o.visualFoxPro = true;
        return o;
    }());
    std::string b = TempFolder::readAll(path);
    b[0] = 0x31;
    b[32 + 18] = char(b[32 + 18] | 0x08);
    b[32 + 19] = 5;
    b[32 + 23] = 2;
    TempFolder::writeAll(path, b);
    return path;
}

TEST(Append, FillsAutoIncrementingFields)
{
    for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive");
        TempFolder dir;
        const std::string path = autoIncrementTable(dir);
        {
            auto t = Table::open(path, mode);
            for (int i = 0; i < 3; ++i) {
                Record r = t->blank();
                t->append(r);
                EXPECT_EQ(r.fieldValue(0).num, 5 + 2 * i);
            }
        }
        // Another handle continues where the first left off.
        auto t = Table::open(path);
        auto other = Table::open(path);
        Record r = t->blank();
        t->append(r);
        EXPECT_EQ(r.fieldValue(0).num, 11);
        Record r2 = other->blank();
        other->append(r2);
        EXPECT_EQ(r2.fieldValue(0).num, 13);
        ASSERT_TRUE(t->lockFile());
        Record r3 = t->blank();
        t->append(r3);
        t->unlockFile();
        EXPECT_EQ(r3.fieldValue(0).num, 15);
        const std::string bytes = TempFolder::readAll(path);
        EXPECT_EQ(uint8_t(bytes[32 + 19]), 17);
        EXPECT_EQ(le32(bytes, 4), 6u);
    }
}

// ---------------------------------------------------------------------------
// Appends and writes

TEST(Append, KeepsCountDateAndEndMarkInStep)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("A.DBF"));
    Environment env;
    env.today = julianFromYmd(2026, 12, 13);
    t->setEnvironment(env);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(addRow(*t, "rad" + std::to_string(i), i, "memo " + std::to_string(i)), uint32_t(i));

    const std::string bytes = TempFolder::readAll(dir.file("A.DBF"));
    const uint16_t hl = le16(bytes, 8), rl = le16(bytes, 10);
    EXPECT_EQ(le32(bytes, 4), 3u);
    EXPECT_EQ(uint8_t(bytes[1]), 126); // FoxPro 2: years since 1900
    EXPECT_EQ(uint8_t(bytes[2]), 12);
    EXPECT_EQ(uint8_t(bytes[3]), 13);
    ASSERT_EQ(bytes.size(), size_t(hl) + 3u * rl + 1);
    EXPECT_EQ(bytes.back(), 0x1A);
    EXPECT_EQ(bytes.substr(hl, 11), " rad1      ");

    auto again = Table::open(dir.file("a.DBF"));
    ASSERT_EQ(again->recordCount(), 3u);
    const Record r = again->read(2);
    EXPECT_EQ(r.fieldValue(again->schema().find("navn")).str, "rad2      ");
    EXPECT_EQ(r.fieldValue(again->schema().find("merknad")).str, "memo 2");
    EXPECT_EQ(r.fieldValue(again->schema().find("antall")).num, 2);
}

TEST(Append, OtherHandlesSeeItAfterRefresh)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    auto reader = Table::open(dir.file("A.DBF"));
    auto writer = Table::open(dir.file("A.DBF"));
    addRow(*writer, "en", 1);
    EXPECT_EQ(reader->recordCount(), 0u);
    reader->refresh();
    EXPECT_EQ(reader->recordCount(), 1u);
    // Reading past the known count looks at the header again.
    addRow(*writer, "to", 2);
    EXPECT_EQ(reader->read(2).fieldValue(0).str, "to        ");

    // A change written by one handle is seen by the other after refresh.
    Record r = writer->read(1);
    writer->setValue(r, 0, Value::chars("endret"));
    writer->write(r);
    reader->refresh();
    EXPECT_EQ(reader->read(1).fieldValue(0).str, "endret    ");
}

// Shared use keeps records read a moment ago; what makes a record current is
// what FoxPro's protocol says: a lock on it, a refresh, or this handle's own
// write. A record past the block read earlier is read when asked for.
TEST(SharedReads, ALockedOrRefreshedRecordIsReadFromTheFile)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    auto reader = Table::open(dir.file("A.DBF"));
    auto writer = Table::open(dir.file("A.DBF"));
    for (int i = 1; i <= 50; ++i) addRow(*writer, "r" + std::to_string(i), i);
    reader->refresh();
    for (uint32_t r = 1; r <= 50; ++r) reader->read(r);  // all held now
    auto rename = [&](uint32_t recno, const std::string& name) {
        Record rec = writer->read(recno);
        writer->setValue(rec, 0, Value::chars(name));
        writer->write(rec);
    };
    rename(5, "endret");
    ASSERT_TRUE(reader->lockRecord(5));
    EXPECT_EQ(reader->read(5).fieldValue(0).str, "endret    ");
    reader->unlockRecord(5);
    rename(6, "igjen");
    reader->refresh();
    EXPECT_EQ(reader->read(6).fieldValue(0).str, "igjen     ");
    // Its own write is what it reads next.
    Record mine = reader->read(7);
    reader->setValue(mine, 0, Value::chars("egen"));
    reader->write(mine);
    EXPECT_EQ(reader->read(7).fieldValue(0).str, "egen      ");
    addRow(*writer, "ny", 51);
    EXPECT_EQ(reader->read(51).fieldValue(0).str, "ny        ");
}

// Records read back as last written, whatever the order of reading (in
// record order, at random, the same one again) and whichever way the mode
// reads them; exclusive use also across a zap.
TEST(Records, ReadAsLastWrittenInEveryOrderAndMode)
{
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
        SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "exclusive");
        TempFolder dir;
        Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions("NAVN,C,10,0,ANTALL,N,7,0"));
        auto t = Table::open(dir.file("A.DBF"), mode);
        std::map<uint32_t, std::string> model;
        std::mt19937 rng(11);
        auto check = [&](uint32_t r) {
            ASSERT_EQ(t->read(r).fieldValue(0).str, model.at(r)) << "record " << r;
        };
        for (int round = 0; round < (mode == OpenMode::Exclusive ? 2 : 1); ++round) {
            for (int step = 0; step < 3000; ++step) {
                const uint32_t n = t->recordCount();
                const unsigned op = rng() % 6;
                if (n == 0 || op == 0) {
                    std::string name = "n" + std::to_string(step);
                    name.resize(10, ' ');
                    model[addRow(*t, name, step)] = name;
                } else if (op == 1) {
                    const uint32_t r = 1 + rng() % n;
                    Record rec = t->read(r);
                    std::string name = "w" + std::to_string(step);
                    name.resize(10, ' ');
                    t->setValue(rec, 0, Value::chars(name));
                    t->write(rec);
                    model[r] = name;
                } else if (op == 2) {
                    const uint32_t from = 1 + rng() % n;
                    for (uint32_t r = from; r <= n && r < from + 50; ++r) check(r);
                } else {
                    check(1 + rng() % n);
                }
            }
            for (uint32_t r = 1; r <= t->recordCount(); ++r) check(r);
            if (mode == OpenMode::Exclusive && round == 0) {
                t->zap();
                model.clear();
                EXPECT_THROW(t->read(1), Error);
            }
        }
    }
}

TEST(Records, OutOfRangeAndWrongLengthAreRefused)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("A.DBF"));
    addRow(*t, "en", 1);
    for (uint32_t recno : {0u, 2u, 100u}) {
        try {
            t->read(recno);
            ADD_FAILURE() << recno;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::NotFound);
        }
    }
    Record r = t->read(1);
    r.bytes().pop_back();
    EXPECT_THROW(t->write(r), Error);
    EXPECT_THROW(t->append(r), Error);
    EXPECT_EQ(t->recordCount(), 1u);
}

TEST(Records, DeleteAndRecallMarkTheFlagByte)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("A.DBF"));
    addRow(*t, "en", 1);
    addRow(*t, "to", 2);
    t->setDeleted(2, true);
    EXPECT_TRUE(t->read(2).deleted());
    EXPECT_FALSE(t->read(1).deleted());
    const std::string bytes = TempFolder::readAll(dir.file("A.DBF"));
    const uint16_t hl = le16(bytes, 8), rl = le16(bytes, 10);
    EXPECT_EQ(bytes[hl + rl], '*');
    t->setDeleted(2, false);
    EXPECT_FALSE(t->read(2).deleted());
}

TEST(Records, ReadOnlyTablesAreNeverWritten)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    { auto t = Table::open(dir.file("A.DBF")); addRow(*t, "en", 1, "m"); }
    const std::string before = TempFolder::readAll(dir.file("A.DBF"));
    auto t = Table::open(dir.file("A.DBF"), OpenMode::Shared, true);
    Record r = t->read(1);
    EXPECT_THROW(t->write(r), Error);
    EXPECT_THROW(t->append(r), Error);
    EXPECT_THROW(t->setDeleted(1, true), Error);
    EXPECT_THROW(t->setMemo(r, 4, "x"), Error);
    EXPECT_FALSE(t->lockRecord(1));
    EXPECT_EQ(TempFolder::readAll(dir.file("A.DBF")), before);
}

// ---------------------------------------------------------------------------
// Index hooks

struct RecordingHook : IndexHook {
    std::vector<std::string> events;
    void recordAppended(uint32_t recno, const std::string& rec, bool) override
    {
        events.push_back("append " + std::to_string(recno) + " " + rec.substr(0, 4));
    }
    void recordChanged(uint32_t recno, const std::string& before, const std::string& after) override
    {
        events.push_back("change " + std::to_string(recno) + " " + before.substr(0, 4) + ">" + after.substr(0, 4));
    }
    void tableRebuilt() override { events.push_back("rebuilt"); }
};

TEST(IndexHooks, AreToldOfEveryWrite)
{
    TempFolder dir;
    Table::create(dir.file("A.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("A.DBF"), OpenMode::Exclusive);
    RecordingHook hook;
    t->addIndexHook(&hook);
    addRow(*t, "abc", 1);
    Record r = t->read(1);
    t->setValue(r, 0, Value::chars("xyz"));
    t->write(r);
    t->setDeleted(1, true);
    t->pack();
    t->zap();
    t->removeIndexHook(&hook);
    addRow(*t, "def", 1);
    const std::vector<std::string> want = {"append 1  abc", "change 1  abc> xyz", "change 1  xyz>*xyz", "rebuilt",
                                           "rebuilt"};
    EXPECT_EQ(hook.events, want);
}

// ---------------------------------------------------------------------------
// Damaged files

struct DamageCase {
    const char* name;
    // Changes the bytes of a good table file.
    void (*damage)(std::string& dbf);
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedTable, IsRefusedAndLeftAsItWas)
{
    TempFolder dir;
    Table::create(dir.file("D.DBF"), Table::parseFieldDefinitions(kDefs));
    {
        auto t = Table::open(dir.file("D.DBF"));
        addRow(*t, "en", 1, "memo");
        addRow(*t, "to", 2);
    }
    std::string bytes = TempFolder::readAll(dir.file("D.DBF"));
    GetParam().damage(bytes);
    TempFolder::writeAll(dir.file("D.DBF"), bytes);
    const std::string memoBefore = TempFolder::readAll(dir.file("D.FPT"));
    try {
        auto t = Table::open(dir.file("D.DBF"));
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Damaged) << e.what();
        EXPECT_NE(std::string(e.what()).find("D.DBF"), std::string::npos) << e.what();
    }
    EXPECT_EQ(TempFolder::readAll(dir.file("D.DBF")), bytes);
    EXPECT_EQ(TempFolder::readAll(dir.file("D.FPT")), memoBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedTable,
    ::testing::Values(
        DamageCase{"ShortHeader", [](std::string& b) { b.resize(20); }},
        DamageCase{"CountBeyondFile", [](std::string& b) { b[4] = 3; }},
        DamageCase{"HugeCount", [](std::string& b) { b[7] = 0x7F; }},
        DamageCase{"HeaderLengthBeyondFile", [](std::string& b) { b[9] = char(0x7F); }},
        DamageCase{"TruncatedRecords", [](std::string& b) { b.resize(b.size() - 10); }},
        DamageCase{"FieldBeyondRecord", [](std::string& b) { b[32 + 16] = char(200); }},
        DamageCase{"UnknownType", [](std::string& b) { b[0] = 0x42; }},
        DamageCase{"ZeroWidthField", [](std::string& b) { b[32 + 16] = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedMemo, BadPointersAreReportedAndStopAllWrites)
{
    struct Case { const char* name; const char* pointer; };
    const Case cases[] = {{"PastEnd", "    999999"}, {"IntoHeader", "         3"}, {"NotDigits", "   12x4567"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        Table::create(dir.file("D.DBF"), Table::parseFieldDefinitions(kDefs));
        {
            auto t = Table::open(dir.file("D.DBF"));
            addRow(*t, "en", 1, "memo");
        }
        std::string bytes = TempFolder::readAll(dir.file("D.DBF"));
        const uint16_t hl = le16(bytes, 8);
        bytes.replace(hl + 1 + 10 + 7 + 8 + 1, 10, c.pointer);
        TempFolder::writeAll(dir.file("D.DBF"), bytes);
        const std::string memoBefore = TempFolder::readAll(dir.file("D.FPT"));

        auto t = Table::open(dir.file("D.DBF"));
        Record r = t->read(1);
        try {
            r.fieldValue(4);
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
        }
        // Once a check failed, the table is written no more.
        EXPECT_THROW(t->write(r), Error);
        Record n = t->blank();
        EXPECT_THROW(t->append(n), Error);
        EXPECT_EQ(TempFolder::readAll(dir.file("D.DBF")), bytes);
        EXPECT_EQ(TempFolder::readAll(dir.file("D.FPT")), memoBefore);
    }
}

TEST(DamagedTable, AFileCutShortWhileOpenIsReportedAndLeftAlone)
{
    TempFolder dir;
    Table::create(dir.file("D.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("D.DBF"));
    for (int i = 0; i < 3; ++i) addRow(*t, "rad", i);
    t->refresh();
    std::filesystem::resize_file(dir.file("D.DBF"), std::filesystem::file_size(dir.file("D.DBF")) - 20);
    const std::string bytes = TempFolder::readAll(dir.file("D.DBF"));
    EXPECT_NO_THROW(t->read(1));
    try {
        t->read(3);
        ADD_FAILURE() << "read";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Damaged);
    }
    Record r = t->read(1);
    EXPECT_THROW(t->write(r), Error);
    EXPECT_THROW(t->append(r), Error);
    EXPECT_EQ(TempFolder::readAll(dir.file("D.DBF")), bytes);
}

TEST(DamagedMemo, MissingMemoFileIsReported)
{
    TempFolder dir;
    Table::create(dir.file("D.DBF"), Table::parseFieldDefinitions(kDefs));
    std::filesystem::remove(dir.file("D.FPT"));
    try {
        Table::open(dir.file("D.DBF"));
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::NotFound);
    }
}

// ---------------------------------------------------------------------------
// Pack and zap

TEST(Pack, KeepsEveryLiveRecordAndMemo)
{
    for (bool vfp : {false, true}) {
        SCOPED_TRACE(vfp ? "vfp" : "fox2");
        TempFolder dir;
        CreateOptions o;
        o.visualFoxPro = vfp;
        Table::create(dir.file("P.DBF"), Table::parseFieldDefinitions(kDefs), o);
        std::map<std::string, std::string> kept;
        {
            auto t = Table::open(dir.file("P.DBF"));
            for (int i = 1; i <= 40; ++i) {
                const std::string memo = i % 3 ? std::string(size_t(i * 37), char('a' + i % 26)) : std::string();
                addRow(*t, "r" + std::to_string(i), i, memo);
                if (i % 4 == 0) t->setDeleted(uint32_t(i), true);
                else kept["r" + std::to_string(i)] = memo;
            }
            // A memo changed twice leaves dead blocks behind; pack drops them.
            Record r = t->read(1);
            t->setMemo(r, 4, "ny tekst");
            t->write(r);
            kept["r1"] = "ny tekst";
        }
        const auto memoSizeBefore = std::filesystem::file_size(dir.file("P.FPT"));
        auto t = Table::open(dir.file("P.DBF"), OpenMode::Exclusive);
        t->pack();
        EXPECT_EQ(t->recordCount(), kept.size());
        EXPECT_LT(std::filesystem::file_size(dir.file("P.FPT")), memoSizeBefore);
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            const Record rec = t->read(r);
            std::string name = rec.fieldValue(0).str;
            name.erase(name.find(' '));
            ASSERT_TRUE(kept.count(name)) << name;
            EXPECT_FALSE(rec.deleted());
            EXPECT_EQ(rec.fieldValue(4).str, kept[name]) << name;
            kept.erase(name);
        }
        EXPECT_TRUE(kept.empty());
        // No private copies are left behind, and the table still takes appends.
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"P.DBF", "P.FPT"}));
        addRow(*t, "etter", 1, "etter pakking");
        t.reset();
        auto again = Table::open(dir.file("P.DBF"));
        EXPECT_EQ(again->read(again->recordCount()).fieldValue(4).str, "etter pakking");
        EXPECT_EQ(again->typeByte(), vfp ? 0x30 : 0xF5);
    }
}

TEST(Pack, NeedsExclusiveUseAndASoundTable)
{
    TempFolder dir;
    Table::create(dir.file("P.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("P.DBF"));
    addRow(*t, "en", 1);
    t->setDeleted(1, true);
    for (auto op : {&Table::pack, &Table::zap}) {
        try {
            (t.get()->*op)();
            ADD_FAILURE() << "ran in shared use";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Invalid);
        }
    }
    EXPECT_EQ(t->recordCount(), 1u);
}

TEST(Pack, AFailingMemoLeavesTheTableUntouched)
{
    TempFolder dir;
    Table::create(dir.file("P.DBF"), Table::parseFieldDefinitions(kDefs));
    {
        auto t = Table::open(dir.file("P.DBF"));
        addRow(*t, "en", 1, "a");
        addRow(*t, "to", 2, "b");
        t->setDeleted(1, true);
    }
    std::string bytes = TempFolder::readAll(dir.file("P.DBF"));
    const uint16_t hl = le16(bytes, 8), rl = le16(bytes, 10);
    bytes.replace(hl + rl + 1 + 10 + 7 + 8 + 1, 10, "    888888");
    TempFolder::writeAll(dir.file("P.DBF"), bytes);
    const std::string memo = TempFolder::readAll(dir.file("P.FPT"));
    auto t = Table::open(dir.file("P.DBF"), OpenMode::Exclusive);
    EXPECT_THROW(t->pack(), Error);
    t.reset();
    EXPECT_EQ(TempFolder::readAll(dir.file("P.DBF")), bytes);
    EXPECT_EQ(TempFolder::readAll(dir.file("P.FPT")), memo);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(Zap, EmptiesTableAndMemoFile)
{
    TempFolder dir;
    Table::create(dir.file("Z.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("Z.DBF"), OpenMode::Exclusive);
    for (int i = 0; i < 5; ++i) addRow(*t, "x", i, "memo");
    t->zap();
    EXPECT_EQ(t->recordCount(), 0u);
    t.reset();
    const std::string bytes = TempFolder::readAll(dir.file("Z.DBF"));
    EXPECT_EQ(bytes.size(), size_t(le16(bytes, 8)) + 1);
    EXPECT_EQ(le32(bytes, 4), 0u);
    EXPECT_EQ(std::filesystem::file_size(dir.file("Z.FPT")), 512u);
    auto again = Table::open(dir.file("Z.DBF"));
    EXPECT_EQ(addRow(*again, "ny", 1, "ny memo"), 1u);
    EXPECT_EQ(again->read(1).fieldValue(4).str, "ny memo");
}

// ---------------------------------------------------------------------------
// Exclusive use holds back the header count until flush or close

TEST(Exclusive, HeaderIsWrittenOnFlushAndClose)
{
    TempFolder dir;
    Table::create(dir.file("E.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("E.DBF"), OpenMode::Exclusive);
    addRow(*t, "en", 1, "m");
    t->flush();
    EXPECT_EQ(le32(TempFolder::readAll(dir.file("E.DBF")), 4), 1u);
    addRow(*t, "to", 2, "mm");
    t.reset();
    EXPECT_EQ(le32(TempFolder::readAll(dir.file("E.DBF")), 4), 2u);
    auto again = Table::open(dir.file("E.DBF"));
    EXPECT_EQ(again->read(2).fieldValue(4).str, "mm");
    EXPECT_EQ(addRow(*again, "tre", 3, "mmm"), 3u);
    EXPECT_EQ(again->read(1).fieldValue(4).str, "m");
}

// ---------------------------------------------------------------------------
// Other engines read what we write

TEST(Interchange, PythonDbfReadsOurTables)
{
    const char* python = "/usr/bin/python3";
    if (!std::filesystem::exists(python) ||
        std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-dbf is not installed";
    for (bool vfp : {false, true}) {
        SCOPED_TRACE(vfp ? "vfp" : "fox2");
        TempFolder dir;
        CreateOptions o;
        o.visualFoxPro = vfp;
        Table::create(dir.file("X.DBF"), Table::parseFieldDefinitions(kDefs), o);
        {
            auto t = Table::open(dir.file("X.DBF"));
            const int32_t d = julianFromYmd(2026, 12, 13);
            for (int i = 0; i < 3; ++i) {
                Record r = t->blank();
                t->setValue(r, 0, Value::chars(i == 1 ? "bl\x86" "b\x91r" : "rad" + std::to_string(i)));
                t->setValue(r, 1, Value::number(i * 10.25 - 5));
                t->setValue(r, 2, Value::date(i == 2 ? 0 : d + i));
                t->setValue(r, 3, Value::boolean(i == 1));
                t->setMemo(r, 4, i == 0 ? std::string() : std::string(size_t(100 * i), char('a' + i)));
                t->append(r);
            }
            t->setDeleted(3, true);
        }
        const std::string script = dir.file("read.py");
        TempFolder::writeAll(script,
            "import dbf, sys\n"
            "t = dbf.Table(sys.argv[1], codepage='cp850'); t.open()\n"
            "out = open(sys.argv[2], 'w', encoding='utf-8')\n"
            "for r in t:\n"
            "    out.write('%s|%s|%s|%s|%d|%s\\n' % (r.navn.strip(), r.antall, r.dato, r.ok, len(r.merknad),"
            " dbf.is_deleted(r)))\n");
        const std::string cmd = std::string(python) + " " + script + " " + dir.file("X.DBF") + " " +
                                dir.file("out.txt") + " 2>" + dir.file("err.txt");
        ASSERT_EQ(std::system(cmd.c_str()), 0) << TempFolder::readAll(dir.file("err.txt"));
        EXPECT_EQ(TempFolder::readAll(dir.file("out.txt")),
                  "rad0|-5.0|2026-12-13|False|0|False\n"
                  "blåbær|5.25|2026-12-14|True|100|False\n"
                  "rad2|15.5|None|False|200|True\n");
    }
}

// ---------------------------------------------------------------------------
// Filters

TEST(Filters, DeletedBitmapAndExpressionsCombine)
{
    TempFolder dir;
    Table::create(dir.file("F.DBF"), Table::parseFieldDefinitions(kDefs));
    auto t = Table::open(dir.file("F.DBF"));
    const char* names[] = {"A1", "A2", "B1", "A3", "B2", "A4"};
    for (int i = 0; i < 6; ++i) addRow(*t, names[i], i + 1);
    t->setDeleted(4, true); // A3
    auto passing = [&] {
        std::string s;
        for (uint32_t r = 1; r <= t->recordCount(); ++r)
            if (t->passes(t->read(r))) s += std::to_string(r);
        EXPECT_EQ(t->countPassing(), s.size());
        return s;
    };
    EXPECT_EQ(passing(), "123456");
    EXPECT_FALSE(t->hasFilter());
    t->setHideDeleted(true);
    EXPECT_TRUE(t->hasFilter());
    EXPECT_EQ(passing(), "12356");
    t->setBaseFilter("NAVN=\"A\"");
    EXPECT_EQ(passing(), "126");
    t->setQuery("antall > 1 .and. Navn <> \"A4\"");
    EXPECT_EQ(passing(), "2");
    t->setQuery("");
    auto bits = std::make_shared<std::vector<bool>>(7, false);
    (*bits)[1] = (*bits)[6] = (*bits)[3] = true;
    t->setBitmap(bits);
    EXPECT_EQ(passing(), "16");
    t->setBitmap(nullptr);
    t->setHideDeleted(false);
    EXPECT_EQ(passing(), "1246");
    // Filters are compiled again under a new environment: with Exact on,
    // "A1" no longer equals "A".
    Environment exact;
    exact.exact = true;
    t->setEnvironment(exact);
    EXPECT_EQ(passing(), "");
    t->setEnvironment({});
    EXPECT_EQ(passing(), "1246");
    // A filter that does not compile leaves the one in force.
    EXPECT_THROW(t->setBaseFilter("NAVN=\"A"), Error);
    EXPECT_THROW(t->setQuery("UKJENT > 1"), Error);
    EXPECT_EQ(passing(), "1246");
    t->setBaseFilter("");
    EXPECT_EQ(passing(), "123456");
    EXPECT_FALSE(t->hasFilter());
}

// ---------------------------------------------------------------------------
// A table known by its header only

// The header of a table another program wrote (a FoxPro 2 and a Visual
// FoxPro one, both with memos), taken alone: records of the file decode to
// the values the file's own table gives, a blank record and a field set are
// the bytes it makes, and what needs the file is refused.
TEST(TableFromHeader, DecodesAndEncodesRecordsAsTheFilesOwnTableAndNeedsNoFile)
{
    for (const char* name : {"fox2_1k.dbf", "vfp1k.dbf"}) {
        SCOPED_TRACE(name);
        TempFolder dir;
        for (const char* ext : {".dbf", ".fpt"}) {
            const std::string base = std::string(name).substr(0, std::strlen(name) - 4) + ext;
            std::filesystem::copy_file(std::string(ZV_FIXTURES_DIR) + "/xbase/" + base, dir.file(base));
        }
        auto file = Table::open(dir.file(name), OpenMode::Shared, true);
        std::string header = TempFolder::readAll(file->path());
        ASSERT_GE(header.size(), 32u);
        header.resize(le16(header, 8));
        header[7] = char(0xFF);   // a count the header names is not taken
        auto described = Table::fromHeader(header, "DEMO/" + std::string(name));
        const Schema& s = described->schema();
        ASSERT_EQ(s.fields.size(), file->schema().fields.size());
        for (size_t i = 0; i < s.fields.size(); ++i) {
            EXPECT_EQ(s.fields[i].name, file->schema().fields[i].name);
            EXPECT_EQ(s.fields[i].type, file->schema().fields[i].type);
            EXPECT_EQ(s.fields[i].offset, file->schema().fields[i].offset);
        }
        EXPECT_EQ(described->blank().bytes(), file->blank().bytes());
        EXPECT_EQ(described->recordCount(), 0u);
        for (uint32_t recno : {1u, 2u, 500u, file->recordCount()}) {
            const Record stored = file->read(recno);
            const Record decoded(*described, recno, stored.bytes());
            for (size_t i = 0; i < s.fields.size(); ++i) {
                if (s.fields[i].isMemo()) continue;
                const Value a = decoded.fieldValue(int(i)), b = stored.fieldValue(int(i));
                EXPECT_EQ(int(a.type), int(b.type)) << recno << " " << s.fields[i].name;
                EXPECT_EQ(a.str, b.str) << recno << " " << s.fields[i].name;
                EXPECT_EQ(a.num, b.num) << recno << " " << s.fields[i].name;
                EXPECT_EQ(a.julian, b.julian) << recno << " " << s.fields[i].name;
            }
            Record mine = decoded, theirs = stored;
            const int text = s.find("TEKST");
            ASSERT_GE(text, 0);
            described->setValue(mine, text, Value::chars("Endret"));
            file->setValue(theirs, text, Value::chars("Endret"));
            EXPECT_EQ(mine.bytes(), theirs.bytes());
        }
        Record r = described->blank();
        EXPECT_THROW(described->read(1), Error);
        EXPECT_THROW(described->append(r), Error);
        const int memo = s.find("MERKNAD");
        ASSERT_GE(memo, 0);
        EXPECT_THROW(described->setMemo(r, memo, "tekst"), Error);
        EXPECT_EQ(described->memo(r, memo), "");
    }
    // A header that cannot be right is refused as damaged.
    try {
        Table::fromHeader(std::string(40, '\x03'), "DEMO/FEIL.DBF");
        ADD_FAILURE() << "a damaged header was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Damaged);
        EXPECT_EQ(e.file(), "DEMO/FEIL.DBF");
    }
}

} // namespace
} // namespace xb
