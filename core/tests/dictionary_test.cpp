// The table dictionary: selection by file name, the strings it hands out, and
// the shape of its data.
#include "core/zvTableConst.h"

#include "sys/testing/TestDialogs.h"
#include "textfold/testing/BindUp.h"
#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// An empty string in fieldsOf or indexesOf means the lookup must give an empty string back.
struct SelectCase {
    const char* file;
    const char* fieldsOf;   // the table whose fields are expected; "" = none
    const char* indexesOf;  // the table whose tags are expected; "" = none
};

// Linear search on the exact dictionary name; nullptr when no entry has that name.
const TableDef* byName(const char* name)
{
    for (const TableDef& def : TableDictionary())
        if (std::string(def.name) == name) return &def;
    return nullptr;
}

class Selection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(Selection, PicksTheTable)
{
    const SelectCase& c = GetParam();
    // The expected strings are taken from the dictionary entry itself, so this checks which entry
    // is chosen, not what it contains.
    const TableDef* f = *c.fieldsOf ? byName(c.fieldsOf) : nullptr;
    const TableDef* i = *c.indexesOf ? byName(c.indexesOf) : nullptr;
    EXPECT_STREQ(TableStruct(c.file), f ? f->fields : "");
    // indexes() builds the name,key list from the entry's tags, which TableIndexes must hand out
    // unchanged.
    EXPECT_EQ(std::string(TableIndexes(c.file)), i ? i->indexes() : std::string());
}

// Folders and extensions are dropped and case is ignored. Families match on their first letters:
// NMK2007 and NMK2099 begin with the five letters "NMK20". NMK2107 begins with "NMK21" but is not
// the whole name NMK21, so nothing is found. NMKARBX1 matches NMKARB on six letters and gets
// fields but no tags. The ZOR tables give tags only.
INSTANTIATE_TEST_SUITE_P(
    Files, Selection,
    ::testing::Values(
        SelectCase{"NMK2007", "NMK20", "NMK20"},
        SelectCase{"NMK2107", "", ""},     // the family is NMK20 + year, compared on five letters
        SelectCase{"NMK2099", "NMK20", "NMK20"},
        SelectCase{"NMK20", "NMK20", "NMK20"},
        SelectCase{"NMK2705.DBF", "NMK27", "NMK27"},
        SelectCase{"NMK21", "NMK21", "NMK21"},
        SelectCase{"NMK24", "NMK24", "NMK24"},
        SelectCase{"NMK241.DBF", "NMK241", "NMK241"},
        SelectCase{"NMKARBX1", "NMKARB", ""},
        SelectCase{"/data/nmkarbab.dbf", "NMKARB", ""},
        SelectCase{"nmk50.cdx", "NMK50", "NMK50"},
        SelectCase{"/srv/Data/Nmk50.Dbf", "NMK50", "NMK50"},
        SelectCase{"C:\\ZOR\\DATA\\NMKADR.DBF", "NMKADR", "NMKADR"},
        SelectCase{"NMKK50", "NMKK50", "NMKK50"},
        SelectCase{"NMKRSKRV", "NMKRSKRV", "NMKRSKRV"},
        SelectCase{"NMKRSKRVMAIL.DBF", "NMKRSKRVMAIL", "NMKRSKRVMAIL"},
        SelectCase{"NMK61", "NMK61", ""},
        SelectCase{"zor50.dbf", "", "ZOR50"},
        SelectCase{"ZORJR", "", "ZORJR"},
        SelectCase{"NMK2", "", ""},
        SelectCase{"NMKAR", "", ""},
        SelectCase{"NMK99", "", ""},
        SelectCase{"", "", ""},
        SelectCase{"/data/", "", ""}),
    [](const ::testing::TestParamInfo<SelectCase>& i) { return "case" + std::to_string(i.index); });

TEST(Dictionary, HoldsEveryTableOnce)
{
    std::set<std::string> names;
    // insert().second is false for a name already seen, so a duplicate fails and is named; 68 is
    // the number of distinct entries.
    for (const TableDef& def : TableDictionary()) EXPECT_TRUE(names.insert(def.name).second) << def.name;
    EXPECT_EQ(names.size(), 68u);
}

TEST(Dictionary, TablesWithoutFieldsOrTags)
{
    // Five tables have no tags and three have no fields; every other table must have both.
    const std::set<std::string> noTags = {"NMK61", "NMKINI", "RUNDSKRV", "NMKADEF", "NMKARB"};
    const std::set<std::string> noFields = {"ZORJR", "ZOR50", "ZOR51"};
    for (const TableDef& def : TableDictionary()) {
        EXPECT_EQ(def.tags.empty(), noTags.count(def.name) == 1) << def.name;
        EXPECT_EQ(std::string(def.fields).empty(), noFields.count(def.name) == 1) << def.name;
    }
}

TEST(Dictionary, FamiliesCompareTheirFirstLetters)
{
    for (const TableDef& def : TableDictionary()) {
        const std::string n = def.name;
        // Only NMK20 and NMK27 (five letters) and NMKARB (six letters) compare a prefix; zero
        // means the whole name must match.
        const int expected = n == "NMK20" || n == "NMK27" ? 5 : n == "NMKARB" ? 6 : 0;
        EXPECT_EQ(def.prefixLength, expected) << n;
    }
}

// Each field definition has four items: a name, one type letter, a width and
// decimals that are numbers, with decimals only on numbers.
TEST(Dictionary, FieldStringsFollowTheGrammar)
{
    for (const TableDef& def : TableDictionary()) {
        const std::string s = def.fields;
        if (s.empty()) continue;
        std::vector<std::string> items;
        size_t start = 0;
        // Splits on every comma. The last item is taken when find returns npos, because substr
        // with npos as length takes the rest. For example "T,C,1,0,KODE,C,6,0" gives eight items,
        // two fields.
        for (;;) {
            const size_t comma = s.find(',', start);
            items.push_back(s.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // A count that is not a multiple of four means a definition lost or gained an item; ASSERT
        // stops before items[k + 3] is read past the end.
        ASSERT_EQ(items.size() % 4, 0u) << def.name;
        for (size_t k = 0; k < items.size(); k += 4) {
            const std::string& name = items[k];
            const std::string& type = items[k + 1];
            // stoi throws on an item that is not a number, which fails the test with that
            // exception.
            const int width = std::stoi(items[k + 2]);
            const int decimals = std::stoi(items[k + 3]);
            EXPECT_FALSE(name.empty()) << def.name;
            EXPECT_LE(name.size(), 10u) << def.name << " " << name;
            ASSERT_EQ(type.size(), 1u) << def.name << " " << name;
            // Upper-cased, because RUNDSKRV and some other tables write types in lower case, for
            // example "f01,c,30,0".
            const char t = char(std::toupper(static_cast<unsigned char>(type[0])));
            switch (t) {
            case 'C': EXPECT_TRUE(width >= 1 && width <= 100) << name; break;
            // For example LAKSEPT,N,13,3 passes: the width lies in 1 to 20 and the three decimals
            // are fewer than 13.
            case 'N': EXPECT_TRUE(width >= 1 && width <= 20 && decimals < width) << name; break;
            case 'D': EXPECT_EQ(width, 8) << name; break;
            case 'M': EXPECT_EQ(width, 10) << name; break;
            default: ADD_FAILURE() << def.name << " " << name << " type " << type;
            }
            if (t != 'N') {
                EXPECT_EQ(decimals, 0) << def.name << " " << name;
            }
        }
    }
}

struct FieldSpot {
    const char* table;
    const char* field;   // "NAME,T,W,D" as it must stand in the string
};

class FieldSpots : public ::testing::TestWithParam<FieldSpot> {};

TEST_P(FieldSpots, StandInTheString)
{
    const std::string s = TableStruct(GetParam().table);
    const std::string f = GetParam().field;
    // Accepts the field only as a whole item: at the start followed by a comma, between two
    // commas, or at the very end. A longer name ending in the same letters is therefore not taken
    // for it.
    EXPECT_TRUE(s.rfind(f + ",", 0) == 0 || s.find("," + f + ",") != std::string::npos
                || (s.size() >= f.size() && s.compare(s.size() - f.size(), f.size(), f) == 0))
        << GetParam().table << ": " << f;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FieldSpots,
    ::testing::Values(FieldSpot{"NMK50", "T,C,1,0"}, FieldSpot{"NMK50", "TABID,C,7,0"},
                      FieldSpot{"NMK50", "MERKNAD,M,10,0"}, FieldSpot{"NMK66", "LAKSEPT,N,13,3"},
                      FieldSpot{"NMK56", "KAPASITET,N,6,1"}, FieldSpot{"NMK84", "TILDELT,N,5,1"},
                      FieldSpot{"RUNDSKRV", "f01,c,30,0"}, FieldSpot{"RUNDSKRV", "fep,c,50,0"},
                      FieldSpot{"SQLEXTRA", "Fork,C,2,0"}, FieldSpot{"NMKKONOVER", "Adressat,C,36,0"},
                      FieldSpot{"NMKFAKT", "EKSTRA,C,100,0"}, FieldSpot{"NMKADR", "FAKTSEND,C,1,0"},
                      FieldSpot{"NMKJR", "STARTKL,C,5,0"}, FieldSpot{"NMKARB", "SRV15,C,5,0"}),
    [](const ::testing::TestParamInfo<FieldSpot>& i) { return "spot" + std::to_string(i.index); });

TEST(Dictionary, Nmk50StringsAreTheOnesStartUpUses)
{
    EXPECT_STREQ(TableStruct("NMK50"),
                 "T,C,1,0,KODE,C,6,0,KORTTEKST,C,12,0,TEKST,C,30,0,PLSU,C,40,0,DIVERSE,C,30,0,"
                 "ANTALL,N,5,0,SAKSBEH,C,3,0,DATO,D,8,0,MERKNAD,M,10,0,VLF_FLD,C,6,0,TABID,C,7,0");
    // The index string lists tag name and key in pairs: tag NMK50 on T+KODE, NMK502 on
    // T+UP(TEKST), TABID on TABID.
    EXPECT_STREQ(TableIndexes("NMK50"), "NMK50,T+KODE,NMK502,T+UP(TEKST),TABID,TABID");
}

TEST(Dictionary, UniqueTagsCarryTheirMark)
{
    // A unique tag carries {1} after its key; the count across the whole dictionary must be
    // exactly these two tags.
    EXPECT_STREQ(TableIndexes("NMK52"),
                 "NMK52,POSTNR,NMK522,UP(POSTSTED),NMK53,KOMMUNENR{1},NMK532,UP(KOMMUNE){1}");
    int unique = 0;
    for (const TableDef& def : TableDictionary())
        for (const TagDef& tag : def.tags) unique += tag.unique ? 1 : 0;
    EXPECT_EQ(unique, 2);
}

TEST(Dictionary, NestedCommasStayInTheKey)
{
    // The commas inside IIF(...) belong to the keys, so the string still reads as two pairs, NMK85
    // and NMK852.
    EXPECT_STREQ(TableIndexes("NMK85"),
                 "NMK85,IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR,"
                 "NMK852,REKV+TYPE+LEVERAND+IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,"
                 "(\"19\"+AAR) )+FAKTNR");
}

TEST(Dictionary, StringsStayValid)
{
    const char* a = TableIndexes("NMKADR");
    const char* b = TableIndexes("nmkadr.dbf");
    // Both spellings must give the same address, so the dictionary hands out its own stored string
    // and not a buffer refilled on each call.
    EXPECT_EQ(a, b);
}

// ---------------------------------------------------------------------------
// Every table of the dictionary, built in a private folder.

// The fields the exchange tables (tags only) are built with for the test.
std::string fieldsFor(const TableDef& def)
{
    // The tag-only tables are given the fields of the table their keys are written for: ZORJR
    // those of NMKJR, ZOR50 those of NMK50, any other those of NMKADR.
    const std::string own = def.fields;
    if (!own.empty()) return own;
    const std::string name = def.name;
    if (name == "ZORJR") return TableStruct("NMKJR");
    if (name == "ZOR50") return TableStruct("NMK50");
    return TableStruct("NMKADR");
}

std::string fileNameFor(const TableDef& def)
{
    const std::string name = def.name;
    // NMKARB is built under the same file name the selection test uses. Families get a year, for
    // example NMK2007.DBF, so TableStruct(dbf) finds them by prefix.
    if (name == "NMKARB") return "NMKARBX1.DBF";
    if (def.prefixLength > 0) return name + "07.DBF";
    return name + ".DBF";
}

std::vector<xb::Field> engineFields(std::string defs)
{
    // Type letters are stored in upper case whatever the definition wrote.
    std::vector<xb::Field> fields = xb::Table::parseFieldDefinitions(defs);
    for (xb::Field& f : fields) {
        f.type = char(std::toupper(static_cast<unsigned char>(f.type)));
        // Names are upper-cased too, so that a key written in upper case finds a field defined in
        // lower case.
        for (char& c : f.name) c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return fields;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a fresh temporary folder. The UP function is bound and the check library is
// loaded from the build folder before any key is compiled or checked; dialogs records every
// message shown.
class DictionaryTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
    }

    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    zv::sys::TestDialogs dialogs;
    QTemporaryDir dir;
};

TEST_F(DictionaryTables, EveryKeyCompilesOnItsTable)
{
    for (const TableDef& def : TableDictionary()) {
        xb::Schema schema;
        schema.fields = engineFields(fieldsFor(def));
        for (const TagDef& tag : def.tags) {
            std::string why;
            // why receives the engine's reason when a key does not compile, and it is printed with
            // the table and tag.
            EXPECT_TRUE(xb::Expression::isValid(tag.key, schema, &why)) << def.name << " " << tag.name << ": " << why;
            if (*tag.forExpression) {
                EXPECT_TRUE(xb::Expression::isValid(tag.forExpression, schema, &why)) << def.name << " " << tag.name;
            }
        }
    }
}

TEST_F(DictionaryTables, EveryTableIsBuiltAndPassesItsChecks)
{
    TCheckDll& dll = CheckDll();
    for (const TableDef& def : TableDictionary()) {
        const std::string dbf = path(fileNameFor(def));
        SCOPED_TRACE(dbf);
        // Each table is created from the same field string that the check library is later given.
        xb::Table::create(dbf, engineFields(fieldsFor(def)));
        {
            auto cursor = xb::Cursor::open(dbf, xb::OpenMode::Exclusive);
            for (const TagDef& tag : def.tags) {
                xb::TagDefinition t;
                // Tag names are cut to their first ten characters before the tag is created.
                t.name = std::string(tag.name).substr(0, 10);
                t.keyExpression = tag.key;
                t.forExpression = tag.forExpression;
                t.unique = tag.unique;
                ASSERT_NO_THROW(cursor->createTag(t)) << tag.name;
            }
            EXPECT_EQ(cursor->tags().size(), def.tags.size());
        }
        // The index bytes are read before the checks, so that the comparison below can show
        // whether CheckIndex rewrote the index.
        const std::string index = fileBytes(path(TableBaseName(dbf) + ".CDX"));
        // Type letters are compared as written: the lower-case letters of the
        // recipient file never agree with the stored ones.
        const bool lowerTypes = std::string(def.name) == "RUNDSKRV";
        if (*def.fields) {
            // Tag-only tables have no field string of their own to check against. RUNDSKRV is
            // expected to fail because of its lower-case types.
            EXPECT_EQ(dll.CheckStruct(dbf.c_str(), TableStruct(dbf), TableIndexes(dbf)), !lowerTypes);
        }
        EXPECT_TRUE(dll.CheckIndex(dbf.c_str(), TableIndexes(dbf)));
        if (!def.tags.empty()) {
            // Unchanged bytes show that CheckIndex found the index good and did not rebuild it.
            EXPECT_EQ(fileBytes(path(TableBaseName(dbf) + ".CDX")), index) << "rebuilt";
        }
    }
    // Not one table may have raised a dialog during creation or checking.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(DictionaryTables, RenewalBringsBackARemovedFieldAndKeepsTheData)
{
    TCheckDll& dll = CheckDll();
    const std::string dbf = path("NMK50.DBF");
    const std::string full = TableStruct(dbf);
    // NMK50.DBF does not exist yet, and renewal with the full structure creates it, returning 0.
    ASSERT_EQ(dll.TabForny(dbf.c_str(), full.c_str(), TableIndexes(dbf)), 0);
    {
        auto cursor = xb::Cursor::open(dbf, xb::OpenMode::Exclusive);
        xb::Table& t = cursor->table();
        // The texts hold bytes above 127, so their keys pass through UP when NMK502 is rebuilt.
        const char* names[][2] = {{"B", "\222r\233 kommune"}, {"B", "\206sen"}, {"I", "Test"}};
        int n = 0;
        for (const auto& row : names) {
            xb::Record rec = t.blank();
            t.setValue(rec, t.schema().find("T"), xb::Value::chars(row[0]));
            t.setValue(rec, t.schema().find("KODE"), xb::Value::chars("K" + std::to_string(++n)));
            t.setValue(rec, t.schema().find("TEKST"), xb::Value::chars(row[1]));
            t.setValue(rec, t.schema().find("DIVERSE"), xb::Value::chars("skal bort"));
            cursor->append(rec);
        }
    }
    // The table loses DIVERSE (as an older structure would lack it).
    std::string without = full;
    const std::string gone = "DIVERSE,C,30,0,";
    without.erase(without.find(gone), gone.size());
    // Renewing the existing table returns 3, here with DIVERSE left out; afterwards the file
    // matches the shorter structure and no longer the full one.
    ASSERT_EQ(dll.TabForny(dbf.c_str(), without.c_str(), TableIndexes(dbf)), 3);
    EXPECT_TRUE(dll.CheckStruct(dbf.c_str(), without.c_str(), TableIndexes(dbf)));
    EXPECT_FALSE(dll.CheckStruct(dbf.c_str(), full.c_str(), TableIndexes(dbf)));

    // Renewing back to the full structure also returns 3 and brings DIVERSE back.
    EXPECT_EQ(dll.TabForny(dbf.c_str(), full.c_str(), TableIndexes(dbf)), 3);
    EXPECT_TRUE(dll.CheckStruct(dbf.c_str(), full.c_str(), TableIndexes(dbf)));
    auto cursor = xb::Cursor::open(dbf);
    xb::Table& t = cursor->table();
    ASSERT_EQ(t.recordCount(), 3u);
    const int diverse = t.schema().find("DIVERSE");
    const int tekst = t.schema().find("TEKST");
    for (uint32_t r = 1; r <= 3; ++r) {
        const xb::Record rec = t.read(r);
        // The field that came back holds only spaces, while TEKST kept its text in each of the
        // three rows.
        EXPECT_EQ(rec.fieldValue(diverse).str.find_first_not_of(' '), std::string::npos);
        EXPECT_NE(rec.fieldValue(tekst).str.find_first_not_of(' '), std::string::npos);
    }
    // NMK502 is keyed on T+UP(TEKST). The sought value is the key expected for the second row, so
    // finding it at record 2 shows the tag was rebuilt over the data that was kept.
    cursor->setOrder("NMK502");
    EXPECT_TRUE(cursor->seek(xb::Value::chars("B]SEN")));
    EXPECT_EQ(cursor->recno(), 2u);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
}

} // namespace
