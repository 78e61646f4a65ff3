// Reading the definition strings the dictionary hands to the table checks.
#include "tablecheck/CheckDefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zvcheck::FldDef;
using zvcheck::IdxDef;

std::vector<FldDef> fields(const std::string& s, std::vector<std::string>* complaints = nullptr)
{
    return zvcheck::parseFields(s, [&](const std::string& item) {
        if (complaints) complaints->push_back(item);
    });
}

TEST(FieldDefinitions, ReadsGroupsOfFour)
{
    std::vector<std::string> complaints;
    const auto f = fields("T,C,1,0,ANTALL,N,13,3,DATO,D,8,0,MERKNAD,M,10,0,f01,c,30,0", &complaints);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_TRUE(complaints.empty());
    const struct { const char* name; char type; int width, decimals; } expected[] = {
        {"T", 'C', 1, 0}, {"ANTALL", 'N', 13, 3}, {"DATO", 'D', 8, 0}, {"MERKNAD", 'M', 10, 0}, {"f01", 'c', 30, 0}};
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].name, expected[i].name);
        EXPECT_EQ(f[i].type, expected[i].type) << f[i].name;
        EXPECT_EQ(f[i].width, expected[i].width) << f[i].name;
        EXPECT_EQ(f[i].decimals, expected[i].decimals) << f[i].name;
    }
}

struct BadCase {
    const char* defs;
    std::vector<std::string> complaints;
    int width, decimals;
};

class BadNumbers : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadNumbers, AreReportedAndReadAsZero)
{
    std::vector<std::string> complaints;
    const auto f = fields(GetParam().defs, &complaints);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(complaints, GetParam().complaints);
    EXPECT_EQ(f[0].width, GetParam().width);
    EXPECT_EQ(f[0].decimals, GetParam().decimals);
}

INSTANTIATE_TEST_SUITE_P(Items, BadNumbers,
                         ::testing::Values(BadCase{"A,C,x1,0", {"x1"}, 0, 0},
                                           BadCase{"A,N,5,y", {"y"}, 5, 0},
                                           BadCase{"A,N,-5,2", {"-5"}, 0, 2},
                                           BadCase{"A,C,10", {""}, 10, 0},
                                           BadCase{"A", {"", ""}, 0, 0}));

TEST(FieldDefinitions, EmptyGivesNone)
{
    EXPECT_TRUE(fields("").empty());
    EXPECT_TRUE(fields("   ").empty());
}

struct IndexCase {
    const char* name;
    const char* defs;
    std::vector<IdxDef> expected;
};

class IndexDefinitions : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexDefinitions, SplitIntoTags)
{
    const auto got = zvcheck::parseIndexes(GetParam().defs);
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].tag, GetParam().expected[i].tag);
        EXPECT_EQ(got[i].expression, GetParam().expected[i].expression);
        EXPECT_EQ(got[i].unique, GetParam().expected[i].unique) << got[i].tag;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, IndexDefinitions,
    ::testing::Values(
        IndexCase{"Plain", "NMK50,T+KODE,NMK502,T+UP(TEKST),TABID,TABID",
                  {{"NMK50", "T+KODE", 0}, {"NMK502", "T+UP(TEKST)", 0}, {"TABID", "TABID", 0}}},
        IndexCase{"NestedIif",
                  "NMK85,IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR,"
                  "NMK852,REKV+TYPE+LEVERAND+IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR",
                  {{"NMK85", "IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR", 0},
                   {"NMK852",
                    "REKV+TYPE+LEVERAND+IIF(AAR< \"70\",(IIF(AAR = \"//\",\"//\",\"20\"))+AAR,(\"19\"+AAR) )+FAKTNR",
                    0}}},
        IndexCase{"UniqueMark", "NMK53,KOMMUNENR{1},NMK532,UP(KOMMUNE){1}",
                  {{"NMK53", "KOMMUNENR", 1}, {"NMK532", "UP(KOMMUNE)", 1}}},
        IndexCase{"OtherDigit", "A,KODE{0}", {{"A", "KODE", 0}}},
        IndexCase{"BraceWithoutDigit", "A,KODE{x}", {{"A", "KODE{x}", 0}}},
        IndexCase{"QuotedComma", "A,T+\",\"+KODE", {{"A", "T+\",\"+KODE", 0}}},
        IndexCase{"Stray", "A,KODE,B", {{"A", "KODE", 0}, {"B", "", 0}}},
        IndexCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<IndexCase>& i) { return std::string(i.param.name); });

TEST(TagNames, AreStoredOnTenCharacters)
{
    EXPECT_EQ(zvcheck::storedTagName("NMKRSKRVMAIL"), "NMKRSKRVMA");
    EXPECT_EQ(zvcheck::storedTagName("nmk50"), "NMK50");
    EXPECT_EQ(zvcheck::storedTagName("NMKUEH2"), "NMKUEH2");
}

} // namespace
