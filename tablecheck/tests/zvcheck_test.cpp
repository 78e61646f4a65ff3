// The table-check library as the program uses it: loaded at run time and
// bound by name, on tables built in a private folder.
#include "core/zvTableConst.h"
#include "testsupport/ReferenceFiles.h"
#include "foreign/ForeignProgram.h"
#include "tablecheck/CheckDefs.h"

#include "sys/testing/TestDialogs.h"
#include "textfold/testing/BindUp.h"
#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/Table.h"

#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using zv::sys::DialogButton;

const char* kFields = "KODE,C,6,0,TEKST,C,30,0,ANTALL,N,5,0,PRIS,N,9,2,DATO,D,8,0,MERKNAD,M,10,0";
const char* kIndexes = "KODE,KODE,TEKST,UP(TEKST),DATO,DTOS(DATO)+KODE";

struct Row {
    std::string kode, tekst;
    double antall, pris;
    int32_t dato;
    std::string merknad;
    bool deleted = false;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int byte29(const std::string& path)
{
    const std::string b = readFile(path);
    return b.size() > 29 ? static_cast<unsigned char>(b[29]) : -1;
}

std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ZvCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        // This program's own engine reads the tags too, with UP bound as the
        // program binds it.
        zv::testing::bindUpThroughRegistration();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        dll = &CheckDll();
        ASSERT_TRUE(dll->loaded);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    void makeTable(const std::string& file, const std::string& defs, const std::vector<Row>& rows)
    {
        xb::Table::create(file, xb::Table::parseFieldDefinitions(defs));
        auto t = xb::Table::open(file, xb::OpenMode::Exclusive);
        const xb::Schema& s = t->schema();
        for (const Row& r : rows) {
            xb::Record rec = t->blank();
            auto set = [&](const char* name, const xb::Value& v) {
                const int i = s.find(name);
                if (i >= 0) t->setValue(rec, i, v);
            };
            set("KODE", xb::Value::chars(r.kode));
            set("TEKST", xb::Value::chars(r.tekst));
            set("ANTALL", xb::Value::number(r.antall));
            set("PRIS", xb::Value::number(r.pris));
            set("DATO", xb::Value::date(r.dato));
            const int m = s.find("MERKNAD");
            if (m >= 0 && !r.merknad.empty()) t->setMemo(rec, m, r.merknad);
            const uint32_t n = t->append(rec);
            if (r.deleted) t->setDeleted(n, true);
        }
    }

    std::vector<Row> sampleRows() const
    {
        return {
            {"A1", "\222r\233", 1, 10.5, xb::julianFromYmd(2020, 1, 2), "kort"},
            {"B2", "slettet", 2, 0, xb::julianFromYmd(2021, 3, 4), "", true},
            {"C3", "\206sen", 3, 99999.99, xb::julianFromYmd(1999, 12, 31), std::string(70000, 'x')},
            {"D4", "M\201ller", 0, -5.25, xb::kEmptyDate, ""},
        };
    }

    zv::sys::TestDialogs dialogs;
    QTemporaryDir dir;
    std::string folder;
    TCheckDll* dll = nullptr;
};

TEST_F(ZvCheck, AmAloneOnMissingClosedAndOpenTables)
{
    const std::string dbf = path("NMK50.DBF");
    EXPECT_TRUE(dll->AmAlone(dbf.c_str()));
    makeTable(dbf, kFields, {});
    EXPECT_TRUE(dll->AmAlone(dbf.c_str()));
    {
        auto other = xb::Table::open(dbf, xb::OpenMode::Shared);
        EXPECT_FALSE(dll->AmAlone(dbf.c_str()));
    }
    EXPECT_TRUE(dll->AmAlone(path("nmk50.dbf").c_str()));
}

TEST_F(ZvCheck, NewTableIsCreatedWithItsTagsAndCodePage)
{
    const std::string dbf = path("NYTAB.DBF");
    EXPECT_EQ(dll->TabForny(dbf.c_str(), kFields, kIndexes), 0);
    ASSERT_TRUE(fs::exists(dbf));
    EXPECT_EQ(byte29(dbf), 2);
    auto c = xb::Cursor::open(dbf);
    const auto tags = c->tags();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].name, "KODE");
    EXPECT_EQ(tags[1].keyExpression, "UP(TEKST)");
    EXPECT_EQ(tags[2].keyExpression, "DTOS(DATO)+KODE");
    EXPECT_EQ(c->table().schema().fields.size(), 6u);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ZvCheck, RenewalKeepsEveryLiveRecordWithMemosOfAnySize)
{
    const std::string dbf = path("NMK99.DBF");
    makeTable(dbf, kFields, sampleRows());
    // A new field in the middle, one field gone, one widened.
    const char* renewed = "KODE,C,8,0,NY,C,5,0,TEKST,C,40,0,PRIS,N,10,2,DATO,D,8,0,MERKNAD,M,10,0";
    EXPECT_EQ(dll->TabForny(dbf.c_str(), renewed, kIndexes), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(byte29(dbf), 2);

    auto c = xb::Cursor::open(dbf);
    xb::Table& t = c->table();
    ASSERT_EQ(t.recordCount(), 3u);
    const xb::Schema& s = t.schema();
    ASSERT_EQ(s.fields.size(), 6u);
    EXPECT_EQ(s.fields[1].name, "NY");
    const struct { const char* kode; const char* tekst; double pris; size_t memo; } expect[] = {
        {"A1", "\222r\233", 10.5, 4}, {"C3", "\206sen", 99999.99, 70000}, {"D4", "M\201ller", -5.25, 0}};
    for (uint32_t r = 1; r <= 3; ++r) {
        const xb::Record rec = t.read(r);
        const auto& e = expect[r - 1];
        EXPECT_EQ(rtrim(rec.fieldValue(0).str), e.kode);
        EXPECT_EQ(rtrim(rec.fieldValue(1).str), "");
        EXPECT_EQ(rtrim(rec.fieldValue(2).str), e.tekst);
        EXPECT_EQ(rec.fieldValue(3).num, e.pris);
        EXPECT_EQ(t.memo(rec, 5).size(), e.memo);
    }
    c->setOrder("TEKST");
    EXPECT_TRUE(c->seek(xb::Value::chars("]SEN")));
    EXPECT_EQ(c->recno(), 2u);
    // Nothing private is left beside the table.
    const auto names = folderNames(folder);
    EXPECT_EQ(names, (std::vector<std::string>{"NMK99.CDX", "NMK99.DBF", "NMK99.FPT"}));
}

struct RefusedCase {
    const char* name;
    const char* fields;
    const char* message;   // the start of the message shown
};

class RenewalRefused : public ZvCheck, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RenewalRefused, LeavesTheTableAsItWas)
{
    const std::string dbf = path("NMK98.DBF");
    makeTable(dbf, kFields, sampleRows());
    const std::string before = readFile(dbf);
    const std::string memoBefore = readFile(path("NMK98.FPT"));
    EXPECT_EQ(dll->TabForny(dbf.c_str(), GetParam().fields, kIndexes), -1);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QString::fromUtf8(GetParam().message)))
        << dialogs.texts()[0].toStdString();
    EXPECT_EQ(readFile(dbf), before);
    EXPECT_EQ(readFile(path("NMK98.FPT")), memoBefore);
    EXPECT_EQ(folderNames(folder), (std::vector<std::string>{"NMK98.DBF", "NMK98.FPT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenewalRefused,
    ::testing::Values(
        RefusedCase{"TextTooLong", "KODE,C,6,0,TEKST,C,3,0", "Kunne ikke kopiere feltet TEKST"},
        RefusedCase{"NumberTooWide", "KODE,C,6,0,PRIS,N,5,2", "Kunne ikke kopiere feltet PRIS"},
        RefusedCase{"DecimalsLost", "KODE,C,6,0,PRIS,N,12,1", "Kunne ikke kopiere feltet PRIS"},
        RefusedCase{"MemoIntoText", "KODE,C,6,0,MERKNAD,C,20,0", "Kunne ikke kopiere feltet MERKNAD"},
        RefusedCase{"BadType", "KODE,X,6,0", "Kunne ikke lage feltdefinisjonen \r"},
        RefusedCase{"BadTag", "KODE,C,6,0", "Kunne ikke lage indeksen TEKST"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

TEST_F(ZvCheck, NothingIsChangedWhileAnotherHasTheTableOpen)
{
    const std::string dbf = path("NMK97.DBF");
    makeTable(dbf, kFields, sampleRows());
    const std::string before = readFile(dbf);
    auto other = xb::Table::open(dbf, xb::OpenMode::Shared);
    EXPECT_EQ(dll->TabForny(dbf.c_str(), kFields, kIndexes), -1);
    EXPECT_EQ(dll->TabReindex(dbf.c_str(), kIndexes), -1);
    EXPECT_FALSE(dll->CheckStruct(dbf.c_str(), kFields, kIndexes));
    EXPECT_FALSE(dll->CheckIndex(dbf.c_str(), kIndexes));
    ASSERT_EQ(dialogs.texts().size(), 4);
    for (const QString& t : dialogs.texts())
        EXPECT_EQ(t, QString::fromStdString("Kunne ikke lage tabellobjektet!\r" + dbf + " er i bruk!\r"
                                            "Sørg for å være alene som bruker, og start opp på nytt!"));
    EXPECT_EQ(readFile(dbf), before);
}

// Another program of the family holds the table open, its open marked as
// such programs mark it on Linux: the table is not alone, nothing that needs
// it alone touches it, the message says who has it, and what the program
// saves afterwards is all in the table and under every tag.
TEST_F(ZvCheck, AnotherProgramWithTheTableOpenIsSeenAndLosesNothing)
{
    const std::string dbf = path("NMK96.DBF");
    const char* indexes = "KODE,KODE,DATO,DTOS(DATO)+KODE";
    makeTable(dbf, kFields, sampleRows());
    ASSERT_EQ(dll->TabReindex(dbf.c_str(), indexes), 4);
    const std::string before = readFile(dbf), indexBefore = readFile(path("NMK96.CDX"));
    {
        zv::testing::ForeignProgram other(dbf, "shared");
        ASSERT_TRUE(other.opened()) << other.greeting();
        EXPECT_FALSE(dll->AmAlone(dbf.c_str()));
        EXPECT_EQ(dll->TabForny(dbf.c_str(), kFields, indexes), -1);
        EXPECT_EQ(dll->TabReindex(dbf.c_str(), indexes), -1);
        EXPECT_FALSE(dll->CheckStruct(dbf.c_str(), kFields, indexes));
        EXPECT_FALSE(dll->CheckIndex(dbf.c_str(), indexes));
        ASSERT_EQ(dialogs.texts().size(), 4);
        for (const QString& t : dialogs.texts())
            EXPECT_EQ(t, QString::fromStdString("Kunne ikke lage tabellobjektet!\r" + dbf + " er i bruk av et annet "
                                                "program!\rSørg for å være alene som bruker, og start opp på nytt!"));
        EXPECT_EQ(readFile(dbf), before);
        EXPECT_EQ(readFile(path("NMK96.CDX")), indexBefore);
        EXPECT_EQ(other.command("append 300 X"), "appended 5 304");
    }
    {
        auto c = xb::Cursor::open(dbf, xb::OpenMode::Shared, true);
        EXPECT_EQ(c->table().recordCount(), 304u);
        EXPECT_TRUE(c->checkIndexes().empty());
        c->setOrder("KODE");
        EXPECT_TRUE(c->seek(xb::Value::chars("X304")));
    }
    EXPECT_TRUE(dll->AmAlone(dbf.c_str()));
}

TEST_F(ZvCheck, ADamagedTableIsReportedOnceAndLeftAlone)
{
    const std::string dbf = path("NMK88.DBF");
    {
        std::ofstream out(dbf, std::ios::binary);
        out << std::string(20, '\x03');
    }
    const std::string before = readFile(dbf);
    EXPECT_FALSE(dll->AmAlone(dbf.c_str()));
    EXPECT_EQ(dll->TabForny(dbf.c_str(), kFields, kIndexes), -1);
    EXPECT_FALSE(dll->CheckStruct(dbf.c_str(), kFields, kIndexes));
    ASSERT_EQ(dialogs.texts().size(), 3);
    for (const QString& t : dialogs.texts())
        EXPECT_TRUE(t.startsWith(QStringLiteral("zvcheck.dll feilet eksklusiv sjekk\r"))) << t.toStdString();
    EXPECT_EQ(readFile(dbf), before);
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"NMK88.DBF"});
}

struct StructCase {
    const char* name;
    const char* tableFields;
    const char* definition;
    bool checkStruct;
    bool checkStructEx;
};

class StructureComparison : public ZvCheck, public ::testing::WithParamInterface<StructCase> {};

TEST_P(StructureComparison, AgreesOrNot)
{
    const std::string dbf = path("NMK96.DBF");
    makeTable(dbf, GetParam().tableFields, {});
    const std::string before = readFile(dbf);
    EXPECT_EQ(dll->CheckStruct(dbf.c_str(), GetParam().definition, ""), GetParam().checkStruct);
    const auto exFn = reinterpret_cast<TCheckDll::TCheckStruct>(dll->library->resolve("CheckStructEx"));
    ASSERT_NE(exFn, nullptr);
    EXPECT_EQ(exFn(dbf.c_str(), GetParam().definition, ""), GetParam().checkStructEx);
    EXPECT_EQ(readFile(dbf), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureComparison,
    ::testing::Values(
        StructCase{"Same", "A,C,5,0,B,N,7,2,C,D,8,0", "A,C,5,0,B,N,7,2,C,D,8,0", true, true},
        StructCase{"TableLacksLastFields", "A,C,5,0,B,N,7,2", "A,C,5,0,B,N,7,2,C,D,8,0", true, false},
        StructCase{"FieldRemovedInside", "A,C,5,0,C,D,8,0", "A,C,5,0,B,N,7,2,C,D,8,0", false, false},
        StructCase{"TableHasMoreFields", "A,C,5,0,B,N,7,2,C,D,8,0", "A,C,5,0,B,N,7,2", false, false},
        StructCase{"Width", "A,C,6,0", "A,C,5,0", false, false},
        StructCase{"Decimals", "B,N,7,1", "B,N,7,2", false, false},
        StructCase{"Type", "A,C,8,0", "A,D,8,0", false, false},
        StructCase{"NameCaseIsOne", "FORK,C,2,0,TEKST,C,20,0", "Fork,C,2,0,Tekst,C,20,0", true, true},
        StructCase{"LowerTypeLetterDiffers", "F01,C,30,0", "f01,c,30,0", false, false},
        StructCase{"EmptyDefinition", "A,C,5,0", "", false, false}),
    [](const ::testing::TestParamInfo<StructCase>& i) { return std::string(i.param.name); });

TEST_F(ZvCheck, CheckStructCreatesAMissingTable)
{
    const std::string dbf = path("NMK95.DBF");
    EXPECT_TRUE(dll->CheckStruct(dbf.c_str(), kFields, kIndexes));
    EXPECT_TRUE(fs::exists(dbf));
    EXPECT_TRUE(fs::exists(path("NMK95.CDX")));
}

TEST_F(ZvCheck, ReindexBuildsEveryTagAndCountsRecords)
{
    const std::string dbf = path("NMK94.DBF");
    makeTable(dbf, kFields, sampleRows());
    EXPECT_EQ(dll->TabReindex(dbf.c_str(), "KODE,KODE,NAVN,UP(TEKST),U,KODE{1}"), 4);
    EXPECT_EQ(byte29(dbf), 2);
    auto c = xb::Cursor::open(dbf);
    const auto tags = c->tags();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_TRUE(tags[2].unique);
    c->setOrder("NAVN");
    EXPECT_TRUE(c->seek(xb::Value::chars("MULLER")));
    EXPECT_EQ(c->recno(), 4u);
}

// A table marked with another code page gets the mark of 850 before its
// tags are built: the keys of UPPER(TEKST) are those of the code page the
// table is read in afterwards (UPPER() maps the national letters of 850).
TEST_F(ZvCheck, ReindexSetsTheCodePageBeforeItBuildsTheTags)
{
    const std::string dbf = path("NMK95.DBF");
    xb::CreateOptions windows;
    windows.codePage = xb::CodePage::Win1252;
    xb::Table::create(dbf, xb::Table::parseFieldDefinitions("KODE,C,6,0,TEKST,C,30,0"), windows);
    ASSERT_EQ(byte29(dbf), 3);
    {
        auto t = xb::Table::open(dbf, xb::OpenMode::Exclusive);
        for (const Row& r : sampleRows()) {
            xb::Record rec = t->blank();
            t->setValue(rec, 0, xb::Value::chars(r.kode));
            t->setValue(rec, 1, xb::Value::chars(r.tekst));
            t->append(rec);
        }
    }
    EXPECT_EQ(dll->TabReindex(dbf.c_str(), "KODE,KODE,NAVN,UPPER(TEKST)"), 4);
    EXPECT_EQ(byte29(dbf), 2);
    auto c = xb::Cursor::open(dbf);
    for (const xb::TagProblem& p : c->checkIndexes()) ADD_FAILURE() << p.tag << ": " << p.problem;
    c->setOrder("NAVN");
    ASSERT_TRUE(c->go(1));
    EXPECT_TRUE(c->seekKey(c->keyOf(c->record())));
    EXPECT_EQ(c->recno(), 1u);
}

TEST_F(ZvCheck, ReindexRefusals)
{
    const std::string dbf = path("NMK93.DBF");
    EXPECT_EQ(dll->TabReindex(dbf.c_str(), kIndexes), -1);   // no table
    makeTable(dbf, kFields, sampleRows());
    ASSERT_EQ(dll->TabReindex(dbf.c_str(), kIndexes), 4);
    const std::string index = readFile(path("NMK93.CDX"));
    EXPECT_EQ(dll->TabReindex(dbf.c_str(), ""), -1);         // nothing to build: the index stays
    EXPECT_EQ(readFile(path("NMK93.CDX")), index);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(dll->TabReindex(dbf.c_str(), "KODE,KODE,FEIL,FINNESIKKE+1"), -1);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Kunne ikke lage indeksen FEIL")));
}

TEST_F(ZvCheck, LongTagNamesAreStoredOnTenCharacters)
{
    const std::string dbf = path("NMKRSKRVMAIL.DBF");
    EXPECT_EQ(dll->TabForny(dbf.c_str(), TableStruct(dbf), TableIndexes(dbf)), 0);
    {
        auto c = xb::Cursor::open(dbf);
        ASSERT_EQ(c->tags().size(), 2u);
        EXPECT_EQ(c->tags()[1].name, "NMKRSKRVMA");
        EXPECT_TRUE(c->hasTag("NMKRSKRVMAIL"));
    }
    const std::string index = readFile(path("NMKRSKRVMAIL.CDX"));
    EXPECT_TRUE(dll->CheckIndex(dbf.c_str(), TableIndexes(dbf)));
    EXPECT_EQ(readFile(path("NMKRSKRVMAIL.CDX")), index);
}

TEST_F(ZvCheck, CheckIndexOnAMissingTableChangesNothing)
{
    EXPECT_TRUE(dll->CheckIndex(path("NMK92.DBF").c_str(), kIndexes));
    EXPECT_TRUE(folderNames(folder).empty());
}

struct IndexCase {
    const char* name;
    const char* built;      // tags the table has ("" = no index file)
    const char* wanted;     // the definition checked against
    bool rebuilt;
};

class IndexComparison : public ZvCheck, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexComparison, RebuildsWhenTheTagsDiffer)
{
    const std::string dbf = path("NMK91.DBF");
    makeTable(dbf, kFields, sampleRows());
    if (*GetParam().built) {
        ASSERT_GE(dll->TabReindex(dbf.c_str(), GetParam().built), 0);
    }
    const std::string before = fs::exists(path("NMK91.CDX")) ? readFile(path("NMK91.CDX")) : std::string();
    EXPECT_TRUE(dll->CheckIndex(dbf.c_str(), GetParam().wanted));
    const std::string after = readFile(path("NMK91.CDX"));
    EXPECT_EQ(after != before, GetParam().rebuilt);
    auto c = xb::Cursor::open(dbf);
    EXPECT_EQ(c->tags().size(), zvcheck::parseIndexes(GetParam().wanted).size());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexComparison,
    ::testing::Values(IndexCase{"Same", kIndexes, kIndexes, false},
                      IndexCase{"TagNamesAreNotCompared", "X,KODE,Y,UP(TEKST),Z,DTOS(DATO)+KODE", kIndexes, false},
                      IndexCase{"NoIndexFile", "", kIndexes, true},
                      IndexCase{"OtherExpression", "KODE,KODE,TEKST,TEKST,DATO,DTOS(DATO)+KODE", kIndexes, true},
                      IndexCase{"MissingTag", "KODE,KODE", kIndexes, true},
                      IndexCase{"UniqueDiffers", "KODE,KODE{1},TEKST,UP(TEKST),DATO,DTOS(DATO)+KODE", kIndexes, true}),
    [](const ::testing::TestParamInfo<IndexCase>& i) { return std::string(i.param.name); });

TEST_F(ZvCheck, TagsWithoutADefinitionAreReportedAndKept)
{
    const std::string dbf = path("NMK86.DBF");
    makeTable(dbf, kFields, sampleRows());
    ASSERT_EQ(dll->TabReindex(dbf.c_str(), kIndexes), 4);
    const std::string index = readFile(path("NMK86.CDX"));
    EXPECT_FALSE(dll->CheckIndex(dbf.c_str(), ""));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Fant ikke indeksdefinisjonen til NMK86.DBF\r"
                                                          "Kunne ikke indeksere tabellen!")});
    EXPECT_EQ(readFile(path("NMK86.CDX")), index);
}

TEST_F(ZvCheck, AStaleIndexIsFoundAndRebuilt)
{
    const std::string dbf = path("NMK90.DBF");
    makeTable(dbf, kFields, sampleRows());
    ASSERT_EQ(dll->TabReindex(dbf.c_str(), kIndexes), 4);
    {
        // A record added behind the index's back.
        auto t = xb::Table::open(dbf, xb::OpenMode::Exclusive);
        xb::Record rec = t->blank();
        t->setValue(rec, 0, xb::Value::chars("Z9"));
        t->setValue(rec, 1, xb::Value::chars("ny"));
        t->append(rec);
    }
    EXPECT_TRUE(dll->CheckIndex(dbf.c_str(), kIndexes));
    auto c = xb::Cursor::open(dbf);
    c->setOrder("KODE");
    EXPECT_TRUE(c->seek(xb::Value::chars("Z9")));
    EXPECT_EQ(c->recno(), 5u);
}

struct DamagedCase {
    const char* name;
    DialogButton answer;
    bool result;
    bool indexSound;   // afterwards the index opens and agrees
};

class DamagedIndex : public ZvCheck, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedIndex, AsksBeforeItIsDropped)
{
    const std::string dbf = path("NMK89.DBF");
    makeTable(dbf, kFields, sampleRows());
    ASSERT_EQ(dll->TabReindex(dbf.c_str(), kIndexes), 4);
    {
        std::ofstream out(path("NMK89.CDX"), std::ios::binary | std::ios::trunc);
        out << std::string(1024, '\x5a');
    }
    dialogs.answer(GetParam().answer);
    EXPECT_EQ(dll->CheckIndex(dbf.c_str(), kIndexes), GetParam().result);
    ASSERT_GE(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QString::fromStdString(dbf + " kunne ikke åpnes, feil:\r")));
    EXPECT_TRUE(dialogs.texts()[0].endsWith(QStringLiteral("\rForsøke igjen uten indeks?")));
    if (GetParam().indexSound) {
        auto c = xb::Cursor::open(dbf);
        EXPECT_EQ(c->tags().size(), 3u);
    } else {
        EXPECT_EQ(readFile(path("NMK89.CDX")), std::string(1024, '\x5a'));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, DamagedIndex,
                         ::testing::Values(DamagedCase{"Yes", DialogButton::Yes, true, true},
                                           DamagedCase{"No", DialogButton::No, false, false}),
                         [](const ::testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });


// What the library reports to the program's progress window.
class RecordingProgress : public TCheckProgress {
public:
    void caption(const QString& text) override { events.push_back("caption " + text.toStdString()); }
    void status(const QString& text) override { events.push_back("status " + text.toStdString()); }
    void percent(int p) override { percents.push_back(p); }
    void visible(bool shown) override { events.push_back(shown ? "show" : "hide"); }

    std::vector<std::string> events;
    std::vector<int> percents;
};

TEST_F(ZvCheck, RenewalAndReindexReportTheirProgress)
{
    RecordingProgress progress;
    SetCheckProgress(&progress);
    const std::string dbf = path("NMK87.DBF");
    makeTable(dbf, kFields, sampleRows());
    EXPECT_EQ(dll->TabForny(dbf.c_str(), kFields, "KODE,KODE"), 3);
    SetCheckProgress(nullptr);
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"caption Fornyer " + dbf, "status Forbereder fornying, vent litt...", "show",
                                        "caption Reindekserer på KODE KODE", "hide"}));
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_EQ(progress.percents.back(), 100);
}

TEST(CheckDllBinding, BindsTheEntryPointsByName)
{
    zv::sys::TestDialogs dialogs;
    FreeCheckDll();
    EXPECT_FALSE(LoadCheckDll(QStringLiteral("/finnes/ikke/zvcheck")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kunne ikke laste zvCheck.dll")});
    TCheckDll& dll = CheckDll();
    EXPECT_FALSE(dll.loaded);
    EXPECT_EQ(dll.TabForny, nullptr);
    EXPECT_EQ(dll.AmAlone, nullptr);

    ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
    EXPECT_TRUE(dll.loaded);
    EXPECT_NE(dll.TabForny, nullptr);
    EXPECT_NE(dll.CheckStruct, nullptr);
    EXPECT_NE(dll.CheckIndex, nullptr);
    EXPECT_NE(dll.TabReindex, nullptr);
    EXPECT_NE(dll.AmAlone, nullptr);
    // Loading again keeps the one binding.
    auto* before = dll.library.get();
    EXPECT_TRUE(LoadCheckDll());
    EXPECT_EQ(dll.library.get(), before);

    FreeCheckDll();
    EXPECT_FALSE(dll.loaded);
    EXPECT_EQ(dll.CheckIndex, nullptr);
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST(CheckDllBinding, VersionComparesAsText)
{
    ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
    using Ver = const char* (*)();
    auto ver = reinterpret_cast<Ver>(CheckDll().library->resolve("ZvFileVersion"));
    ASSERT_NE(ver, nullptr);
    const std::string v = ver();
    ASSERT_EQ(v.size(), 7u);
    EXPECT_GE(v.substr(0, 1) + "." + v.substr(2, 1) + v.substr(4, 1) + v.substr(6, 1), std::string("7.300"));
}


// A table written by another FoxPro engine: it agrees with its definition,
// its index is left alone, and a renewal keeps every record and memo.
TEST_F(ZvCheck, ATableOfAnotherEngineIsCheckedAndRenewed)
{
    const fs::path fixtures = fs::path(ZV_FIXTURES_DIR) / "xbase";
    ZV_REQUIRE_REFERENCE_FILE(fixtures / "fox2_1k.dbf");
    for (const char* ext : {".dbf", ".fpt", ".cdx"})
        fs::copy_file(fixtures / (std::string("fox2_1k") + ext), path(std::string("fox2_1k") + ext));
    const std::string dbf = path("fox2_1k.dbf");
    const char* fields = "T,C,1,0,KODE,C,6,0,TEKST,C,30,0,ANTALL,N,5,0,DATO,D,8,0,MERKNAD,M,10,0";
    const char* tags = "TKODE,T+KODE,TTEKST,T+UPPER(TEKST),DATO,DTOS(DATO),DATOANT,DTOS(DATO)+STR(ANTALL,7),"
                       "UKODE,KODE{1},ANTALLD,ANTALL";

    EXPECT_TRUE(dll->CheckStruct(dbf.c_str(), fields, tags));
    const std::string index = readFile(path("fox2_1k.cdx"));
    EXPECT_TRUE(dll->CheckIndex(dbf.c_str(), tags));
    EXPECT_EQ(readFile(path("fox2_1k.cdx")), index);

    std::vector<std::string> memos;
    {
        auto t = xb::Table::open(dbf);
        for (uint32_t r = 1; r <= t->recordCount(); ++r) memos.push_back(t->memo(t->read(r), 5));
    }
    const char* wider = "T,C,1,0,KODE,C,6,0,NY,C,4,0,TEKST,C,40,0,ANTALL,N,7,0,DATO,D,8,0,MERKNAD,M,10,0";
    ASSERT_EQ(dll->TabForny(dbf.c_str(), wider, tags), 1000);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(byte29(dbf), 2);
    auto c = xb::Cursor::open(dbf);
    xb::Table& t = c->table();
    ASSERT_EQ(t.recordCount(), 1000u);
    double sum = 0;
    for (uint32_t r = 1; r <= 1000; ++r) {
        const xb::Record rec = t.read(r);
        sum += rec.fieldValue(4).num;
        EXPECT_EQ(t.memo(rec, 6), memos[r - 1]) << r;
    }
    EXPECT_EQ(sum, 43899326.0);
    c->setOrder("UKODE");
    EXPECT_EQ(c->count(), 1000u);
}

} // namespace
